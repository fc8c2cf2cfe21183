// The tree walker on small simulated applications.
#include "accessibility/walker.h"

#include "accessibility/in_process_desktop.h"
#include "accessibility/numbered.h"
#include "accessibility/readers.h"
#include "harness/forwarding_accessibility.h"
#include "support/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace helper::accessibility {
namespace {

using nlohmann::json;
using testing::InProcessDesktop;
using testing::numbered;

const std::string kEmptyHash = support::sha256Hex("");

json element(const std::string& role, const std::string& title = "", json more = json::object()) {
  json attributes = {{"AXRole", role}, {"AXTitle", title}};
  for (auto& [key, value] : more.items()) attributes[key] = value;
  return {{"attributes", attributes}};
}

json withChildren(json parent, json children) {
  parent["attributes"]["AXChildren"] = std::move(children);
  return parent;
}

// Application 1 with the given element, plus shared elements to refer to.
json appFixture(json app, json shared = json::array()) {
  return {{"apps", {{{"pid", 1}, {"element", std::move(app)}}}}, {"elements", std::move(shared)}};
}

struct Walked {
  std::vector<ElementRecord> nodes;
  VisitedElements visited;
};

// Walks application 1 from the top, as a snapshot does after its windows.
Walked walkApplication(InProcessDesktop& desktop) {
  Walked walked;
  walk(desktop.accessibility(), desktop.application(1), {}, 0, "", walked.nodes, walked.visited);
  return walked;
}

std::vector<ElementPath> pathsOf(const std::vector<ElementRecord>& nodes) {
  std::vector<ElementPath> paths;
  for (const auto& record : nodes) paths.push_back(record.path);
  return paths;
}

TEST(Walk, RecordsEveryFieldOfAnElement) {
  auto app = element("AXApplication", "Editor", {{"AXValue", "draft"}, {"AXSubrole", "AXNone"}});
  app["actions"] = {"AXScrollDownByPage", "AXPress", "AXShowMenu", "AXScrollUpByPage"};
  app["settable"] = {"AXValue"};
  InProcessDesktop desktop(appFixture(app));
  auto walked = walkApplication(desktop);
  ASSERT_EQ(walked.nodes.size(), 1u);
  ElementRecord expected{{},
                         "AXApplication",
                         "Editor",
                         "",
                         support::sha256Hex("draft"),
                         "draft",
                         true,
                         true,
                         {"AXScrollDownByPage", "AXScrollUpByPage"}};
  EXPECT_EQ(walked.nodes[0], expected);
  auto object = recordJson(walked.nodes[0]);
  EXPECT_EQ(object.dump(), R"({"path":[],"role":"AXApplication","title":"Editor","windowTitle":"",)"
                           R"("valueHash":")" +
                               support::sha256Hex("draft") +
                               R"(","value":"draft","press":true,"editable":true,)"
                               R"("scroll":["AXScrollDownByPage","AXScrollUpByPage"]})");
  EXPECT_EQ(walked.visited.size(), 1u);
}

TEST(Walk, AnElementWhoseEveryReadFailsStillGivesARecord) {
  json app = {{"attributes", {{"AXRole", {{"error", -25204}}}}},
              {"actions", {{"error", -25204}}},
              {"settable", {{"error", -25204}}}};
  InProcessDesktop desktop(appFixture(app));
  auto walked = walkApplication(desktop);
  ASSERT_EQ(walked.nodes.size(), 1u);
  EXPECT_EQ(walked.nodes[0], (ElementRecord{{}, "", "", "", kEmptyHash, "", false, false, {}}));
}

TEST(Walk, ActionNamesAndSettableFlag) {
  struct Case {
    const char* name;
    json actions;
    json settable;
    bool press;
    std::vector<std::string> scroll;
    bool editable;
  } cases[] = {
      {"scroll both ways and press",
       {"AXScrollDownByPage", "AXPress", "AXScrollUpByPage"},
       {"AXValue"},
       true,
       {"AXScrollDownByPage", "AXScrollUpByPage"},
       true},
      {"no action names", json::array(), json::array(), false, {}, false},
      {"action names fail", {{"error", -25205}}, {{"error", -25205}}, false, {}, false},
      {"names mixed with a number", {"AXPress", 5}, {"AXTitle"}, false, {}, false},
      {"case matters", {"axpress", "AXScrollupByPage"}, {"AXValue"}, false, {}, true},
  };
  for (const auto& c : cases) {
    auto app = element("AXGroup");
    app["actions"] = c.actions;
    app["settable"] = c.settable;
    InProcessDesktop desktop(appFixture(app));
    auto walked = walkApplication(desktop);
    ASSERT_EQ(walked.nodes.size(), 1u) << c.name;
    EXPECT_EQ(walked.nodes[0].press, c.press) << c.name;
    EXPECT_EQ(walked.nodes[0].scroll, c.scroll) << c.name;
    EXPECT_EQ(walked.nodes[0].editable, c.editable) << c.name;
  }
}

