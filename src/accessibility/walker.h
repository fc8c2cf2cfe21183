// The tree walker: part of another application's accessibility tree as a flat, bounded list
// of element records in depth-first pre-order, windows visited before other children.
//
// Error rule: the walk never fails; failed reads give empty values in the records.
#pragma once

#include "accessibility/element_record.h"
#include "platform/accessibility.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace helper::accessibility {

// Bounds of one snapshot's walks.
inline constexpr std::size_t kRecordLimit = 300;
// The first depth that is never recorded: a record's path is at most kPathLimit long.
inline constexpr std::int64_t kDepthLimit = static_cast<std::int64_t>(kPathLimit) + 1;
inline constexpr std::size_t kChildLimit = 100;

// The elements a snapshot has recorded, by the platform's equality test.
using VisitedElements = std::unordered_set<platform::Element, platform::ElementIdentityHash>;

// What a private element shows instead of its value.
inline constexpr const char* kPrivateValue = "[Private input]";

// Appends to nodes the records of element and of its subtree not yet in visited, within the
// limits; depth is the length of path. Adds each recorded element to visited. Returns nothing.
// The backend is told ahead of each read (Accessibility::willReadFacts): of the element, and of
// each list of children, those of the walker's first kChildLimit not yet visited, before their
// roles order them; when they are more than the records still allowed, it is told of them all
// for those roles first (willReadRoles), then of those that may still get records. Before each
// announcement for all facts it is told the records the walk may still make
// (willRecordAtMost).
void walk(platform::Accessibility& accessibility, const platform::Element& element,
          const ElementPath& path, std::int64_t depth, const std::string& windowTitle,
          std::vector<ElementRecord>& nodes, VisitedElements& visited);

}  // namespace helper::accessibility
