// A D-Bus peer served in process over a socket pair, for transport tests: it answers "Echo"
// with its string argument, "Number" with 7, "Slow" with 7 after 2 ms of work, "Fail" with an
// error, and never answers "Never".
// A peer made silent never even completes authentication.
#pragma once

#include "platform/linux/atspi/sd_bus_handles.h"

#include <atomic>
#include <thread>

namespace helper::platform::freedesktop::testing {

class InProcessPeer {
 public:
  enum class Mode { answering, silent };
  explicit InProcessPeer(Mode mode);
  InProcessPeer(const InProcessPeer&) = delete;
  InProcessPeer& operator=(const InProcessPeer&) = delete;
  ~InProcessPeer();

  // The client side of the connection, started; null if the socket pair could not be made.
  sd_bus* client() { return client_.get(); }
  // Closes the peer's side: the client's pending and later calls fail.
  void hangUp();

 private:
  void serve();

  BusHandle client_;
  BusHandle server_;
  int serverFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace helper::platform::freedesktop::testing
