#include "platform/linux/atspi/application_link.h"

#include "platform/linux/atspi/bus_reading.h"

namespace helper::platform::freedesktop {

ApplicationLink::ApplicationLink(sd_bus* accessibilityBus, std::string busName,
                                 std::uint64_t timeoutMicros, TransportCounts& counts)
    : busName_(std::move(busName)), counts_(counts) {
  viaBus_.bus = accessibilityBus;
  viaBus_.destination = busName_;
  viaBus_.timeoutMicros = timeoutMicros;
}

void ApplicationLink::setTimeoutMicros(std::uint64_t micros) {
  viaBus_.timeoutMicros = micros;
  direct_.timeoutMicros = micros;
}

BusChannel& ApplicationLink::channel() {
  if (!triedPeer_) {
    triedPeer_ = true;
    connectPeerToPeer();
  }
  return peer_ ? direct_ : viaBus_;
}

void ApplicationLink::connectPeerToPeer() {
  auto reply = callAlone(viaBus_, counts_, "/org/a11y/atspi/accessible/root",
                         "org.a11y.atspi.Application", "GetApplicationBusAddress", noArguments);
  auto address = readString(reply.get());
  if (!address || address->empty()) return;
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return;
  BusHandle peer(raw);
  // Connecting is immediate; authentication finishes during the first round of calls, whose
  // deadline also bounds it.
  if (sd_bus_set_address(peer.get(), address->c_str()) < 0 || sd_bus_start(peer.get()) < 0) {
    return;
  }
  peer_ = std::move(peer);
  direct_.bus = peer_.get();
  direct_.destination.clear();
  direct_.timeoutMicros = viaBus_.timeoutMicros;
}

}  // namespace helper::platform::freedesktop
