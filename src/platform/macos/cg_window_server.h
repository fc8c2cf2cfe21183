// The window-server area of macOS: the login-session dictionary, the window list and the
// screen-recording permission of Core Graphics.
//
// Error rule: what Core Graphics does not give arrives as an empty optional; nothing throws
// but std::bad_alloc.
#pragma once

#include "platform/window_server.h"

#include <memory>

namespace helper::platform::macos {

// The window-server area of the current login session.
std::unique_ptr<WindowServer> makeCgWindowServer();

}  // namespace helper::platform::macos
