// Child lists translated over a tree held in memory: what becomes of null objects, unreachable
// children and containers for layout alone, and how much of the tree a list asks about.
#include "platform/linux/atspi/children_translation.h"

#include "platform/linux/atspi/atspi_children.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace helper::platform::linux_desktop {
namespace {

constexpr std::uint32_t kPushButton = 43, kLabel = 29;

ObjectRef object(const std::string& path) { return {":1.5", path}; }

// A tree of facts standing for an application: each fetch copies the parts asked of the
// objects it holds and leaves those of any other failed, as a bus would.
class TreeSource final : public FactsSource {
 public:
  // Adds an object; its child list is its children's paths.
  void add(const std::string& path, std::uint32_t role, const std::string& name = "",
           const std::vector<std::string>& children = {}) {
    ElementFacts facts;
    facts.role = role;
    facts.name = name;
    facts.states = 0;
    facts.interfaces = std::vector<std::string>{};
    facts.childCount = static_cast<std::int32_t>(children.size());
    facts.children.emplace();
    for (const auto& child : children) facts.children->push_back(object(child));
    tree_[object(path)] = std::move(facts);
  }
  // A layout-only container of these children.
  void box(const std::string& path, const std::vector<std::string>& children) {
    add(path, atspi_role::filler, "", children);
  }

  const ElementFacts* known(const ObjectRef& object) override {
    auto found = known_.find(object);
    return found == known_.end() ? nullptr : &found->second;
  }
  void fetch(const std::vector<FactsWanted>& wanted) override {
    ++rounds;
    for (const auto& one : wanted) {
      auto& facts = known_[one.object];
      copy(one.object, facts, one.parts);
      if (one.partsForRole && facts.role) copy(one.object, facts, one.partsForRole(*facts.role));
      asked.insert(one.object.path);
      if (one.parts & fact_part::children) listed.insert(one.object.path);
    }
  }

  // The children of the object as "AXChildren" holds them.
  std::vector<std::string> childrenOf(const std::string& path) {
    std::vector<std::string> paths;
    for (const auto& child : translatedChildren(tree_.at(object(path)), *this)) {
      paths.push_back(child.path);
    }
    return paths;
  }

  std::set<std::string> asked;   // objects asked about
  std::set<std::string> listed;  // objects whose child list was asked
  int rounds = 0;

 private:
  void copy(const ObjectRef& object, ElementFacts& into, unsigned parts) {
    into.asked |= parts;
    auto found = tree_.find(object);
    if (found == tree_.end()) return;
    const auto& from = found->second;
    if (parts & fact_part::role) into.role = from.role;
    if (parts & fact_part::states) into.states = from.states;
    if (parts & fact_part::name) into.name = from.name;
    if (parts & fact_part::interfaces) into.interfaces = from.interfaces;
    if (parts & fact_part::childCount) into.childCount = from.childCount;
    if (parts & fact_part::children) into.children = from.children;
  }

