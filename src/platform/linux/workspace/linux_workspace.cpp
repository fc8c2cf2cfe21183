#include "platform/linux/workspace/linux_workspace.h"

#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/sd_bus_handles.h"
#include "platform/linux/workspace/application_identity.h"
#include "platform/linux/workspace/desktop_files.h"
#include "platform/linux/x11/x11_client_windows.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_window_facts.h"
#include "platform/posix/bounded_read.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace helper::platform::linux_desktop {
namespace {

// The helper's own application identity.
constexpr const char* kHelperBundleIdentifier = "com.quenlark.NativeHelper";

constexpr std::uint64_t kBusCallTimeoutMicros = 2'000'000;
constexpr std::size_t kMostBusNames = 256;
constexpr std::size_t kMostCgroupBytes = 64 * 1024;

// A call to the session bus daemon itself; null when it failed or the request's time is spent.
MessageHandle callBusDaemon(sd_bus* bus, const RequestDeadline& deadline, const char* member,
                            const char* types, const char* argument) {
  auto timeout = deadline.cut(std::chrono::microseconds(kBusCallTimeoutMicros));
  if (timeout.count() <= 0) return nullptr;  // 0 would be the library's default of 25 s
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", member) < 0) {
    return nullptr;
  }
  MessageHandle owned(call);
  if (types && sd_bus_message_append(call, types, argument) < 0) return nullptr;
  BusError error;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call(bus, call, static_cast<std::uint64_t>(timeout.count()), error.get(), &reply) <
      0) {
    return nullptr;
  }
  return MessageHandle(reply);
}

bool processRunning(std::int32_t pid) {
  return pid > 0 && ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0;
}

class LinuxWorkspace final : public Workspace {
 public:
  LinuxWorkspace(X11Connection& display, std::function<AtspiAccessibility&()> accessibility,
                 const RequestDeadline& deadline)
      : display_(display), accessibility_(std::move(accessibility)), deadline_(deadline) {}

  // Every process with a top-level window or on the registry, by ascending pid; regular when it
  // has a normal X window, or no X window and a top-level window on the registry.
  std::vector<RunningApplication> runningApplications() override;
  // The same description as the list gives for pid, or nothing when pid has neither.
  std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
  // The pid and bundle identifier the description gives, without its name: an application
  // whose windows carry a GTK application id is named by it with no desktop file read; any
  // other is described whole, but for the registry's windows of one without an X window.
  std::optional<RunningApplication> runningApplicationIdentity(std::int32_t pid) override;
  // Starts connecting to the X display, which the windows are read from.
  void willReadIdentity() override { display_.connectAhead(); }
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
  // Whether pid shows a top-level window on the registry. Asked once for it, together with
  // the applications in alsoAsk not asked yet.
  bool showsRegistryWindow(std::int32_t pid, const std::set<std::int32_t>& alsoAsk);
  // The application of a running pid, from its windows and, where those leave its identity
  // or name open, the registry. An application without an X window is regular when it shows a
  // window on the registry (a Wayland client), asked together with alsoAsk; without policy, it
  // is left accessory unasked.
  enum class Policy { read, unread };
  std::optional<RunningApplication> describe(std::int32_t pid,
                                             const std::vector<X11WindowFacts>& windows,
                                             Policy policy,
                                             const std::set<std::int32_t>& alsoAsk = {});

  X11Connection& display_;
  std::function<AtspiAccessibility&()> accessibility_;
  const RequestDeadline& deadline_;
  // Read once a request, on first need.
  std::optional<std::vector<RegistryApplication>> registry_;
  std::optional<std::vector<DesktopEntry>> desktopEntries_;
  std::optional<std::multimap<std::int32_t, std::string>> busNames_;
  std::set<std::int32_t> registryWindowsAsked_;
  std::set<std::int32_t> registryWindowsShown_;
};

std::vector<X11WindowFacts> LinuxWorkspace::windowsNow() {
  auto windows = clientWindowsFrontToBack(display_);
  return windows ? std::move(*windows) : std::vector<X11WindowFacts>{};
}

const std::vector<RegistryApplication>& LinuxWorkspace::registry() {
  if (!registry_) registry_ = accessibility_().registryApplications();
  return *registry_;
}

const std::vector<DesktopEntry>& LinuxWorkspace::desktopEntries() {
  if (!desktopEntries_) desktopEntries_ = desktopEntriesIn(desktopFileDirectories());
  return *desktopEntries_;
}

std::vector<std::string> LinuxWorkspace::busNamesOf(std::int32_t pid) {
  if (!busNames_) {
    busNames_.emplace();
    sd_bus* raw = nullptr;
    // The session bus's address comes the usual way (DBUS_SESSION_BUS_ADDRESS).
    if (sd_bus_open_user(&raw) >= 0) {
      BusHandle bus(raw);
      std::vector<std::string> names;
      if (auto listed = callBusDaemon(bus.get(), deadline_, "ListNames", nullptr, nullptr)) {
        char** strings = nullptr;
        int read = sd_bus_message_read_strv(listed.get(), &strings);
        StringArrayHandle owned(strings);
        if (read >= 0 && strings) {
          for (char** name = strings; *name; ++name) {
            if (**name != ':' && names.size() < kMostBusNames) names.emplace_back(*name);
          }
        }
      }
      for (const auto& name : names) {
        auto owner =
            callBusDaemon(bus.get(), deadline_, "GetConnectionUnixProcessID", "s", name.c_str());
        std::uint32_t ownerPid = 0;
        if (owner && sd_bus_message_read(owner.get(), "u", &ownerPid) >= 0) {
          busNames_->emplace(static_cast<std::int32_t>(ownerPid), name);
        }
      }
    }
  }
  std::vector<std::string> names;
  for (auto [it, end] = busNames_->equal_range(pid); it != end; ++it) names.push_back(it->second);
  return names;
}

