// The top-level windows that registry applications show: the children of each application
// element with a window role and the showing state, read through the bus daemon.
//
// Error rule: an application that does not answer, or answers with something else, shows no
// windows; nothing throws and nothing is written anywhere.
#pragma once

#include "platform/linux/atspi/accessibility_bus.h"
#include "platform/linux/atspi/atspi_accessibility.h"

#include <cstdint>
#include <vector>

namespace helper::platform::linux_desktop {

// The showing windows of the applications, in their order and each one's child order, at
// most kChildReadLimit children looked at per application; every call waits at most
// timeoutMicros.
std::vector<RegistryFrame> fetchShowingFrames(sd_bus* bus,
                                              const std::vector<RegisteredObject>& applications,
                                              std::uint64_t timeoutMicros);

}  // namespace helper::platform::linux_desktop
