#include "accessibility/target.h"

#include "accessibility/messages.h"
#include "platform/workspace.h"
#include "protocol/session.h"
#include "support/unicode.h"

namespace helper::accessibility {
namespace {

// Two absent identifiers are equal; present ones compare under canonical equivalence.
bool sameIdentifier(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return support::canonicallyEqual(*a, *b);
}

}  // namespace

TargetInput targetInput(const protocol::Request& request) {
  return {protocol::readInteger32(request, "pid"), protocol::readString(request, "bundleId")};
}

protocol::OrRefusal<Target> vettedTarget(const TargetInput& input, platform::Platform& platform) {
  // These are asked of other processes; announced, they can be asked at once. Their answers
  // are still taken, and refused on, in this order.
  platform.windowServer().willReadSession();
  platform.accessibility().willCheckTrust();
  platform.workspace().willReadIdentity();
  if (auto refusal = protocol::unlockRefusal(platform.windowServer())) return *refusal;
  auto& accessibility = platform.accessibility();
  if (!accessibility.isProcessTrusted()) return protocol::Refusal{kAccessibilityPermissionMessage};
  if (!input.pid) return protocol::Refusal{kIdentityChangedMessage};
  auto pid = *input.pid;
  auto& workspace = platform.workspace();
  // Only the identity is compared: the application's name and policy are not needed.
  auto application = workspace.runningApplicationIdentity(pid);
  if (!application || !sameIdentifier(application->bundleId, input.bundleId)) {
    return protocol::Refusal{kIdentityChangedMessage};
  }
  if (sameIdentifier(application->bundleId, workspace.mainBundleIdentifier()) ||
      pid == workspace.processIdentifier()) {
    return protocol::Refusal{kChooseAnotherMessage};
  }
  auto element = accessibility.applicationElement(pid);
  accessibility.setMessagingTimeout(element, kMessagingTimeoutSeconds);
  return Target{pid, std::move(application->bundleId), std::move(element)};
}

}  // namespace helper::accessibility