TEST(Walk, WindowChildrenFirstThenByPositionEachSubtreeWhole) {
  auto firstWindow =
      withChildren(element("AXWindow", "One"), json::array({element("AXButton", "Inside")}));
  auto app = withChildren(
      element("AXApplication"),
      {element("AXButton"), firstWindow, element("AXGroup"), element("AXWindow", "Two")});
  InProcessDesktop desktop(appFixture(app));
  auto walked = walkApplication(desktop);
  EXPECT_EQ(pathsOf(walked.nodes), (std::vector<ElementPath>{{}, {1}, {1, 0}, {3}, {0}, {2}}));
}

TEST(Walk, OnlyTheFirstHundredChildrenAreConsidered) {
  json kids = json::array();
  for (int i = 0; i < 150; ++i) kids.push_back(element(i == 120 ? "AXWindow" : "AXButton"));
  InProcessDesktop desktop(appFixture(withChildren(element("AXApplication"), kids)));
  auto walked = walkApplication(desktop);
  ASSERT_EQ(walked.nodes.size(), 101u);
  for (std::size_t i = 1; i < walked.nodes.size(); ++i) {
    EXPECT_EQ(walked.nodes[i].path, ElementPath{static_cast<std::int64_t>(i - 1)});
    EXPECT_EQ(walked.nodes[i].role, "AXButton");
  }
  // The roles read for the ordering are those of the kept children only.
  std::size_t roleReads = 0;
  for (const auto& event : desktop.events("copyAttributeValue")) {
    roleReads += event["attribute"] == "AXRole";
  }
  EXPECT_EQ(roleReads, 1u + 100u + 100u);  // the app, the ordering, each child's own walk
}

TEST(Walk, PrivateElementsHideTheirValueAndTheirSubtree) {
  struct Case {
    const char* name;
    json attributes;
  } cases[] = {
      {"subrole", {{"AXRole", "AXTextField"}, {"AXSubrole", "AXSecureTextField"}}},
      {"role alone", {{"AXRole", "AXSecureTextField"}}},
  };
  for (const auto& c : cases) {
    json field = {{"id", "field"},
                  {"attributes", c.attributes},
                  {"actions", {"AXPress", "AXScrollUpByPage"}},
                  {"settable", {"AXValue"}}};
    field["attributes"]["AXTitle"] = "Password";
    field["attributes"]["AXValue"] = "secret";
    field["attributes"]["AXChildren"] = json::array({element("AXStaticText", "hidden")});
    InProcessDesktop desktop(
        appFixture(withChildren(element("AXApplication"), json::array({field}))));
    auto walked = walkApplication(desktop);
    ASSERT_EQ(walked.nodes.size(), 2u) << c.name;
    const auto& record = walked.nodes[1];
    EXPECT_EQ(record.value, "[Private input]") << c.name;
    EXPECT_EQ(record.valueHash, "") << c.name;
    EXPECT_FALSE(record.editable) << c.name;
    EXPECT_TRUE(record.press) << c.name;
    EXPECT_EQ(record.scroll, std::vector<std::string>{"AXScrollUpByPage"}) << c.name;
    EXPECT_EQ(record.title, "Password") << c.name;
    // Neither its value nor its children were asked for.
    for (const auto& event : desktop.events("copyAttributeValue")) {
      if (event["element"] != "field") continue;
      EXPECT_NE(event["attribute"], "AXValue") << c.name;
      EXPECT_NE(event["attribute"], "AXChildren") << c.name;
    }
  }
}

