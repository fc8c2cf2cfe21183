// The operations through which the host learns and requests the helper's permissions.
//
// Error rule: "permissions" never fails; "requestAccessibility" ends the process through
// error outside an interactive session.
#pragma once

#include "platform/platform.h"
#include "protocol/request.h"

namespace helper::protocol {

// Answers the accessibility, screen-recording and session state; asks the user nothing.
void permissions(const Request& request, platform::Platform& platform);

// Asks the system to show its accessibility prompt; answers whether the helper is trusted.
void requestAccessibility(const Request& request, platform::Platform& platform);

}  // namespace helper::protocol
