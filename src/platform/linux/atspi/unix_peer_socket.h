// Connecting to an application's own unix socket, and telling which process is behind it.
//
// Error rule: a socket that cannot be made or connected is an empty handle; a peer whose
// process cannot be told is nothing. Nothing throws and nothing is written anywhere.
#pragma once

#include "platform/linux/atspi/unix_bus_address.h"
#include "platform/posix/file_descriptor.h"

#include <sys/types.h>

#include <optional>

namespace helper::platform::freedesktop {

// A stream socket connected to the named socket without ever waiting (a listener whose queue
// is full refuses at once); empty when it cannot be connected.
posix::FileDescriptor connectUnixSocket(const UnixSocketName& name);

// The process that made the listening end of a connected unix socket; nothing when the
// kernel does not tell.
std::optional<pid_t> peerProcessId(int fd);

}  // namespace helper::platform::freedesktop
