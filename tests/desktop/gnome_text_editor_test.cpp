// The real helper against GNOME Text Editor (GTK 4) on a file of one line: its text view,
// deep in layout boxes, is recorded with the file's text, and a new text set from its record
// is what the editor then saves to the file.
#include "atspi_requests.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kFirstText = "Quenlark notes: the first line.";

// The editable text area of a snapshot; null when there is none.
json textViewOf(const json& snapshot) { return editableRecordOf(snapshot, "AXTextArea"); }

std::string contentOf(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TextEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Its own instance, with settings, drafts and sessions of its own.
    auto home = home_.path().string();
    editor_.emplace(std::vector<std::string>{"gnome-text-editor", "--standalone", file_},
                    std::map<std::string, std::string>{{"XDG_CONFIG_HOME", home + "/config"},
                                                       {"XDG_DATA_HOME", home + "/data"},
                                                       {"XDG_CACHE_HOME", home + "/cache"},
                                                       {"XDG_STATE_HOME", home + "/state"}});
    target_ = readyTarget(*editor_);
    ASSERT_FALSE(target_.bundleId.empty());
  }

  // The first snapshot whose text view holds the text; null when none came.
  json textViewHolding(const std::string& text) const {
    json view;
    waitUntil([&] {
      view = textViewOf(snapshotOf(target_));
      return view.is_object() && view["value"] == text;
    });
    return view.is_object() && view["value"] == text ? view : json();
  }

  TempDir home_;
  TempDir documents_;
  std::string file_ = documents_.write("quenlark-notes.txt", kFirstText + "\n");
  std::optional<Application> editor_;
  Target target_;
};

TEST_F(TextEditor, TheTextViewIsRecordedWithTheFilesText) {
  auto view = textViewHolding(kFirstText);
  ASSERT_TRUE(view.is_object());
  EXPECT_EQ(view["path"][0], -1);  // reached from the window
  EXPECT_EQ(view["windowTitle"].get<std::string>().rfind("quenlark-notes.txt", 0), 0U)
      << view["windowTitle"];
  EXPECT_FALSE(view["press"]);
}

TEST_F(TextEditor, ANewTextSetInTheTextViewIsWhatTheEditorSaves) {
  auto view = textViewHolding(kFirstText);
  ASSERT_TRUE(view.is_object());
  const std::string text = "Written from a snapshot.\nA second line, with é.";
  auto request = actionOn(target_, "setValue", view);
  request["text"] = text;
  request["expectedValueHash"] = view["valueHash"];
  EXPECT_EQ(answerOf(runNativeHelper(request), "setValue"), json({{"acted", true}}));
  EXPECT_TRUE(textViewHolding(text).is_object());

  // Saved as a user saves it: the window brought to the front, Ctrl+S.
  auto windows = editor_->windows();
  ASSERT_FALSE(windows.empty());
  ASSERT_EQ(runCommand({"xdotool", "windowactivate", "--sync", std::to_string(windows[0])}).status,
            0);
  ASSERT_EQ(runCommand({"xdotool", "key", "--clearmodifiers", "ctrl+s"}).status, 0);
  EXPECT_TRUE(waitUntil([&] { return contentOf(file_) == text + "\n"; })) << contentOf(file_);
}

}  // namespace
}  // namespace helper::testing::desktop
