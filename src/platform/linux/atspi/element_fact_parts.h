// The parts of an element's facts, asked separately so that each is asked once and only when
// a read needs it, and what a request for them names.
//
// Error rule: none; plain values.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"

#include <cstdint>
#include <functional>

namespace helper::platform::linux_desktop {

namespace fact_part {
inline constexpr unsigned role = 1U << 0;
inline constexpr unsigned states = 1U << 1;
inline constexpr unsigned name = 1U << 2;
// The interfaces, with what they offer: the text, else the value, and the action names.
inline constexpr unsigned interfaces = 1U << 3;
inline constexpr unsigned childCount = 1U << 4;
// The child list; it needs the role and the child count first, and the states where there may
// be children (they tell how to read the list). With it come the roles of the children where
// the translation reads them, and a scroll pane's scroll bar.
inline constexpr unsigned children = 1U << 5;
inline constexpr unsigned all = (1U << 6) - 1;
}  // namespace fact_part

// Parts asked once the role is known, as the role calls for them; none when null.
using PartsForRole = unsigned (*)(std::uint32_t role);

// The parts wanted of one object's facts, and those its role calls for.
struct FactsWanted {
  ObjectRef object;
  unsigned parts = 0;
  PartsForRole partsForRole = nullptr;
};

// Where a fetch keeps what it learns of an object: its entry, made when missing. Entries stay
// where they are while the fetch runs.
using FactsEntry = std::function<ElementFacts&(const ObjectRef&)>;

// The parts that "AXRole" reads for an element of this role, beside its role: a text's or an
// entry's states, a combo box's children (an entry among them makes it editable).
inline unsigned partsOfAxRole(std::uint32_t role) {
  if (axRoleReadsStates(role)) return fact_part::states;
  return role == atspi_role::comboBox ? fact_part::children : 0U;
}

}  // namespace helper::platform::linux_desktop
