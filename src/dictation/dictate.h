// The "dictate" operation: live on-device dictation from the default audio input, streamed
// as event lines until the final result, a recognition error or the end of the interactive
// session.
//
// Error rule: every failure ends the process through error; success ends it with status 0.
// The operation never returns to the dispatcher.
#pragma once

#include "platform/platform.h"
#include "protocol/request.h"

namespace helper::dictation {

// Checks the session and the language, asks for the authorisations and runs the main run loop
// for the rest of the process.
[[noreturn]] void dictate(const protocol::Request& request, platform::Platform& platform);

}  // namespace helper::dictation
