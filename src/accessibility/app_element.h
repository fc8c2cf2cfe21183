// The gate every operation that touches another application passes: session, permission
// and target identity, then the application's element.
//
// Error rule: every refusal ends the process through error; appElement returns only with
// the element.
#pragma once

#include "platform/accessibility.h"
#include "platform/platform.h"
#include "protocol/request.h"

namespace helper::accessibility {

// How long requests through the application element wait for the target.
inline constexpr float kMessagingTimeoutSeconds = 2.0f;

// The element of the application that the request's "pid" and "bundleId" name, with the
// messaging timeout set; ends the process when the session, the permission or the target's
// identity does not allow acting on it, or when the target is the helper itself.
platform::Element appElement(const protocol::Request& request, platform::Platform& platform);

}  // namespace helper::accessibility
