// The facts of elements that the accessibility area keeps between reads, and for how long.
// Facts asked ahead, for the elements the walker announced, answer every read of those
// elements until the logic reads an element not announced: the walker reads announced
// elements only, each in its turn. Facts asked while a child list was translated answer no
// read by themselves: they stand ready for the announcement that follows the list (the walker
// announces the children it has just read) and for later translations. The facts of an
// element not announced are asked when the logic turns to it and answer its reads until the
// logic turns to another, so that the checks before an action read the element as it is then.
//
// Error rule: none; plain storage.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace helper::platform::linux_desktop {

// Hashes an object by its bus name and path.
struct ObjectRefHash {
  std::size_t operator()(const ObjectRef& object) const {
    return std::hash<std::string>{}(object.busName) * 31 + std::hash<std::string>{}(object.path);
  }
};

class KeptFacts {
 public:
  // The object's entry, made when missing (answering no read): where fetches put what they
  // learn.
  ElementFacts& entryOf(const ObjectRef& object);
  // The facts kept of the object, whether they answer reads or not; null when there are none.
  const ElementFacts* known(const ObjectRef& object) const;
  // Makes the object's entry, made when missing, answer its reads: the walker announced it.
  ElementFacts& announce(const ObjectRef& object);
  // The facts that answer a read of the object, or null when they must be asked now; a read
  // of an object not announced drops every other object's facts.
  ElementFacts* forRead(const ObjectRef& object);
  // An empty entry for the read of an object not announced, in place of all that was kept.
  ElementFacts& keepForRead(const ObjectRef& object);
  // Drops every fact: the application may have changed (an action, a value change).
  void dropAll();

 private:
  enum class Standing { listed, announced, held };
  struct Kept {
    ElementFacts facts;
    Standing standing = Standing::listed;
  };

  std::unordered_map<ObjectRef, Kept, ObjectRefHash> kept_;
};

}  // namespace helper::platform::linux_desktop
