#include "capture/screenshot.h"

#include "accessibility/app_element.h"
#include "accessibility/window_list.h"
#include "capture/capture_directory.h"
#include "capture/messages.h"
#include "capture/window_match.h"
#include "platform/files.h"
#include "platform/window_server.h"
#include "protocol/response.h"

#include <string>

namespace helper::capture {
namespace {

// The image a capture gave, or the message of its failure.
struct CapturedImage {
  platform::FileBytes bytes;
  const char* failure = nullptr;
};

// Captures the window into a directory of its own and reads the image back. The directory is
// gone when this returns, whichever way, so the caller may answer or end the process at once.
CapturedImage capturedImage(platform::Files& files, std::int64_t windowId) {
  CaptureDirectory directory(files);
  if (!directory.made()) return {{}, kNoStorageMessage};
  std::string file = directory.file("window.png");
  auto child =
      files.runChild(files.screenCaptureProgram(), {"-x", "-l", std::to_string(windowId), file});
  if (!child.started) return {{}, kCannotStartMessage};
  if (child.exitStatus != 0) return {{}, kNotCapturedMessage};
  // Bounded, so that a file of any size costs at most the limit in memory.
  auto contents = files.readFile(file, kMaximumCaptureBytes);
  // The bytes are in memory: a host that ends the helper as soon as it has the answer finds
  // nothing left behind.
  directory.remove();
  if (contents.status != platform::ReadStatus::ok) return {{}, kNotCapturedMessage};
  return {std::move(contents.bytes), nullptr};
}

}  // namespace

void screenshot(const protocol::Request& request, platform::Platform& platform) {
  // Only the checks are wanted: the element is released at once.
  accessibility::appElement(request, platform);
  if (!platform.windowServer().preflightScreenCaptureAccess()) {
    protocol::error(kScreenRecordingMessage);
  }
  auto windowId = protocol::readInteger(request, "windowId");
  if (!windowId) protocol::error(kChooseWindowMessage);
  auto windowList = platform.windowServer().windowList(accessibility::kOnScreenWindowListOptions,
                                                       platform::kNullWindowId);
  if (!windowOnScreen(windowList, *windowId, protocol::readInteger32(request, "pid"))) {
    protocol::error(kWindowChangedMessage);
  }
  auto image = capturedImage(platform.files(), *windowId);
  if (image.failure) protocol::error(image.failure);
  protocol::emitWithBase64({{"mime", "image/png"}}, "base64",
                           {image.bytes.data(), image.bytes.size()});
}

}  // namespace helper::capture
