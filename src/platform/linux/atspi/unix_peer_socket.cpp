#include "platform/linux/atspi/unix_peer_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace helper::platform::freedesktop {

posix::FileDescriptor connectUnixSocket(const UnixSocketName& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::size_t start = name.abstract ? 1 : 0;  // an abstract name starts with a NUL byte
  if (name.name.empty() ||
      start + name.name.size() + (name.abstract ? 0 : 1) > sizeof(address.sun_path)) {
    return {};
  }
  std::memcpy(address.sun_path + start, name.name.data(), name.name.size());
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + name.name.size() +
                                       (name.abstract ? 0 : 1));
  posix::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return {};
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) < 0) return {};
  return socket;
}

std::optional<pid_t> peerProcessId(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) < 0 ||
      size != sizeof(credentials) || credentials.pid <= 0) {
    return std::nullopt;
  }
  return credentials.pid;
}

}  // namespace helper::platform::freedesktop