TEST(Walk, WindowTitlesPassDownToTheNextWindow) {
  auto inner =
      withChildren(element("AXWindow", "Inner"), json::array({element("AXButton", "Deep")}));
  auto outer =
      withChildren(element("AXWindow", "Outer"),
                   {withChildren(element("AXGroup"), json::array({inner})), element("AXButton")});
  auto app = withChildren(element("AXApplication", "App"), {outer, element("AXMenuBar")});
  InProcessDesktop desktop(appFixture(app));
  auto walked = walkApplication(desktop);
  std::map<ElementPath, std::string> titles;
  for (const auto& record : walked.nodes) titles[record.path] = record.windowTitle;
  EXPECT_EQ(titles, (std::map<ElementPath, std::string>{{{}, ""},
                                                        {{0}, "Outer"},
                                                        {{0, 0}, "Outer"},
                                                        {{0, 0, 0}, "Inner"},
                                                        {{0, 0, 0, 0}, "Inner"},
                                                        {{0, 1}, "Outer"},
                                                        {{1}, ""}}));
}

// Walks window j of application 1's "AXWindows" as a snapshot does.
void walkWindow(InProcessDesktop& desktop, std::size_t j, Walked& walked) {
  auto windows =
      elementList(attribute(desktop.accessibility(), desktop.application(1), "AXWindows"));
  walk(desktop.accessibility(), windows.at(j), {kWindowRoot, static_cast<std::int64_t>(j)}, 2, "",
       walked.nodes, walked.visited);
}

TEST(Walk, UnderAWindowRootThatIsNoWindowTheTitleWaitsForOne) {
  auto sheet =
      withChildren(element("AXSheet", "Export"),
                   {withChildren(element("AXWindow", "Nested"), json::array({element("AXButton")})),
                    element("AXButton", "OK")});
  auto app = element("AXApplication");
  app["attributes"]["AXWindows"] = json::array({sheet});
  InProcessDesktop desktop(appFixture(app));
  Walked walked;
  walkWindow(desktop, 0, walked);
  std::map<ElementPath, std::string> titles;
  for (const auto& record : walked.nodes) titles[record.path] = record.windowTitle;
  EXPECT_EQ(
      titles,
      (std::map<ElementPath, std::string>{
          {{-1, 0}, ""}, {{-1, 0, 0}, "Nested"}, {{-1, 0, 0, 0}, "Nested"}, {{-1, 0, 1}, ""}}));
}

TEST(Walk, AnElementReachedTwiceIsRecordedOnceUnderItsFirstRoute) {
  // "shared" is a child of both groups and has a child of its own; "app" is its own child.
  json shared = withChildren(element("AXButton", "Shared"), json::array({element("AXImage")}));
  shared["id"] = "shared";
  auto app = withChildren(
      element("AXApplication"),
      {withChildren(element("AXGroup", "A"), {{{"ref", "shared"}}}),
       withChildren(element("AXGroup", "B"), {{{"ref", "shared"}}, {{"ref", "app"}}})});
  app["id"] = "app";
  InProcessDesktop desktop(appFixture(app, json::array({shared})));
  auto walked = walkApplication(desktop);
  EXPECT_EQ(pathsOf(walked.nodes), (std::vector<ElementPath>{{}, {0}, {0, 0}, {0, 0, 0}, {1}}));
  EXPECT_EQ(walked.visited.size(), walked.nodes.size());
  // The second arrival at "shared" asked it nothing, not even its role for the order.
  std::size_t sharedRoleReads = 0;
  for (const auto& event : desktop.events("copyAttributeValue")) {
    sharedRoleReads += event["element"] == "shared" && event["attribute"] == "AXRole";
  }
  EXPECT_EQ(sharedRoleReads, 1u + 1u);  // the first ordering, the walk
}

// A chain application -> e1 -> e2 -> ... -> e<length>, written flat with references.
json chainFixture(int length) {
  json shared = json::array();
  for (int i = 1; i <= length; ++i) {
    json link = element("AXGroup", numbered("level ", i));
    link["id"] = numbered("e", i);
    if (i < length) link["attributes"]["AXChildren"] = {{{"ref", numbered("e", i + 1)}}};
    shared.push_back(link);
  }
  auto app = withChildren(element("AXApplication"), {{{"ref", "e1"}}});
  app["attributes"]["AXWindows"] = {{{"ref", "e1"}}};
  return appFixture(app, shared);
}

TEST(Walk, DepthLimitFromTheApplicationAndFromAWindowRoot) {
  InProcessDesktop fromApp(chainFixture(20));
  auto walked = walkApplication(fromApp);
  ASSERT_EQ(walked.nodes.size(), 13u);  // depths 0 to 12
  EXPECT_EQ(walked.nodes.back().path.size(), 12u);
  EXPECT_EQ(walked.nodes.back().title, "level 12");

  InProcessDesktop fromWindow(chainFixture(20));
  Walked windowWalk;
  walkWindow(fromWindow, 0, windowWalk);
  ASSERT_EQ(windowWalk.nodes.size(), 11u);  // the window and 10 levels below it
  EXPECT_EQ(windowWalk.nodes.back().path.size(), 12u);
  EXPECT_EQ(windowWalk.nodes.back().title, "level 11");
}

