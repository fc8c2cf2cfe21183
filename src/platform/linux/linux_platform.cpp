// The Linux desktop as one Platform. Areas are set up on first use, so a request connects
// only to the buses and the display it needs.
#include "platform/accessibility.h"
#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_window_server.h"
#include "platform/linux/speech/linux_speech.h"
#include "platform/platform.h"
#include "platform/posix/timed_run_loop.h"
#include "platform/window_server.h"
#include "platform/workspace.h"

#include <unistd.h>

namespace helper::platform {
namespace freedesktop {
namespace {

// Placeholder until the running-application list lands.
class NoWorkspace final : public Workspace {
 public:
  std::vector<RunningApplication> runningApplications() override { return {}; }
  std::optional<RunningApplication> runningApplication(std::int32_t) override {
    return std::nullopt;
  }
  std::optional<std::string> mainBundleIdentifier() override { return std::nullopt; }
  std::int32_t processIdentifier() override { return static_cast<std::int32_t>(::getpid()); }
};

class LinuxPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return atspi(); }
  WindowServer& windowServer() override { return windowServer_; }
  Workspace& workspace() override { return workspace_; }
  Files& files() override { return files_; }
  Speech& speech() override {
    if (!speech_) speech_ = makeLinuxSpeech(runLoop_);
    return *speech_;
  }
  MainRunLoop& mainRunLoop() override { return runLoop_; }

 private:
  AtspiAccessibility& atspi() {
    if (!atspi_) atspi_ = makeAtspiAccessibility();
    return *atspi_;
  }

  posix::TimedRunLoop runLoop_;
  LinuxFiles files_;
  X11Connection display_;  // connects on first use
  LinuxWindowServer windowServer_{display_};
  NoWorkspace workspace_;
  std::unique_ptr<AtspiAccessibility> atspi_;
  std::unique_ptr<Speech> speech_;  // posts to the run loop, so it goes first
};

}  // namespace
}  // namespace freedesktop

std::unique_ptr<Platform> makePlatform() { return std::make_unique<freedesktop::LinuxPlatform>(); }

}  // namespace helper::platform
