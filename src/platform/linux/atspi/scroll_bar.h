// Finding a scroll pane's vertical scroll bar and reading what scrolling it by a page needs.
//
// Error rule: a request that fails leaves its fact empty; nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_batch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace helper::platform::linux_desktop {

// The vertical scroll bar among a scroll pane's children (with their roles), or nothing.
std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel, const ElementFacts& pane);

// The visible height of a component, or nothing.
std::optional<std::int32_t> fetchHeight(BusChannel& channel, const std::string& path);

}  // namespace helper::platform::linux_desktop
