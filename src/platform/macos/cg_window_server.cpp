#include "platform/macos/cg_window_server.h"

#include "platform/macos/cf_ref.h"
#include "platform/macos/cf_values.h"

#include <CoreGraphics/CoreGraphics.h>

namespace helper::platform::macos {
namespace {

// The seam's window-list options are Core Graphics' own.
static_assert(kWindowListOnScreenOnly == kCGWindowListOptionOnScreenOnly);
static_assert(kWindowListExcludeDesktopElements == kCGWindowListExcludeDesktopElements);
static_assert(kNullWindowId == kCGNullWindowID);

class CgWindowServer final : public WindowServer {
 public:
  std::optional<PlatformValue> sessionDictionary() override {
    // Null outside a login session.
    auto session = CfRef<CFDictionaryRef>::adopt(CGSessionCopyCurrentDictionary());
    if (!session) return std::nullopt;
    return platformValueFor(session.get());
  }

  bool preflightScreenCaptureAccess() override { return CGPreflightScreenCaptureAccess(); }

  std::optional<PlatformValue> windowList(std::uint32_t options,
                                          std::uint32_t relativeToWindow) override {
    // Null outside a GUI session. Keys stay as Core Graphics spells them (kCGWindowNumber...).
    auto list = CfRef<CFArrayRef>::adopt(
        CGWindowListCopyWindowInfo(static_cast<CGWindowListOption>(options), relativeToWindow));
    if (!list) return std::nullopt;
    return platformValueFor(list.get());
  }
};

}  // namespace

std::unique_ptr<WindowServer> makeCgWindowServer() { return std::make_unique<CgWindowServer>(); }

}  // namespace helper::platform::macos