TEST(Walk, RecordLimitStopsEveryLaterWalk) {
  InProcessDesktop desktop(chainFixture(5));
  auto& ax = desktop.accessibility();
  Walked walked;
  walked.nodes.resize(kRecordLimit - 1);
  walk(ax, desktop.application(1), {}, 0, "", walked.nodes, walked.visited);
  ASSERT_EQ(walked.nodes.size(), kRecordLimit);
  EXPECT_EQ(walked.nodes.back().path, ElementPath{});
  EXPECT_EQ(walked.visited.size(), 1u);
  auto requests = desktop.journal().size();
  walkWindow(desktop, 0, walked);
  EXPECT_EQ(walked.nodes.size(), kRecordLimit);
  EXPECT_EQ(walked.visited.size(), 1u);
  // Making the application element and reading its "AXWindows"; the window is asked nothing.
  EXPECT_EQ(desktop.journal().size(), requests + 2);
}

// The requests a walk asked of one element, in order, as "event attribute" texts.
std::vector<std::string> requestsTo(const InProcessDesktop& desktop, const std::string& name) {
  std::vector<std::string> requests;
  for (const auto& event : desktop.journal()) {
    if (event.value("element", "") != name) continue;
    requests.push_back(event["event"].get<std::string>() + " " + event.value("attribute", ""));
  }
  return requests;
}

TEST(Walk, EachRecordCostsTheFixedSetOfRequests) {
  json window = withChildren(element("AXWindow", "W"), {element("AXButton"), element("AXButton")});
  window["id"] = "window";
  json field = element("AXTextField", "", {{"AXSubrole", "AXSecureTextField"}});
  field["id"] = "field";
  json app = withChildren(element("AXApplication"), {{{"ref", "window"}}, {{"ref", "field"}}});
  app["id"] = "app";
  InProcessDesktop desktop(appFixture(app, {window, field}));
  walkApplication(desktop);
  EXPECT_EQ(requestsTo(desktop, "window"),
            (std::vector<std::string>{"copyAttributeValue AXRole",  // the app's ordering
                                      "copyAttributeValue AXRole", "copyAttributeValue AXSubrole",
                                      "copyAttributeValue AXTitle", "copyActionNames ",
                                      "isAttributeSettable AXValue", "copyAttributeValue AXTitle",
                                      "copyAttributeValue AXValue", "copyAttributeValue AXValue",
                                      "copyAttributeValue AXChildren"}));
  EXPECT_EQ(
      requestsTo(desktop, "field"),
      (std::vector<std::string>{"copyAttributeValue AXRole", "copyAttributeValue AXRole",
                                "copyAttributeValue AXSubrole", "copyActionNames ",
                                "isAttributeSettable AXValue", "copyAttributeValue AXTitle"}));
}

// Checks the walk contract on the way to a backend: every element read was announced before,
// through the same handle.
class AnnouncementCheck final : public testing::ForwardingAccessibility {
 public:
  using ForwardingAccessibility::ForwardingAccessibility;

  std::vector<std::size_t> factLists;         // the sizes of each announcement for all facts
  std::vector<std::size_t> roleLists;         // and of each for the roles that order a list
  std::vector<platform::Element> announced;   // in order
  std::vector<std::string> unannouncedReads;  // "<what> of <title>"
  // For each announcement for all facts, the records the walk said it may still make just
  // before it; -1 where it said nothing.
  std::vector<std::int64_t> recordsTold;

  void willRecordAtMost(std::size_t records) override { lastTold = std::int64_t(records); }
  void willReadFacts(const std::vector<platform::Element>& elements) override {
    recordsTold.push_back(lastTold.value_or(-1));
    lastTold.reset();
    factLists.push_back(elements.size());
    announced.insert(announced.end(), elements.begin(), elements.end());
  }
  void willReadRoles(const std::vector<platform::Element>& elements) override {
    roleLists.push_back(elements.size());
    announced.insert(announced.end(), elements.begin(), elements.end());
  }
  platform::AttributeResult attributeValue(const platform::Element& element,
                                           const std::string& name) override {
    check(element, name);
    return backend().attributeValue(element, name);
  }
  platform::AttributeResult actionNames(const platform::Element& element) override {
    check(element, "action names");
    return backend().actionNames(element);
  }
  platform::SettableResult isAttributeSettable(const platform::Element& element,
                                               const std::string& name) override {
    check(element, "settable " + name);
    return backend().isAttributeSettable(element, name);
  }

