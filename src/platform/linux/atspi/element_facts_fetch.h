// Fetching the facts of elements in rounds of pipelined calls: each part of an element's facts
// asked once, later rounds following from the answers.
//
// Error rule: a request that fails leaves its fact empty; nothing throws.
#pragma once

#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_batch.h"
#include "platform/linux/atspi/element_fact_parts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// How the Accessible properties of one application's objects are read, kept from fetch to
// fetch: one call each (Get) until the application's toolkit, asked in the first fetch, is
// known to answer them all in one call (GetAll).
struct PropertyReads {
  bool toolkitAsked = false;
  std::optional<bool> together;  // nothing until the toolkit is known
};

// Asks, for every object, for the parts it wants that its entry lacks, all of them in the same
// rounds on the channel of their application (bus name ownBusName, to which children listed
// without a bus name belong). The roles of the children that the translation reads land in the
// children's own entries too, and the children of an object of another application are never
// asked about here. With reads, an object's name and child count are asked together where the
// toolkit allows, each then coming with the other; without, one call each.
void fetchFacts(BusChannel& channel, const std::string& ownBusName,
                const std::vector<FactsWanted>& wanted, const FactsEntry& entryOf,
                PropertyReads* reads = nullptr);

// Every fact of one element of the channel's application, asked afresh.
ElementFacts fetchElementFacts(BusChannel& channel, const std::string& path,
                               const std::string& ownBusName);

// The vertical scroll bar among a scroll pane's children (with their roles), or nothing.
std::optional<ScrollBarFacts> fetchVerticalScrollBar(BusChannel& channel, const ElementFacts& pane);

// The visible height of a component, or nothing.
std::optional<std::int32_t> fetchHeight(BusChannel& channel, const std::string& path);

// The whole text of a text element, asked by its length (CharacterCount, then GetText to it):
// GTK 4 answers a read to the end (-1) with "". Nothing when either call failed.
std::optional<std::string> fetchWholeText(BusChannel& channel, const std::string& path);

// Writes the two arguments of a property read.
ArgumentWriter propertyOf(const char* interface, const char* property);

}  // namespace helper::platform::linux_desktop
