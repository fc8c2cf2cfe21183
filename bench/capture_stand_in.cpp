// The capture benchmark's screen-capture tool. Called as the helper calls the tool
// (-x -l <window> <file>), it hands over the image lying beside it: linked into place, or
// copied when it was called by a name ending in "copy-tool". A program of its own rather than
// a shell script, so that the tool's cost is one process start and its own work, as a real
// tool's would be.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

bool copied(const std::string& from, const char* to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  static char buffer[128 * 1024];  // as cat(1) reads
  while (ok) {
    ssize_t count = ::read(in, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < count;) {
      ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(count - done));
      if (written < 0 && errno == EINTR) continue;
      ok = written > 0;
      if (ok) done += written;
    }
  }
  if (out >= 0 && ::close(out) != 0) ok = false;
  ::close(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::string self = argv[0];
  auto slash = self.rfind('/');
  if (slash == std::string::npos) return 2;
  std::string image = self.substr(0, slash + 1) + "image.png";
  if (self.ends_with("copy-tool")) return copied(image, argv[4]) ? 0 : 1;
  return ::link(image.c_str(), argv[4]) == 0 ? 0 : 1;
}
