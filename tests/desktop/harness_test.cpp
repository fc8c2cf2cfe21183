// The throwaway desktop and its harness: what the other end-to-end tests stand on.
#include "harness/desktop.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

std::string lockedHint() {
  return runCommand({"gdbus", "call", "--system", "--dest", "org.freedesktop.login1",
                     "--object-path", "/org/freedesktop/login1/session/c1", "--method",
                     "org.freedesktop.DBus.Properties.Get", "org.freedesktop.login1.Session",
                     "LockedHint"})
      .out;
}

TEST(EnvFile, ReadsExportLinesOnly) {
  auto parsed = parseEnvFile(
      "export DISPLAY=':7'\nexport EMPTY=''\n# comment\nexport BARE=x,y\nnot an export\n");
  EXPECT_EQ(parsed, (std::map<std::string, std::string>{
                        {"DISPLAY", ":7"}, {"EMPTY", ""}, {"BARE", "x,y"}}));
}

TEST(ThrowawayDesktop, HasADisplayBusesAndAMockedSession) {
  for (auto name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
    EXPECT_TRUE(desktopVariables().contains(name)) << name;
  }
  EXPECT_EQ(runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).status, 0);
  EXPECT_NE(lockedHint().find("false"), std::string::npos);
}

TEST(ThrowawayDesktop, LocksAndUnlocksTheSession) {
  ASSERT_TRUE(setSessionLocked(true));
  EXPECT_NE(lockedHint().find("true"), std::string::npos);
  ASSERT_TRUE(setSessionLocked(false));
  EXPECT_NE(lockedHint().find("false"), std::string::npos);
}

TEST(ThrowawayDesktop, StartsAnApplicationAndWaitsForItsWindowAndRegistration) {
  Application factory({"gtk3-widget-factory"});
  ASSERT_TRUE(factory.waitForWindow());
  ASSERT_TRUE(factory.waitForRegistry());
  EXPECT_EQ(atspiProbe({"name", std::to_string(factory.pid())}).out, "gtk3-widget-factory\n");
}

TEST(ThrowawayDesktop, RunsTheRealHelperSilently) {
  auto run = runNativeHelper({{"operation", "permissions"}});
  auto answer = answerOf(run, "permissions");
  EXPECT_TRUE(answer.contains("interactiveSession"));
}

}  // namespace
}  // namespace helper::testing::desktop