 private:
  void check(const platform::Element& element, const std::string& what) {
    bool known = std::any_of(announced.begin(), announced.end(), [&element](const auto& told) {
      return told.object() == element.object();
    });
    if (!known) unannouncedReads.push_back(what + " of " + text(backend(), element, "AXTitle"));
  }

  std::optional<std::int64_t> lastTold;
};

TEST(Walk, EveryElementIsAnnouncedBeforeItIsRead) {
  json buttons = json::array();
  for (int i = 0; i < 130; ++i) buttons.push_back(element("AXButton", numbered("button ", i)));
  json field = element("AXTextField", "secret", {{"AXSubrole", "AXSecureTextField"}});
  field["attributes"]["AXChildren"] = json::array({element("AXStaticText", "under the field")});
  json window = withChildren(element("AXWindow", "window"),
                             {withChildren(element("AXGroup", "group"), buttons), field});
  window["id"] = "window";
  json app = withChildren(element("AXApplication", "app"), {{{"ref", "window"}}});
  app["attributes"]["AXWindows"] = {{{"ref", "window"}}};
  InProcessDesktop desktop(appFixture(app, json::array({window})));
  AnnouncementCheck checked(desktop.accessibility());
  Walked walked;
  // As a snapshot walks: the windows first, then the application.
  auto windows =
      elementList(attribute(desktop.accessibility(), desktop.application(1), "AXWindows"));
  walk(checked, windows.at(0), {kWindowRoot, 0}, 2, "", walked.nodes, walked.visited);
  walk(checked, desktop.application(1), {}, 0, "", walked.nodes, walked.visited);

  EXPECT_EQ(checked.unannouncedReads, std::vector<std::string>{});
  // The window root; the window's group and field; the first hundred buttons; the application
  // root. The window under the application has its record already: nothing is read of it.
  EXPECT_EQ(checked.factLists, (std::vector<std::size_t>{1, 2, kChildLimit, 1}));
  // Each told what the walk may still record, the announced elements' records included: all
  // of them before the window; after it, before its group and field, before the application.
  EXPECT_EQ(checked.recordsTold, (std::vector<std::int64_t>{300, 299, 298, 197}));
  EXPECT_EQ(checked.roleLists, std::vector<std::size_t>{});
  // A private field's children are neither announced nor read.
  for (const auto& told : checked.announced) {
    EXPECT_NE(text(desktop.accessibility(), told, "AXTitle"), "under the field");
  }
  EXPECT_EQ(walked.nodes.size(), 1u + 2u + kChildLimit + 1u);
}

TEST(Walk, OnlyTheChildrenThatCanStillBeRecordedAreAnnouncedForAllTheirFacts) {
  json groups = json::array();
  for (int g = 0; g < 3; ++g) {
    json buttons = json::array();
    for (int i = 0; i < 100; ++i) buttons.push_back(element("AXButton", numbered("button ", i)));
    groups.push_back(withChildren(element("AXGroup", numbered("group ", g)), buttons));
  }
  InProcessDesktop desktop(appFixture(withChildren(element("AXApplication"), groups)));
  AnnouncementCheck checked(desktop.accessibility());
  Walked walked;
  walk(checked, desktop.application(1), {}, 0, "", walked.nodes, walked.visited);
  ASSERT_EQ(walked.nodes.size(), kRecordLimit);
  EXPECT_EQ(checked.unannouncedReads, std::vector<std::string>{});
  // The last group's buttons are all ordered, but 300 - 204 records are left for them.
  EXPECT_EQ(checked.roleLists, std::vector<std::size_t>{100});
  EXPECT_EQ(checked.factLists, (std::vector<std::size_t>{1, 3, 100, 100, 96}));
}

TEST(Walk, NothingBelowTheDeepestLevelIsAskedFor) {
  InProcessDesktop desktop(chainFixture(14));
  walkApplication(desktop);
  // e12 is recorded at depth 12; its children could never be, so its list is not read.
  auto requests = requestsTo(desktop, "e12");
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "copyAttributeValue AXChildren"), 0);
  EXPECT_TRUE(requestsTo(desktop, "e13").empty());
}

}  // namespace
}  // namespace helper::accessibility
