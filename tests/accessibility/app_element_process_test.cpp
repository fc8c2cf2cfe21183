// Vetting of the target application, seen through "snapshot" on simulated machines.
#include "harness/helper_process.h"
#include "harness/machine_states.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace helper::testing {
namespace {

using nlohmann::json;

// A trusted, unlocked machine running a target (pid 50), an app without a bundle identifier
// (pid 60) and an app with the helper's own identifier (pid 70); the helper runs as pid 999.
json machine() {
  json app = {{"attributes", {{"AXRole", "AXApplication"}}}};
  return {{"session", kUnlocked},
          {"accessibilityTrusted", true},
          {"helper", {{"pid", 999}, {"bundleId", "com.quenlark.NativeHelper"}}},
          {"apps",
           {{{"pid", 50}, {"bundleId", "com.example.Caf\u00e9"}, {"element", app}},
            {{"pid", 60}, {"bundleId", nullptr}, {"element", app}},
            {{"pid", 70}, {"bundleId", "com.quenlark.NativeHelper"}, {"element", app}},
            {{"pid", 999}, {"bundleId", "com.example.Other"}, {"element", app}}}}};
}

json snapshotOf(json pid, std::optional<std::string> bundleId) {
  json request = {{"operation", "snapshot"}, {"pid", std::move(pid)}};
  if (bundleId) request["bundleId"] = *bundleId;
  return request;
}

TEST(AppElement, RefusalsInTheOrderTheChecksRun) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    json request;
    std::string message;
  } cases[] = {
      {"locked screen, valid target",
       [](json& m) { m["session"]["CGSSessionScreenIsLocked"] = true; },
       snapshotOf(50, "com.example.Caf\u00e9"), kUnlockMessage},
      {"no session, invalid pid", [](json& m) { m.erase("session"); },
       snapshotOf("x", std::nullopt), kUnlockMessage},
      {"locked and untrusted",
       [](json& m) {
         m["session"]["CGSSessionScreenIsLocked"] = true;
         m["accessibilityTrusted"] = false;
       },
       snapshotOf(50, "com.example.Caf\u00e9"), kUnlockMessage},
      {"untrusted, invalid pid", [](json& m) { m["accessibilityTrusted"] = false; },
       snapshotOf(12.5, std::nullopt), kPermission},
      {"pid missing", [](json&) {}, json{{"operation", "snapshot"}, {"bundleId", "x"}}, kIdentity},
      {"pid a string", [](json&) {}, snapshotOf("50", "com.example.Caf\u00e9"), kIdentity},
      {"pid fractional", [](json&) {}, snapshotOf(50.5, "com.example.Caf\u00e9"), kIdentity},
      {"pid beyond 32 bits", [](json&) {}, snapshotOf(4294967346, "com.example.Caf\u00e9"),
       kIdentity},
      {"pid null", [](json&) {}, snapshotOf(nullptr, "com.example.Caf\u00e9"), kIdentity},
      {"no application with that pid", [](json&) {}, snapshotOf(51, "com.example.Caf\u00e9"),
       kIdentity},
      {"bundleId missing", [](json&) {}, snapshotOf(50, std::nullopt), kIdentity},
      {"bundleId differs in case", [](json&) {}, snapshotOf(50, "com.example.CAF\u00c9"),
       kIdentity},
      {"bundleId given, app has none", [](json&) {}, snapshotOf(60, "com.example.Caf\u00e9"),
       kIdentity},
      {"bundleId with more after a NUL", [](json&) {},
       snapshotOf(50, std::string("com.example.Caf\u00e9\0x", 19)), kIdentity},
      {"helper's identifier under a wrong bundleId", [](json&) {},
       snapshotOf(70, "com.quenlark.nativehelper"), kIdentity},
      {"target is the helper's own bundle", [](json&) {},
       snapshotOf(70, "com.quenlark.NativeHelper"), kChooseAnother},
      {"target is the helper's own process", [](json&) {}, snapshotOf(999, "com.example.Other"),
       kChooseAnother},
      {"neither target nor helper has an identifier",
       [](json& m) { m["helper"]["bundleId"] = nullptr; }, snapshotOf(60, std::nullopt),
       kChooseAnother},
  };
  for (const auto& c : cases) {
    auto fixture = machine();
    c.change(fixture);
    DesktopFixture desktop(fixture);
    auto run = runHelper(c.request, desktop.path());
    expectErrorLine(run, c.message, c.name);
    // Refused before the application was asked anything.
    EXPECT_TRUE(desktop.events("createApplication").empty()) << c.name;
    EXPECT_TRUE(desktop.events("copyAttributeValue").empty()) << c.name;
    if (c.message == kUnlockMessage) {
      EXPECT_TRUE(desktop.events("isProcessTrusted").empty()) << c.name;
      EXPECT_TRUE(desktop.events("runningApplication").empty()) << c.name;
    }
  }
}

TEST(AppElement, AcceptedTargetsGetTheTwoSecondTimeoutFirst) {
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
       snapshotOf(999, "com.example.Other"), 999},
  };
  for (const auto& c : cases) {
    auto fixture = machine();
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
