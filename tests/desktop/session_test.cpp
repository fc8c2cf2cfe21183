// The session and permission state of the real helper on the throwaway desktop: logind's
// session (mocked) and the X display.
#include "harness/desktop.h"
#include "harness/fake_x_server.h"
#include "harness/machine_states.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

const nlohmann::json kInteractive = {{"accessibility", true},
                                     {"screenRecording", true},
                                     {"interactiveSession", true},
                                     {"screenLocked", false}};

TEST(Session, PermissionsOnTheDesktop) {
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}})), kInteractive);
}

TEST(Session, ALockedSessionStopsEveryGuardedOperation) {
  Application factory({"gtk3-widget-factory"});
  ASSERT_TRUE(factory.waitForRegistry());
  ASSERT_TRUE(setSessionLocked(true));
  auto locked = kInteractive;
  locked["interactiveSession"] = false;
  locked["screenLocked"] = true;
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}})), locked);
  expectErrorLine(runNativeHelper({{"operation", "requestAccessibility"}}), kUnlockMessage,
                  "requestAccessibility");
  expectErrorLine(runNativeHelper({{"operation", "snapshot"},
                                   {"pid", factory.pid()},
                                   {"bundleId", "org.gtk.WidgetFactory"}}),
                  kUnlockMessage, "snapshot of a running application");
  // The list needs no session.
  EXPECT_TRUE(answerOf(runNativeHelper({{"operation", "apps"}}))["apps"].is_array());

  ASSERT_TRUE(setSessionLocked(false));
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}})), kInteractive);
}

TEST(Session, WithoutLogindThereIsNoInteractiveSession) {
  // A system bus address where nothing listens: no logind, no session dictionary.
  auto saved = desktopVariables().at("DBUS_SYSTEM_BUS_ADDRESS");
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
  auto answer = answerOf(runNativeHelper({{"operation", "permissions"}}));
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  EXPECT_EQ(answer["interactiveSession"], false);
  EXPECT_EQ(answer["screenLocked"], true);
  EXPECT_EQ(answer["screenRecording"], true);
}

TEST(Session, WithoutAnXDisplayThereIsNoScreenCapture) {
  auto saved = desktopVariables().at("DISPLAY");
  ::unsetenv("DISPLAY");
  auto answer = answerOf(runNativeHelper({{"operation", "permissions"}}));
  ::setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(answer["screenRecording"], false);
  EXPECT_EQ(answer["interactiveSession"], true);
}

TEST(Session, AnXServerThatNeverAnswersIsNoScreenCapture) {
  // As a stopped X server, or one another client's grab holds: it takes the connection and
  // never answers its setup.
  FakeXServer server(FakeXServer::Script::silent);
  auto saved = desktopVariables().at("DISPLAY");
  ::setenv("DISPLAY", server.display().c_str(), 1);
  auto run = runNativeHelper({{"operation", "permissions"}});
  ::setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_FALSE(run.timedOut);
  auto answer = answerOf(run, "permissions");
  EXPECT_EQ(answer["screenRecording"], false);
  EXPECT_EQ(answer["interactiveSession"], true);
  EXPECT_EQ(server.clients(), 1);
}

TEST(Session, AnXServerThatRefusesUsIsNoScreenCaptureAndItsReasonStaysOffStandardError) {
  // libxcb writes a refusing server's reason to standard error.
  FakeXServer server(FakeXServer::Script::refusing);
  auto saved = desktopVariables().at("DISPLAY");
  ::setenv("DISPLAY", server.display().c_str(), 1);
  auto run = runNativeHelper({{"operation", "permissions"}});
  ::setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(run.err, "");
  auto answer = answerOf(run, "permissions");
  EXPECT_EQ(answer["screenRecording"], false);
  EXPECT_EQ(server.clients(), 1);
}

}  // namespace
}  // namespace helper::testing::desktop
