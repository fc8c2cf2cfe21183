#include "accessibility/window_list.h"

#include <cmath>
#include <limits>

namespace helper::accessibility {

std::vector<const platform::PlatformDictionary*> windowEntries(
    const std::optional<platform::PlatformValue>& list) {
  auto entries = list ? std::get_if<platform::PlatformList>(&list->value) : nullptr;
  if (!entries) return {};
  std::vector<const platform::PlatformDictionary*> dictionaries;
  dictionaries.reserve(entries->size());
  for (const auto& entry : *entries) {
    auto dictionary = std::get_if<platform::PlatformDictionary>(&entry.value);
    if (!dictionary) return {};
    dictionaries.push_back(dictionary);
  }
  return dictionaries;
}

std::optional<std::int32_t> windowOwnerPid(const platform::PlatformDictionary& entry) {
  auto value = platform::findKey(entry, "kCGWindowOwnerPID");
  if (!value) return std::nullopt;
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  if (auto integer = std::get_if<std::int64_t>(&value->value)) {
    if (*integer < kLowest || *integer > kHighest) return std::nullopt;
    return static_cast<std::int32_t>(*integer);
  }
  if (auto real = std::get_if<double>(&value->value)) {
    if (!(*real >= kLowest && *real <= kHighest) || std::trunc(*real) != *real) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(*real);
  }
  return std::nullopt;
}

}  // namespace helper::accessibility
