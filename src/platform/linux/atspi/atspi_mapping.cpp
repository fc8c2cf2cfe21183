#include "platform/linux/atspi/atspi_mapping.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace helper::platform::linux_desktop {
namespace {

// The AX role of each AT-SPI role, indexed by its number (AT-SPI's role enumeration, whose
// numbers are the values on the bus): the role macOS gives the same control, as AppKit names
// its own and the browsers' macOS accessibility names web content. "AXUnknown" only where
// macOS has nothing like it. No role but the top-level window roles is an "AXWindow" here: the
// walk puts windows first by that role; where an element stands refines it (axRoleAt).
constexpr std::array<const char*, 131> kRoles{{
    "AXUnknown",          // 0 invalid
    "AXStaticText",       // 1 accelerator label
    "AXWindow",           // 2 alert
    "AXBusyIndicator",    // 3 animation: GTK's spinner
    "AXImage",            // 4 arrow
    "AXDateTimeArea",     // 5 calendar
    "AXImage",            // 6 canvas
    "AXCheckBox",         // 7 check box
    "AXMenuItem",         // 8 check menu item
    "AXGroup",            // 9 color chooser: the chooser's dialog is a dialog
    "AXCell",             // 10 column header
    "AXPopUpButton",      // 11 combo box (with an editable text child: AXComboBox)
    "AXDateTimeArea",     // 12 date editor
    "AXImage",            // 13 desktop icon
    "AXGroup",            // 14 desktop frame
    "AXSlider",           // 15 dial
    "AXWindow",           // 16 dialog
    "AXGroup",            // 17 directory pane
    "AXImage",            // 18 drawing area
    "AXWindow",           // 19 file chooser
    "AXGroup",            // 20 filler
    "AXUnknown",          // 21 focus traversable: deprecated, never used
    "AXGroup",            // 22 font chooser
    "AXWindow",           // 23 frame
    "AXGroup",            // 24 glass pane
    "AXWebArea",          // 25 html container
    "AXImage",            // 26 icon
    "AXImage",            // 27 image
    "AXGroup",            // 28 internal frame: an inner document or frame, not a window of its own
    "AXStaticText",       // 29 label
    "AXGroup",            // 30 layered pane
    "AXList",             // 31 list
    "AXRow",              // 32 list item
    "AXMenu",             // 33 menu
    "AXMenuBar",          // 34 menu bar
    "AXMenuItem",         // 35 menu item
    "AXGroup",            // 36 option pane
    "AXRadioButton",      // 37 page tab
    "AXTabGroup",         // 38 page tab list
    "AXGroup",            // 39 panel
    "AXSecureTextField",  // 40 password text
    "AXMenu",             // 41 popup menu
    "AXProgressIndicator",  // 42 progress bar
    "AXButton",             // 43 push button
    "AXRadioButton",        // 44 radio button
    "AXMenuItem",           // 45 radio menu item
    "AXGroup",              // 46 root pane
    "AXCell",               // 47 row header
    "AXScrollBar",          // 48 scroll bar
    "AXScrollArea",         // 49 scroll pane
    "AXSplitter",           // 50 separator
    "AXSlider",             // 51 slider
    "AXIncrementor",        // 52 spin button
    "AXSplitGroup",         // 53 split pane
    "AXGroup",              // 54 status bar
    "AXTable",              // 55 table
    "AXCell",               // 56 table cell
    "AXCell",               // 57 table column header
    "AXCell",               // 58 table row header
    "AXMenuItem",           // 59 tear-off menu item
    "AXTextArea",           // 60 terminal
    "AXTextField",          // 61 text (multi-line: AXTextArea)
    "AXCheckBox",           // 62 toggle button
    "AXToolbar",            // 63 tool bar
    "AXHelpTag",            // 64 tool tip
    "AXOutline",            // 65 tree
    "AXOutline",            // 66 tree table
    "AXUnknown",            // 67 unknown
    "AXScrollArea",         // 68 viewport
    "AXWindow",             // 69 window
    "AXUnknown",            // 70 extended: a toolkit's own role, meaning unknown
    "AXGroup",              // 71 header
    "AXGroup",              // 72 footer
    "AXGroup",              // 73 paragraph
    "AXRuler",              // 74 ruler
    "AXApplication",        // 75 application
    "AXComboBox",           // 76 autocomplete: a text with a list of completions
    "AXTextField",          // 77 editbar
    "AXGroup",              // 78 embedded
    "AXTextField",          // 79 entry (multi-line: AXTextArea)
    "AXImage",              // 80 chart
    "AXGroup",              // 81 caption
    "AXGroup",              // 82 document frame
    "AXHeading",            // 83 heading
    "AXGroup",              // 84 page
    "AXGroup",              // 85 section
    "AXGroup",              // 86 redundant object
    "AXGroup",              // 87 form
    "AXLink",               // 88 link
    "AXUnknown",            // 89 input method window: the input method's, not the application's
    "AXRow",                // 90 table row
    "AXRow",                // 91 tree item
    "AXGroup",              // 92 document spreadsheet
    "AXGroup",              // 93 document presentation
    "AXGroup",              // 94 document text
    "AXWebArea",            // 95 document web
    "AXGroup",              // 96 document email
    "AXGroup",              // 97 comment
    "AXList",               // 98 list box
    "AXGroup",              // 99 grouping
    "AXImage",              // 100 image map
    "AXGroup",              // 101 notification
    "AXGroup",              // 102 info bar
    "AXLevelIndicator",     // 103 level bar
    "AXStaticText",         // 104 title bar
    "AXGroup",              // 105 block quote
    "AXGroup",              // 106 audio
    "AXGroup",              // 107 video
    "AXGroup",              // 108 definition
    "AXGroup",              // 109 article
    "AXGroup",              // 110 landmark
    "AXGroup",              // 111 log
    "AXGroup",              // 112 marquee
    "AXGroup",              // 113 math
    "AXLevelIndicator",     // 114 rating
    "AXGroup",              // 115 timer
    "AXStaticText",         // 116 static
    "AXGroup",              // 117 math fraction
    "AXGroup",              // 118 math root
    "AXGroup",              // 119 subscript
    "AXGroup",              // 120 superscript
    "AXList",               // 121 description list
    "AXGroup",              // 122 description term
    "AXGroup",              // 123 description value
    "AXGroup",              // 124 footnote
    "AXGroup",              // 125 content deletion
    "AXGroup",              // 126 content insertion
    "AXGroup",              // 127 mark
    "AXGroup",              // 128 suggestion
    "AXMenuButton",         // 129 push button menu
    "AXCheckBox",           // 130 switch
}};

// Roles whose "activate" action commits typed text rather than pressing anything.
bool isTextRole(std::uint32_t role) {
  using namespace atspi_role;
  return role == text || role == entry || role == passwordText || role == spinButton ||
         role == paragraph || role == 60 /* terminal */ || role == 77 /* editbar */ ||
         role == 94 /* document text */ || role == 76 /* autocomplete */;
}

// Action names that press the control whatever its role, compared without regard to case:
// GTK's and the browsers' verbs, the browsers' check box verbs (named for the state it goes
// to) and Qt's capitalised names. Qt's "SetFocus", "Increase" and "Decrease", GTK 4's
// "win.*" and "clipboard.*" actions and "peek" do something else and are left out.
constexpr std::array<std::string_view, 7> kPressActions{"click", "press",   "toggle",  "jump",
                                                        "check", "uncheck", "showmenu"};

// Whether two names are equal when ASCII letters are taken without their case.
bool equalIgnoringCase(std::string_view name, std::string_view lowerCase) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Iterator algorithms: libc++ 14 has no std::ranges ones.
  return std::equal(name.begin(), name.end(), lowerCase.begin(), lowerCase.end(),
                    [&](char a, char b) { return lower(a) == b; });
}

