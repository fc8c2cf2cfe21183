// The element actions "press", "setValue" and "scroll": the element a snapshot record named,
// found again and proven unchanged, then acted on.
//
// Error rule: every refusal ends the process through error before anything is asked of the
// target; a failed action ends it after. Each returns only after answering {"acted": true}.
#pragma once

#include "platform/platform.h"
#include "protocol/request.h"

#include <cstddef>

namespace helper::accessibility {

// The most characters a new value may have.
inline constexpr std::size_t kNewTextLimit = 20000;

// Presses the element ("AXPress").
void press(const protocol::Request& request, platform::Platform& platform);

// Sets the element's "AXValue" to "text" once its value still hashes to "expectedValueHash".
void setValue(const protocol::Request& request, platform::Platform& platform);

// Scrolls the element a page up when "direction" is "up", a page down otherwise.
void scroll(const protocol::Request& request, platform::Platform& platform);

}  // namespace helper::accessibility
