// Whole snapshots of simulated applications, ordinary and hostile.
#include "accessibility/numbered.h"
#include "harness/helper_process.h"
#include "harness/machine_states.h"
#include "harness/process_checks.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

namespace helper::testing {
namespace {

using nlohmann::json;

const json kRequest = {{"operation", "snapshot"}, {"pid", 42}, {"bundleId", "com.example.App"}};

json element(const std::string& role, const std::string& title = "") {
  return {{"attributes", {{"AXRole", role}, {"AXTitle", title}}}};
}

// A trusted, unlocked machine whose application 42 has the given element.
json machineWith(json app, json shared = json::array(), json windowList = nullptr) {
  json fixture = {{"session", kUnlocked},
                  {"accessibilityTrusted", true},
                  {"apps", {{{"pid", 42}, {"bundleId", "com.example.App"}, {"element", app}}}},
                  {"elements", std::move(shared)}};
  if (!windowList.is_null()) fixture["windowList"] = std::move(windowList);
  return fixture;
}

std::vector<json> pathsOf(const json& answer) {
  std::vector<json> paths;
  for (const auto& record : answer["elements"]) paths.push_back(record["path"]);
  return paths;
}

json record(json path, std::string role, std::string title, std::string windowTitle,
            std::string hash = kEmptyHash, std::string value = "", bool press = false,
            bool editable = false, json scroll = json::array()) {
  return {{"path", path},      {"role", role},   {"title", title}, {"windowTitle", windowTitle},
          {"valueHash", hash}, {"value", value}, {"press", press}, {"editable", editable},
          {"scroll", scroll}};
}

TEST(Snapshot, TheDemoEditor) {
  auto run =
      runHelper(json{{"operation", "snapshot"}, {"pid", 4242}, {"bundleId", "com.example.Editor"}},
                std::string(TEST_DESKTOPS) + "/demo.json");
  auto answer = answerOf(run, "demo");
  const std::string textHash = "8127bec3eb2667394909ae56fea679e93dea666f15790db8b97bfebed7da9f41";
  json expected = {
      {"elements",
       {record({-1, 0}, "AXWindow", "Notes.txt", "Notes.txt"),
        record({-1, 0, 0}, "AXToolbar", "", "Notes.txt"),
        record({-1, 0, 0, 0}, "AXButton", "Bold", "Notes.txt", kEmptyHash, "", true),
        record({-1, 0, 0, 1}, "AXButton", "Save", "Notes.txt", kEmptyHash, "", true),
        record({-1, 0, 1}, "AXTextArea", "", "Notes.txt", textHash, "Hello from the demo desktop.",
               false, true, {"AXScrollUpByPage", "AXScrollDownByPage"}),
        record({-1, 0, 2}, "AXTextField", "Password", "Notes.txt", "", "[Private input]"),
        record(json::array(), "AXApplication", "Editor", ""), record({0}, "AXMenuBar", "", ""),
        record({0, 0}, "AXMenuBarItem", "File", "", kEmptyHash, "", true),
        record({0, 1}, "AXMenuBarItem", "Edit", "", kEmptyHash, "", true)}},
      {"windows", {{{"id", 101}, {"title", "Notes.txt"}}}}};
  EXPECT_EQ(answer, expected) << answer.dump(1);
}

TEST(Snapshot, WithoutUsableWindowsTheApplicationComesFirst) {
  auto button = element("AXButton", "Go");
  for (const json& windows : {json(nullptr), json{{"error", -25204}}, json("windows"),
                              json::array({button, 7}), json::array()}) {
    auto app = element("AXApplication", "App");
    app["attributes"]["AXChildren"] = json::array({button});
    if (!windows.is_null()) app["attributes"]["AXWindows"] = windows;
    DesktopFixture desktop(machineWith(app));
    auto answer = answerOf(runHelper(kRequest, desktop.path()), windows.dump());
    EXPECT_EQ(pathsOf(answer), (std::vector<json>{json::array(), {0}})) << windows.dump();
    EXPECT_EQ(answer["windows"], json::array()) << windows.dump();
  }
}

// An application whose "AXWindows" and "AXChildren" both list count windows, each holding
// childrenEach buttons.
json windowedMachine(int count, int childrenEach) {
  json shared = json::array();
  json refs = json::array();
  for (int j = 0; j < count; ++j) {
    auto window = element("AXWindow", numbered("W", j));
    window["id"] = numbered("w", j);
    window["attributes"]["AXChildren"] = json::array();
    for (int k = 0; k < childrenEach; ++k) {
      window["attributes"]["AXChildren"].push_back(element("AXButton", std::to_string(k)));
    }
    shared.push_back(window);
    refs.push_back({{"ref", numbered("w", j)}});
  }
  auto app = element("AXApplication", "App");
  app["attributes"]["AXWindows"] = refs;
  app["attributes"]["AXChildren"] = refs;
  return machineWith(app, shared);
}

TEST(Snapshot, TwentyWindowsWalkedFromTheirRootTheRestFromTheApplication) {
  DesktopFixture desktop(windowedMachine(25, 0));
  auto answer = answerOf(runHelper(kRequest, desktop.path()));
  std::vector<json> expected;
  for (int j = 0; j < 20; ++j) expected.push_back({-1, j});
  expected.push_back(json::array());
  for (int j = 20; j < 25; ++j) expected.push_back({j});
  EXPECT_EQ(pathsOf(answer), expected);
  EXPECT_EQ(answer["elements"][20]["windowTitle"], "");
  EXPECT_EQ(answer["elements"][21]["windowTitle"], "W20");
}

TEST(Snapshot, WindowWalksThatFillTheCapLeaveOutTheApplication) {
  DesktopFixture desktop(windowedMachine(20, 20));
  auto answer = answerOf(runHelper(kRequest, desktop.path()));
  ASSERT_EQ(answer["elements"].size(), 300u);
  for (const auto& entry : answer["elements"]) EXPECT_EQ(entry["path"][0], -1) << entry;
  EXPECT_EQ(answer["elements"][299]["path"], json({-1, 14, 4}));
}

TEST(Snapshot, WindowListIsReadOnceAfterTheWalksAndFiltered) {
  json list = {
      {{"kCGWindowOwnerPID", 42}, {"kCGWindowLayer", 0}, {"kCGWindowNumber", 7}},
      {{"kCGWindowOwnerPID", 42}, {"kCGWindowLayer", 0}, {"kCGWindowName", ""}},
      {{"kCGWindowOwnerPID", 43}, {"kCGWindowLayer", 0}, {"kCGWindowNumber", 8}},
      {{"kCGWindowOwnerPID", 42}, {"kCGWindowLayer", 3}, {"kCGWindowNumber", 9}},
      {{"kCGWindowOwnerPID", 42}, {"kCGWindowNumber", 10}},
      {{"kCGWindowLayer", 0}, {"kCGWindowNumber", 11}},
  };
  DesktopFixture desktop(machineWith(element("AXApplication"), json::array(), list));
  auto answer = answerOf(runHelper(kRequest, desktop.path()));
  EXPECT_EQ(answer["windows"],
            json({{{"id", 7}, {"title", "Window"}}, {{"id", 0}, {"title", ""}}}));
  auto journal = desktop.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(),
            (json{{"event", "copyWindowList"}, {"options", 17}, {"relativeToWindow", 0}}));
  EXPECT_EQ(desktop.events("copyWindowList").size(), 1u);