// The role and subrole of a field whose text is hidden, as macOS names a password field's.
constexpr const char* kSecureTextField = "AXSecureTextField";

bool hasState(std::uint64_t states, unsigned bit) { return (states >> bit) & 1U; }

// The first code point of a text, or nothing when it is empty or does not start with one.
std::optional<std::int32_t> firstCodePoint(const std::string& text) {
  utf8proc_int32_t codePoint = 0;
  auto used = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                               static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
  if (used <= 0) return std::nullopt;
  return codePoint;
}

std::vector<ObjectRef> windowsAmongChildren(const ElementFacts& facts) {
  std::vector<ObjectRef> windows;
  for (std::size_t i = 0; i < facts.children->size() && i < facts.childRoles.size(); ++i) {
    if (facts.childRoles[i] && isTopLevelRole(*facts.childRoles[i])) {
      windows.push_back((*facts.children)[i]);
    }
  }
  return windows;
}

AttributeResult elementListOf(const std::vector<ObjectRef>& objects,
                              const ElementMaker& makeElement) {
  AttributeList list;
  list.reserve(objects.size());
  for (const auto& object : objects) list.emplace_back(makeElement(object));
  return {0, AttributeValue(std::move(list))};
}

}  // namespace

bool axRoleReadsStates(std::uint32_t role) {
  return role == atspi_role::text || role == atspi_role::entry;
}

