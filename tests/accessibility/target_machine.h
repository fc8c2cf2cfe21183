// The machine and requests with which the gate's tests vet targets, in process and through the
// built helper.
#pragma once

#include "harness/machine_states.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace helper::testing {

// A trusted, unlocked machine running a target (pid 50), an app without a bundle identifier
// (pid 60) and an app with the helper's own identifier (pid 70); the helper runs as
// kNoRealPid, as does one more app.
inline nlohmann::json targetMachine() {
  nlohmann::json app = {{"attributes", {{"AXRole", "AXApplication"}}}};
  return {{"session", kUnlocked},
          {"accessibilityTrusted", true},
          {"helper", {{"pid", kNoRealPid}, {"bundleId", "com.quenlark.NativeHelper"}}},
          {"apps",
           {{{"pid", 50}, {"bundleId", "com.example.Caf\u00e9"}, {"element", app}},
            {{"pid", 60}, {"bundleId", nullptr}, {"element", app}},
            {{"pid", 70}, {"bundleId", "com.quenlark.NativeHelper"}, {"element", app}},
            {{"pid", kNoRealPid}, {"bundleId", "com.example.Other"}, {"element", app}}}}};
}

// A snapshot of the application pid, with its bundle identifier when there is one.
inline nlohmann::json snapshotOf(nlohmann::json pid, std::optional<std::string> bundleId) {
  nlohmann::json request = {{"operation", "snapshot"}, {"pid", std::move(pid)}};
  if (bundleId) request["bundleId"] = *bundleId;
  return request;
}

}  // namespace helper::testing
