// Snapshot, press, setValue and scroll of the real helper against the browsers on the form
// page of apps/, opened from its file: Chromium told to expose its web content, Chromium not
// told (the helper wakes it), and Firefox ESR. Each check reads back what the page then shows.
#include "atspi_requests.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kUnsupported = "The selected control does not support this action.";

enum class Browser { chromiumToldToExpose, chromium, firefox };

struct Launch {
  const char* name;
  Browser browser;
};

// The browser's command line for the form page, with its profile in the directory given;
// nothing that reaches the network or asks a first-run question.
std::vector<std::string> commandFor(Browser browser, const std::string& profile) {
  const std::string page = "file://" DESKTOP_APPS "/web_form.html";
  if (browser == Browser::firefox) {
    return {"firefox-esr", "--no-remote", "--profile", profile, page};
  }
  std::vector<std::string> argv = {"chromium"};
  if (::geteuid() == 0) argv.push_back("--no-sandbox");  // Chromium's sandbox refuses root
  argv.insert(argv.end(),
              {"--user-data-dir=" + profile, "--no-first-run", "--disable-gpu",
               "--disable-background-networking", "--disable-component-update", "--disable-sync"});
  if (browser == Browser::chromiumToldToExpose) {
    argv.push_back("--force-renderer-accessibility");
  }
  argv.push_back(page);
  return argv;
}

// Whether some record shows the text, as its title or as its value.
bool showsText(const json& snapshot, const std::string& text) {
  for (const auto& record : snapshot.value("elements", json::array())) {
    if (record["title"] == text || record["value"] == text) return true;
  }
  return false;
}

class WebForm : public ::testing::TestWithParam<Launch> {
 protected:
  void SetUp() override {
    if (GetParam().browser == Browser::firefox) {
      std::filesystem::copy_file(DESKTOP_APPS "/firefox_user.js", profile_.file("user.js"));
    }
    browser_.emplace(commandFor(GetParam().browser, profile_.path().string()));
    ASSERT_TRUE(browser_->waitForWindow());
    target_ = {browser_->pid(), bundleIdOf(browser_->pid())};
    ASSERT_FALSE(target_.bundleId.empty());
  }

  // The first snapshot that shows the page loaded: its document named, its button and check box
  // pressable, in a window titled with the page's title. Browsers fill new content in over time
  // (Firefox names it and gives it actions, one element after another, up to about 2 s after load;
  // Chromium titles the window after it shows the page), so it is asked again until then, for
  // up to 90 s (a loaded machine is slow to lay a page out); null when that never came.
  json formSnapshot() const {
    json snapshot;
    bool found = waitUntil(
        [&] {
          snapshot = snapshotOf(target_);
          auto apply = recordOf(snapshot, "AXButton", "Apply");
          auto subscribe = recordOf(snapshot, "AXCheckBox", "Subscribe");
          return recordOf(snapshot, "AXWebArea", "Quenlark Web Form").is_object() &&
                 apply.is_object() && apply["press"] == true && subscribe.is_object() &&
                 subscribe["press"] == true &&
                 apply["windowTitle"].get<std::string>().rfind("Quenlark Web Form", 0) == 0;
        },
        std::chrono::seconds(90));
    return found ? snapshot : json();
  }

  // Waits until a snapshot shows the text.
  bool waitForText(const std::string& text) const {
    return waitUntil([&] { return showsText(snapshotOf(target_), text); });
  }

  TempDir profile_;
  std::optional<Application> browser_;
  Target target_;
};

TEST_P(WebForm, SnapshotRecordsTheFormsControlsAndTexts) {
  auto snapshot = formSnapshot();
  ASSERT_TRUE(snapshot.is_object());
  auto apply = recordOf(snapshot, "AXButton", "Apply");
  auto subscribe = recordOf(snapshot, "AXCheckBox", "Subscribe");
  auto name = recordOf(snapshot, "AXTextField", "Name");
  for (const auto* record : {&apply, &subscribe, &name}) {
    ASSERT_TRUE(record->is_object());
    EXPECT_EQ((*record)["windowTitle"], apply["windowTitle"]);
    EXPECT_EQ((*record)["path"][0], -1);  // reached from the window
  }
  EXPECT_EQ(name["value"], "hello");
  expectFewUnknownRoles(snapshot);
  // Firefox may name the page's texts after its controls: a snapshot shows them once it has.
  EXPECT_TRUE(waitForText("Status: idle"));
  EXPECT_TRUE(waitForText("Subscribed: no"));
}

TEST_P(WebForm, PressingTheButtonAndTheCheckBoxChangesWhatThePageShows) {
  auto snapshot = formSnapshot();
  ASSERT_TRUE(snapshot.is_object());
  auto apply = recordOf(snapshot, "AXButton", "Apply");
  EXPECT_EQ(answerOf(runNativeHelper(actionOn(target_, "press", apply)), "apply"),
            json({{"acted", true}}));
  EXPECT_TRUE(waitForText("Status: applied 1"));

  auto subscribe = recordOf(snapshot, "AXCheckBox", "Subscribe");
  EXPECT_EQ(answerOf(runNativeHelper(actionOn(target_, "press", subscribe)), "check"),
            json({{"acted", true}}));
  EXPECT_TRUE(waitForText("Subscribed: yes"));
  answerOf(runNativeHelper(actionOn(target_, "press", subscribe)), "uncheck");
  EXPECT_TRUE(waitForText("Subscribed: no"));
}

// Chromium's text fields offer no way to write their text; Firefox's accept a new text and
// keep the old one. Either way the request fails and the field is as it was.
TEST_P(WebForm, WritingTheTextFieldIsRefusedAndItKeepsItsText) {
  auto name = recordOf(formSnapshot(), "AXTextField", "Name");
  ASSERT_TRUE(name.is_object());
  auto request = actionOn(target_, "setValue", name);
  request["text"] = "bonjour";
  request["expectedValueHash"] = name["valueHash"];
  expectErrorLine(runNativeHelper(request), kUnsupported, "setValue");
  EXPECT_EQ(recordOf(snapshotOf(target_), "AXTextField", "Name")["value"], "hello");
}

// Neither browser gives a scrolled pane a scroll bar with a value (Chromium lists no scroll bar
// at all, Firefox's scroll panes hold none), so nothing of the page offers a scroll, and the
// long log refuses one.
TEST_P(WebForm, TheLongLogOffersNoScrollAndRefusesOne) {
  auto snapshot = formSnapshot();
  ASSERT_TRUE(snapshot.is_object());
  auto log = recordOf(snapshot, "AXGroup", "Log");
  ASSERT_TRUE(log.is_object());
  EXPECT_TRUE(showsText(snapshot, "Line 1"));
  for (const auto& record : snapshot["elements"]) {
    EXPECT_EQ(record["scroll"], json::array()) << record["role"] << " " << record["title"];
  }
  expectErrorLine(runNativeHelper(actionOn(target_, "scroll", log)), kUnsupported, "scroll");
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebForm,
                         ::testing::Values(Launch{"ChromiumToldToExposeItsContent",
                                                  Browser::chromiumToldToExpose},
                                           Launch{"ChromiumWokenByTheHelper", Browser::chromium},
                                           Launch{"FirefoxEsr", Browser::firefox}),
                         [](const auto& launch) { return std::string(launch.param.name); });

}  // namespace
}  // namespace helper::testing::desktop
