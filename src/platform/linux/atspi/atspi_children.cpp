/*
 * Stateless predicates over roles, state bits and fetched facts decide how a child list is read
 * and which containers give way to their children. The layout test starts from the role, then
 * looks for a reason to keep the element; the first one found ends it.
 */
#include "platform/linux/atspi/atspi_children.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace helper::platform::linux_desktop {
namespace {

// U+FFFC OBJECT REPLACEMENT CHARACTER in UTF-8: where a text holds an embedded child.
constexpr std::string_view kEmbeddedChild = "\xEF\xBF\xBC";

// The mask is 64 bits wide because bits such as 41 (checkable) lie past 32; `bit` must stay below
// 64.
bool hasState(std::uint64_t states, unsigned bit) { return (states >> bit) & 1U; }

// The states that keep a container of a layout role in the tree.
constexpr std::array<unsigned, 14> kStatesThatMatter{
    atspi_state::checked,    atspi_state::editable,        atspi_state::expandable,
    atspi_state::expanded,   atspi_state::focusable,       atspi_state::focused,
    atspi_state::modal,      atspi_state::multiSelectable, atspi_state::pressed,
    atspi_state::selectable, atspi_state::selected,        atspi_state::managesDescendants,
    atspi_state::checkable,  atspi_state::hasPopup};

// Whether a text is empty or holds nothing but the placeholders of embedded children.
bool holdsNoText(std::string_view text) {
  // Two placeholders (6 bytes) take two passes and leave nothing; a placeholder and a space leaves
  // the space, which counts as text.
  while (text.substr(0, kEmbeddedChild.size()) == kEmbeddedChild) {
    text.remove_prefix(kEmbeddedChild.size());
  }
  return text.empty();
}

}  // namespace

bool isNullObject(const ObjectRef& object) { return object.path == kNullObjectPath; }

bool listsChildrenOnlyWhileOpen(std::uint32_t role) {
  return role == atspi_role::menu || role == atspi_role::popupMenu;
}

bool shows(std::uint64_t states) { return hasState(states, atspi_state::showing); }

bool readsChildByChild(std::uint64_t states, std::int32_t childCount) {
  // A count of 100 is still read whole, 101 is not. The cast keeps the comparison signed, so a
  // count of -1 does not turn into a huge one.
  return hasState(states, atspi_state::managesDescendants) ||
         childCount > static_cast<std::int32_t>(kChildReadLimit);
}

bool isLayoutRole(std::uint32_t role) {
  using namespace atspi_role;
  return role == filler || role == panel || role == section || role == redundantObject ||
         role == rootPane || role == layeredPane || role == glassPane;
}

bool isLayoutOnly(const ElementFacts& facts) {
  if (!facts.role || !isLayoutRole(*facts.role)) return false;
  if (!facts.name || !facts.name->empty()) return false;
  // Must come before the interface checks: hasInterface also answers false when the interfaces are
  // unknown.
  if (!facts.states || !facts.interfaces) return false;
  auto states = *facts.states;
  if (std::any_of(kStatesThatMatter.begin(), kStatesThatMatter.end(),
                  [states](unsigned bit) { return hasState(states, bit); })) {
    return false;
  }
  if (hasInterface(facts, kValueInterface) || hasInterface(facts, kEditableTextInterface)) {
    return false;
  }
  // An action interface with an empty list of names does not keep the element; names that are
  // unknown do.
  if (hasInterface(facts, kActionInterface) &&
      (!facts.actionNames || !facts.actionNames->empty())) {
    return false;
  }
  return !hasInterface(facts, kTextInterface) || (facts.text && holdsNoText(*facts.text));
}

}  // namespace helper::platform::linux_desktop
