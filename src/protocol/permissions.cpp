#include "protocol/permissions.h"

#include "platform/accessibility.h"
#include "platform/window_server.h"
#include "protocol/response.h"
#include "protocol/session.h"

namespace helper::protocol {

void permissions(const Request&, platform::Platform& platform) {
  bool accessibility = platform.accessibility().isProcessTrusted();
  bool screenRecording = platform.windowServer().preflightScreenCaptureAccess();
  bool interactive = interactiveSession(platform.windowServer());
  // A second, separate look at the session, as the host expects of "screenLocked".
  bool locked = !interactiveSession(platform.windowServer());
  emit({{"accessibility", accessibility},
        {"screenRecording", screenRecording},
        {"interactiveSession", interactive},
        {"screenLocked", locked}});
}

void requestAccessibility(const Request&, platform::Platform& platform) {
  requireUnlocked(platform.windowServer());
  emit({{"accessibility", platform.accessibility().isProcessTrustedWithPrompt()}});
}

}  // namespace helper::protocol
