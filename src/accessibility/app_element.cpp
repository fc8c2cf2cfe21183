#include "accessibility/app_element.h"

#include "accessibility/messages.h"
#include "platform/workspace.h"
#include "protocol/response.h"
#include "protocol/session.h"
#include "support/unicode.h"

#include <optional>
#include <string>

namespace helper::accessibility {
namespace {

// Two absent identifiers are equal; present ones compare under canonical equivalence.
bool sameIdentifier(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return support::canonicallyEqual(*a, *b);
}

}  // namespace

platform::Element appElement(const protocol::Request& request, platform::Platform& platform) {
  protocol::requireUnlocked(platform.windowServer());
  auto& accessibility = platform.accessibility();
  if (!accessibility.isProcessTrusted()) {
    protocol::error(kAccessibilityPermissionMessage);
  }
  auto pid = protocol::readInteger32(request, "pid");
  if (!pid) protocol::error(kIdentityChangedMessage);
  auto& workspace = platform.workspace();
  // Only the identity is compared: the application's name and policy are not needed.
  auto application = workspace.runningApplicationIdentity(*pid);
  if (!application) protocol::error(kIdentityChangedMessage);
  if (!sameIdentifier(application->bundleId, protocol::readString(request, "bundleId"))) {
    protocol::error(kIdentityChangedMessage);
  }
  if (sameIdentifier(application->bundleId, workspace.mainBundleIdentifier()) ||
      *pid == workspace.processIdentifier()) {
    protocol::error(kChooseAnotherMessage);
  }
  auto element = accessibility.applicationElement(*pid);
  accessibility.setMessagingTimeout(element, kMessagingTimeoutSeconds);
  return element;
}

}  // namespace helper::accessibility
