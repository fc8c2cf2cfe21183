// Fetching the facts of elements in rounds of pipelined calls: each part of an element's facts
// asked once, later rounds following from the answers.
//
// Error rule: a request that fails leaves its fact empty; nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_batch.h"
#include "platform/linux/atspi/element_fact_parts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// How one application's objects are read, kept from fetch to fetch: by its toolkit, asked in
// the first fetch. Until the toolkit is known, and where the application does not say, the
// Accessible properties are asked one call each (Get), nothing is asked ahead (AheadReads) and
// every action is asked its count and names. A known toolkit may answer the properties in one
// call (GetAll), and facts are then asked ahead, read as the toolkit's own reads are: some
// toolkits' action names past the first, or labels' actions, go unread.
struct PropertyReads {
  bool toolkitAsked = false;
  std::optional<std::string> toolkit;
};

// Calls outstanding below which a fetch asks its next object ahead: enough to keep an
// application busy across the round trip (a few objects' first calls), few enough that the
// next asked is chosen from what the answers so far have listed.
inline constexpr std::size_t kAheadOutstandingCalls = 32;

// What a fetch asks ahead below the objects it was given: as their child lists come, and then
// those of what they hold, the children's facts with these parts, each object put in asked as
// it is asked, until asked holds limit objects. Of the objects listed and not asked yet, the
// first the walk reaches (depth first, in list order) is asked next, whenever fewer than
// outstandingBelow calls are outstanding: so the limit is spent on what the walk records
// first, not spread over the width of the tree. Chromium's window is wider than the records:
// asked level by level, 52 of the objects asked ahead were never reached, and 11 this way; the
// snapshot takes 7.73 calls and 0.16 rounds of calls per record instead of 8.57 and 0.28.
struct AheadReads {
  std::size_t limit = 0;
  std::vector<ObjectRef>* asked = nullptr;  // none: nothing is asked ahead
  unsigned parts = 0;
  PartsForRole partsForRole = nullptr;
  std::size_t outstandingBelow = kAheadOutstandingCalls;
};

// How many objects one announcement may have asked ahead, when the walk may still record below
// records beside the announced elements and unreached objects asked ahead earlier are not
// reached yet: half of what is left of that allowance, and no more than one child list's worth.
// So the objects asked ahead and not reached never number more than the walk could still record
// when they were asked, and the reads spread over more announcements.
std::size_t aheadAllowance(std::size_t below, std::size_t unreached);

// Asks, for every object, for the parts it wants that its entry lacks, all of them in the same
// rounds on the channel of their application (bus name ownBusName, to which children listed
// without a bus name belong). The roles of the children that the translation reads land in the
// children's own entries too, and the children of an object of another application are never
// asked about here. With reads, an object's name and child count are asked together where the
// toolkit allows, each then coming with the other; without, one call each. With ahead, their
// descendants' facts too, within its limit and in the same rounds, once the reads know the
// toolkit (or where there are no reads).
void fetchFacts(BusChannel& channel, const std::string& ownBusName,
                const std::vector<FactsWanted>& wanted, const FactsEntry& entryOf,
                PropertyReads* reads = nullptr, AheadReads ahead = {});

// Every fact of one element of the channel's application, asked afresh.
ElementFacts fetchElementFacts(BusChannel& channel, const std::string& path,
                               const std::string& ownBusName);

// The whole text of a text element, asked by its length (CharacterCount, then GetText to it):
// GTK 4 answers a read to the end (-1) with "". Nothing when either call failed.
std::optional<std::string> fetchWholeText(BusChannel& channel, const std::string& path);

// Writes the two arguments of a property read.
ArgumentWriter propertyOf(const char* interface, const char* property);

}  // namespace helper::platform::linux_desktop
