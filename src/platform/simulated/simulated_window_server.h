// The simulated window server: the session dictionary (with its timed changes), the
// screen-capture permission and the window list, all from the fixture.
#pragma once

#include "platform/simulated/desktop.h"
#include "platform/window_server.h"

namespace helper::platform::simulated {

class SimulatedWindowServer final : public WindowServer {
 public:
  explicit SimulatedWindowServer(Desktop& desktop);

  std::optional<PlatformValue> sessionDictionary() override;
  bool preflightScreenCaptureAccess() override;
  std::optional<PlatformValue> windowList(std::uint32_t options,
                                          std::uint32_t relativeToWindow) override;

 private:
  struct SessionChange {
    std::int64_t atMs;
    std::optional<PlatformValue> session;
  };

  Desktop& desktop_;
  std::optional<PlatformValue> session_;
  std::vector<SessionChange> changes_;  // in the fixture's order
  bool captureAllowed_;
};

}  // namespace helper::platform::simulated