std::string axRole(std::uint32_t role, std::uint64_t states,
                   const std::vector<std::optional<std::uint32_t>>& childRoles) {
  if (axRoleReadsStates(role)) {
    return hasState(states, atspi_state::multiLine) ? "AXTextArea" : "AXTextField";
  }
  if (role == atspi_role::comboBox) {
    bool editable = std::any_of(childRoles.begin(), childRoles.end(), [](const auto& child) {
      return child == atspi_role::text || child == atspi_role::entry;
    });
    return editable ? "AXComboBox" : "AXPopUpButton";
  }
  return role < kRoles.size() ? kRoles[role] : "AXUnknown";
}

bool readsChildRoles(std::uint32_t role) {
  using namespace atspi_role;
  return role == comboBox || role == application;
}

bool isWindowRole(std::uint32_t role) {
  using namespace atspi_role;
  return role == frame || role == window || role == dialog || role == alert || role == fileChooser;
}

bool isTopLevelRole(std::uint32_t role) { return isWindowRole(role) || role == atspi_role::filler; }

std::string axRoleAt(std::uint32_t role, std::uint64_t states,
                     const std::vector<std::optional<std::uint32_t>>& childRoles, TreeLevel level) {
  if (level == TreeLevel::topLevel && isTopLevelRole(role)) return "AXWindow";
  if (level == TreeLevel::inner && isWindowRole(role)) return "AXGroup";
  return axRole(role, states, childRoles);
}

bool isPressAction(const std::string& name, std::uint32_t role) {
  auto named = [&name](std::string_view press) { return equalIgnoringCase(name, press); };
  if (std::any_of(kPressActions.begin(), kPressActions.end(), named)) return true;
  return named("activate") && !isTextRole(role);
}

std::optional<std::size_t> pressActionIndex(const ElementFacts& facts) {
  if (!facts.role || !facts.actionNames) return std::nullopt;
  const auto& names = *facts.actionNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (isPressAction(names[i], *facts.role)) return i;
  }
  return std::nullopt;
}

bool mayHoldScrollBars(std::uint32_t role) {
  return role == atspi_role::scrollPane || role == atspi_role::filler;
}

bool canScrollByPage(const ElementFacts& facts, const std::optional<ScrollBarFacts>& verticalBar) {
  return facts.role && mayHoldScrollBars(*facts.role) && verticalBar &&
         verticalBar->maximum > verticalBar->minimum;
}

