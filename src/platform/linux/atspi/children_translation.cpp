#include "platform/linux/atspi/children_translation.h"

#include "platform/linux/atspi/atspi_children.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace helper::platform::linux_desktop {
namespace {

// What a translation asks of every child: its role, which tells whether it can be reached and
// whether it may be a container for layout alone.
constexpr unsigned kChildParts = fact_part::role;
// What telling whether a container of a layout role is left out reads.
constexpr unsigned kLayoutParts =
    fact_part::states | fact_part::name | fact_part::interfaces | fact_part::childCount;

unsigned layoutPartsForRole(std::uint32_t role) { return isLayoutRole(role) ? kLayoutParts : 0; }

bool asked(const ElementFacts* facts, unsigned parts) {
  return facts && (facts->asked & parts) == parts;
}

// One entry of the list being translated.
struct Slot {
  enum class Fate { open, leftOut, kept };
  ObjectRef object;
  int nesting = 0;  // containers left out around it
  Fate fate = Fate::open;
  bool considered = false;  // counted against kTranslationObjectLimit
  bool unasked = false;     // kept past that limit without being asked about
};

// One round: what the slots that could still be among the first entries need, in order, until
// they could fill the list; counts the slots newly considered.
std::vector<FactsWanted> wantedThisRound(std::vector<Slot>& slots, FactsSource& source,
                                         std::size_t& considered) {
  std::vector<FactsWanted> wanted;
  std::size_t reach = 0;
  for (auto& slot : slots) {
    if (reach >= kChildReadLimit) break;
    const ElementFacts* facts = source.known(slot.object);
    if (slot.fate == Slot::Fate::kept) {
      ++reach;
    } else if (slot.fate == Slot::Fate::leftOut) {
      // The container's children will stand in its place.
      auto bound = static_cast<std::int32_t>(kChildReadLimit);
      reach += static_cast<std::size_t>(std::clamp(facts->childCount.value_or(0), 0, bound));
      if (!asked(facts, fact_part::children)) {
        wanted.push_back({slot.object, fact_part::children, nullptr});
      }
    } else {
      ++reach;
      if (!slot.considered) {
        slot.considered = true;
        slot.unasked = ++considered > kTranslationObjectLimit;
      }
      if (slot.unasked) continue;
      bool mayLeaveOut = slot.nesting < kLeftOutNestingLimit;
      unsigned parts = kChildParts;
      if (mayLeaveOut && facts && facts->role && isLayoutRole(*facts->role)) {
        parts |= kLayoutParts;
      }
      if (!asked(facts, parts)) {
        wanted.push_back({slot.object, parts, mayLeaveOut ? layoutPartsForRole : nullptr});
      }
    }
  }
  return wanted;
}

// The fate of an open slot that was considered, from what is known of it; nothing when it is
// no child.
std::optional<Slot::Fate> fateOf(const Slot& slot, const ElementFacts* facts) {
  if (slot.unasked) return Slot::Fate::kept;
  if (!asked(facts, kChildParts)) return Slot::Fate::open;
  if (!facts->role) return std::nullopt;  // unreachable
  if (slot.nesting >= kLeftOutNestingLimit || !isLayoutRole(*facts->role)) {
    return Slot::Fate::kept;
  }
  if (!asked(facts, kLayoutParts)) return Slot::Fate::open;
  return isLayoutOnly(*facts) ? Slot::Fate::leftOut : Slot::Fate::kept;
}

// Settles what the last round made known; whether anything changed. Stops after the first
// kChildReadLimit kept entries: nothing after them can be listed.
bool settle(std::vector<Slot>& slots, FactsSource& source) {
  bool changed = false;
  std::vector<Slot> next;
  std::size_t kept = 0;
  for (auto& slot : slots) {
    if (kept >= kChildReadLimit) {
      changed = true;
      break;
    }
    const ElementFacts* facts = source.known(slot.object);
    if (slot.fate == Slot::Fate::open && slot.considered) {
      auto fate = fateOf(slot, facts);
      if (!fate) {
        changed = true;
        continue;
      }
      changed = changed || *fate != slot.fate;
      slot.fate = *fate;
    } else if (slot.fate == Slot::Fate::leftOut && asked(facts, fact_part::children)) {
      changed = true;
      if (!facts->children) continue;
      for (const auto& child : *facts->children) {
        if (!isNullObject(child)) next.push_back({child, slot.nesting + 1});
      }
      continue;
    }
    if (slot.fate == Slot::Fate::kept) ++kept;
    next.push_back(std::move(slot));
  }
  slots = std::move(next);
  return changed;
}

}  // namespace

std::vector<ObjectRef> translatedChildren(const ElementFacts& element, FactsSource& source) {
  std::vector<Slot> slots;
  if (element.children) {
    for (const auto& child : *element.children) {
      if (!isNullObject(child)) slots.push_back({child});
    }
  }
  std::size_t considered = 0;
  while (true) {
    auto wanted = wantedThisRound(slots, source, considered);
    if (!wanted.empty()) source.fetch(wanted);
    if (!settle(slots, source) && wanted.empty()) break;
  }
  std::vector<ObjectRef> children;
  for (auto& slot : slots) {
    if (slot.fate == Slot::Fate::kept) children.push_back(std::move(slot.object));
  }
  return children;
}

}  // namespace helper::platform::linux_desktop
