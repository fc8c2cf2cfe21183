// Vetting of the target application, seen through "snapshot" on simulated machines.
#include "accessibility/target_machine.h"
#include "harness/helper_process.h"
#include "harness/machine_states.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace helper::testing {
namespace {

using nlohmann::json;

// The refusal table runs in process (target_test.cpp); here one refusal, as the host sees it.
TEST(Target, ARefusalIsOneErrorLineBeforeTheApplicationIsAsked) {
  DesktopFixture desktop(targetMachine());
  expectErrorLine(runHelper(snapshotOf(70, "com.quenlark.NativeHelper"), desktop.path()),
                  kChooseAnother, "the helper's own bundle");
  EXPECT_TRUE(desktop.events("createApplication").empty());
}

TEST(Target, AcceptedTargetsGetTheTwoSecondTimeoutFirst) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    json request;
    std::int32_t pid;
  } cases[] = {
      {"precomposed bundleId", [](json&) {}, snapshotOf(50, "com.example.Caf\u00e9"), 50},
      {"decomposed bundleId", [](json&) {}, snapshotOf(50, "com.example.Cafe\u0301"), 50},
      {"no identifier on either side, helper has one", [](json&) {}, snapshotOf(60, std::nullopt),
       60},
      {"helper with its real pid", [](json& m) { m["helper"].erase("pid"); },
       snapshotOf(kNoRealPid, "com.example.Other"), kNoRealPid},
  };
  for (const auto& c : cases) {
    auto fixture = targetMachine();
    c.change(fixture);
    DesktopFixture desktop(fixture);
    auto run = runHelper(c.request, desktop.path());
    EXPECT_TRUE(answerOf(run, c.name).contains("elements")) << c.name;

    std::vector<json> accessibility;
    for (const auto& event : desktop.journal()) {
      auto name = event.value("event", "");
      if (name == "createApplication" || name == "setMessagingTimeout" ||
          name == "copyAttributeValue") {
        accessibility.push_back(event);
      }
    }
    ASSERT_GE(accessibility.size(), 3u) << c.name;
    EXPECT_EQ(accessibility[0], (json{{"event", "createApplication"}, {"pid", c.pid}})) << c.name;
    EXPECT_EQ(accessibility[1]["event"], "setMessagingTimeout") << c.name;
    EXPECT_EQ(accessibility[1]["seconds"], 2.0) << c.name;
    EXPECT_EQ(accessibility[1]["element"], accessibility[2]["element"]) << c.name;
    EXPECT_EQ(desktop.events("setMessagingTimeout").size(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace helper::testing
