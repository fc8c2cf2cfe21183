// The desktop's accessibility bus: found through the session bus, connected on first use,
// with its registry of applications and the desktop's accessibility switch.
//
// Error rule: a bus that cannot be reached answers false, nothing or the empty list; nothing
// throws and nothing is written anywhere.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_batch.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// One application on the registry with the process id the bus daemon knows for it.
struct RegisteredObject {
  ObjectRef root;
  std::int32_t pid = 0;
};

class AccessibilityBus {
 public:
  // Every call to the buses ends by the request's deadline.
  explicit AccessibilityBus(const RequestDeadline& deadline) : deadline_(deadline) {}

  // Each of these first waits for a finding of trustAhead under way.

  // The connection to the accessibility bus, or null when it cannot be reached.
  sd_bus* bus();
  // Whether the desktop's accessibility switch (org.a11y.Status IsEnabled) is on; false when
  // the session bus does not answer.
  bool enabled();
  // Turns the desktop's accessibility switch on; whether the session bus accepted it.
  bool enable();
  // Whether the accessibility bus answers and the switch is on: the answer trustAhead found,
  // once, else found now. The switch is asked together with the bus's address when the bus is
  // not connected yet.
  bool trusted();
  // The applications on the registry, in its order, each with its process id; those whose
  // process id the bus daemon cannot tell are left out.
  std::vector<RegisteredObject> registeredApplications();

  // Starts finding trusted()'s answer on a thread of its own; nothing when that is under way
  // or found already, or when no thread can be had (trusted() then finds it).
  void trustAhead();

 private:
  // What the public calls do, without waiting for a finding under way.
  sd_bus* session();
  sd_bus* connection();
  // Connects to the accessibility bus; with switchOn, the switch is asked in the same round to
  // the launcher and its answer put there.
  void connect(std::optional<bool>* switchOn);
  bool switchOn();
  bool answers();
  bool findTrust();
  // Waits for a finding under way and keeps its answer for trusted().
  void settle();
  // A channel to a bus name on a bus, with the desktop's timeout and the request's deadline.
  BusChannel channelTo(sd_bus* bus, const char* name) const;

  const RequestDeadline& deadline_;
  BusHandle session_;
  BusHandle accessibility_;
  bool triedSession_ = false;
  bool triedAccessibility_ = false;
  std::optional<bool> foundTrust_;
  // The finding under way, the only user of the buses until it is settled; last, so that it is
  // waited for before the buses go.
  std::future<bool> ahead_;
};

}  // namespace helper::platform::linux_desktop
