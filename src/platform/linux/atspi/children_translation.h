// The "AXChildren" of an element: its AT-SPI child list as macOS would give it, by the rules of
// atspi_children.h. The null object and children that cannot be reached are no children; a
// container for layout alone is left out and its own children, translated alike, take its
// place, one level of containers at a time and only while the list stays within
// kChildReadLimit entries: a level that would overflow it stays as it is, so that everything
// below stays reachable through it. Each level costs two rounds of calls (what its entries
// are; the lists of the containers opened), asked all together.
//
// Error rule: an object whose role cannot be fetched is no child; one whose other facts
// cannot be fetched stays as it is. Nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/element_fact_parts.h"

#include <cstdint>
#include <vector>

namespace helper::platform::linux_desktop {

// Where a translation gets the facts it reads.
class FactsSource {
 public:
  virtual ~FactsSource() = default;
  // The facts known of the object; null when nothing was asked about it yet.
  virtual const ElementFacts* known(const ObjectRef& object) = 0;
  // Asks for the parts the objects lack, all together; known() then holds them.
  virtual void fetch(const std::vector<FactsWanted>& wanted) = 0;
};

// What telling whether an element of this role is a container to leave out reads: for a
// layout role its states, name, interfaces and child count; nothing for any other.
unsigned partsOfLayoutForRole(std::uint32_t role);

// The element's children as "AXChildren" holds them, at most kChildReadLimit, in order; from
// the child list of its facts (none when that list failed).
std::vector<ObjectRef> translatedChildren(const ElementFacts& element, FactsSource& source);

}  // namespace helper::platform::linux_desktop