  for (const json& unusable : {json(5), json::array({list[0], "entry"})}) {
    DesktopFixture other(machineWith(element("AXApplication"), json::array(), unusable));
    EXPECT_EQ(answerOf(runHelper(kRequest, other.path()))["windows"], json::array());
  }
}

// Hostile applications: each must give a bounded, well-formed answer quickly.

HelperRun runOn(const std::string& fixturePath) {
  RunOptions options;
  options.desktop = fixturePath;
  options.input = kRequest.dump();
  options.timeLimit = std::chrono::milliseconds(60000);
  return runHelper(options);
}

TEST(SnapshotOfHostileTrees, ACycleThroughTheApplicationAndItsWindow) {
  auto app = element("AXApplication", "App");
  app["id"] = "app";
  app["attributes"]["AXWindows"] = {{{"ref", "window"}}};
  app["attributes"]["AXChildren"] = {{{"ref", "window"}}, {{"ref", "app"}}};
  auto window = element("AXWindow", "Loop");
  window["id"] = "window";
  window["attributes"]["AXChildren"] = {{{"ref", "app"}}, {{"ref", "window"}}};
  DesktopFixture desktop(machineWith(app, json::array({window})));
  auto run = runOn(desktop.path());
  EXPECT_FALSE(run.timedOut);
  auto answer = answerOf(run);
  // The application is first reached under the window, with a window-rooted path.
  EXPECT_EQ(pathsOf(answer), (std::vector<json>{{-1, 0}, {-1, 0, 0}}));
}

TEST(SnapshotOfHostileTrees, AMillionChildren) {
  std::string kids;
  for (int i = 0; i < 150; ++i) {
    kids += R"({"attributes": {"AXRole": ")" + std::string(i == 120 ? "AXWindow" : "AXButton") +
            R"("}},)";
  }
  for (int i = 150; i < 1000000; ++i) kids += R"({"ref": "filler"},)";
  kids.pop_back();
  auto fixture =
      machineWith(element("AXApplication"), json::array({element("AXButton", "filler")}));
  fixture["elements"][0]["id"] = "filler";
  auto text = fixture.dump();
  text.replace(text.find(R"("AXRole":"AXApplication")"), 0, R"("AXChildren":[)" + kids + "],");
  TempDir dir;
  auto run = runOn(dir.write("desktop.json", text));
  EXPECT_FALSE(run.timedOut);
  auto answer = answerOf(run);
  ASSERT_EQ(answer["elements"].size(), 101u);
  for (std::size_t i = 1; i < 101; ++i) {
    EXPECT_EQ(answer["elements"][i]["path"], json::array({i - 1}));
    EXPECT_EQ(answer["elements"][i]["role"], "AXButton");
  }
}

