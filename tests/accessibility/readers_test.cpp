// The attribute readers against elements of a simulated application.
#include "accessibility/readers.h"

#include "accessibility/in_process_desktop.h"
#include "support/base64_text.h"
#include "support/sha256.h"

#include <gtest/gtest.h>

namespace helper::accessibility {
namespace {

using nlohmann::json;
using testing::InProcessDesktop;

const std::string kEmptyHash = support::sha256Hex("");

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// One application (pid 1) whose element carries the given attributes.
json appWith(json attributes) {
  return {
      {"apps", {{{"pid", 1}, {"element", {{"id", "app"}, {"attributes", std::move(attributes)}}}}}},
      {"elements",
       {{{"id", "a"}, {"attributes", {{"AXRole", "AXButton"}}}},
        {{"id", "b"}, {"attributes", {{"AXRole", "AXGroup"}}}}}}};
}

TEST(Attribute, FailuresAndMissingValuesGiveNothing) {
  InProcessDesktop desktop(
      appWith({{"failing", {{"error", -25212}}}, {"empty", {{"noValue", true}}}, {"number", 3.5}}));
  auto app = desktop.application(1);
  auto& ax = desktop.accessibility();
  EXPECT_FALSE(attribute(ax, app, "failing"));
  EXPECT_FALSE(attribute(ax, app, "empty"));
  EXPECT_FALSE(attribute(ax, app, "not there"));
  auto number = attribute(ax, app, "number");
  ASSERT_TRUE(number);
  EXPECT_EQ(std::get<double>(*number), 3.5);
}

TEST(Text, EveryValueThatIsNotAStringReadsEmpty) {
  InProcessDesktop desktop(appWith({{"number", 7},
                                    {"boolean", true},
                                    {"list", {"a", "b"}},
                                    {"element", {{"ref", "a"}}},
                                    {"other", {{"x", 1}}},
                                    {"nested", json::array({json::array({"deep"})})},
                                    {"failing", {{"error", -25204}}},
                                    {"empty", {{"noValue", true}}},
                                    {"string", "Save"}}));
  auto app = desktop.application(1);
  for (const char* name :
       {"number", "boolean", "list", "element", "other", "nested", "failing", "empty", "missing"}) {
    EXPECT_EQ(text(desktop.accessibility(), app, name), "") << name;
  }
  EXPECT_EQ(text(desktop.accessibility(), app, "string"), "Save");
}

TEST(Text, CutsAtFourThousandCharactersNotBytes) {
  const std::string accented = "e\xCC\x81";  // e + combining acute: one character
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman ZWJ girl
  InProcessDesktop desktop(appWith({{"long", repeat("x", 4001)},
                                    {"accented", repeat(accented, 4000)},
                                    {"accentedLong", repeat(accented, 4001)},
                                    {"emoji", repeat(family, 4002)}}));
  auto app = desktop.application(1);
  auto& ax = desktop.accessibility();
  EXPECT_EQ(text(ax, app, "long"), repeat("x", 4000));
  EXPECT_EQ(text(ax, app, "accented"), repeat(accented, 4000));
  EXPECT_EQ(text(ax, app, "accentedLong"), repeat(accented, 4000));
  EXPECT_EQ(text(ax, app, "emoji"), repeat(family, 4000));
}

TEST(Text, IllFormedBytesFromTheTargetReadAsReplacementCharacters) {
  InProcessDesktop desktop(appWith({{"raw", {{"utf8Bytes", testing::base64Text("ok\xFF\xC3")}}}}));
  auto app = desktop.application(1);
  EXPECT_EQ(text(desktop.accessibility(), app, "raw"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Elements given by their attributes, reached as the children of application 1.
class Elements {
 public:
  explicit Elements(std::vector<json> attributeSets) : desktop_(fixtureFor(attributeSets)) {
    elements_ = children(desktop_.accessibility(), desktop_.application(1));
  }
  platform::Accessibility& ax() { return desktop_.accessibility(); }
  const platform::Element& operator[](std::size_t i) const { return elements_.at(i); }
  InProcessDesktop& desktop() { return desktop_; }

 private:
  static json fixtureFor(const std::vector<json>& attributeSets) {
    json list = json::array();
    for (const auto& attributes : attributeSets) list.push_back({{"attributes", attributes}});
    return {{"apps", {{{"pid", 1}, {"element", {{"attributes", {{"AXChildren", list}}}}}}}}};
  }
  InProcessDesktop desktop_;
  std::vector<platform::Element> elements_;
};

TEST(ValueHash, HashesTheWholeValueInLowerCaseHex) {
  const std::string shared = repeat("y", 4000);
  Elements e({{{"AXValue", shared + "1"}},
              {{"AXValue", shared + "2"}},
              {{"AXValue", "abc"}},
              {{"AXValue", ""}}});
  EXPECT_EQ(text(e.ax(), e[0], "AXValue"), text(e.ax(), e[1], "AXValue"));
  EXPECT_NE(valueHash(e.ax(), e[0]), valueHash(e.ax(), e[1]));
  EXPECT_EQ(valueHash(e.ax(), e[0]), support::sha256Hex(shared + "1"));
  EXPECT_EQ(valueHash(e.ax(), e[2]),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(valueHash(e.ax(), e[3]), kEmptyHash);
  for (std::size_t i = 0; i < 4; ++i) {
    auto hash = valueHash(e.ax(), e[i]);
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
  }
}

TEST(ValueHash, ValuesThatAreNoStringsHashLikeNoValue) {
  Elements e({{{"AXValue", 1}},
              {{"AXValue", false}},
              {{"AXValue", {{"error", -25205}}}},
              {{"AXValue", {{"noValue", true}}}},
              {{"AXValue", {"a"}}},
              json::object()});
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(valueHash(e.ax(), e[i]), kEmptyHash) << i;
}

TEST(ValueHash, IllFormedBytesAreHashedAsTheTargetSentThem) {
  // Two values that repair to the same text must still hash apart.
  Elements e({{{"AXValue", {{"utf8Bytes", testing::base64Text("a\xFF")}}}},
              {{"AXValue", {{"utf8Bytes", testing::base64Text("a\xFE")}}}}});
  EXPECT_EQ(text(e.ax(), e[0], "AXValue"), text(e.ax(), e[1], "AXValue"));
  EXPECT_EQ(valueHash(e.ax(), e[0]), support::sha256Hex("a\xFF"));
  EXPECT_NE(valueHash(e.ax(), e[0]), valueHash(e.ax(), e[1]));
}

TEST(Children, OnlyAListOfElementsGivesChildren) {
  struct Case {
    const char* name;
    json value;
    std::size_t count;
  } cases[] = {
      {"two elements", {{{"ref", "a"}}, {{"ref", "b"}}}, 2},
      {"empty list", json::array(), 0},
      {"failed read", {{"error", -25204}}, 0},
      {"no value", {{"noValue", true}}, 0},
      {"one element, not a list", {{"ref", "a"}}, 0},
      {"a string", "children", 0},
      {"elements mixed with a number", {{{"ref", "a"}}, 5, {{"ref", "b"}}}, 0},
      {"elements mixed with a string", {{{"ref", "a"}}, "b"}, 0},
  };
  for (const auto& c : cases) {
    auto fixture = appWith({{"AXChildren", c.value}});
    InProcessDesktop desktop(fixture);
    auto kids = children(desktop.accessibility(), desktop.application(1));
    EXPECT_EQ(kids.size(), c.count) << c.name;
  }
  InProcessDesktop desktop(appWith({{"AXChildren", {{{"ref", "b"}}, {{"ref", "a"}}}}}));
  auto kids = children(desktop.accessibility(), desktop.application(1));
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(text(desktop.accessibility(), kids[0], "AXRole"), "AXGroup");  // platform order
  EXPECT_EQ(text(desktop.accessibility(), kids[1], "AXRole"), "AXButton");
}

TEST(Readers, OneRequestPerCallAndNothingCached) {
  InProcessDesktop desktop(appWith({{"AXValue", "before"}, {"AXChildren", json::array()}}));
  auto& ax = desktop.accessibility();
  auto app = desktop.application(1);
  text(ax, app, "AXValue");
  valueHash(ax, app);
  children(ax, app);
  attribute(ax, app, "AXRole");
  auto requests = desktop.events("copyAttributeValue");
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0]["attribute"], "AXValue");
  EXPECT_EQ(requests[1]["attribute"], "AXValue");
  EXPECT_EQ(requests[2]["attribute"], "AXChildren");
  EXPECT_EQ(requests[3]["attribute"], "AXRole");
}

TEST(Readers, EveryCallSeesTheCurrentValue) {
  InProcessDesktop desktop(json::parse(R"({"apps": [{"pid": 1, "element": {
      "attributes": {"AXValue": "before"}, "settable": ["AXValue"]}}]})"));
  auto& ax = desktop.accessibility();
  auto app = desktop.application(1);
  auto oldHash = valueHash(ax, app);
  EXPECT_EQ(text(ax, app, "AXValue"), "before");
  ASSERT_EQ(ax.setAttributeValue(app, "AXValue", "after"), 0);
  EXPECT_EQ(text(ax, app, "AXValue"), "after");
  EXPECT_EQ(valueHash(ax, app), support::sha256Hex("after"));
  EXPECT_NE(valueHash(ax, app), oldHash);
}

}  // namespace
}  // namespace helper::accessibility
