// Vetting of the target application, seen through "snapshot" on simulated machines in process.
#include "accessibility/in_process_desktop.h"
#include "accessibility/snapshot.h"
#include "accessibility/target_machine.h"
#include "harness/machine_states.h"

#include <gtest/gtest.h>

#include <functional>

namespace helper::testing {
namespace {

using nlohmann::json;

TEST(Target, RefusalsInTheOrderTheChecksRun) {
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
      {"target is the helper's own process", [](json&) {},
       snapshotOf(kNoRealPid, "com.example.Other"), kChooseAnother},
      {"neither target nor helper has an identifier",
       [](json& m) { m["helper"]["bundleId"] = nullptr; }, snapshotOf(60, std::nullopt),
       kChooseAnother},
  };
  for (const auto& c : cases) {
    auto fixture = targetMachine();
    c.change(fixture);
    InProcessDesktop desktop(fixture);
    auto outcome = accessibility::snapshot(c.request, desktop.platform());
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.refusal().message, c.message) << c.name;
    // Refused before the application was asked anything.
    EXPECT_TRUE(desktop.events("createApplication").empty()) << c.name;
    EXPECT_TRUE(desktop.events("copyAttributeValue").empty()) << c.name;
    if (c.message == kUnlockMessage) {
      EXPECT_TRUE(desktop.events("isProcessTrusted").empty()) << c.name;
      EXPECT_TRUE(desktop.events("runningApplication").empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace helper::testing
