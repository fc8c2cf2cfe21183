// The child rules on plain facts: null objects, closed menus, lists read child by child, and
// which containers are left out for their children.
#include "platform/linux/atspi/atspi_children.h"

#include <gtest/gtest.h>

#include <limits>

namespace helper::platform::linux_desktop {
namespace {

// Checks the child rules as pure functions, with no bus: which references are null objects, which
// roles list children only while open, when a list is read child by child, and which containers
// count as layout only. For the last, bareContainer() builds facts that pass as layout only, and
// the tests change one thing at a time to see whether the verdict holds. State sets are 64-bit
// masks, which this helper builds from bit numbers.
constexpr std::uint64_t bit(unsigned n) { return std::uint64_t{1} << n; }

constexpr std::uint32_t kPushButton = 43, kGrouping = 99, kScrollPane = 49;

TEST(AtspiChildren, TheNullObjectIsNoChildOnAnyBus) {
  EXPECT_TRUE(isNullObject({":1.5", "/org/a11y/atspi/null"}));
  EXPECT_TRUE(isNullObject({"", "/org/a11y/atspi/null"}));
  EXPECT_FALSE(isNullObject({":1.5", "/org/a11y/atspi/accessible/root"}));
  // The path has to match whole; merely starting with the null path is not enough.
  EXPECT_FALSE(isNullObject({":1.5", "/org/a11y/atspi/null/1"}));
}

TEST(AtspiChildren, MenusListTheirItemsOnlyWhileOpen) {
  using namespace atspi_role;
  EXPECT_TRUE(listsChildrenOnlyWhileOpen(menu));
  EXPECT_TRUE(listsChildrenOnlyWhileOpen(popupMenu));
  // What is not showing otherwise is still listed.
  for (auto role : {panel, filler, std::uint32_t{34} /* menu bar */}) {
    EXPECT_FALSE(listsChildrenOnlyWhileOpen(role)) << role;
  }
  // The showing bit decides, whatever other bits are set beside it; the visible bit alone does not
  // count.
  EXPECT_TRUE(shows(bit(atspi_state::showing) | bit(atspi_state::focusable)));
  EXPECT_FALSE(shows(bit(30) /* visible */));
}

TEST(AtspiChildren, LongListsAndManagedDescendantsAreReadChildByChild) {
  EXPECT_FALSE(readsChildByChild(0, 0));
  // The limit is inclusive: a list of exactly that many is still read whole, and one more switches
  // to reading child by child.
  EXPECT_FALSE(readsChildByChild(0, static_cast<std::int32_t>(kChildReadLimit)));
  EXPECT_TRUE(readsChildByChild(0, static_cast<std::int32_t>(kChildReadLimit) + 1));
  EXPECT_TRUE(readsChildByChild(0, std::numeric_limits<std::int32_t>::max()));
  // Managing descendants is enough by itself, even with a count of 3, far below the limit.
  EXPECT_TRUE(readsChildByChild(bit(atspi_state::managesDescendants), 3));
}

// A container of this role with nothing of its own: what a GTK box reads as.
ElementFacts bareContainer(std::uint32_t role = atspi_role::filler) {
  ElementFacts facts;
  facts.role = role;
  // Set but empty means the name was read and there is none. Left unset it would mean the read
  // failed, and the container would be kept.
  facts.name = "";
  // These states say nothing that would keep a container, so they are set here to prove that they
  // are disregarded.
  facts.states = bit(atspi_state::showing) | bit(29 /* vertical */) | bit(8 /* enabled */);
  facts.interfaces =
      std::vector<std::string>{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"};
  return facts;
}

TEST(AtspiChildren, LayoutContainersWithNothingOfTheirOwnAreLeftOut) {
  using namespace atspi_role;
  for (auto role : {filler, panel, section, redundantObject, rootPane, layeredPane, glassPane}) {
    EXPECT_TRUE(isLayoutOnly(bareContainer(role))) << role;
  }
  for (auto role : {kPushButton, kGrouping, kScrollPane, menu}) {
    EXPECT_FALSE(isLayoutOnly(bareContainer(role))) << role;
  }
  // GTK 4 panels have the Action interface and no action; web sections hold the placeholders
  // of their embedded children as their text.
  auto withActions = bareContainer(panel);
  withActions.interfaces->push_back(kActionInterface);
  // The empty list says that the actions were asked and there are none; with the list unset, the
  // same interface would keep the container.
  withActions.actionNames = std::vector<std::string>{};
  EXPECT_TRUE(isLayoutOnly(withActions));
  // The qualified name is needed: inside its own initializer, a bare section would mean the new
  // variable, which hides the role.
  auto section = bareContainer(atspi_role::section);
  section.interfaces->push_back(kTextInterface);
  // Two object replacement characters (U+FFFC), three UTF-8 bytes each, and no text besides.
  section.text = "\xEF\xBF\xBC\xEF\xBF\xBC";
  EXPECT_TRUE(isLayoutOnly(section));
}

TEST(AtspiChildren, ContainersWithSomethingOfTheirOwnAreKept) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(ElementFacts&);
  } cases[] = {
      {"a name", [](ElementFacts& f) { f.name = "Inset"; }},
      {"an action",
       [](ElementFacts& f) {
         f.interfaces->push_back(kActionInterface);
         f.actionNames = std::vector<std::string>{"click"};
       }},
      {"text",
       [](ElementFacts& f) {
         f.interfaces->push_back(kTextInterface);
         // One ordinary character beside a placeholder is enough to make the text the container's
         // own.
         f.text = "a\xEF\xBF\xBC";
       }},
      {"a value", [](ElementFacts& f) { f.interfaces->push_back(kValueInterface); }},
      {"editable text", [](ElementFacts& f) { f.interfaces->push_back(kEditableTextInterface); }},
      {"focusable", [](ElementFacts& f) { *f.states |= bit(atspi_state::focusable); }},
      {"selected", [](ElementFacts& f) { *f.states |= bit(atspi_state::selected); }},
      {"checkable", [](ElementFacts& f) { *f.states |= bit(atspi_state::checkable); }},
      {"expandable", [](ElementFacts& f) { *f.states |= bit(atspi_state::expandable); }},
      {"modal: a popover", [](ElementFacts& f) { *f.states |= bit(atspi_state::modal); }},
      {"a container of items",
       [](ElementFacts& f) { *f.states |= bit(atspi_state::managesDescendants); }},
      {"a pop-up", [](ElementFacts& f) { *f.states |= bit(atspi_state::hasPopup); }},
      // Facts that failed never make an element disappear.
      {"no name read", [](ElementFacts& f) { f.name.reset(); }},
      {"no states read", [](ElementFacts& f) { f.states.reset(); }},
      {"no interfaces read", [](ElementFacts& f) { f.interfaces.reset(); }},
      {"no role read", [](ElementFacts& f) { f.role.reset(); }},
      {"no action names read", [](ElementFacts& f) { f.interfaces->push_back(kActionInterface); }},
      {"no text read", [](ElementFacts& f) { f.interfaces->push_back(kTextInterface); }},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, so that changes do not add up and each one is shown to keep the
    // container by itself. The changes may dereference states and interfaces because
    // bareContainer() sets both.
    auto facts = bareContainer();
    c.change(facts);
    EXPECT_FALSE(isLayoutOnly(facts)) << c.what;
  }
}

}  // namespace
}  // namespace helper::platform::linux_desktop
