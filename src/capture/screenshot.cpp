#include "capture/screenshot.h"

#include "accessibility/app_element.h"
#include "accessibility/window_list.h"
#include "capture/capture_directory.h"
#include "capture/window_match.h"
#include "platform/files.h"
#include "platform/window_server.h"
#include "protocol/response.h"
#include "support/digest.h"

#include <new>
#include <optional>
#include <string>

namespace helper::capture {
namespace {

const std::string kNotCaptured = "The selected window could not be captured.";

// Captures the window into a directory of its own and answers with the image; the failure's
// message otherwise. The directory is gone when this returns, whichever way, so the caller
// may end the process at once.
std::optional<std::string> answerWithCapture(platform::Files& files, std::int64_t windowId) {
  CaptureDirectory directory(files);
  if (!directory.made()) return "Private capture storage could not be created.";
  std::string file = directory.file("window.png");
  auto child =
      files.runChild(files.screenCaptureProgram(), {"-x", "-l", std::to_string(windowId), file});
  if (!child.started) return "Window capture could not start.";
  if (child.exitStatus != 0) return kNotCaptured;
  std::string text;
  {
    // Bounded, so that a file of any size costs at most the limit in memory.
    auto contents = files.readFile(file, kMaximumCaptureBytes);
    if (contents.status != platform::ReadStatus::ok) return kNotCaptured;
    try {
      text = support::base64(contents.bytes);
    } catch (const std::bad_alloc&) {
      return kNotCaptured;  // no room for the text: the same failure as no room for the file
    }
  }  // the bytes are let go before the answer line is built
  // Base64 needs no escape: the text goes out as it stands, never copied into the line.
  protocol::emitWithText({{"mime", "image/png"}}, "base64", text);
  return std::nullopt;
}

}  // namespace

void screenshot(const protocol::Request& request, platform::Platform& platform) {
  // Only the checks are wanted: the element is released at once.
  accessibility::appElement(request, platform);
  if (!platform.windowServer().preflightScreenCaptureAccess()) {
    protocol::error(
        "Allow Quenlark Screen Recording access in System Settings before capturing a window.");
  }
  auto windowId = protocol::readInteger(request, "windowId");
  if (!windowId) protocol::error("Choose a window from a fresh snapshot.");
  auto windowList = platform.windowServer().windowList(accessibility::kOnScreenWindowListOptions,
                                                       platform::kNullWindowId);
  if (!windowOnScreen(windowList, *windowId, protocol::readInteger32(request, "pid"))) {
    protocol::error("The selected window changed.");
  }
  if (auto failure = answerWithCapture(platform.files(), *windowId)) protocol::error(*failure);
}

}  // namespace helper::capture
