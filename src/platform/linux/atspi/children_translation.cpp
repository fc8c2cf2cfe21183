#include "platform/linux/atspi/children_translation.h"

#include "platform/linux/atspi/atspi_children.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace helper::platform::linux_desktop {
namespace {

// What a translation asks of every child: its role, which tells whether it can be reached and
// whether it may be a container for layout alone.
constexpr unsigned kChildParts = fact_part::role;
// Asked beside the roles when they are asked at all: the child count, which tells the walk
// that follows whether listing the child's children takes its states.
constexpr unsigned kChildPartsAlongside = fact_part::childCount;
// What telling whether a container of a layout role is left out reads.
constexpr unsigned kLayoutParts =
    fact_part::states | fact_part::name | fact_part::interfaces | fact_part::childCount;

// One entry of the list being translated: whether what it is has been asked, and whether it
// is a container to leave out.
struct Slot {
  ObjectRef object;
  bool resolved = false;
  bool leftOut = false;
};

// How many children a container left out says it has, within the bound.
std::size_t childCountOf(const ElementFacts& facts) {
  auto bound = static_cast<std::int32_t>(kChildReadLimit);
  return static_cast<std::size_t>(std::clamp(facts.childCount.value_or(0), 0, bound));
}

// Asks what the new entries of a level are, all together: their roles, and for those of a
// layout role what leaving them out takes (unless no container may be left out at this
// nesting). Those that cannot be reached are no entries.
void resolve(std::vector<Slot>& slots, int nesting, FactsSource& source) {
  bool mayLeaveOut = nesting < kLeftOutNestingLimit;
  bool asksRoles = std::any_of(slots.begin(), slots.end(), [&source](const Slot& slot) {
    auto facts = source.known(slot.object);
    return !slot.resolved && (!facts || !(facts->asked & fact_part::role));
  });
  unsigned parts = asksRoles ? kChildParts | kChildPartsAlongside : kChildParts;
  std::vector<FactsWanted> wanted;
  for (const auto& slot : slots) {
    if (!slot.resolved) {
      wanted.push_back({slot.object, parts, mayLeaveOut ? partsOfLayoutForRole : nullptr});
    }
  }
  if (wanted.empty()) return;
  source.fetch(wanted);
  std::erase_if(slots, [&source](const Slot& slot) {
    auto facts = source.known(slot.object);
    return !slot.resolved && (!facts || !facts->role);
  });
  for (auto& slot : slots) {
    if (slot.resolved) continue;
    slot.resolved = true;
    slot.leftOut = mayLeaveOut && isLayoutOnly(*source.known(slot.object));
  }
}

// Puts each non-null child of the object at the end of the slots, to be resolved.
void appendChildren(std::vector<Slot>& slots, const ElementFacts& facts) {
  if (!facts.children) return;
  for (const auto& child : *facts.children) {
    if (!isNullObject(child)) slots.push_back({child});
  }
}

}  // namespace

unsigned partsOfLayoutForRole(std::uint32_t role) { return isLayoutRole(role) ? kLayoutParts : 0; }

std::vector<ObjectRef> translatedChildren(const ElementFacts& element, FactsSource& source) {
  std::vector<Slot> slots;
  appendChildren(slots, element);
  std::size_t considered = slots.size();
  resolve(slots, 0, source);
  for (int nesting = 1;; ++nesting) {
    // The containers of a level are opened all together or not at all: only when what they
    // say they hold fits in the list beside its other entries, and within what one list may
    // ask about. Otherwise they stay, so that nothing below them is cut off.
    std::size_t entries = 0;
    std::size_t opened = 0;
    std::vector<FactsWanted> lists;
    for (const auto& slot : slots) {
      if (!slot.leftOut) {
        ++entries;
        continue;
      }
      auto count = childCountOf(*source.known(slot.object));
      entries += count;
      opened += count;
      lists.push_back({slot.object, fact_part::children, nullptr});
    }
    if (lists.empty() || entries > kChildReadLimit ||
        considered + opened > kTranslationObjectLimit) {
      break;
    }
    source.fetch(lists);
    std::vector<Slot> next;
    for (auto& slot : slots) {
      if (slot.leftOut) {
        appendChildren(next, *source.known(slot.object));
      } else {
        next.push_back(std::move(slot));
      }
    }
    considered += opened;
    slots = std::move(next);
    resolve(slots, nesting, source);
  }
  std::vector<ObjectRef> children;
  for (auto& slot : slots) {
    if (children.size() == kChildReadLimit) break;
    children.push_back(std::move(slot.object));
  }
  return children;
}

}  // namespace helper::platform::linux_desktop
