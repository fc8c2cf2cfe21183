#include "platform/posix/posix_files.h"
#include "platform/simulated/simulated_platform.h"

namespace helper::platform::simulated {
namespace {

constexpr const char* kCaptureTool = "/usr/sbin/screencapture";

// The machine's files and processes, with the fixture's temporary directory and capture tool
// standing in for the system's, and every child process journalled.
class SimulatedFiles final : public posix::PosixFiles {
 public:
  explicit SimulatedFiles(Desktop& desktop) : desktop_(desktop) {
    if (const auto& directory = desktop.at("temporaryDirectory"); !directory.is_null()) {
      temporaryDirectory_ =
          requireKind(directory, nlohmann::json::value_t::string, "temporaryDirectory")
              .get<std::string>();
    }
    if (const auto& tool = desktop.at("screenCaptureTool"); !tool.is_null()) {
      captureTool_ = requireKind(tool, nlohmann::json::value_t::string, "screenCaptureTool")
                         .get<std::string>();
    }
  }

  std::string temporaryDirectory() override {
    return temporaryDirectory_ ? *temporaryDirectory_ : PosixFiles::temporaryDirectory();
  }

  ChildOutcome runChild(const std::string& executable,
                        const std::vector<std::string>& arguments) override {
    std::string actual = executable == kCaptureTool && captureTool_ ? *captureTool_ : executable;
    desktop_.journal().record({{"event", "startChild"},
                               {"executable", executable},
                               {"runs", actual},
                               {"arguments", arguments}});
    return PosixFiles::runChild(actual, arguments);
  }

 private:
  Desktop& desktop_;
  std::optional<std::string> temporaryDirectory_;
  std::optional<std::string> captureTool_;
};

}  // namespace

std::unique_ptr<Files> makeSimulatedFiles(Desktop& desktop) {
  return std::make_unique<SimulatedFiles>(desktop);
}

}  // namespace helper::platform::simulated
