// Snapshot, press, setValue and scroll of the real helper against the form applications of
// GTK 3 and Qt 6 (Qt with its own action names and its top level a filler): the records show
// what the application shows, and each action changes what it shows.
#include "atspi_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kHelloHash = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
const std::string kUnsupported = "The selected control does not support this action.";

// A form application: its script in apps/, the variables its toolkit needs to join the
// accessibility bus, and the role its scrolled log reads as (Qt's scroll area is a filler).
struct Toolkit {
  const char* name;
  const char* script;
  std::map<std::string, std::string> variables;
  const char* logRole;
};

const Toolkit kGtk3{"Gtk3", "atspi_form_app.py", {}, "AXScrollArea"};
const Toolkit kQt6{"Qt6",
                   "qt_form_app.py",
                   {{"QT_ACCESSIBILITY", "1"},
                    {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                    {"QT_QPA_PLATFORM", "xcb"}},
                   "AXGroup"};

class AtspiForm : public ::testing::TestWithParam<Toolkit> {
 protected:
  void SetUp() override { ASSERT_TRUE(form_.ready()); }
  const Target& target() const { return form_.target(); }
  FormApplication form_{GetParam().script, GetParam().variables};
};

// What only the GTK 3 form has: a second window and a password field.
class AtspiGtkForm : public AtspiForm {};
// What only the Qt form has: a plain top-level widget, which Qt calls a filler, and a workspace
// holding an inner window, which Qt calls a frame.
class AtspiQtForm : public AtspiForm {};

TEST_P(AtspiForm, SnapshotRecordsTheFormsControls) {
  auto snapshot = snapshotOf(target());
  struct Expected {
    const char* role;
    const char* title;
    bool press;
    bool editable;
  } expected[] = {
      {"AXCheckBox", "Subscribe", true, false},
      {"AXButton", "Apply", true, false},
      {"AXTextField", "Name", false, true},
      {"AXStaticText", "Status: idle", false, false},
  };
  for (const auto& e : expected) {
    auto record = recordOf(snapshot, e.role, e.title);
    ASSERT_TRUE(record.is_object()) << e.role << " " << e.title;
    EXPECT_EQ(record["press"], e.press) << e.title;
    EXPECT_EQ(record["editable"], e.editable) << e.title;
  }
  EXPECT_EQ(recordOf(snapshot, "AXTextField", "Name")["value"], "hello");
}

TEST_P(AtspiGtkForm, SnapshotRecordsWhatTheWindowsShow) {
  auto snapshot = snapshotOf(target());
  ASSERT_TRUE(snapshot.contains("elements"));
  struct Expected {
    const char* role;
    const char* title;
    const char* windowTitle;
    bool press;
    bool editable;
    json scroll;
  };
  const Expected expected[] = {
      {"AXWindow", "Quenlark Form", "Quenlark Form", false, false, json::array()},
      {"AXCheckBox", "Subscribe", "Quenlark Form", true, false, json::array()},
      {"AXButton", "Apply", "Quenlark Form", true, false, json::array()},
      {"AXTextField", "Name", "Quenlark Form", false, true, json::array()},
      {"AXSecureTextField", "Password", "Quenlark Form", false, false, json::array()},
      {"AXStaticText", "Status: idle", "Quenlark Form", false, false, json::array()},
      {"AXScrollArea",
       "Log",
       "Quenlark Form",
       false,
       false,
       {"AXScrollUpByPage", "AXScrollDownByPage"}},
      {"AXWindow", "Quenlark Second", "Quenlark Second", false, false, json::array()},
      {"AXStaticText", "Second window", "Quenlark Second", false, false, json::array()},
  };
  for (const auto& e : expected) {
    auto record = recordOf(snapshot, e.role, e.title);
    ASSERT_TRUE(record.is_object()) << e.role << " " << e.title;
    EXPECT_EQ(record["windowTitle"], e.windowTitle) << e.title;
    EXPECT_EQ(record["press"], e.press) << e.title;
    EXPECT_EQ(record["editable"], e.editable) << e.title;
    EXPECT_EQ(record["scroll"], e.scroll) << e.title;
    EXPECT_EQ(record["path"][0], -1) << e.title;  // reached from a window first
  }
  auto name = recordOf(snapshot, "AXTextField", "Name");
  EXPECT_EQ(name["value"], "hello");
  EXPECT_EQ(name["valueHash"], kHelloHash);
  auto password = recordOf(snapshot, "AXSecureTextField", "Password");
  EXPECT_EQ(password["value"], "[Private input]");
  EXPECT_EQ(password["valueHash"], "");
  EXPECT_EQ(snapshot.dump().find("secret"), std::string::npos);
  EXPECT_EQ(recordOf(snapshot, "AXStaticText", "Status: idle")["value"], "Status: idle");
  // The application element comes last, under the empty path; its windows are not repeated.
  const auto& last = snapshot["elements"].back();
  EXPECT_EQ(last["role"], "AXApplication");
  EXPECT_EQ(last["path"], json::array());
  // The window's box is there for layout alone: its children are the window's.
  EXPECT_EQ(snapshot["elements"].size(), 13U);
  EXPECT_EQ(recordOf(snapshot, "AXCheckBox", "Subscribe")["path"], json({-1, 0, 0}));
  EXPECT_EQ(recordOf(snapshot, "AXScrollArea", "Log")["path"], json({-1, 0, 5}));
}

// As macOS shows them: the top level is the window, everything in it is reached from it and
// carries its title, and the inner window is a group of it.
TEST_P(AtspiQtForm, TheTopLevelIsTheWindowAndTheInnerWindowAGroupInIt) {
  auto snapshot = snapshotOf(target());
  auto window = recordOf(snapshot, "AXWindow", "Quenlark Qt Form");
  ASSERT_TRUE(window.is_object());
  EXPECT_EQ(window["path"], json({-1, 0}));
  EXPECT_EQ(window["windowTitle"], "Quenlark Qt Form");
  const std::pair<const char*, const char*> inside[] = {
      {"AXCheckBox", "Subscribe"},      {"AXButton", "Apply"},         {"AXTextField", "Name"},
      {"AXStaticText", "Status: idle"}, {"AXGroup", "Quenlark Notes"}, {"AXStaticText", "Notes"}};
  for (const auto& [role, title] : inside) {
    auto record = recordOf(snapshot, role, title);
    ASSERT_TRUE(record.is_object()) << role << " " << title;
    EXPECT_EQ(record["windowTitle"], "Quenlark Qt Form") << title;
    EXPECT_EQ(record["path"][0], -1) << title;
  }
  const auto& elements = snapshot["elements"];
  EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                          [](const json& record) { return record["role"] == "AXWindow"; }),
            1);
  expectFewUnknownRoles(snapshot);
}

