#include "platform/linux/atspi/kept_facts.h"

#include <iterator>

namespace helper::platform::linux_desktop {

ElementFacts& KeptFacts::entryOf(const ObjectRef& object) { return kept_[object].facts; }

const ElementFacts* KeptFacts::known(const ObjectRef& object) const {
  auto found = kept_.find(object);
  return found == kept_.end() ? nullptr : &found->second.facts;
}

ElementFacts& KeptFacts::announce(const ObjectRef& object) {
  auto& kept = kept_[object];
  kept.standing = Standing::announced;
  return kept.facts;
}

ElementFacts* KeptFacts::forRead(const ObjectRef& object) {
  auto found = kept_.find(object);
  if (found != kept_.end() && found->second.standing == Standing::announced) {
    return &found->second.facts;
  }
  if (found == kept_.end() || found->second.standing != Standing::held) {
    kept_.clear();
    return nullptr;
  }
  // The logic reads more than the walker announced: what was asked ahead may be older than
  // what it must see now.
  for (auto entry = kept_.begin(); entry != kept_.end();) {
    entry = entry->second.standing == Standing::held ? std::next(entry) : kept_.erase(entry);
  }
  return &found->second.facts;
}

ElementFacts& KeptFacts::keepForRead(const ObjectRef& object) {
  kept_.clear();
  auto& kept = kept_[object];
  kept.standing = Standing::held;
  return kept.facts;
}

void KeptFacts::dropAll() { kept_.clear(); }

}  // namespace helper::platform::linux_desktop
