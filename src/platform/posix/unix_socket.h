// Connecting to a local stream socket by its name, without ever waiting.
//
// Error rule: a socket that cannot be made or connected is an empty handle, with the reason
// (an errno value) where the caller asks for it; nothing throws.
#pragma once

#include "platform/posix/file_descriptor.h"

#include <string>

namespace helper::platform::posix {

// A unix socket's name: a file path, or a name in Linux's abstract namespace.
struct UnixSocketName {
  std::string name;  // without the abstract namespace's leading NUL
  bool abstract = false;
};

// A stream socket connected to the named socket, close-on-exec and non-blocking. It connects
// at once or not at all (a listener whose queue is full refuses with EAGAIN); empty when it
// cannot be connected, with the reason in *error when error is given (ENAMETOOLONG for a name
// that is empty or does not fit a socket address).
FileDescriptor connectUnixSocket(const UnixSocketName& name, int* error = nullptr);

}  // namespace helper::platform::posix
