#include "protocol/response.h"

#include "protocol/answer_line.h"
#include "support/base64.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace helper::protocol {
namespace {

// Serialises standard output between threads; error holds it until the process is gone.
// Never destroyed, so a thread ending the process never races a static destructor.
std::mutex& outputLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Writes all of the text; false once a write fails (the host stopped reading, and there is
// no one to tell).
bool writeAll(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A host may hand over a non-blocking pipe: wait until it takes more.
        pollfd output{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&output, 1, -1);
        continue;
      }
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void emitWithBase64(Answer object, const std::string& key, std::string_view bytes) {
  // The member goes last with an empty string, whose closing quote and brace end the line.
  // Base64 needs no escape in JSON: its text goes between the quotes as it is made.
  object.erase(key);
  object[key] = "";
  auto line = answerLine(object);
  if (!line) return;
  std::string_view head(*line);
  head.remove_suffix(3);  // the closing quote, brace and line feed
  support::Base64Pieces pieces(bytes);
  std::lock_guard<std::mutex> guard(outputLock());
  if (!writeAll(head)) return;
  for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
    if (!writeAll(piece)) return;
  }
  writeAll("\"}\n");
}

void emit(const Answer& object) {
  auto line = answerLine(object);
  if (!line) return;
  std::lock_guard<std::mutex> guard(outputLock());
  writeAll(*line);
}

void error(const std::string& message) {
  auto line = answerLine(Answer{{"error", message}});
  outputLock().lock();  // held until exit: no other line may follow
  if (line) writeAll(*line);
  ::_exit(1);
}

void endProcess(int status) {
  outputLock().lock();
  ::_exit(status);
}

}  // namespace helper::protocol
