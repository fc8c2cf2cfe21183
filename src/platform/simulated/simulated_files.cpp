#include "platform/posix/posix_files.h"
#include "platform/simulated/simulated_platform.h"

#include <filesystem>

namespace helper::platform::simulated {
namespace {

// A path the fixture names, or nothing when the key is absent. A relative path is taken from
// the fixture file's directory, so that a fixture can name files that sit beside it.
std::optional<std::string> fixturePath(const Desktop& desktop, const std::string& key) {
  const auto& value = desktop.at(key);
  if (value.is_null()) return std::nullopt;
  std::filesystem::path given =
      requireKind(value, nlohmann::json::value_t::string, key).get<std::string>();
  if (given.is_absolute() || !desktop.path()) return given.string();
  auto directory = std::filesystem::path(*desktop.path()).parent_path();
  if (directory.empty()) directory = ".";
  std::error_code failed;
  directory = std::filesystem::canonical(directory, failed);
  if (failed) brokenDesktop("cannot resolve " + key + " against the fixture's directory");
  return (directory / given).string();
}

// The path of the simulated machine's window-capture program; the fixture's capture tool runs
// in its place.
constexpr const char* kScreenCaptureProgram = "/usr/sbin/screencapture";

// The machine's files and processes, with the fixture's temporary directory and capture tool
// standing in for the system's, and every child process journalled.
class SimulatedFiles final : public posix::PosixFiles {
 public:
  explicit SimulatedFiles(Desktop& desktop)
      : desktop_(desktop),
        temporaryDirectory_(fixturePath(desktop, "temporaryDirectory")),
        captureTool_(fixturePath(desktop, "screenCaptureTool")) {}

  std::string temporaryDirectory() override {
    return temporaryDirectory_ ? *temporaryDirectory_ : PosixFiles::temporaryDirectory();
  }

  std::string screenCaptureProgram() override { return kScreenCaptureProgram; }

  ChildOutcome runChild(const std::string& executable,
                        const std::vector<std::string>& arguments) override {
    std::string actual =
        executable == kScreenCaptureProgram && captureTool_ ? *captureTool_ : executable;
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
