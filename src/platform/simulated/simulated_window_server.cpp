#include "platform/simulated/simulated_window_server.h"

#include "platform/simulated/fixture_values.h"

namespace helper::platform::simulated {
namespace {

std::optional<PlatformValue> sessionFor(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return platformValueFor(value);
}

}  // namespace

SimulatedWindowServer::SimulatedWindowServer(Desktop& desktop)
    : desktop_(desktop),
      session_(sessionFor(desktop.at("session"))),
      captureAllowed_(
          optionalBoolean(desktop.fixture(), "screenCaptureAllowed", false, "fixture")) {
  if (const auto& changes = desktop.at("sessionChanges"); !changes.is_null()) {
    for (const auto& change :
         requireKind(changes, nlohmann::json::value_t::array, "sessionChanges")) {
      requireKind(change, nlohmann::json::value_t::object, "sessionChanges[]");
      if (!change.contains("atMs")) brokenDesktop("sessionChanges[] needs \"atMs\"");
      auto session = change.find("session");
      changes_.push_back({requireInteger(change.at("atMs"), "sessionChanges[].atMs"),
                          session == change.end() ? std::nullopt : sessionFor(*session)});
    }
  }
}

std::optional<PlatformValue> SimulatedWindowServer::sessionDictionary() {
  auto elapsed = desktop_.elapsedMs();
  const std::optional<PlatformValue>* current = &session_;
  std::int64_t latest = INT64_MIN;
  for (const auto& change : changes_) {
    if (change.atMs <= elapsed && change.atMs >= latest) {
      latest = change.atMs;
      current = &change.session;
    }
  }
  desktop_.journal().record({{"event", "copySessionDictionary"}});
  return *current;
}

bool SimulatedWindowServer::preflightScreenCaptureAccess() {
  desktop_.journal().record(
      {{"event", "preflightScreenCaptureAccess"}, {"allowed", captureAllowed_}});
  return captureAllowed_;
}

std::optional<PlatformValue> SimulatedWindowServer::windowList(std::uint32_t options,
                                                               std::uint32_t relativeToWindow) {
  desktop_.journal().record(
      {{"event", "copyWindowList"}, {"options", options}, {"relativeToWindow", relativeToWindow}});
  const auto& list = desktop_.at("windowList");
  if (list.is_null()) return std::nullopt;
  return platformValueFor(list);
}

}  // namespace helper::platform::simulated
