#include "platform/posix/unix_socket.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace helper::platform::posix {

FileDescriptor connectUnixSocket(const UnixSocketName& name, int* error) {
  auto failed = [error](int reason) {
    if (error) *error = reason;
    return FileDescriptor();
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name follows a NUL byte and fills the rest; a path ends with one.
  std::size_t used = name.name.size() + 1;
  if (name.name.empty() || used > sizeof(address.sun_path)) return failed(ENAMETOOLONG);
  std::memcpy(address.sun_path + (name.abstract ? 1 : 0), name.name.data(), name.name.size());
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + used);
  FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return failed(errno);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return failed(errno);
  }
  return socket;
}

}  // namespace helper::platform::posix
