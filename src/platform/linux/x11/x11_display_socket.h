// The socket of the X display that DISPLAY names, opened the way libxcb opens it (the abstract
// Unix socket, then the file in /tmp/.X11-unix, or TCP port 6000 + n on a named host), with the
// authorization cookie the user's Xauthority file holds for it. Opening it here lets the
// connection setup that follows be bounded by a deadline.
//
// Error rule: a display that cannot be named or reached before the deadline gives nothing;
// nothing is logged.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace helper::platform::freedesktop {

// An open socket, closed when this goes.
class SocketFd {
 public:
  SocketFd() = default;
  explicit SocketFd(int fd) : fd_(fd) {}
  ~SocketFd();
  SocketFd(SocketFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SocketFd& operator=(SocketFd&& other) noexcept;
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;

  int get() const { return fd_; }
  // Gives up the descriptor to a new owner.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct DisplaySocket {
  SocketFd socket;
  int screen = 0;
  // The authorization protocol and its data; both empty when the Xauthority file has none.
  std::string authName;
  std::string authData;
};

// The connected socket of the display DISPLAY names, or nothing.
std::optional<DisplaySocket> openDisplaySocket(std::chrono::steady_clock::time_point deadline);

}  // namespace helper::platform::freedesktop