bool LinuxWorkspace::readWindowFacts(std::int32_t pid, const std::vector<X11WindowFacts>& windows,
                                     ApplicationFacts& facts) {
  facts.pid = pid;
  bool hasWindow = false;
  for (const auto& window : windows) {
    if (window.pid != pid) continue;
    hasWindow = true;
    if (windowLayerOf(window.kind) == 0) facts.hasNormalWindow = true;
    if (!facts.gtkApplicationId && window.gtkApplicationId) {
      facts.gtkApplicationId = window.gtkApplicationId;
    }
    if (facts.wmClass.empty() && !window.className.empty()) {
      facts.wmInstance = window.instanceName;
      facts.wmClass = window.className;
    }
  }
  return hasWindow;
}

bool LinuxWorkspace::showsRegistryWindow(std::int32_t pid, const std::set<std::int32_t>& alsoAsk) {
  if (!registryWindowsAsked_.contains(pid)) {
    auto asked = [&](std::int32_t candidate) {
      return (candidate == pid || alsoAsk.contains(candidate)) &&
             !registryWindowsAsked_.contains(candidate);
    };
    for (const auto& frame : accessibility_().showingFrames(asked)) {
      registryWindowsShown_.insert(frame.pid);
    }
    registryWindowsAsked_.insert(pid);
    registryWindowsAsked_.insert(alsoAsk.begin(), alsoAsk.end());
  }
  return registryWindowsShown_.contains(pid);
}

std::optional<RunningApplication> LinuxWorkspace::describe(
    std::int32_t pid, const std::vector<X11WindowFacts>& windows, Policy policy,
    const std::set<std::int32_t>& alsoAsk) {
  if (!processRunning(pid)) return std::nullopt;
  ApplicationFacts facts;
  bool hasWindow = readWindowFacts(pid, windows, facts);
  const RegistryApplication* registered = nullptr;
  auto findRegistered = [&] {
    for (const auto& application : registry()) {
      if (application.pid == pid) return &application;
    }
    return static_cast<const RegistryApplication*>(nullptr);
  };
  if (!hasWindow) {
    registered = findRegistered();
    if (!registered) return std::nullopt;
    if (policy == Policy::read) facts.hasNormalWindow = showsRegistryWindow(pid, alsoAsk);
  }
  auto root = "/proc/" + std::to_string(pid);
  std::error_code failed;
  auto executable = std::filesystem::read_symlink(root + "/exe", failed);
  if (!failed) facts.executable = executable.string();
  facts.cgroup = posix::readBoundedText(root + "/cgroup", kMostCgroupBytes).value_or("");
  if (!facts.gtkApplicationId) facts.ownedBusNames = busNamesOf(pid);

  const auto& entries = desktopEntries();
  // The registry's name counts only where no desktop file names the application.
  if (!desktopEntryFor(facts, entries)) {
    if (!registered) registered = findRegistered();
    if (registered) facts.accessibleName = registered->name;
  }
  return runningApplicationOf(facts, entries);
}

std::vector<RunningApplication> LinuxWorkspace::runningApplications() {
  auto windows = windowsNow();
  std::set<std::int32_t> pids;
  for (const auto& window : windows) {
    if (window.pid) pids.insert(*window.pid);
  }
  // Those without an X window have their registry windows asked all at once.
  std::set<std::int32_t> windowless;
  for (const auto& application : registry()) {
    if (application.pid > 0 && pids.insert(application.pid).second) {
      windowless.insert(application.pid);
    }
  }
  std::vector<RunningApplication> applications;
  for (auto pid : pids) {
    if (auto application = describe(pid, windows, Policy::read, windowless)) {
      applications.push_back(std::move(*application));
    }
  }
  return applications;
}

std::optional<RunningApplication> LinuxWorkspace::runningApplication(std::int32_t pid) {
  return describe(pid, windowsNow(), Policy::read);
}

std::optional<RunningApplication> LinuxWorkspace::runningApplicationIdentity(std::int32_t pid) {
  auto windows = windowsNow();
  if (!processRunning(pid)) return std::nullopt;
  ApplicationFacts facts;
  readWindowFacts(pid, windows, facts);
  // GTK's application id comes before every other name (runningApplicationOf), so the desktop
  // files, the session bus and the registry, which serve the name and the other ids, wait.
  if (!facts.gtkApplicationId || facts.gtkApplicationId->empty()) {
    return describe(pid, windows, Policy::unread);
  }
  RunningApplication application;
  application.pid = pid;
  application.bundleId = facts.gtkApplicationId;
  application.activationPolicy =
      facts.hasNormalWindow ? kRegularActivationPolicy : kAccessoryActivationPolicy;
  return application;
}

std::optional<std::string> LinuxWorkspace::mainBundleIdentifier() {
  return std::string(kHelperBundleIdentifier);
}

std::int32_t LinuxWorkspace::processIdentifier() { return static_cast<std::int32_t>(::getpid()); }

}  // namespace

std::unique_ptr<Workspace> makeLinuxWorkspace(X11Connection& display,
                                              std::function<AtspiAccessibility&()> accessibility,
                                              const RequestDeadline& deadline) {
  return std::make_unique<LinuxWorkspace>(display, std::move(accessibility), deadline);
}

}  // namespace helper::platform::linux_desktop