TEST(SnapshotOfHostileTrees, AChainOneHundredThousandDeep) {
  // Written nested, as deep as it goes, straight into the fixture text.
  const int depth = 100000;
  std::string chain;
  for (int i = 0; i < depth; ++i)
    chain += R"({"attributes": {"AXRole": "AXGroup", "AXChildren": [)";
  chain += R"({"attributes": {"AXRole": "AXButton"}})";
  for (int i = 0; i < depth; ++i) chain += "]}}";
  auto fixture = machineWith(nullptr);
  auto text = fixture.dump();
  text.replace(text.find(R"("element":null)"), std::string(R"("element":null)").size(),
               R"("element":)" + chain);
  TempDir dir;
  auto run = runOn(dir.write("desktop.json", text));
  EXPECT_FALSE(run.timedOut);
  auto answer = answerOf(run);
  ASSERT_EQ(answer["elements"].size(), 13u);
  EXPECT_EQ(answer["elements"][12]["path"].size(), 12u);
}

TEST(SnapshotOfHostileTrees, FiftyMegabyteTexts) {
  const std::string huge(50 * 1024 * 1024, 'a');
  auto window = element("AXWindow", huge);
  window["attributes"]["AXValue"] = huge;
  auto app = element("AXApplication");
  app["attributes"]["AXWindows"] = json::array({window});
  DesktopFixture desktop(machineWith(app));
  auto run = runOn(desktop.path());
  EXPECT_FALSE(run.timedOut);
  auto answer = answerOf(run);
  ASSERT_EQ(answer["elements"].size(), 2u);
  const auto& first = answer["elements"][0];
  EXPECT_EQ(first["title"], huge.substr(0, 4000));
  EXPECT_EQ(first["windowTitle"], huge.substr(0, 4000));
  EXPECT_EQ(first["value"], huge.substr(0, 4000));
  EXPECT_EQ(first["valueHash"], "4f0e9c6a1a9a90f35b884d0f0e7343459c21060eefec6c0f2fa9dc1118dbe5be");
  EXPECT_LT(run.out.size(), 20000u);
}

TEST(SnapshotOfHostileTrees, AttributeValuesOfEveryWrongKind) {
  json odd = {{"attributes",
               {{"AXRole", 5},
                {"AXSubrole", {{"ref", "plain"}}},
                {"AXTitle", {"a", "list"}},
                {"AXValue", true},
                {"AXChildren", "children"}}},
              {"actions", {"AXPress", {{"x", 1}}}}};
  json plain = element("AXButton", "Plain");
  plain["id"] = "plain";
  auto app = element("AXApplication", "App");
  app["attributes"]["AXWindows"] = {{{"ref", "plain"}}, 3, "window"};
  app["attributes"]["AXChildren"] = {odd, {{"ref", "plain"}}, {{"error", -25204}}};
  app["attributes"]["AXTitle"] = {{"noValue", true}};
  DesktopFixture desktop(machineWith(app, json::array({plain})));
  auto answer = answerOf(runOn(desktop.path()));
  // "AXWindows" mixes elements with other values: no window walks; the children list mixes
  // them too, so the application has no children either.
  EXPECT_EQ(answer["elements"], json::array({record(json::array(), "AXApplication", "", "")}));
}

TEST(SnapshotOfHostileTrees, IllFormedTextsStillGiveAnAnswer) {
  auto raw = [](const std::string& base64) { return json{{"utf8Bytes", base64}}; };
  auto app = element("AXApplication");
  app["attributes"]["AXTitle"] = raw("b2v/");  // "ok" and the byte 0xFF
  app["attributes"]["AXValue"] = raw("b2v/");
  app["attributes"]["AXRole"] = raw("wg==");  // a lone lead byte
  json list = {{{"kCGWindowOwnerPID", 42}, {"kCGWindowLayer", 0}, {"kCGWindowName", raw("b2v/")}}};
  DesktopFixture desktop(machineWith(app, json::array(), list));
  auto run = runOn(desktop.path());
  auto answer = answerOf(run);
  ASSERT_EQ(answer["elements"].size(), 1u);
  EXPECT_EQ(answer["elements"][0]["title"], "ok\xEF\xBF\xBD");
  EXPECT_EQ(answer["elements"][0]["value"], "ok\xEF\xBF\xBD");
  EXPECT_EQ(answer["elements"][0]["role"], "\xEF\xBF\xBD");
  EXPECT_EQ(answer["elements"][0]["valueHash"],
            "0bf10424c1a31a1c2ae74ff87421d6214c999789b6b16ec601077617be19953e");
  EXPECT_EQ(answer["windows"], json({{{"id", 0}, {"title", "ok\xEF\xBF\xBD"}}}));
}

}  // namespace
}  // namespace helper::testing
