// A scroll area's vertical scroll bar on AT-SPI, and scrolling it by a page. The toolkits give
// their bars differently: GTK 3's and Java's hold the Value interface and say their
// orientation in their states; Qt's hold it and say no orientation, so their extents tell
// (taller than wide is vertical); GTK 4.8's hold no Value interface, their one child (the
// range) does, with the orientation.
//
// Error rule: a request that fails leaves its fact empty, and a bar with a fact missing is no
// bar; nothing throws.
#pragma once

#include "platform/accessibility.h"
#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_batch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// The first vertical scroll bar among the scroll bars given (objects of the scroll bar role
// among a scroll area's children, of the channel's application), or nothing.
std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel,
                                                     const std::vector<ObjectRef>& scrollBars);

// The visible height of a component, or nothing.
std::optional<std::int32_t> fetchHeight(BusChannel& channel, const std::string& path);

// Sets the bar's value a page up or down and reads it back: 0 when the scroll took effect
// (scrollTookEffect), kFailure when the value stayed where it was (a toolkit that accepts the
// value and ignores it, as Java's does), kCannotComplete when it could not be set or read.
AccessibilityCode scrollByPage(BusChannel& channel, const ScrollBarFacts& bar, double page,
                               bool up);

}  // namespace helper::platform::linux_desktop
