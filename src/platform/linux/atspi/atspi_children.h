// What AT-SPI's child lists become as the "AXChildren" macOS would give for the same tree:
// which entries are no children at all, which elements list none, which containers are left
// out for their own children, and how a list is read without asking an application for more
// than a walk can use. Plain rules on facts; no bus.
//
// Error rule: a fact that could not be fetched never makes an element disappear; it is kept
// as it is. Nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"

#include <cstddef>
#include <cstdint>

namespace helper::platform::linux_desktop {

// AT-SPI role numbers that the child rules test by name.
namespace atspi_role {
inline constexpr std::uint32_t glassPane = 24, layeredPane = 30, menu = 33, panel = 39,
                               popupMenu = 41, rootPane = 46, section = 85, redundantObject = 86;
}  // namespace atspi_role

// AT-SPI state bits that the child rules read, beside those of atspi_mapping.h.
namespace atspi_state {
inline constexpr unsigned checked = 4, expandable = 9, expanded = 10, focusable = 11, focused = 12,
                          modal = 16, multiSelectable = 18, pressed = 20, selectable = 22,
                          selected = 23, managesDescendants = 31, checkable = 41, hasPopup = 42;
}  // namespace atspi_state

// The most children read of one element, and the most entries one translated list holds: the
// walker's own bound on the children it considers, so that nothing it could walk is lost.
inline constexpr std::size_t kChildReadLimit = 100;
// The most containers left out one inside another in one list: a path can be no longer.
inline constexpr int kLeftOutNestingLimit = 12;
// The most objects asked about for one translated list; containers that would take it past
// that are kept as they are rather than opened, which bounds what one list can cost.
inline constexpr std::size_t kTranslationObjectLimit = 4 * kChildReadLimit;

// The path of AT-SPI's null object.
inline constexpr const char* kNullObjectPath = "/org/a11y/atspi/null";

// Whether an entry of a child list is AT-SPI's null object (a child the application could not
// give, as Chromium's frame lists before its web content wakes), on any bus name.
bool isNullObject(const ObjectRef& object);

// Whether an element of this role lists its children only while it is open: a menu (a menu
// bar's, a combo box's or a pop-up one), whose items macOS lists only while it is open. Such
// an element is open when it shows and so does its first child: a menu bar's menus show their
// titles while they are closed, their items only while they are open.
bool listsChildrenOnlyWhileOpen(std::uint32_t role);

// Whether an element with these states shows on the screen.
bool shows(std::uint64_t states);

// Whether the children are read one index at a time (never the whole list at once): the
// element manages its descendants, or says it has more than kChildReadLimit, as a spreadsheet
// of two billion cells does.
bool readsChildByChild(std::uint64_t states, std::int32_t childCount);

// Whether the role is one of the containers that exist for layout alone: filler and panel
// (GTK's boxes, grids and frames, Qt's plain widgets, Java's panels), section (a web page's
// generic block), redundant object, and Java's root, layered and glass panes.
bool isLayoutRole(std::uint32_t role);

// Whether the element is a container of a layout role that a host could do nothing with:
// no name, no action, no text (or only the placeholders of its embedded children), no value,
// and none of the states of something a user operates (focus, selection, checking, pressing,
// expanding, editing, a pop-up), of a surface that holds the focus (modal) or of a container
// of items (managing its descendants). Its children take its place. False while any of those
// facts is unknown or failed.
bool isLayoutOnly(const ElementFacts& facts);

}  // namespace helper::platform::linux_desktop
