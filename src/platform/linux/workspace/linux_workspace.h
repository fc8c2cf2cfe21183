// The workspace area of the Linux desktop: the processes with top-level windows on the X
// display and those on the accessibility registry, named by application identity.
//
// Error rule: as platform/workspace.h; a source that cannot be reached (no display, no
// accessibility or session bus) adds nothing, and a process that is gone is left out.
#pragma once

#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/workspace/application_identity.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_window_facts.h"
#include "platform/workspace.h"

#include <functional>
#include <map>
#include <memory>

struct sd_bus;

namespace helper::platform::freedesktop {

// The helper's own application identity.
inline constexpr const char* kHelperBundleIdentifier = "com.quenlark.NativeHelper";

class LinuxWorkspace final : public Workspace {
 public:
  // Windows come from display; registry applications from the accessibility area, which is
  // set up only when a request needs it.
  LinuxWorkspace(X11Connection& display, std::function<AtspiAccessibility&()> accessibility);
  ~LinuxWorkspace() override;

  // Every process with a top-level window or on the registry, by ascending pid.
  std::vector<RunningApplication> runningApplications() override;
  // The same description as the list gives for pid, or nothing when pid has neither.
  std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
  // The pid, bundle identifier and activation policy the description gives, without its name:
  // an application whose windows carry a GTK application id is named by it with no desktop
  // file read; any other is described whole.
  std::optional<RunningApplication> runningApplicationIdentity(std::int32_t pid) override;
  // kHelperBundleIdentifier.
  std::optional<std::string> mainBundleIdentifier() override;
  // getpid().
  std::int32_t processIdentifier() override;

 private:
  std::vector<X11WindowFacts> windowsNow();
  const std::vector<RegistryApplication>& registry();
  const std::vector<DesktopEntry>& desktopEntries();
  std::vector<std::string> busNamesOf(std::int32_t pid);
  // What the windows of pid tell about it into facts; false when it has no window.
  static bool readWindowFacts(std::int32_t pid, const std::vector<X11WindowFacts>& windows,
                              ApplicationFacts& facts);
  // The application of a running pid, from its windows and, where those leave its identity
  // or name open, the registry.
  std::optional<RunningApplication> describe(std::int32_t pid,
                                             const std::vector<X11WindowFacts>& windows);

  X11Connection& display_;
  std::function<AtspiAccessibility&()> accessibility_;
  std::optional<std::vector<RegistryApplication>> registry_;
  std::optional<std::vector<DesktopEntry>> desktopEntries_;
  std::optional<std::multimap<std::int32_t, std::string>> busNames_;
};

}  // namespace helper::platform::freedesktop
