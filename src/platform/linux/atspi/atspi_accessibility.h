// The accessibility area of the Linux desktop: AT-SPI2 over D-Bus. A Boolean set answers the
// seam's default, kAttributeUnsupported: an AT-SPI object has no Boolean attribute that a
// client sets, so the attributes that switch a macOS application's tree on reach nothing here.
//
// Error rule: as platform/accessibility.h; requests that fail answer with a non-zero code.
#pragma once

#include "platform/accessibility.h"
#include "platform/linux/atspi/application_transport.h"
#include "platform/request_deadline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// One application registered on the accessibility bus.
struct RegistryApplication {
  std::int32_t pid = 0;
  std::string busName;  // its unique bus name
  std::string name;     // its accessible name; may be empty
};

// A top-level window (frame, window, dialog, alert or file chooser) that a registry
// application shows as a child of its application element.
struct RegistryFrame {
  std::int32_t pid = 0;
  std::string busName;  // the unique bus name and object path of the window's element
  std::string path;
  std::string name;  // its accessible name; may be empty
};

class AtspiAccessibility : public Accessibility {
 public:
  // The applications on the accessibility registry, in the registry's order; empty when the
  // accessibility bus cannot be reached.
  virtual std::vector<RegistryApplication> registryApplications() = 0;
  // The showing top-level windows of the registry applications whose pid `wanted` accepts, in
  // the registry's order and each application's child order; none of an application that does
  // not answer in time, and none when the accessibility bus cannot be reached.
  virtual std::vector<RegistryFrame> showingFrames(
      const std::function<bool(std::int32_t pid)>& wanted) = 0;
};

// The accessibility area, connected to the accessibility bus on first use; everything it asks
// ends by the request's deadline. The helper reaches applications through the bus daemon;
// benchmarks compare the other transport.
std::unique_ptr<AtspiAccessibility> makeAtspiAccessibility(
    const RequestDeadline& deadline = kNoRequestDeadline,
    ApplicationTransport transport = ApplicationTransport::bus);

}  // namespace helper::platform::linux_desktop
