// The workspace area of the platform: running applications and this process's identity.
//
// Error rule: what the platform does not know arrives as an empty optional; nothing here
// throws or ends the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform {

// The activation policy of an ordinary application with a user interface.
inline constexpr std::int64_t kRegularActivationPolicy = 0;

// One running application as the workspace reports it.
struct RunningApplication {
  std::int32_t pid = 0;
  std::optional<std::string> bundleId;
  std::optional<std::string> localizedName;
  std::int64_t activationPolicy = kRegularActivationPolicy;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  // The running applications in the platform's order.
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // The running application with this process id, or nothing.
  virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) = 0;
  // The running application with this process id as far as its identity goes: the pid and
  // bundle identifier as runningApplication gives them (the other fields may be left at their
  // defaults), or nothing. A platform that can tell the identity alone more cheaply says so.
  virtual std::optional<RunningApplication> runningApplicationIdentity(std::int32_t pid) {
    return runningApplication(pid);
  }
  // Says that the logic asks runningApplicationIdentity soon, after other checks. A backend
  // may start connecting to what it reads it from now, beside those checks; this default
  // does nothing ahead.
  virtual void willReadIdentity() {}
  // This process's own main-bundle identifier, or nothing when it has none.
  virtual std::optional<std::string> mainBundleIdentifier() = 0;
  // This process's own process id.
  virtual std::int32_t processIdentifier() = 0;
};

}  // namespace helper::platform
