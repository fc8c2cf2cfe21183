#include "platform/linux/linux_window_server.h"

#include "platform/linux/session/logind_client.h"
#include "platform/linux/wayland/wayland_windows.h"
#include "platform/linux/x11/x11_client_windows.h"
#include "platform/linux/x11/x11_connection.h"

#include <set>

namespace helper::platform::linux_desktop {
namespace {

class LinuxWindowServer final : public WindowServer {
 public:
  LinuxWindowServer(X11Connection& display, WaylandWindows& wayland,
                    const RequestDeadline& deadline)
      : display_(display), wayland_(wayland), logind_(deadline) {}

  // The session of this process from logind, or nothing without logind or a session.
  std::optional<PlatformValue> sessionDictionary() override;
  // Starts logind's reading on a thread of its own (LogindClient::readAhead).
  void willReadSession() override { logind_.readAhead(); }
  // True when the X display can be reached (an X client may read any window's pixels) or the
  // Wayland compositor lets any client capture (sway, with grim). Other Wayland compositors
  // without an X display give false.
  bool preflightScreenCaptureAccess() override;
  // The X display's client windows front to back, then the Wayland clients' windows
  // (WaylandWindows::windowEntries) of processes without an X window; relativeToWindow is
  // unused, as no option the list takes refers to it. Nothing when neither can be read.
  std::optional<PlatformValue> windowList(std::uint32_t options,
                                          std::uint32_t relativeToWindow) override;

 private:
  X11Connection& display_;
  WaylandWindows& wayland_;
  LogindClient logind_;
};

std::optional<PlatformValue> LinuxWindowServer::sessionDictionary() {
  auto session = logind_.currentSession();
  if (!session) return std::nullopt;
  return sessionDictionaryOf(*session);
}

bool LinuxWindowServer::preflightScreenCaptureAccess() {
  return display_.connection() != nullptr || wayland_.captureAllowed();
}

std::optional<PlatformValue> LinuxWindowServer::windowList(std::uint32_t options,
                                                           std::uint32_t /*relativeToWindow*/) {
  auto windows = clientWindowsFrontToBack(display_);
  std::set<std::int32_t> x11Owners;
  PlatformList list;
  if (windows) {
    for (const auto& window : *windows) {
      if (window.pid) x11Owners.insert(*window.pid);
    }
    list = std::get<PlatformList>(windowListOf(*windows, options).value);
  }
  auto wayland = wayland_.windowEntries(
      options, [&x11Owners](std::int32_t pid) { return x11Owners.contains(pid); });
  if (!windows && !wayland) return std::nullopt;
  if (wayland) list.insert(list.end(), wayland->begin(), wayland->end());
  return PlatformValue{std::move(list)};
}

}  // namespace

std::unique_ptr<WindowServer> makeLinuxWindowServer(X11Connection& display, WaylandWindows& wayland,
                                                    const RequestDeadline& deadline) {
  return std::make_unique<LinuxWindowServer>(display, wayland, deadline);
}

}  // namespace helper::platform::linux_desktop
