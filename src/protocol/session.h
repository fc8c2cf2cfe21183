// The login-session test and the guard built on it.
//
// Error rule: interactiveSession never fails; requireUnlocked ends the process through
// error when the session is not interactive.
#pragma once

#include "platform/window_server.h"

namespace helper::protocol {

// Whether the current login session is on the console, logged in and not locked; reads
// the session dictionary afresh on every call.
bool interactiveSession(platform::WindowServer& windowServer);

// Returns when the session is interactive; otherwise ends the process with the unlock message.
void requireUnlocked(platform::WindowServer& windowServer);

}  // namespace helper::protocol