  std::map<ObjectRef, ElementFacts> tree_;
  std::map<ObjectRef, ElementFacts> known_;
};

std::vector<std::string> numberedPaths(const std::string& prefix, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back(prefix + std::to_string(i));
  return paths;
}

TEST(AtspiChildrenTranslation, NullObjectsAndUnreachableChildrenAreNoChildren) {
  TreeSource tree;
  tree.add("/frame", 23, "Window", {"/ok", "/org/a11y/atspi/null", "/gone", "/label"});
  tree.add("/ok", kPushButton, "OK");
  tree.add("/label", kLabel, "Status");
  EXPECT_EQ(tree.childrenOf("/frame"), (std::vector<std::string>{"/ok", "/label"}));
  EXPECT_FALSE(tree.asked.contains("/org/a11y/atspi/null"));  // never asked about
}

TEST(AtspiChildrenTranslation, LayoutOnlyContainersGiveWayToTheirChildrenInPlace) {
  TreeSource tree;
  tree.add("/frame", 23, "Window", {"/a", "/box", "/f", "/frame-panel", "/empty"});
  tree.box("/box", {"/b", "/inner", "/e"});
  tree.box("/inner", {"/c", "/d"});
  tree.add("/frame-panel", atspi_role::panel, "Inset", {"/g"});  // named: kept
  tree.box("/empty", {});
  for (const char* leaf : {"/a", "/b", "/c", "/d", "/e", "/f", "/g"}) tree.add(leaf, kLabel);
  EXPECT_EQ(tree.childrenOf("/frame"),
            (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e", "/f", "/frame-panel"}));
  // Two rounds for each level of containers, each round for a whole level at once (what the
  // objects are; the lists of those left out), and one for the last children.
  EXPECT_EQ(tree.rounds, 5);
  EXPECT_EQ(tree.childrenOf("/frame-panel"), std::vector<std::string>{"/g"});
}

TEST(AtspiChildrenTranslation, NoMoreThanTwelveContainersAreLeftOutOneInsideAnother) {
  TreeSource tree;
  tree.add("/frame", 23, "Window", {"/box0"});
  for (int i = 0; i < 15; ++i) {
    tree.box("/box" + std::to_string(i), {"/box" + std::to_string(i + 1)});
  }
  tree.add("/box15", kPushButton, "Deep");
  // The thirteenth stays, and holds the rest.
  EXPECT_EQ(tree.childrenOf("/frame"), std::vector<std::string>{"/box12"});
  // A container that holds itself ends the same way.
  TreeSource loop;
  loop.add("/frame", 23, "Window", {"/box"});
  loop.box("/box", {"/box"});
  EXPECT_EQ(loop.childrenOf("/frame"), std::vector<std::string>{"/box"});
}

TEST(AtspiChildrenTranslation, AListAsksOnlyAboutWhatItsFirstHundredEntriesNeed) {
  TreeSource tree;
  tree.add("/frame", 23, "Window", {"/box0", "/box1", "/box2"});
  for (int b = 0; b < 3; ++b) {
    auto prefix = "/box" + std::to_string(b) + "/";
    auto buttons = numberedPaths(prefix, 60);
    tree.box("/box" + std::to_string(b), buttons);
    for (const auto& button : buttons) tree.add(button, kPushButton);
  }
  auto children = tree.childrenOf("/frame");
  ASSERT_EQ(children.size(), kChildReadLimit);
  EXPECT_EQ(children[59], "/box0/59");
  EXPECT_EQ(children[99], "/box1/39");
  // The third box could give nothing among the first hundred: its list is never read, nor
  // are the second box's buttons past the fortieth asked about.
  EXPECT_EQ(tree.listed, (std::set<std::string>{"/box0", "/box1"}));
  EXPECT_FALSE(tree.asked.contains("/box1/40"));
  EXPECT_EQ(tree.asked.size(), 3U + kChildReadLimit);
}

TEST(AtspiChildrenTranslation, PastItsLimitOfObjectsAListKeepsWhatItHasNotAskedAbout) {
  // A hundred empty containers of ten empty containers each, left out all of them.
  TreeSource tree;
  auto outer = numberedPaths("/box", 100);
  tree.add("/frame", 23, "Window", outer);
  for (const auto& box : outer) {
    auto inner = numberedPaths(box + "/", 10);
    tree.box(box, inner);
    for (const auto& empty : inner) tree.box(empty, {});
  }
  auto children = tree.childrenOf("/frame");
  EXPECT_LE(tree.asked.size(), kTranslationObjectLimit + kChildReadLimit);
  ASSERT_EQ(children.size(), kChildReadLimit);
  // Past the limit, empty containers stand as they are, in their place.
  EXPECT_EQ(children.front().rfind("/box", 0), 0U);
  for (const auto& child : children) EXPECT_FALSE(tree.asked.contains(child)) << child;
}

}  // namespace
}  // namespace helper::platform::linux_desktop
