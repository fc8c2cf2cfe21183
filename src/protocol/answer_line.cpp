#include "protocol/answer_line.h"

#include <new>

namespace helper::protocol {

std::optional<std::string> answerLine(const Answer& object) {
  try {
    std::string text = object.dump();
    text.push_back('\n');
    return text;
  } catch (const Answer::exception&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace helper::protocol
