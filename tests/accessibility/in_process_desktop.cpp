#include "accessibility/in_process_desktop.h"

#include "platform/simulated/simulated_platform.h"

#include <fstream>
#include <sstream>

namespace helper::testing {

InProcessDesktop::InProcessDesktop(nlohmann::json fixture) : fixture_(std::move(fixture)) {
  std::ifstream file(fixture_.path(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  platform_ = platform::simulated::makeSimulatedPlatform(
      platform::simulated::Desktop::fromText(text.str()));
}

platform::Accessibility& InProcessDesktop::accessibility() { return platform_->accessibility(); }

platform::Element InProcessDesktop::application(std::int32_t pid) {
  return accessibility().applicationElement(pid);
}

}  // namespace helper::testing
