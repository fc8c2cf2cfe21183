// The way to one application on the accessibility bus: through the bus daemon, or, when the
// transport asked for is peer to peer, over the application's own socket when it offers a
// local one that the application's own process listens on (through the bus daemon
// otherwise), with the application's messaging timeout on every call.
//
// Error rule: a link whose application timed out or went away stays dead for the rest of
// the run; its channel then fails every call at once.
#pragma once

#include "platform/linux/atspi/application_transport.h"
#include "platform/linux/atspi/bus_batch.h"

#include <cstdint>
#include <string>

namespace helper::platform::linux_desktop {

class ApplicationLink {
 public:
  // Every call on the link ends by the request's deadline.
  ApplicationLink(sd_bus* accessibilityBus, std::string busName, std::uint64_t timeoutMicros,
                  ApplicationTransport transport,
                  const RequestDeadline& deadline = kNoRequestDeadline);

  // The application's unique bus name.
  const std::string& busName() const { return busName_; }
  // The per-call timeout in microseconds; 0 for the library's default.
  std::uint64_t timeoutMicros() const { return viaBus_.timeoutMicros; }
  // Sets the per-call timeout of every later call.
  void setTimeoutMicros(std::uint64_t micros);
  // The channel to use; peer to peer, it connects on first use when the application offers
  // its own socket.
  BusChannel& channel();

 private:
  void connectPeerToPeer();

  std::string busName_;
  BusChannel viaBus_;
  BusHandle peer_;
  BusChannel direct_;
  bool triedPeer_;  // from the start through the bus
};

}  // namespace helper::platform::linux_desktop
