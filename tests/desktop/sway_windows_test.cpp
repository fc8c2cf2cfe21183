// The real helper on sway's headless Wayland desktop (run as root; sway itself runs as the user
// the script makes), with no X display: the window list of native Wayland clients comes from
// sway's own tree, and a window is captured by grim as sway shows it.
#include "atspi_requests.h"
#include "harness/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

constexpr std::int64_t kSwayNumbers = std::int64_t{1} << 32;

struct SwayView {
  std::int64_t id = 0;
  std::string name;
  bool visible = false;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

void collectViews(const json& node, std::vector<std::pair<std::int64_t, SwayView>>& views) {
  if (node.contains("shell") && node["pid"].is_number_integer()) {
    views.push_back({node["pid"].get<std::int64_t>(),
                     {node["id"], node["name"].is_string() ? node["name"] : "", node["visible"],
                      node["window_rect"]["width"], node["window_rect"]["height"]}});
  }
  for (const char* key : {"nodes", "floating_nodes"}) {
    for (const auto& child : node.value(key, json::array())) collectViews(child, views);
  }
}

// The views of a pid in sway's tree, as swaymsg (a second client of its IPC) reads them.
std::vector<SwayView> swayViewsOf(pid_t pid) {
  auto tree = json::parse(runCommand({"swaymsg", "-t", "get_tree"}).out, nullptr, false);
  std::vector<std::pair<std::int64_t, SwayView>> views;
  if (tree.is_object()) collectViews(tree, views);
  std::vector<SwayView> found;
  for (const auto& [owner, view] : views) {
    if (owner == pid) found.push_back(view);
  }
  return found;
}

// Waits until sway shows exactly one window of the application; its view then, else none.
std::optional<SwayView> shownView(const Application& application) {
  std::optional<SwayView> shown;
  waitUntil([&] {
    auto views = swayViewsOf(application.pid());
    if (views.size() == 1 && views[0].visible && !views[0].name.empty()) shown = views[0];
    return shown.has_value();
  });
  return shown;
}

nlohmann::json screenshotRequest(const Target& target, std::int64_t window) {
  auto request = requestFor(target, "screenshot");
  request["windowId"] = window;
  return request;
}

TEST(SwayDesktop, CaptureIsAllowed) {
  EXPECT_FALSE(desktopVariables().contains("DISPLAY"));
  auto permissions = answerOf(runNativeHelper({{"operation", "permissions"}}), "permissions");
  EXPECT_EQ(permissions, json({{"accessibility", true},
                               {"screenRecording", true},
                               {"interactiveSession", true},
                               {"screenLocked", false}}));
}

TEST(SwayWindows, EachWindowIsSwaysWithItsNumberAndTitle) {
  Application gtk3({"gtk3-widget-factory"});
  Application gtk4({"gtk4-widget-factory"});
  for (auto* application : {&gtk3, &gtk4}) {
    auto target = readyTarget(*application);
    ASSERT_FALSE(target.bundleId.empty());
    auto view = shownView(*application);
    ASSERT_TRUE(view);
    SCOPED_TRACE(view->name);
    auto windows = snapshotOf(target)["windows"];
    EXPECT_EQ(windows, json::array({{{"id", kSwayNumbers + view->id}, {"title", view->name}}}));
  }
  EXPECT_EQ(shownView(gtk3)->name, "gtk3-widget-factory") << "sway names the unnamed frame";
}

TEST(SwayCapture, TheWindowAsSwayShowsIt) {
  Application colour(
      {"/usr/bin/python3", DESKTOP_HARNESS "/colour_window.py", "600", "400", "c83c78"});
  auto target = readyTarget(colour);
  ASSERT_FALSE(target.bundleId.empty());
  ASSERT_TRUE(waitUntil([&] { return colour.output().find("drawn") != std::string::npos; }));
  auto view = shownView(colour);
  ASSERT_TRUE(view);
  // Painting reaches the output after the first frame is drawn, and sway may place a new
  // floating window after it first shows it, over what the windows of earlier tests left there
  // (under load their last frames were seen in the rectangle): wait until the capture is the
  // colour alone.
  std::optional<RgbImage> image;
  EXPECT_TRUE(waitUntil([&] {
    auto answer = answerOf(runNativeHelper(screenshotRequest(target, kSwayNumbers + view->id)));
    if (answer.value("mime", "") != "image/png") return false;
    image = decodePngBase64(answer.value("base64", ""));
    return image && image->at(image->width / 2, image->height / 2) == 0xc83c78 &&
           image->colourCount() == 1;
  }));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 600u) << "a window of fixed size floats at its own size";
  EXPECT_EQ(image->height, 400u);
  EXPECT_EQ(image->colourCount(), 1u) << "the window is nothing but its colour";
}

TEST(SwayCapture, AnotherProcesssWindowAndAWindowOffScreenAreRefused) {
  Application factory({"gtk3-widget-factory"});
  Application other(
      {"/usr/bin/python3", DESKTOP_HARNESS "/colour_window.py", "200", "200", "00ff00"});
  auto target = readyTarget(factory);
  ASSERT_FALSE(target.bundleId.empty());
  ASSERT_TRUE(other.waitForWindow());
  auto mine = shownView(factory);
  auto theirs = shownView(other);
  ASSERT_TRUE(mine && theirs);
  expectErrorLine(runNativeHelper(screenshotRequest(target, kSwayNumbers + theirs->id)),
                  "The selected window changed.", "another pid's window");

  auto criteria = "[pid=" + std::to_string(factory.pid()) + "]";
  ASSERT_EQ(runCommand({"swaymsg", criteria, "move", "container", "to", "workspace", "2"}).status,
            0);
  ASSERT_TRUE(waitUntil([&] {
    auto views = swayViewsOf(factory.pid());
    return views.size() == 1 && !views[0].visible;
  }));
  expectErrorLine(runNativeHelper(screenshotRequest(target, kSwayNumbers + mine->id)),
                  "The selected window changed.", "a window on another workspace");
  EXPECT_EQ(snapshotOf(target)["windows"], json::array());
}

}  // namespace
}  // namespace helper::testing::desktop
