#include "protocol/response.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace helper::protocol {
namespace {

// Serialises standard output between threads; error holds it until the process is gone.
// Never destroyed, so a thread ending the process never races a static destructor.
std::mutex& outputLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The line for an object, or nothing when it cannot be serialised as UTF-8 JSON.
std::optional<std::string> lineFor(const Answer& object) {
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

void writeAll(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the host stopped reading; there is no one to tell
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Whether JSON writes every character of the text unchanged, without an escape.
bool writtenAsItStands(std::string_view text) {
  // No early exit and a byte-wide accumulator: the compiler then checks many bytes at a time,
  // which matters for texts of megabytes.
  unsigned char escaped = 0;
  for (unsigned char c : text) {
    escaped |= static_cast<unsigned char>((c < 0x20) | (c > 0x7E) | (c == '"') | (c == '\\'));
  }
  return escaped == 0;
}

}  // namespace

void emitWithText(Answer object, const std::string& key, const std::string& value) {
  if (!writtenAsItStands(value)) {
    object[key] = value;
    emit(object);
    return;
  }
  // The member goes last with an empty string, whose closing quote and brace end the line:
  // the value is written between the quotes.
  object.erase(key);
  object[key] = "";
  auto line = lineFor(object);
  if (!line) return;
  std::string_view head(*line);
  head.remove_suffix(3);  // the closing quote, brace and line feed
  std::lock_guard<std::mutex> guard(outputLock());
  writeAll(head);
  writeAll(value);
  writeAll("\"}\n");
}

void emit(const Answer& object) {
  auto line = lineFor(object);
  if (!line) return;
  std::lock_guard<std::mutex> guard(outputLock());
  writeAll(*line);
}

void error(const std::string& message) {
  auto line = lineFor(Answer{{"error", message}});
  outputLock().lock();  // held until exit: no other line may follow
  if (line) writeAll(*line);
  ::_exit(1);
}

void endProcess(int status) {
  outputLock().lock();
  ::_exit(status);
}

}  // namespace helper::protocol
