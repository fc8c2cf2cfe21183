// Scrolling on the toolkits beside the form applications (atspi_form_test.cpp has GTK 3's and
// Qt's): GTK 4.8, whose bars hold their value in a child of their own, scrolls its log each
// way; Java's Swing takes a new value for its bar and keeps the old one, so a scroll that
// would move it is refused and the list stays where it was.
#include "atspi_requests.h"

#include <gtest/gtest.h>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kUnsupported = "The selected control does not support this action.";
const json kScrolls = {"AXScrollUpByPage", "AXScrollDownByPage"};

// The log's position as the application reports it; -1 before it does.
double positionOf(const ReportingApplication& app) {
  auto state = app.state();
  return state.is_object() && state.contains("scroll") ? state["scroll"].get<double>() : -1;
}

TEST(Scroll, Gtk4ScrollsItsLogByAPageEachWay) {
  ReportingApplication app("gtk4", {"/usr/bin/python3", DESKTOP_APPS "/scroll_gtk4_app.py"});
  auto target = app.ready();
  ASSERT_FALSE(target.bundleId.empty());
  auto log = recordOf(snapshotOf(target), "AXScrollArea", "Log");
  ASSERT_TRUE(log.is_object());
  EXPECT_EQ(log["scroll"], kScrolls);
  EXPECT_EQ(answerOf(runNativeHelper(actionOn(target, "scroll", log)), "down"),
            json({{"acted", true}}));
  ASSERT_TRUE(waitUntil([&] { return positionOf(app) > 100; }));
  auto once = positionOf(app);
  answerOf(runNativeHelper(actionOn(target, "scroll", log)), "down again");
  ASSERT_TRUE(waitUntil([&] { return positionOf(app) > once; }));
  auto up = actionOn(target, "scroll", log);
  up["direction"] = "up";
  answerOf(runNativeHelper(up), "up");
  EXPECT_TRUE(waitUntil([&] { return positionOf(app) < once + 1; }));
  answerOf(runNativeHelper(up), "up again");
  EXPECT_TRUE(waitUntil([&] { return positionOf(app) == 0; }));
}

TEST(Scroll, JavaKeepsItsListWhereItWasAndTheScrollIsRefused) {
  ReportingApplication app("java", javaProgram("ScrollLog.java"));
  auto target = app.ready();
  ASSERT_FALSE(target.bundleId.empty());
  auto log = recordOf(snapshotWith(target, "AXScrollArea", "Log"), "AXScrollArea", "Log");
  ASSERT_TRUE(log.is_object());
  EXPECT_EQ(log["scroll"], kScrolls);
  // The bar says it took the value and read back still holds the old one.
  expectErrorLine(runNativeHelper(actionOn(target, "scroll", log)), kUnsupported, "down");
  EXPECT_EQ(positionOf(app), 0);
  // At the top already, a scroll up has nothing to do and answers as done.
  auto up = actionOn(target, "scroll", log);
  up["direction"] = "up";
  EXPECT_EQ(answerOf(runNativeHelper(up), "up at the top"), json({{"acted", true}}));
  EXPECT_EQ(positionOf(app), 0);
}

}  // namespace
}  // namespace helper::testing::desktop
