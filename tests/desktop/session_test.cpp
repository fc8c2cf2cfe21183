// The session and permission state of the real helper on the throwaway desktop: logind's
// session (mocked) and the X display.
#include "harness/desktop.h"
#include "harness/fake_x_server.h"
#include "harness/machine_states.h"
#include "harness/process_checks.h"
#include "harness/variable_for.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace helper::testing::desktop {
namespace {

const nlohmann::json kInteractive = {{"accessibility", true},
                                     {"screenRecording", true},
                                     {"interactiveSession", true},
                                     {"screenLocked", false}};

TEST(Session, PermissionsOnTheDesktop) {
  EXPECT_EQ(answerOf(runNativeHelper({{"operation", "permissions"}})), kInteractive);
}

// The method of each call the mocked logind logged (a line "<time> <method> <arguments>"),
// from the line numbered from on.
std::vector<std::string> logindCallsFrom(std::size_t from) {
  std::ifstream log(desktopStateDirectory() + "/logind.log");
  std::vector<std::string> methods;
  std::size_t number = 0;
  for (std::string line; std::getline(log, line); ++number) {
    if (number < from) continue;
    std::istringstream words(line);
    std::string time, method;
    words >> time >> method;
    methods.push_back(method);
  }
  return methods;
}

TEST(Session, ARequestAsksLogindOnce) {
  // permissions looks at the session twice, requestAccessibility once.
  for (const char* operation : {"permissions", "requestAccessibility"}) {
    auto before = logindCallsFrom(0).size();
    auto run = runNativeHelper({{"operation", operation}});
    EXPECT_EQ(run.status, 0) << operation;
    EXPECT_EQ(logindCallsFrom(before), (std::vector<std::string>{"GetSessionByPID", "GetAll"}))
        << operation;
  }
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
  VariableFor bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
  auto answer = answerOf(runNativeHelper({{"operation", "permissions"}}));
  EXPECT_EQ(answer["interactiveSession"], false);
  EXPECT_EQ(answer["screenLocked"], true);
  EXPECT_EQ(answer["screenRecording"], true);
}

TEST(Session, WithoutAnXDisplayThereIsNoScreenCapture) {
  VariableFor display("DISPLAY", std::nullopt);
  auto answer = answerOf(runNativeHelper({{"operation", "permissions"}}));
  EXPECT_EQ(answer["screenRecording"], false);
  EXPECT_EQ(answer["interactiveSession"], true);
}

TEST(Session, AnXServerThatNeverAnswersOrRefusesUsIsNoScreenCapture) {
  struct Case {
    const char* name;
    FakeXServer::Script script;
  } cases[] = {
      // As a stopped X server, or one another client's grab holds: it takes the connection
      // and never answers its setup.
      {"never answers", FakeXServer::Script::silent},
      // libxcb writes a refusing server's reason to standard error.
      {"refuses", FakeXServer::Script::refusing},
  };
  for (const auto& c : cases) {
    FakeXServer server(c.script);
    VariableFor display("DISPLAY", server.display());
    auto run = runNativeHelper({{"operation", "permissions"}});
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    auto answer = answerOf(run, c.name);
    EXPECT_EQ(answer["screenRecording"], false) << c.name;
    EXPECT_EQ(answer["interactiveSession"], true) << c.name;
    EXPECT_EQ(server.clients(), 1) << c.name;
  }
}

}  // namespace
}  // namespace helper::testing::desktop
