// The workspace area of macOS: running applications from AppKit, this process's identity from
// Foundation.
//
// Error rule: what the platform does not know arrives as an empty optional; nothing throws
// but std::bad_alloc.
#pragma once

#include "platform/workspace.h"

#include <memory>

namespace helper::platform::macos {

// The workspace of the current user session.
std::unique_ptr<Workspace> makeMacWorkspace();

}  // namespace helper::platform::macos
