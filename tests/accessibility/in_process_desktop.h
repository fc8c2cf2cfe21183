// A simulated machine built inside the test process from fixture JSON, with its journal, for
// testing the accessibility logic without starting the helper.
#pragma once

#include "harness/helper_process.h"
#include "platform/accessibility.h"
#include "platform/platform.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace helper::testing {

class InProcessDesktop {
 public:
  // The fixture's "journal" is set to a file of its own.
  explicit InProcessDesktop(nlohmann::json fixture);

  platform::Platform& platform() { return *platform_; }
  platform::Accessibility& accessibility();
  // The application element of the app with this pid (journalled as the platform does).
  platform::Element application(std::int32_t pid);
  // The journal lines whose "event" is the given one.
  std::vector<nlohmann::json> events(const std::string& event) const {
    return fixture_.events(event);
  }
  // Every journal line so far.
  std::vector<nlohmann::json> journal() const { return fixture_.journal(); }

 private:
  DesktopFixture fixture_;
  std::unique_ptr<platform::Platform> platform_;
};

}  // namespace helper::testing
