#include "platform/simulated/simulated_workspace.h"

#include "platform/simulated/fixture_values.h"

#include <unistd.h>

namespace helper::platform::simulated {
namespace {

std::int32_t pidOf(const nlohmann::json& value, const std::string& where) {
  auto pid = requireInteger(value, where);
  if (pid < INT32_MIN || pid > INT32_MAX) brokenDesktop(where + " is not a 32-bit integer");
  return static_cast<std::int32_t>(pid);
}

// A string, a raw {"utf8Bytes": ...} string, or nothing for null or absent.
std::optional<std::string> optionalText(const nlohmann::json& object, const std::string& key,
                                        const std::string& where) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  if (found->is_object() && found->contains("utf8Bytes")) {
    return decodeRawBytes(found->at("utf8Bytes"), where + "." + key);
  }
  brokenDesktop(where + "." + key + " must be a string or null");
}

}  // namespace

SimulatedWorkspace::SimulatedWorkspace(Desktop& desktop)
    : desktop_(desktop), helperPid_(static_cast<std::int32_t>(::getpid())) {
  if (const auto& apps = desktop.at("apps"); !apps.is_null()) {
    for (const auto& app : requireKind(apps, nlohmann::json::value_t::array, "apps")) {
      requireKind(app, nlohmann::json::value_t::object, "apps[]");
      if (!app.contains("pid")) brokenDesktop("apps[] needs a \"pid\"");
      RunningApplication running;
      running.pid = pidOf(app.at("pid"), "apps[].pid");
      running.bundleId = optionalText(app, "bundleId", "apps[]");
      running.localizedName = optionalText(app, "name", "apps[]");
      if (auto policy = app.find("policy"); policy != app.end()) {
        running.activationPolicy = requireInteger(*policy, "apps[].policy");
      }
      applications_.push_back(std::move(running));
    }
  }
  if (const auto& self = desktop.at("helper"); !self.is_null()) {
    requireKind(self, nlohmann::json::value_t::object, "helper");
    if (auto pid = self.find("pid"); pid != self.end()) helperPid_ = pidOf(*pid, "helper.pid");
    helperBundleId_ = optionalText(self, "bundleId", "helper");
  }
}

std::vector<RunningApplication> SimulatedWorkspace::runningApplications() {
  desktop_.journal().record({{"event", "runningApplications"}});
  return applications_;
}

std::optional<RunningApplication> SimulatedWorkspace::runningApplication(std::int32_t pid) {
  desktop_.journal().record({{"event", "runningApplication"}, {"pid", pid}});
  for (const auto& app : applications_) {
    if (app.pid == pid) return app;
  }
  return std::nullopt;
}

std::optional<std::string> SimulatedWorkspace::mainBundleIdentifier() { return helperBundleId_; }

std::int32_t SimulatedWorkspace::processIdentifier() { return helperPid_; }

}  // namespace helper::platform::simulated
