#include "platform/linux/atspi/application_link.h"

#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/unix_bus_address.h"
#include "platform/linux/atspi/unix_peer_socket.h"
#include "platform/posix/unix_socket.h"

#include <optional>

namespace helper::platform::linux_desktop {

ApplicationLink::ApplicationLink(sd_bus* accessibilityBus, std::string busName,
                                 std::uint64_t timeoutMicros, ApplicationTransport transport,
                                 const RequestDeadline& deadline)
    : busName_(std::move(busName)), triedPeer_(transport == ApplicationTransport::bus) {
  viaBus_.bus = accessibilityBus;
  viaBus_.destination = busName_;
  viaBus_.timeoutMicros = timeoutMicros;
  viaBus_.deadline = &deadline;
  direct_.deadline = &deadline;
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
  // The address comes from the application and is checked like any of its answers; the bus
  // daemon's word on which process owns the bus name tells whether the socket is its own.
  std::optional<std::string> address;
  std::optional<std::uint32_t> ownerPid;
  {
    BusBatch batch(viaBus_);
    batch.call(kRootPath, kApplicationInterface, "GetApplicationBusAddress", noArguments,
               [&address](sd_bus_message* reply) { address = readString(reply); });
    batch.callAt(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID",
        [this](sd_bus_message* message) {
          return sd_bus_message_append(message, "s", busName_.c_str());
        },
        [&ownerPid](sd_bus_message* reply) { ownerPid = readUint32(reply); });
    batch.run();
  }
  if (!address || !ownerPid) return;
  auto name = unixSocketOfAddress(*address);
  if (!name) return;
  auto socket = posix::connectUnixSocket(*name);
  if (socket.get() < 0) return;
  auto peerPid = peerProcessId(socket.get());
  if (!peerPid || static_cast<std::uint32_t>(*peerPid) != *ownerPid) return;
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return;
  BusHandle peer(raw);
  if (sd_bus_set_fd(peer.get(), socket.get(), socket.get()) < 0) return;
  socket.release();  // the connection closes it from now on
  // Authentication finishes during the first round of calls, whose deadline also bounds it.
  if (sd_bus_start(peer.get()) < 0) return;
  peer_ = std::move(peer);
  direct_.bus = peer_.get();
  direct_.destination.clear();
  direct_.timeoutMicros = viaBus_.timeoutMicros;
}

}  // namespace helper::platform::linux_desktop
