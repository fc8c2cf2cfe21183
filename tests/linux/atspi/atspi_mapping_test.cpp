// Translation of AT-SPI facts into the attributes, actions and settable tests the logic reads.
#include "platform/linux/atspi/atspi_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace helper::platform::linux_desktop {
namespace {

// The masks in the tests are built from a state's number, so bit(17) is 131072. The one is 64 bits
// wide before the shift because state numbers can pass 31, where shifting an int would go wrong; n
// must stay below 64.
constexpr std::uint64_t bit(unsigned n) { return std::uint64_t{1} << n; }

// An element of the tests: the object it was made for.
class RefElement final : public ElementObject {
 public:
  explicit RefElement(ObjectRef object) : object_(std::move(object)) {}
  // An element of another class makes the cast null and so compares as different. Two elements
  // made separately for one object are the same, since the references are compared and not the
  // addresses of the elements.
  bool sameObject(const ElementObject& other) const override {
    auto element = dynamic_cast<const RefElement*>(&other);
    return element && element->object_ == object_;
  }
  // Only the path is hashed, while sameObject compares the whole reference. Objects with one path
  // on two bus names therefore share a hash, which is allowed: the comparison still tells them
  // apart.
  std::size_t identityHash() const override { return std::hash<std::string>{}(object_.path); }
  // Public so that pathsIn can read back which object an element was made for.
  ObjectRef object_;
};

// Handed to attributeFrom as the way to turn a reference into an element. Because list items are
// made here, pathsIn can cast them back to RefElement.
Element makeRef(const ObjectRef& object) { return Element(std::make_shared<RefElement>(object)); }

// The objects behind a list-valued attribute, in order.
std::vector<std::string> pathsIn(const AttributeResult& result) {
  std::vector<std::string> paths;
  // The value is tested before it is dereferenced, and get_if gives null when it holds something
  // other than a list. Both cases return no paths, so a test that expects some fails on the
  // comparison instead of crashing.
  auto list = result.value ? std::get_if<AttributeList>(&*result.value) : nullptr;
  if (!list) return paths;
  for (const auto& item : *list) {
    auto element = std::get_if<Element>(&item);
    auto ref = element ? dynamic_cast<const RefElement*>(element->object()) : nullptr;
    // An item that is no element, or an element not made by makeRef, stays in its place as "?".
    // Dropping it would let a wrong list compare equal to the expected one.
    paths.push_back(ref ? ref->object_.path : "?");
  }
  return paths;
}

// A missing or differently typed value gives a marker instead of "", because "" is a real answer
// here: factsOfRole sets an empty name.
std::string stringIn(const AttributeResult& result) {
  auto text = result.value ? std::get_if<std::string>(&*result.value) : nullptr;
  return text ? *text : "<not a string>";
}

std::vector<std::string> actionsIn(const AttributeResult& result) {
  std::vector<std::string> names;
  auto list = result.value ? std::get_if<AttributeList>(&*result.value) : nullptr;
  // The marker keeps a failed read apart from an element that has no actions, which the tests
  // expect as an empty list.
  if (!list) return {"<not a list>"};
  // std::get throws when an item is not a string, which fails the test instead of skipping the
  // item.
  for (const auto& item : *list) names.push_back(std::get<std::string>(item));
  return names;
}

// Facts of an element that answered but has nothing to show: the name, interfaces and children are
// present and empty. A default ElementFacts, in contrast, stands for an element whose requests all
// failed. Action names, text, value and the character facts stay unset until a test fills them in.
ElementFacts factsOfRole(std::uint32_t role, std::uint64_t states = 0) {
  ElementFacts facts;
  facts.role = role;
  facts.states = states;
  facts.name = "";
  facts.interfaces = std::vector<std::string>{};
  facts.children = std::vector<ObjectRef>{};
  return facts;
}

TEST(AtspiRoles, MapToTheAxRoleThatReadsMostNaturally) {
  struct Case {
    std::uint32_t role;
    std::uint64_t states;
    // An empty optional is a child whose role could not be read. It does not count as a text
    // child: {33, nullopt} leaves role 11 an AXPopUpButton, while a 61 or 79 among the children
    // makes it an AXComboBox.
    std::vector<std::optional<std::uint32_t>> childRoles;
    const char* expected;
  };
  // Most rows depend on the role alone. States matter for 61 and 79, where bit 17 turns the field
  // into an AXTextArea, while bit 26 leaves 61 an AXTextField. Numbers past the last mapped one,
  // such as 131 and 4000, must give AXUnknown and not fail.
  const Case cases[] = {
      {75, 0, {}, "AXApplication"},
      {23, 0, {}, "AXWindow"},
      {69, 0, {}, "AXWindow"},
      {16, 0, {}, "AXWindow"},
      {2, 0, {}, "AXWindow"},
      {19, 0, {}, "AXWindow"},
      {43, 0, {}, "AXButton"},
      {62, 0, {}, "AXCheckBox"},
      {7, 0, {}, "AXCheckBox"},
      {44, 0, {}, "AXRadioButton"},
      {61, 0, {}, "AXTextField"},
      {61, bit(26), {}, "AXTextField"},
      {61, bit(17), {}, "AXTextArea"},
      {79, 0, {}, "AXTextField"},
      {79, bit(17), {}, "AXTextArea"},
      {40, 0, {}, "AXSecureTextField"},
      {11, 0, {}, "AXPopUpButton"},
      {11, 0, {33, std::nullopt}, "AXPopUpButton"},
      {11, 0, {33, 61}, "AXComboBox"},
      {11, 0, {79}, "AXComboBox"},
      {52, 0, {}, "AXIncrementor"},
      {51, 0, {}, "AXSlider"},
      {48, 0, {}, "AXScrollBar"},
      {49, 0, {}, "AXScrollArea"},
      {42, 0, {}, "AXProgressIndicator"},
      {103, 0, {}, "AXLevelIndicator"},
      {34, 0, {}, "AXMenuBar"},
      {33, 0, {}, "AXMenu"},
      {35, 0, {}, "AXMenuItem"},
      {38, 0, {}, "AXTabGroup"},
      {37, 0, {}, "AXRadioButton"},
      {55, 0, {}, "AXTable"},
      {66, 0, {}, "AXOutline"},
      {56, 0, {}, "AXCell"},
      {31, 0, {}, "AXList"},
      {32, 0, {}, "AXRow"},
      {29, 0, {}, "AXStaticText"},
      {88, 0, {}, "AXLink"},
      {27, 0, {}, "AXImage"},
      {26, 0, {}, "AXImage"},
      {50, 0, {}, "AXSplitter"},
      {20, 0, {}, "AXGroup"},
      {39, 0, {}, "AXGroup"},
      // What the browsers, Qt, Java and LibreOffice show besides
      {95, 0, {}, "AXWebArea"},
      {83, 0, {}, "AXHeading"},
      {85, 0, {}, "AXGroup"},   // section
      {73, 0, {}, "AXGroup"},   // paragraph
      {110, 0, {}, "AXGroup"},  // landmark
      {109, 0, {}, "AXGroup"},  // article
      {28, 0, {}, "AXGroup"},   // internal frame
      {116, 0, {}, "AXStaticText"},
      {101, 0, {}, "AXGroup"},  // notification
      {57, 0, {}, "AXCell"},    // table column header
      {10, 0, {}, "AXCell"},    // column header
      {30, 0, {}, "AXGroup"},   // layered pane
      {46, 0, {}, "AXGroup"},   // root pane
      {65, 0, {}, "AXOutline"},
      {91, 0, {}, "AXRow"},  // tree item
      {53, 0, {}, "AXSplitGroup"},
      {54, 0, {}, "AXGroup"},  // status bar
      {68, 0, {}, "AXScrollArea"},
      {5, 0, {}, "AXDateTimeArea"},
      {12, 0, {}, "AXDateTimeArea"},
      {3, 0, {}, "AXBusyIndicator"},
      {64, 0, {}, "AXHelpTag"},
      {98, 0, {}, "AXList"},
      {60, 0, {}, "AXTextArea"},
      {94, 0, {}, "AXGroup"},  // document text
      {130, 0, {}, "AXCheckBox"},
      {129, 0, {}, "AXMenuButton"},
      {67, 0, {}, "AXUnknown"},
      {0, 0, {}, "AXUnknown"},
      {131, 0, {}, "AXUnknown"},
      {4000, 0, {}, "AXUnknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(axRole(c.role, c.states, c.childRoles), c.expected) << "role " << c.role;
  }
}

TEST(AtspiRoles, EveryRoleHasAMacOsRoleSaveThoseWithNoCounterpart) {
  // AppKit's role names, and those of web content in the browsers' macOS accessibility.
  const std::set<std::string> macRoles = {
      "AXApplication", "AXBusyIndicator",     "AXButton",          "AXCell",     "AXCheckBox",
      "AXComboBox",    "AXDateTimeArea",      "AXGroup",           "AXHeading",  "AXHelpTag",
      "AXImage",       "AXIncrementor",       "AXLevelIndicator",  "AXLink",     "AXList",
      "AXMenu",        "AXMenuBar",           "AXMenuButton",      "AXMenuItem", "AXOutline",
      "AXPopUpButton", "AXProgressIndicator", "AXRadioButton",     "AXRow",      "AXRuler",
      "AXScrollArea",  "AXScrollBar",         "AXSecureTextField", "AXSlider",   "AXSplitGroup",
      "AXSplitter",    "AXStaticText",        "AXTabGroup",        "AXTable",    "AXTextArea",
      "AXTextField",   "AXToolbar",           "AXWebArea",         "AXWindow"};
  // invalid, focus traversable (never used), unknown, extended, input method window
  const std::set<std::uint32_t> noCounterpart = {0, 21, 67, 70, 89};
  // Sweeps every number up to 130, so a role missing from the table of cases above is still
  // checked. No states or child roles are passed, so only the plain mapping of each role is
  // covered here.
  for (std::uint32_t role = 0; role <= 130; ++role) {
    auto mapped = axRole(role, 0, {});
    // Works in both directions: a role listed without a counterpart must be AXUnknown, and any
    // other role that turns out AXUnknown fails. Giving one of the listed roles a mapping means
    // taking it out of the set.
    EXPECT_EQ(mapped == "AXUnknown", noCounterpart.contains(role)) << role << " " << mapped;
    // Catches a misspelt or invented name, which the check before it would accept as long as it is
    // not AXUnknown.
    EXPECT_TRUE(mapped == "AXUnknown" || macRoles.contains(mapped)) << role << " " << mapped;
  }
}

TEST(AtspiRoles, OnlyTheWindowRolesAreWindows) {
  // The sweep runs past 130 so that numbers with no role must also be neither an AXWindow nor a
  // window role. It ties the two functions together: a window role added to one must be added to
  // the other.
  for (std::uint32_t role = 0; role < 140; ++role) {
    EXPECT_EQ(axRole(role, 0, {}) == "AXWindow", isWindowRole(role)) << role;
  }
}

// A top level of a window role or Qt's filler is a window; a window role below the top level
// (Qt's MDI children, inner frames) is a group; where that is not known, the table says.
TEST(AtspiRoles, WhereAnElementStandsMakesItAWindowOrAGroup) {
  struct Case {
    std::uint32_t role;
    TreeLevel level;
    // Shares its name with the function under test. c.axRole is the expected text, while a plain
    // axRole(...) in the loops below still calls the function.
    const char* axRole;
  } cases[] = {
      {23, TreeLevel::topLevel, "AXWindow"}, {23, TreeLevel::inner, "AXGroup"},
      {23, TreeLevel::unknown, "AXWindow"},  {16, TreeLevel::inner, "AXGroup"},
      {69, TreeLevel::inner, "AXGroup"},     {20, TreeLevel::topLevel, "AXWindow"},
      {20, TreeLevel::inner, "AXGroup"},     {20, TreeLevel::unknown, "AXGroup"},
      {39, TreeLevel::topLevel, "AXGroup"},  {64, TreeLevel::topLevel, "AXHelpTag"},
      {28, TreeLevel::inner, "AXGroup"},     {43, TreeLevel::topLevel, "AXButton"},
      {61, TreeLevel::inner, "AXTextField"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(axRoleAt(c.role, 0, {}, c.level), c.axRole)
        << c.role << " at " << static_cast<int>(c.level);
  }
  for (std::uint32_t role = 0; role < 140; ++role) {
    // Without a known level the result must be exactly that of axRole, so a caller that cannot
    // tell where an element stands gets the plain mapping.
    EXPECT_EQ(axRoleAt(role, 0, {}, TreeLevel::unknown), axRole(role, 0, {})) << role;
    // Role 20 is the one addition: it may be a window at the top level although isWindowRole
    // denies it.
    EXPECT_EQ(isTopLevelRole(role), isWindowRole(role) || role == 20) << role;
  }
  // The same rule seen through attributeFrom. With the level left out, a filler must not become a
  // window; only a level known to be the top one makes it so.
  auto filler = factsOfRole(20);
  EXPECT_EQ(stringIn(attributeFrom(filler, "AXRole", makeRef, TreeLevel::topLevel)), "AXWindow");
  EXPECT_EQ(stringIn(attributeFrom(filler, "AXRole", makeRef)), "AXGroup");
  auto frame = factsOfRole(23);
  EXPECT_EQ(stringIn(attributeFrom(frame, "AXRole", makeRef, TreeLevel::inner)), "AXGroup");
}

TEST(AtspiRoles, ChildRolesAreReadForComboBoxesAndApplicationsAlone) {
  // Role 11 needs its children's roles to choose between AXPopUpButton and AXComboBox, and role 75
  // needs them to pick out its AXWindows.
  for (std::uint32_t role : {11U, 75U}) EXPECT_TRUE(readsChildRoles(role)) << role;
  for (std::uint32_t role = 0; role < 140; ++role) {
    if (role == 11 || role == 75) continue;
    EXPECT_FALSE(readsChildRoles(role)) << role;
    // Tried with no state and with every state bit set, so that a dependence on child roles that
    // shows only in some state is more likely to be caught.
    for (std::uint64_t states : {std::uint64_t{0}, ~std::uint64_t{0}}) {
      // If readsChildRoles says no, the child roles must not change the result, or the mapping
      // would rest on facts it said it does not need. The list includes 79, which does change the
      // result for role 11.
      EXPECT_EQ(axRole(role, states, {79, 48, 23}), axRole(role, states, {})) << role;
    }
  }
  // The window roles are spelt out because the sweep in OnlyTheWindowRolesAreWindows merely
  // compares two functions, and would still pass if both changed in the same way.
  for (std::uint32_t role : {23U, 69U, 16U, 2U, 19U}) EXPECT_TRUE(isWindowRole(role));
  for (std::uint32_t role : {75U, 39U, 43U, 24U}) EXPECT_FALSE(isWindowRole(role));
}

TEST(AtspiActions, PressLikeNamesInAnyCaseArePressesAndActivateOnlyOffText) {
  struct Case {
    const char* name;
    // In these cases the role changes the answer for "activate" alone: a press on 43 and 56, but
    // not on 40, 52, 61 or 79. The other names give one answer wherever they appear.
    std::uint32_t role;
    bool press;
  };
  const Case cases[] = {
      // GTK
      {"click", 43, true},
      {"press", 11, true},
      {"toggle", 56, true},
      {"activate", 56, true},
      {"activate", 43, true},
      {"activate", 61, false},
      {"activate", 79, false},
      {"activate", 40, false},
      {"activate", 52, false},
      {"peek", 40, false},
      {"win.close", 23, false},
      {"window.close", 23, false},
      {"clipboard.copy", 29, false},
      // Firefox and Chromium: links, and check boxes named for the state they go to
      {"jump", 88, true},
      {"check", 7, true},
      {"uncheck", 7, true},
      // Qt, capitalised
      {"Press", 43, true},
      {"Toggle", 7, true},
      {"ShowMenu", 11, true},
      {"SetFocus", 43, false},
      {"Increase", 52, false},
      {"Decrease", 51, false},
      {"Activate", 79, false},
      // Case does not matter; anything more or less than a whole name does
      {"CLICK", 43, true},
      {"cLiCk", 43, true},
      {"clicks", 43, false},
      {"clic", 43, false},
      {" click", 43, false},
      {"uncheck all", 7, false},
      {"", 43, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPressAction(c.name, c.role), c.press) << c.name << " on " << c.role;
  }
}

TEST(AtspiActions, PressIsTheFirstPressLikeActionByIndex) {
  // "activate" is on offer, but on role 40 it does not count as a press, so no index is found.
  auto password = factsOfRole(40);
  password.actionNames = std::vector<std::string>{"activate", "peek"};
  EXPECT_FALSE(pressActionIndex(password));
  auto frame = factsOfRole(23);
  frame.actionNames = std::vector<std::string>{"win.close", "clipboard.paste", "click", "press"};
  // Indexes 0 and 1 are not press-like, and "click" at 2 comes before "press" at 3. The index
  // refers to the element's own action list, so it must not be counted among the press-like names
  // only. An index of 0 is a valid find, so callers must test whether there is one, not its value.
  EXPECT_EQ(pressActionIndex(frame), 2U);
  auto qtButton = factsOfRole(43);
  qtButton.actionNames = std::vector<std::string>{"SetFocus", "Press", "ShowMenu"};
  EXPECT_EQ(pressActionIndex(qtButton), 1U);
  auto qtSpinBox = factsOfRole(52);
  qtSpinBox.actionNames = std::vector<std::string>{"Increase", "Decrease", "SetFocus"};
  EXPECT_FALSE(pressActionIndex(qtSpinBox));
  EXPECT_EQ(actionsIn(actionNamesFrom(qtSpinBox, std::nullopt)), std::vector<std::string>{});
  auto unknown = factsOfRole(43);
  EXPECT_FALSE(pressActionIndex(unknown));  // the action names could not be read
  // Two of the frame's actions are press-like, yet AXPress is listed once.
  EXPECT_EQ(actionsIn(actionNamesFrom(frame, std::nullopt)), std::vector<std::string>{"AXPress"});
  EXPECT_EQ(actionsIn(actionNamesFrom(password, std::nullopt)), std::vector<std::string>{});
  // Nothing was read here, not even the role, so the answer is an error. An element that merely
  // has no press gets a successful empty list, as the password field does.
  ElementFacts gone;
  EXPECT_EQ(actionNamesFrom(gone, std::nullopt).code, kCannotComplete);
}

TEST(AtspiActions, ScrollAreasScrollByPageOnlyWhenTheirVerticalBarCanMove) {
  // The fields after the reference are the current value, the minimum and the maximum. With 0 to
  // 5470 the bar has room to move.
  std::optional<ScrollBarFacts> bar = ScrollBarFacts{{":1.2", "/bar"}, 0, 0, 5470};
  // A scroll pane, and a filler (Qt's scroll area).
  for (std::uint32_t role : {49U, 20U}) {
    auto area = factsOfRole(role);
    // The action names are unset here, but the role is known, so the result is an empty list and
    // not kCannotComplete.
    EXPECT_EQ(actionsIn(actionNamesFrom(area, std::nullopt)), std::vector<std::string>{});
    EXPECT_EQ(actionsIn(actionNamesFrom(area, bar)),
              (std::vector<std::string>{"AXScrollUpByPage", "AXScrollDownByPage"}))
        << role;
    // Changed on a copy, because the movable bar is needed again for the second role and after the
    // loop.
    auto fits = bar;
    fits->maximum = 0;  // everything fits: nothing to scroll
    EXPECT_FALSE(canScrollByPage(area, fits)) << role;
  }
  for (std::uint32_t role = 0; role < 140; ++role) {
    EXPECT_EQ(mayHoldScrollBars(role), role == 49 || role == 20) << role;
  }
  // A bar that can move is not enough: the role must also be one that may hold scroll bars.
  EXPECT_FALSE(canScrollByPage(factsOfRole(39), bar));  // a panel
  EXPECT_FALSE(canScrollByPage(ElementFacts{}, bar));   // a role that could not be read
}

TEST(AtspiActions, ScrolledValueMovesOnePageAndStaysInRange) {
  ScrollBarFacts bar{{}, 500, 0, 5470};
  // 500 + 547 = 1047 lies inside the range and is kept. Going up, 500 - 547 = -47 is held at the
  // minimum 0, and from 5300 down, 5847 is held at the maximum 5470.
  EXPECT_EQ(scrolledValue(bar, 547, false), 1047);
  EXPECT_EQ(scrolledValue(bar, 547, true), 0);
  bar.current = 5300;
  EXPECT_EQ(scrolledValue(bar, 547, false), 5470);
  // The maximum now lies below the minimum, a range for which std::clamp has no defined result.
  // The minimum has to win, so a change to the clamping must keep this case.
  bar.maximum = -3;  // a garbled range keeps to its minimum
  EXPECT_EQ(scrolledValue(bar, 547, false), 0);
}

TEST(AtspiActions, AScrollTookEffectWhenItMovedThatWayOrTheBarWasAtItsEnd) {
  struct Case {
    double current;
    bool up;
    double after;
    bool tookEffect;
  } cases[] = {
      {500, false, 650, true},    // moved down a page
      {500, true, 350, true},     // moved up a page
      {800, false, 850, true},    // moved part of a page, to the end
      {500, false, 500, false},   // accepted and ignored, as Java does
      {500, true, 500, false},    //   either way
      {500, false, 350, false},   // moved the other way
      {0, true, 0, true},         // at the top already
      {1000, false, 1000, true},  // at the maximum already
      {850, false, 850, true},    // within a page of it: GTK 4's end, whose maximum is the height
      {849, false, 849, false},   //   one short of it
      {0, false, 0, false},       // at the top, asked down
      {1000, true, 1000, false},  // at the maximum, asked up
  };
  for (const auto& c : cases) {
    // Each case runs on a bar from 0 to 1000 with a page of 150. A bar that did not move counts as
    // done only if it was at the end it was asked to move towards: 850 + 150 reaches 1000 and
    // passes, while 849 + 150 = 999 leaves room, so standing still there means the scroll was
    // ignored.
    ScrollBarFacts before{{}, c.current, 0, 1000};
    EXPECT_EQ(scrollTookEffect(before, 150, c.up, c.after), c.tookEffect)
        << c.current << (c.up ? " up to " : " down to ") << c.after;
  }
}

TEST(AtspiAttributes, RoleSubroleAndTitle) {
  auto entry = factsOfRole(61, bit(17));
  entry.name = "Notes";
  EXPECT_EQ(stringIn(attributeFrom(entry, "AXRole", makeRef)), "AXTextArea");
  EXPECT_EQ(stringIn(attributeFrom(entry, "AXTitle", makeRef)), "Notes");
  // The attribute is known but this element has none, hence kNoValue. kAttributeUnsupported is for
  // names or elements the attribute does not apply to.
  EXPECT_EQ(attributeFrom(entry, "AXSubrole", makeRef).code, kNoValue);
  auto password = factsOfRole(40);
  EXPECT_EQ(stringIn(attributeFrom(password, "AXSubrole", makeRef)), "AXSecureTextField");
  EXPECT_EQ(stringIn(attributeFrom(password, "AXRole", makeRef)), "AXSecureTextField");

  ElementFacts gone;  // every request failed
  // AXWindows belongs here too: with the role unread, it cannot be told whether the element is an
  // application, so the answer is an error and not "unsupported".
  for (const char* name : {"AXRole", "AXSubrole", "AXTitle", "AXValue", "AXWindows"}) {
    auto result = attributeFrom(gone, name, makeRef);
    EXPECT_EQ(result.code, kCannotComplete) << name;
    EXPECT_FALSE(result.value) << name;
  }
  // These names are refused by name, although the facts of the entry were read; the empty name is
  // refused in the same way.
  for (const char* name : {"AXFocused", "AXPosition", "AXDescription", ""}) {
    EXPECT_EQ(attributeFrom(entry, name, makeRef).code, kAttributeUnsupported) << name;
  }
}

TEST(AtspiAttributes, TextThatHidesWhatItHoldsIsASecureTextField) {
  const std::string mask = "\u25CF";
  struct Case {
    const char* what;
    std::uint32_t role;
    // The first character the text holds, as a code point, against the first one it shows. Text is
    // hidden when both are known and the shown one is not empty and does not begin with the held
    // one: 'h' shown as "*" is hidden, 'e' shown with a combining accent is not. A held 0 means
    // empty text. The password role needs neither fact, and an object replacement character in a
    // document does not count as a mask.
    std::optional<std::int32_t> held;
    std::optional<std::string> shown;
    bool hidden;
  } cases[] = {
      {"GTK 4 entry, visibility off", atspi_role::text, 'h', mask, true},
      {"entry role, masked", atspi_role::entry, 'h', "*", true},
      {"plain entry", atspi_role::text, 'h', "h", false},
      {"plain entry, first character of several code points", atspi_role::text, 'e', "e\u0301",
       false},
      {"empty entry", atspi_role::text, 0, "", false},
      {"no boundaries answered", atspi_role::text, 'h', "", false},
      {"character not asked or failed", atspi_role::text, std::nullopt, mask, false},
      {"shown text not asked or failed", atspi_role::text, 'h', std::nullopt, false},
      {"password text, whatever it answers", atspi_role::passwordText, std::nullopt, std::nullopt,
       true},
      {"a document that shows an object", 94, 'h', "\uFFFC", false},
  };
  for (const auto& c : cases) {
    // The editable state and both interfaces are given to each case, so that hiding is the one
    // thing left that can make valueSettable say no.
    auto field = factsOfRole(c.role, bit(atspi_state::editable));
    field.interfaces = std::vector<std::string>{kTextInterface, kEditableTextInterface};
    // Empty in every case, so the verdict has to come from the role and the two character facts.
    field.text = "";
    field.firstCharacter = c.held;
    field.shownFirstCharacter = c.shown;
    EXPECT_EQ(hidesText(field), c.hidden) << c.what;
    // Compared as a yes or no because the cases that hide nothing do not share one role: 61 and 79
    // are text fields, 94 is a group.
    EXPECT_EQ(stringIn(attributeFrom(field, "AXRole", makeRef)) == "AXSecureTextField", c.hidden)
        << c.what;
    auto subrole = attributeFrom(field, "AXSubrole", makeRef);
    // Code 0 is success. Otherwise the subrole is absent, which is no error.
    EXPECT_EQ(subrole.code, c.hidden ? 0 : kNoValue) << c.what;
    if (c.hidden) {
      EXPECT_EQ(stringIn(subrole), "AXSecureTextField") << c.what;
    }
    // No value is ever set into a field that hides it.
    EXPECT_EQ(valueSettable(field), !c.hidden) << c.what;
  }
}

TEST(AtspiAttributes, ValueComesFromTextElseFromTheValueInterface) {
  // Offers both interfaces with both values read, so the result shows which one takes precedence.
  auto field = factsOfRole(61);
  field.interfaces = std::vector<std::string>{kTextInterface, kValueInterface};
  field.text = "hello";
  field.value = 4;
  EXPECT_EQ(stringIn(attributeFrom(field, "AXValue", makeRef)), "hello");
  field.text.reset();  // the text read failed: no falling back to the number
  EXPECT_EQ(attributeFrom(field, "AXValue", makeRef).code, kCannotComplete);

  // The interface list decides, not which facts happen to be filled in: the leftover text is
  // passed over and the number 0.25 is returned as a double.
  auto slider = factsOfRole(51);
  slider.interfaces = std::vector<std::string>{kValueInterface};
  slider.value = 0.25;
  slider.text = "stale";  // an element without the Text interface has no text
  auto result = attributeFrom(slider, "AXValue", makeRef);
  // Stops the test on failure, since the next line dereferences the value.
  ASSERT_EQ(result.code, 0);
  EXPECT_EQ(std::get<double>(*result.value), 0.25);

  // An interface list that was read and is empty proves there is no value, so the attribute is
  // unsupported. Once the list is reset nothing is proved, and the answer becomes kCannotComplete.
  auto button = factsOfRole(43);
  EXPECT_EQ(attributeFrom(button, "AXValue", makeRef).code, kAttributeUnsupported);
  button.interfaces.reset();
  EXPECT_EQ(attributeFrom(button, "AXValue", makeRef).code, kCannotComplete);
}

TEST(AtspiAttributes, WindowsAreTheWindowChildrenOfTheApplicationOnly) {
  auto application = factsOfRole(75);
  // Children and childRoles run in parallel: the role at an index belongs to the child at that
  // index. Of 23, 64, 16, unread, 69, 20 and 39, the roles 23, 16, 69 and 20 are kept in their
  // order. The child whose role could not be read is left out without failing the whole list.
  application.children = std::vector<ObjectRef>{
      {":1.5", "/frame"},  {":1.5", "/tooltip"}, {":1.5", "/dialog"}, {":1.5", "/unknown"},
      {":1.5", "/window"}, {":1.5", "/filler"},  {":1.5", "/panel"}};
  // Qt's plain top-level widget is a filler.
  application.childRoles = {23, 64, 16, std::nullopt, 69, 20, 39};
  EXPECT_EQ(pathsIn(attributeFrom(application, "AXWindows", makeRef)),
            (std::vector<std::string>{"/frame", "/dialog", "/window", "/filler"}));
  // The role is known and is not the application's, so the attribute does not apply, even though
  // the element is itself a window.
  auto frame = factsOfRole(23);
  EXPECT_EQ(attributeFrom(frame, "AXWindows", makeRef).code, kAttributeUnsupported);
}

TEST(AtspiSettable, ValueIsSettableOnEditableTextInAnEditableState) {
  // Both conditions are needed: the state without the editable text interface is refused for the
  // label below, and the interface without the state is refused once the states are cleared.
  auto entry = factsOfRole(61, bit(atspi_state::editable));
  entry.interfaces = std::vector<std::string>{kTextInterface, kEditableTextInterface};
  EXPECT_TRUE(valueSettable(entry));
  entry.states = 0;  // a read-only text view still lists the interface
  EXPECT_FALSE(valueSettable(entry));
  auto label = factsOfRole(29, bit(atspi_state::editable));
  label.interfaces = std::vector<std::string>{kTextInterface};
  EXPECT_FALSE(valueSettable(label));
  // A plain yes or no has no room for an error, so facts that could not be read count as not
  // settable.
  ElementFacts gone;
  EXPECT_FALSE(valueSettable(gone));
}

}  // namespace
}  // namespace helper::platform::linux_desktop
