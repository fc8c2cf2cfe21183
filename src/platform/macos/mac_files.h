// The files area of macOS: the user's own temporary directory from Foundation, the system's
// screencapture tool, and POSIX files and child processes.
//
// Error rule: as files.h: every failure is an answer; nothing throws but std::bad_alloc.
#pragma once

#include "platform/files.h"

#include <memory>

namespace helper::platform::macos {

// The files area of the current user.
std::unique_ptr<Files> makeMacFiles();

}  // namespace helper::platform::macos
