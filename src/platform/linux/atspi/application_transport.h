// How requests reach an application on the accessibility bus.
//
// Error rule: none; a value only.
#pragma once

namespace helper::platform::linux_desktop {

enum class ApplicationTransport {
  // Through the bus daemon.
  bus,
  // Over the application's own socket when it offers one, through the bus daemon otherwise.
  peerToPeer,
};

}  // namespace helper::platform::linux_desktop
