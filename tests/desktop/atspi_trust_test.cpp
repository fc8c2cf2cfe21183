// Accessibility trust on the Linux desktop: the accessibility bus answering with the desktop's
// accessibility switch on; asking for it turns the switch on.
#include "atspi_requests.h"

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

// Sets the desktop's accessibility switch (org.a11y.Status IsEnabled) on the session bus.
bool setAccessibilitySwitch(bool on) {
  return runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                     "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                     "string:org.a11y.Status", "string:IsEnabled",
                     on ? "variant:boolean:true" : "variant:boolean:false"})
             .status == 0;
}

bool accessibilitySwitch() {
  auto read = runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                          "/org/a11y/bus", "org.freedesktop.DBus.Properties.Get",
                          "string:org.a11y.Status", "string:IsEnabled"});
  return read.out.find("boolean true") != std::string::npos;
}

TEST(AtspiTrust, PermissionsFollowTheDesktopsAccessibilitySwitch) {
  ASSERT_TRUE(setAccessibilitySwitch(true));
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}}))["accessibility"], true);
  ASSERT_TRUE(setAccessibilitySwitch(false));
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}}))["accessibility"], false);
  ASSERT_TRUE(setAccessibilitySwitch(true));
}

TEST(AtspiTrust, RequestingAccessibilityTurnsTheSwitchOn) {
  ASSERT_TRUE(setAccessibilitySwitch(false));
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "requestAccessibility"}})),
            nlohmann::json({{"accessibility", true}}));
  EXPECT_TRUE(accessibilitySwitch());
  // Already on: the same answer, nothing changed.
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "requestAccessibility"}})),
            nlohmann::json({{"accessibility", true}}));
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}}))["accessibility"], true);
}

TEST(AtspiTrust, AnUntrustedHelperRefusesToReadApplications) {
  FormApplication form;
  ASSERT_TRUE(form.ready());
  ASSERT_TRUE(setAccessibilitySwitch(false));
  expectErrorLine(runNativeHelper(requestFor(form.target(), "snapshot")),
                  "Allow Quenlark Accessibility access in System Settings first.", "untrusted");
  ASSERT_TRUE(setAccessibilitySwitch(true));
}

}  // namespace
}  // namespace helper::testing::desktop
