// The real helper against LibreOffice through its GTK 3 front end. Writer, on a document of one
// sentence: the document's text is recorded, a menu item chosen from snapshots opens its
// dialog on screen, and the OK of a modal dialog pressed from a snapshot closes it and does
// what the dialog says (a page break: the status bar reads a second page). Calc: a sheet that
// says it holds 2,147,483,647 cells is recorded by its first ones, and neither the snapshot
// nor an action through the sheet makes Calc take more memory.
#include "atspi_requests.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// An office application of its own profile (without the tip of the day), started on the
// arguments given and showing the window of this title.
class Office : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& arguments, const std::string& windowTitle) {
    // The office process itself, not its launcher, so that its pid is the one registered. A
    // new profile is made by a first run that ends at once, as the launcher would restart it.
    std::filesystem::create_directories(profile_.path() / "user");
    std::filesystem::copy_file(DESKTOP_APPS "/libreoffice_registrymodifications.xcu",
                               profile_.path() / "user" / "registrymodifications.xcu");
    auto profile = "-env:UserInstallation=file://" + profile_.path().string();
    {
      Application first({kSoffice, "--norestore", profile, "--terminate_after_init"},
                        kGtk3FrontEnd);
      ASSERT_TRUE(waitUntil([&] { return !first.running(); }));
    }
    std::vector<std::string> argv = {kSoffice, "--norestore", profile};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    office_.emplace(argv, kGtk3FrontEnd);
    ASSERT_TRUE(waitUntil([&] { return showsWindow(*office_, windowTitle); }));
    target_ = {office_->pid(), bundleIdOf(office_->pid())};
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
  std::optional<Application> office_;
  Target target_;
};

class Writer : public Office {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        start({documents_.write("quenlark.txt", kSentence + "\n")}, kWindowTitle));
  }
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
  EXPECT_FALSE(showsWindow(*office_, "Go to Page"));
  press(item);
  EXPECT_TRUE(waitUntil([&] { return showsWindow(*office_, "Go to Page"); }));
}

TEST_F(Writer, TheOkOfAModalDialogPressedClosesItAndDoesWhatItSays) {
  ASSERT_TRUE(waitUntil([&] { return applicationShows("Page 1 of 1"); }));
  press(waitForRecord("AXMenu", "Insert"));
  press(waitForRecord("AXMenu", "More Breaks"));
  press(waitForRecord("AXMenuItem", "Manual Break..."));

  auto dialog = waitForRecord("AXWindow", "Insert Break");
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["path"][0], -1);  // a window of its own
  EXPECT_NE(atspiProbe({"states", std::to_string(target_.pid), "Insert Break"}).out.find("modal"),
            std::string::npos);
  auto snapshot = snapshotOf(target_);
  auto pageBreak = recordOf(snapshot, "AXRadioButton", "Page break");
  auto ok = recordOf(snapshot, "AXButton", "OK");
  ASSERT_TRUE(ok.is_object());
  EXPECT_EQ(ok["windowTitle"], "Insert Break");
  press(pageBreak);
  press(ok);

  EXPECT_TRUE(waitUntil([&] { return !showsWindow(*office_, "Insert Break"); }));
  EXPECT_TRUE(waitUntil([&] { return applicationShows("Page 2 of 2"); }));
  EXPECT_TRUE(recordOf(snapshotOf(target_), "AXWindow", "Insert Break").is_null());
}

// The resident memory of a process, in kB; 0 when it cannot be read.
long residentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

class Calc : public Office {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start({"--calc"}, "Untitled 1 - LibreOffice Calc"));
  }
};

TEST_F(Calc, TheSheetIsRecordedByItsFirstCellsAndAnActionThroughItTakesNoMemory) {
  json first;
  ASSERT_TRUE(waitUntil([&] {
    first = recordOf(snapshotOf(target_), "AXCell", "A1");
    return first.is_object();
  }));
  auto before = residentKilobytes(target_.pid);
  ASSERT_GT(before, 0);
  auto snapshot = snapshotOf(target_);
  auto sheet = recordOf(snapshot, "AXTable", "Sheet Sheet1");
  ASSERT_TRUE(sheet.is_object());
  const auto& elements = snapshot["elements"];
  auto cells = std::count_if(elements.begin(), elements.end(),
                             [](const json& record) { return record["role"] == "AXCell"; });
  EXPECT_EQ(cells, 100);  // the first hundred of the sheet's children
  EXPECT_TRUE(recordOf(snapshot, "AXCell", "A1").is_object());
  EXPECT_TRUE(recordOf(snapshot, "AXCell", "B1").is_object());

  // A press on a cell follows its path through the sheet; a cell has nothing to press.
  auto cell = recordOf(snapshot, "AXCell", "B1");
  expectErrorLine(runNativeHelper(actionOn(target_, "press", cell)),
                  "The selected control does not support this action.", "cell");
  // Asking a sheet for all its cells took gigabytes; what the office holds now is what it held.
  EXPECT_LT(residentKilobytes(target_.pid), before + before / 4) << before;
  EXPECT_TRUE(recordOf(snapshotOf(target_), "AXCell", "A1").is_object());
}

}  // namespace
}  // namespace helper::testing::desktop
