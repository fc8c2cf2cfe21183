// Translation between AT-SPI2 and the accessibility vocabulary the logic reads: roles,
// states, action names and attribute values. Plain tables and functions; no bus.
//
// Error rule: a fact that could not be fetched makes its attribute fail with
// kCannotComplete; an attribute the element has no counterpart for fails with
// kAttributeUnsupported (or kNoValue for a subrole it does not have). Nothing throws.
#pragma once

#include "platform/accessibility.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace helper::platform::linux_desktop {

// AT-SPI role numbers that translation tests by name.
namespace atspi_role {
inline constexpr std::uint32_t alert = 2, checkBox = 7, comboBox = 11, dialog = 16,
                               fileChooser = 19, filler = 20, frame = 23, label = 29,
                               passwordText = 40, scrollBar = 48, scrollPane = 49, spinButton = 52,
                               text = 61, window = 69, paragraph = 73, application = 75, entry = 79;
}  // namespace atspi_role

// AT-SPI state bits that translation reads.
namespace atspi_state {
inline constexpr unsigned editable = 7, multiLine = 17, showing = 25, vertical = 29;
}  // namespace atspi_state

// The path of an application's root object on its bus name, and of the registry's.
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// AT-SPI interface names.
inline constexpr const char* kAccessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* kApplicationInterface = "org.a11y.atspi.Application";
inline constexpr const char* kComponentInterface = "org.a11y.atspi.Component";
inline constexpr const char* kTextInterface = "org.a11y.atspi.Text";
inline constexpr const char* kEditableTextInterface = "org.a11y.atspi.EditableText";
inline constexpr const char* kValueInterface = "org.a11y.atspi.Value";
inline constexpr const char* kActionInterface = "org.a11y.atspi.Action";

// One object on the accessibility bus: its owner's bus name and its object path.
struct ObjectRef {
  std::string busName;
  std::string path;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
  // By bus name, then path (spelled out: libc++ 14 strings have no three-way comparison).
  friend bool operator<(const ObjectRef& a, const ObjectRef& b) {
    return std::tie(a.busName, a.path) < std::tie(b.busName, b.path);
  }
};

// The Value interface of a scroll bar (of the object that holds it for the bar).
struct ScrollBarFacts {
  ObjectRef object;
  double current = 0;
  double minimum = 0;
  double maximum = 0;
};

// What one round of requests learned about one element; nothing = that request failed.
struct ElementFacts {
  std::optional<std::uint32_t> role;
  std::optional<std::string> name;
  std::optional<std::uint64_t> states;  // bit n = AT-SPI state n
  std::optional<std::vector<std::string>> interfaces;
  std::optional<std::string> text;  // the whole text
  // Of editable text: its first character as stored (GetCharacterAtOffset, 0 for none) and as
  // shown (GetTextAtOffset at a character boundary); they differ where the toolkit hides it.
  std::optional<std::int32_t> firstCharacter;
  std::optional<std::string> shownFirstCharacter;
  std::optional<double> value;  // the current value
  // Non-localized, in index order; the first alone where the toolkit offers a press nowhere
  // else (element_facts_fetch.cpp).
  std::optional<std::vector<std::string>> actionNames;
  std::optional<std::int32_t> childCount;                // as the element says
  std::optional<std::vector<ObjectRef>> children;        // within the bound of atspi_children.h
  std::vector<std::optional<std::uint32_t>> childRoles;  // of the first children, in order,
                                                         // where the translation reads them
  unsigned asked = 0;  // the parts asked so far (element_fact_parts.h); a part asked and still
                       // empty failed
};

// Where an element stands in its application's tree, as far as the backend knows: one of the
// application's own children (a top level), below one, or not known (the application's child
// list was not read).
enum class TreeLevel { unknown, topLevel, inner };

// Makes the seam's element for an object of the same application.
using ElementMaker = std::function<Element(const ObjectRef&)>;

// Whether the AX role of an element of this role reads its states: a text's or an entry's
// (one line or several).
bool axRoleReadsStates(std::uint32_t role);
// The AX role for an AT-SPI role; states and child roles refine text fields and combo boxes.
std::string axRole(std::uint32_t role, std::uint64_t states,
                   const std::vector<std::optional<std::uint32_t>>& childRoles);
// Whether the translation of an element of this role reads its children's roles: a combo box's
// (an entry makes it editable) and an application's (its windows).
bool readsChildRoles(std::uint32_t role);
// Whether an AT-SPI role is a top-level window (frame, window, dialog, alert, file chooser).
bool isWindowRole(std::uint32_t role);
// Whether an application's child of this role is one of its windows: the window roles, and
// filler, the role Qt gives a top-level widget that is neither a main window nor a dialog.
bool isTopLevelRole(std::uint32_t role);
// The AX role of an element where it stands: "AXWindow" for a top level of a top-level role
// (Qt's top-level filler too), "AXGroup" for a window role below the top level (Qt's MDI
// children and inner frames: macOS has windows at the top level alone), else axRole's.
std::string axRoleAt(std::uint32_t role, std::uint64_t states,
                     const std::vector<std::optional<std::uint32_t>>& childRoles, TreeLevel level);
// Whether the action name, in any case, is a press on an element of this role.
bool isPressAction(const std::string& name, std::uint32_t role);
// The index of the element's first press action, or nothing.
std::optional<std::size_t> pressActionIndex(const ElementFacts& facts);
// Whether an element of this role may be a scroll area, with scroll bars among its
// "AXChildren": a scroll pane, or a filler (what Qt gives its scroll areas).
bool mayHoldScrollBars(std::uint32_t role);
// Whether the element is a scroll area whose vertical scroll bar (found among its children)
// can move.
bool canScrollByPage(const ElementFacts& facts, const std::optional<ScrollBarFacts>& verticalBar);
// Whether an element of this role may hide its text behind a mask that only its first
// characters, as held and as shown, tell: a text or an entry.
bool mayMaskText(std::uint32_t role);
// Whether the element hides its text from view: a password text, or a text or entry that
// shows another first character than it holds (GTK 4 gives an entry whose visibility is off
// the role of plain text, and answers its whole text to anyone asking by offsets).
bool hidesText(const ElementFacts& facts);
// Whether "AXValue" can be set: editable text that the element's state calls editable and
// that does not hide its text.
bool valueSettable(const ElementFacts& facts);
// The value of a named attribute of an element standing at the level given, or the code of its
// failure; "AXChildren" is the translation's (children_translation.h).
AttributeResult attributeFrom(const ElementFacts& facts, const std::string& name,
                              const ElementMaker& makeElement,
                              TreeLevel level = TreeLevel::unknown);
// The element's AX action names as a list of strings, with its vertical scroll bar where it
// has one; fails when the role is unknown.
AttributeResult actionNamesFrom(const ElementFacts& facts,
                                const std::optional<ScrollBarFacts>& verticalBar);
// The scroll bar's value one page up or down from its current value, kept in its range.
double scrolledValue(const ScrollBarFacts& bar, double page, bool up);
// Whether a scroll by a page up or down did what it could, from the bar's value before it and
// the value read back after it: it moved that way, or it could not since the bar was already
// at its end that way. The end down is taken as within a page of the maximum: GTK 4 gives the
// whole content's height as a bar's maximum, where GTK 3, Qt and Java give it less the page.
bool scrollTookEffect(const ScrollBarFacts& before, double page, bool up, double after);
// Whether a set of interface names holds one.
bool hasInterface(const ElementFacts& facts, const char* interface);

}  // namespace helper::platform::linux_desktop
