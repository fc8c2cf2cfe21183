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

// A box of these buttons, all of them in the tree.
void boxOfButtons(TreeSource& tree, const std::string& path, int count) {
  auto buttons = numberedPaths(path + "/", count);
  tree.box(path, buttons);
  for (const auto& button : buttons) tree.add(button, kPushButton);
}

TEST(AtspiChildrenTranslation, ContainersThatWouldOverflowTheListStayWithAllTheyHold) {
  TreeSource tree;
  tree.add("/frame", 23, "Window", {"/header", "/body"});
  boxOfButtons(tree, "/header", 3);
  tree.box("/body", {"/left", "/right"});
  boxOfButtons(tree, "/left", 60);
  boxOfButtons(tree, "/right", 60);
  // The header and the body open; the two halves of the body would make 123 entries.
  EXPECT_EQ(tree.childrenOf("/frame"),
            (std::vector<std::string>{"/header/0", "/header/1", "/header/2", "/left", "/right"}));
  // Their buttons are never listed for the window, only for themselves.
  EXPECT_EQ(tree.listed, (std::set<std::string>{"/header", "/body"}));
  EXPECT_FALSE(tree.asked.contains("/left/0"));
  EXPECT_EQ(tree.childrenOf("/left").size(), 60U);
}

TEST(AtspiChildrenTranslation, ALevelThatWouldTakeTheListPastItsObjectLimitStays) {
  // Ninety chains of containers, each with one container inside, five deep, then a button.
  TreeSource tree;
  auto chains = numberedPaths("/c", 90);
  std::vector<std::string> firsts;
  for (const auto& chain : chains) {
    for (int level = 0; level < 5; ++level) {
      tree.box(chain + "/" + std::to_string(level), {chain + "/" + std::to_string(level + 1)});
    }
    tree.add(chain + "/5", kPushButton);
    firsts.push_back(chain + "/0");
  }
  tree.add("/frame", 23, "Window", firsts);
  auto children = tree.childrenOf("/frame");
  EXPECT_LE(tree.asked.size(), kTranslationObjectLimit);
  // Four levels of ninety: a fifth would pass the limit, and the fourth level stays.
  ASSERT_EQ(children.size(), 90U);
  for (const auto& child : children) EXPECT_EQ(child.substr(child.size() - 2), "/3") << child;
}

}  // namespace
}  // namespace helper::platform::linux_desktop
