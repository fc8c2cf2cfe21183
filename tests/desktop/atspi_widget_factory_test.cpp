// The real helper against the toolkits' own demonstration applications: GTK3's records are
// those a second client (pyatspi) reads, element for element; GTK4's show its widgets, keep
// its password private, and its single-line entries take new text (read back by its length:
// GTK 4 reads a text to its end as "").
#include "atspi_requests.h"

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

TEST(AtspiWidgetFactory, Gtk3RecordsAreWhatAnotherClientReads) {
  Application factory({"gtk3-widget-factory"});
  auto target = readyTarget(factory);
  ASSERT_FALSE(target.bundleId.empty());
  auto snapshot = snapshotOf(target);
  expectRecordsAnotherClientReads(target, snapshot);
  expectFewUnknownRoles(snapshot);
  const auto& records = snapshot["elements"];
  auto check = recordOf(snapshot, "AXCheckBox", "checkbutton");
  ASSERT_TRUE(check.is_object());
  EXPECT_TRUE(check["press"]);
  bool entry = false;
  for (const auto& record : records) {
    entry = entry || (record["role"] == "AXTextField" && record["value"] == "entry" &&
                      record["editable"] == true);
  }
  EXPECT_TRUE(entry);
}

TEST(AtspiWidgetFactory, Gtk4ShowsItsWidgetsAndAnEntryTakesNewText) {
  Application factory({"gtk4-widget-factory"}, {{"GSK_RENDERER", "cairo"}});
  auto target = readyTarget(factory);
  ASSERT_FALSE(target.bundleId.empty());
  auto snapshot = snapshotOf(target);
  const auto& records = snapshot["elements"];
  EXPECT_EQ(records.size(), 300U);
  expectFewUnknownRoles(snapshot);
  auto password = recordOf(snapshot, "AXSecureTextField", "GtkPasswordEntry");
  ASSERT_TRUE(password.is_object());
  EXPECT_EQ(password["value"], "[Private input]");
  auto text = recordOf(snapshot, "AXTextArea", "GtkTextView");
  ASSERT_TRUE(text.is_object());
  EXPECT_EQ(text["value"].get<std::string>().rfind("Lorem ipsum", 0), 0U);
  EXPECT_EQ(text["windowTitle"], "GTK Widget Factory");

  auto entry = editableRecordOf(snapshot, "AXTextField");
  ASSERT_TRUE(entry.is_object());
  auto request = actionOn(target, "setValue", entry);
  request["text"] = "changed";
  request["expectedValueHash"] = entry["valueHash"];
  EXPECT_EQ(answerOf(runNativeHelper(request), "gtk4 entry"), json({{"acted", true}}));
}

}  // namespace
}  // namespace helper::testing::desktop
