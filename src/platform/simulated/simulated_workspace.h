// The simulated workspace: the fixture's running applications and the helper's identity.
#pragma once

#include "platform/simulated/desktop.h"
#include "platform/workspace.h"

namespace helper::platform::simulated {

class SimulatedWorkspace final : public Workspace {
 public:
  explicit SimulatedWorkspace(Desktop& desktop);

  std::vector<RunningApplication> runningApplications() override;
  std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
  std::optional<std::string> mainBundleIdentifier() override;
  std::int32_t processIdentifier() override;

 private:
  Desktop& desktop_;
  std::vector<RunningApplication> applications_;
  std::optional<std::string> helperBundleId_;
  std::int32_t helperPid_;
};

}  // namespace helper::platform::simulated