TEST_P(AtspiForm, PressTogglesTheCheckBoxAndClicksTheButton) {
  auto snapshot = snapshotOf(target());
  auto box = recordOf(snapshot, "AXCheckBox", "Subscribe");
  ASSERT_TRUE(box.is_object());
  EXPECT_EQ(answerOf(runNativeHelper(actionOn(target(), "press", box)), "press"),
            json({{"acted", true}}));
  EXPECT_TRUE(form_.waitForState("subscribed", true));
  answerOf(runNativeHelper(actionOn(target(), "press", box)), "press again");
  EXPECT_TRUE(form_.waitForState("subscribed", false));

  auto apply = recordOf(snapshot, "AXButton", "Apply");
  answerOf(runNativeHelper(actionOn(target(), "press", apply)), "apply");
  EXPECT_TRUE(form_.waitForState("applied", 1));
  EXPECT_TRUE(recordOf(snapshotOf(target()), "AXStaticText", "Status: applied 1").is_object());
}

TEST_P(AtspiForm, PressOnAnElementWithoutAPressIsRefused) {
  auto label = recordOf(snapshotOf(target()), "AXStaticText", "Status: idle");
  ASSERT_TRUE(label.is_object());
  expectErrorLine(runNativeHelper(actionOn(target(), "press", label)), kUnsupported, "label");
}