bool hasInterface(const ElementFacts& facts, const char* interface) {
  return facts.interfaces && std::find(facts.interfaces->begin(), facts.interfaces->end(),
                                       interface) != facts.interfaces->end();
}

bool mayMaskText(std::uint32_t role) {
  return role == atspi_role::text || role == atspi_role::entry;
}

bool hidesText(const ElementFacts& facts) {
  if (facts.role == atspi_role::passwordText) return true;
  if (!facts.role || !mayMaskText(*facts.role)) return false;
  if (!facts.firstCharacter || *facts.firstCharacter == 0 || !facts.shownFirstCharacter) {
    return false;
  }
  // An empty shown text is a toolkit that answers no boundaries, not a mask.
  auto shown = firstCodePoint(*facts.shownFirstCharacter);
  return shown && *shown != *facts.firstCharacter;
}

bool valueSettable(const ElementFacts& facts) {
  return hasInterface(facts, kEditableTextInterface) && facts.states &&
         hasState(*facts.states, atspi_state::editable) && !hidesText(facts);
}

AttributeResult attributeFrom(const ElementFacts& facts, const std::string& name,
                              const ElementMaker& makeElement, TreeLevel level) {
  if (name == "AXRole") {
    if (!facts.role) return {kCannotComplete, {}};
    if (axRoleReadsStates(*facts.role) && !facts.states) return {kCannotComplete, {}};
    if (hidesText(facts)) return {0, AttributeValue(std::string(kSecureTextField))};
    return {0, AttributeValue(
                   axRoleAt(*facts.role, facts.states.value_or(0), facts.childRoles, level))};
  }
  if (name == "AXSubrole") {
    if (!facts.role) return {kCannotComplete, {}};
    if (!hidesText(facts)) return {kNoValue, {}};
    return {0, AttributeValue(std::string(kSecureTextField))};
  }
  if (name == "AXTitle") {
    if (!facts.name) return {kCannotComplete, {}};
    return {0, AttributeValue(*facts.name)};
  }
  if (name == "AXValue") {
    if (!facts.interfaces) return {kCannotComplete, {}};
    if (hasInterface(facts, kTextInterface)) {
      if (!facts.text) return {kCannotComplete, {}};
      return {0, AttributeValue(*facts.text)};
    }
    if (hasInterface(facts, kValueInterface)) {
      if (!facts.value) return {kCannotComplete, {}};
      return {0, AttributeValue(*facts.value)};
    }
    return {kAttributeUnsupported, {}};
  }
  if (name == "AXWindows") {
    if (!facts.role) return {kCannotComplete, {}};
    if (*facts.role != atspi_role::application) return {kAttributeUnsupported, {}};
    if (!facts.children) return {kCannotComplete, {}};
    return elementListOf(windowsAmongChildren(facts), makeElement);
  }
  return {kAttributeUnsupported, {}};
}

AttributeResult actionNamesFrom(const ElementFacts& facts,
                                const std::optional<ScrollBarFacts>& verticalBar) {
  if (!facts.role) return {kCannotComplete, {}};
  AttributeList names;
  if (pressActionIndex(facts)) names.emplace_back(std::string("AXPress"));
  if (canScrollByPage(facts, verticalBar)) {
    names.emplace_back(std::string("AXScrollUpByPage"));
    names.emplace_back(std::string("AXScrollDownByPage"));
  }
  return {0, AttributeValue(std::move(names))};
}

double scrolledValue(const ScrollBarFacts& bar, double page, bool up) {
  double target = up ? bar.current - page : bar.current + page;
  return std::clamp(target, bar.minimum, std::max(bar.minimum, bar.maximum));
}

bool scrollTookEffect(const ScrollBarFacts& before, double page, bool up, double after) {
  if (up) return after < before.current || before.current <= before.minimum;
  return after > before.current || before.current >= before.maximum - page;
}

}  // namespace helper::platform::linux_desktop
