// The real helper against LibreOffice Writer through its GTK 3 front end, on a document of one
// sentence: the document's text is recorded, a menu item chosen from snapshots opens its
// dialog on screen, and the OK of a modal dialog pressed from a snapshot closes it and does
// what the dialog says (a page break: the status bar reads a second page).
#include "atspi_requests.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kSoffice = "/usr/lib/libreoffice/program/soffice.bin";
const std::map<std::string, std::string> kGtk3FrontEnd = {{"SAL_USE_VCLPLUGIN", "gtk3"}};
const std::string kSentence = "The quenlark sings at dawn over the quiet harbour.";
const std::string kWindowTitle = "quenlark.txt - LibreOffice Writer";

// Whether one of the application's windows on screen has this title.
bool showsWindow(const Application& application, const std::string& title) {
  for (auto window : application.windows()) {
    if (runCommand({"xdotool", "getwindowname", std::to_string(window)}).out == title + "\n") {
      return true;
    }
  }
  return false;
}

// The first record of a snapshot whose value is the text; null when there is none.
json recordHolding(const json& snapshot, const std::string& text) {
  for (const auto& record : snapshot.value("elements", json::array())) {
    if (record["value"] == text) return record;
  }
  return nullptr;
}

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The office process itself, not its launcher, so that its pid is the one registered. A
    // new profile (without the tip of the day) is made by a first run that ends at once, as
    // the launcher would restart it.
    std::filesystem::create_directories(profile_.path() / "user");
    std::filesystem::copy_file(DESKTOP_APPS "/libreoffice_registrymodifications.xcu",
                               profile_.path() / "user" / "registrymodifications.xcu");
    auto profile = "-env:UserInstallation=file://" + profile_.path().string();
    {
      Application first({kSoffice, "--norestore", profile, "--terminate_after_init"},
                        kGtk3FrontEnd);
      ASSERT_TRUE(waitUntil([&] { return !first.running(); }));
    }
    auto document = documents_.write("quenlark.txt", kSentence + "\n");
    writer_.emplace(std::vector<std::string>{kSoffice, "--norestore", profile, document},
                    kGtk3FrontEnd);
    ASSERT_TRUE(waitUntil([&] { return showsWindow(*writer_, kWindowTitle); }));
    target_ = {writer_->pid(), bundleIdOf(writer_->pid())};
    ASSERT_FALSE(target_.bundleId.empty());
  }

  // Waits until a snapshot has a record of this role and title, and gives it; null when none
  // came.
  json waitForRecord(const std::string& role, const std::string& title) const {
    json record;
    waitUntil([&] {
      record = recordOf(snapshotOf(target_), role, title);
      return record.is_object();
    });
    return record;
  }

  // Presses the record, which must take the press.
  void press(const json& record) const {
    ASSERT_TRUE(record.is_object());
    EXPECT_TRUE(record["press"]) << record["title"];
    EXPECT_EQ(answerOf(runNativeHelper(actionOn(target_, "press", record)),
                       record["title"].get<std::string>()),
              json({{"acted", true}}));
  }

  // Whether the application shows the text on screen, as a second client (pyatspi) reads it.
  bool applicationShows(const std::string& text) const {
    return atspiProbe({"shows", std::to_string(target_.pid), text}).status == 0;
  }

  TempDir profile_;
  TempDir documents_;
  std::optional<Application> writer_;
  Target target_;
};

TEST_F(Writer, TheDocumentsTextIsRecordedInItsWindow) {
  json paragraph;
  ASSERT_TRUE(waitUntil([&] {
    paragraph = recordHolding(snapshotOf(target_), kSentence);
    return paragraph.is_object();
  }));
  EXPECT_EQ(paragraph["windowTitle"], kWindowTitle);
  EXPECT_EQ(paragraph["path"][0], -1);  // reached from the window
  EXPECT_TRUE(paragraph["editable"]);
  EXPECT_TRUE(applicationShows(kSentence));
}

TEST_F(Writer, AMenuItemChosenFromItsMenuOpensItsDialog) {
  // As a user would: the Edit menu opened, then its item chosen.
  auto menu = waitForRecord("AXMenu", "Edit");
  EXPECT_EQ(menu["windowTitle"], kWindowTitle);
  press(menu);
  auto item = waitForRecord("AXMenuItem", "Go to Page...");
  EXPECT_FALSE(showsWindow(*writer_, "Go to Page"));
  press(item);
  EXPECT_TRUE(waitUntil([&] { return showsWindow(*writer_, "Go to Page"); }));
}

TEST_F(Writer, TheOkOfAModalDialogPressedClosesItAndDoesWhatItSays) {
  ASSERT_TRUE(applicationShows("Page 1 of 1"));
  press(waitForRecord("AXMenu", "Insert"));
  press(waitForRecord("AXMenu", "More Breaks"));
  press(waitForRecord("AXMenuItem", "Manual Break..."));

  auto dialog = waitForRecord("AXWindow", "Insert Break");
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["path"], json({-1, 1}));
  EXPECT_NE(atspiProbe({"states", std::to_string(target_.pid), "Insert Break"}).out.find("modal"),
            std::string::npos);
  auto snapshot = snapshotOf(target_);
  auto pageBreak = recordOf(snapshot, "AXRadioButton", "Page break");
  auto ok = recordOf(snapshot, "AXButton", "OK");
  ASSERT_TRUE(ok.is_object());
  EXPECT_EQ(ok["windowTitle"], "Insert Break");
  press(pageBreak);
  press(ok);

  EXPECT_TRUE(waitUntil([&] { return !showsWindow(*writer_, "Insert Break"); }));
  EXPECT_TRUE(waitUntil([&] { return applicationShows("Page 2 of 2"); }));
  EXPECT_TRUE(recordOf(snapshotOf(target_), "AXWindow", "Insert Break").is_null());
}

}  // namespace
}  // namespace helper::testing::desktop
