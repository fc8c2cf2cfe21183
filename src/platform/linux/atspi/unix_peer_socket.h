// Connecting to an application's own unix socket, and telling which process is behind it.
//
// Error rule: a socket that cannot be made or connected is an empty handle; a peer whose
// process cannot be told is nothing. Nothing throws and nothing is written anywhere.
#pragma once

#include "platform/linux/atspi/unix_bus_address.h"

#include <sys/types.h>

#include <optional>

namespace helper::platform::freedesktop {

// A file descriptor closed when it goes, unless released.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  // The descriptor; -1 when empty.
  int get() const { return fd_; }
  // Hands the descriptor over; the handle is then empty.
  int release();

 private:
  int fd_ = -1;
};

// A stream socket connected to the named socket without ever waiting (a listener whose queue
// is full refuses at once); empty when it cannot be connected.
FileDescriptor connectUnixSocket(const UnixSocketName& name);

// The process that made the listening end of a connected unix socket; nothing when the
// kernel does not tell.
std::optional<pid_t> peerProcessId(int fd);

}  // namespace helper::platform::freedesktop