TEST_P(AtspiForm, SetValueChangesTheEntryAndTheNextSnapshotShowsIt) {
  auto name = recordOf(snapshotOf(target()), "AXTextField", "Name");
  ASSERT_TRUE(name.is_object());
  auto request = actionOn(target(), "setValue", name);
  request["text"] = "bonjour à tous";
  request["expectedValueHash"] = name["valueHash"];
  EXPECT_EQ(answerOf(runNativeHelper(request), "setValue"), json({{"acted", true}}));
  EXPECT_TRUE(form_.waitForState("name", "bonjour à tous"));
  auto changed = recordOf(snapshotOf(target()), "AXTextField", "Name");
  EXPECT_EQ(changed["value"], "bonjour à tous");
  EXPECT_NE(changed["valueHash"], kHelloHash);

  // The hash the host reviewed no longer matches the field.
  request["text"] = "again";
  expectErrorLine(runNativeHelper(request), "The field changed after review. Refresh its snapshot.",
                  "stale hash");
  EXPECT_EQ(form_.state()["name"], "bonjour à tous");
}

TEST_P(AtspiGtkForm, RefusedNewTextsLeaveTheFieldAsItWas) {
  struct Case {
    const char* role;
    const char* title;
    std::string text;
    const char* message;
    const char* stateKey;
  } cases[] = {
      {"AXSecureTextField", "Password", "guess", "Private or invalid input cannot be changed.",
       "password"},
      // Sent, it would reach the field cut at the NUL.
      {"AXTextField", "Name", std::string("a\0b", 3), kUnsupported.c_str(), "name"},
  };
  for (const auto& c : cases) {
    auto field = recordOf(snapshotOf(target()), c.role, c.title);
    ASSERT_TRUE(field.is_object()) << c.title;
    auto before = form_.state()[c.stateKey];
    auto request = actionOn(target(), "setValue", field);
    request["text"] = c.text;
    request["expectedValueHash"] = field["valueHash"];
    expectErrorLine(runNativeHelper(request), c.message, c.title);
    // The snapshot is answered after anything the request did, so it shows the field as it is.
    EXPECT_EQ(recordOf(snapshotOf(target()), c.role, c.title)["valueHash"], field["valueHash"])
        << c.title;
    EXPECT_EQ(form_.state()[c.stateKey], before) << c.title;
  }
  EXPECT_EQ(form_.state()["password"], "secret");
  EXPECT_EQ(form_.state()["name"], "hello");
}

TEST_P(AtspiForm, ScrollMovesTheScrollBarByAPageEachWay) {
  auto log = recordOf(snapshotOf(target()), GetParam().logRole, "Log");
  ASSERT_TRUE(log.is_object());
  EXPECT_EQ(log["scroll"], json({"AXScrollUpByPage", "AXScrollDownByPage"}));
  // At the top already, a scroll up has nothing to do and answers as done.
  auto up = actionOn(target(), "scroll", log);
  up["direction"] = "up";
  EXPECT_EQ(answerOf(runNativeHelper(up), "up at the top"), json({{"acted", true}}));
  EXPECT_EQ(form_.state()["scroll"], 0);
  EXPECT_EQ(answerOf(runNativeHelper(actionOn(target(), "scroll", log)), "down"),
            json({{"acted", true}}));
  ASSERT_TRUE(waitUntil([&] { return form_.state()["scroll"].get<double>() > 100; }));
  auto once = form_.state()["scroll"].get<double>();
  answerOf(runNativeHelper(actionOn(target(), "scroll", log)), "down again");
  ASSERT_TRUE(waitUntil([&] { return form_.state()["scroll"].get<double>() > once; }));
  answerOf(runNativeHelper(up), "up");
  EXPECT_TRUE(waitUntil([&] { return form_.state()["scroll"].get<double>() < once + 1; }));
  answerOf(runNativeHelper(up), "up again");
  EXPECT_TRUE(form_.waitForState("scroll", 0.0));
}

TEST_P(AtspiForm, ScrollOnAnElementThatCannotScrollIsRefused) {
  auto apply = recordOf(snapshotOf(target()), "AXButton", "Apply");
  expectErrorLine(runNativeHelper(actionOn(target(), "scroll", apply)), kUnsupported, "button");
}

std::string toolkitName(const ::testing::TestParamInfo<Toolkit>& toolkit) {
  return toolkit.param.name;
}
INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiForm, ::testing::Values(kGtk3, kQt6), toolkitName);
INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiGtkForm, ::testing::Values(kGtk3), toolkitName);
INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiQtForm, ::testing::Values(kQt6), toolkitName);

}  // namespace
}  // namespace helper::testing::desktop
