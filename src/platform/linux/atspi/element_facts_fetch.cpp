#include "platform/linux/atspi/element_facts_fetch.h"

#include "platform/linux/atspi/atspi_children.h"
#include "platform/linux/atspi/bus_reading.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace helper::platform::linux_desktop {
namespace {

// More actions than any toolkit lists; a garbled count asks for no more than this.
constexpr std::int32_t kActionLimit = 32;
// AT-SPI's text boundary of one character.
constexpr std::uint32_t kCharacterBoundary = 0;
// What the child list needs first; the states too where there may be children (see
// statesForChildren).
constexpr unsigned kBeforeChildren = fact_part::role | fact_part::childCount;
// What a child list waits for, of what was asked.
constexpr unsigned kAwaitedBeforeChildren = kBeforeChildren | fact_part::states;
// The parts that are properties of the Accessible interface, which one GetAll may read.
constexpr unsigned kAccessibleProperties = fact_part::name | fact_part::childCount;
// How many levels below the objects given a fetch asks ahead: deeper than the translated trees
// of the applications measured go below one announcement, so that the walk's later
// announcements find what they read asked already; and a tree deeper than the walk goes costs
// no more than these rounds of calls per announcement.
constexpr int kAheadLevels = 8;

// Whether an application of this toolkit answers Properties.GetAll: GTK 3 ("gtk"), GTK 4
// ("GTK"), Firefox ("Gecko") and Chromium ("Chromium") do; Qt 6 ends the application instead
// of answering, and no other toolkit is relied on for it.
bool answersPropertiesTogether(const std::string& toolkit) {
  return toolkit == "gtk" || toolkit == "GTK" || toolkit == "Gecko" || toolkit == "Chromium";
}

// Whether an application of this toolkit offers a press, if at all, as an element's first
// action, so that the names after it need not be read: Chromium and Electron ("Chromium") list
// the element's default action first ("click", "press", "check", ..., or "doDefault" where it
// has none), then "showContextMenu" and the scroll, increment and decrement actions it
// supports, none of them a press; the count and the second name of every element were a
// quarter of the calls of a snapshot of Chromium's window. Firefox ("Gecko") gives every
// element the Action interface and at most its default action (534 objects of the form page,
// the preferences and the add-ons pages, window included, none with two): the count was one
// call in seven there.
bool offersPressFirst(const std::string& toolkit) {
  return toolkit == "Chromium" || toolkit == "Gecko";
}

// Whether an application of this toolkit keeps memory each time a label's actions are
// counted: GTK 4 ("GTK"; 4.8 measured) builds the list of a widget's own actions to count them
// and keeps it, about 270 bytes a label; a snapshot of gtk4-widget-factory kept 45–50 KB, 21 KB
// of it its labels', and 3–10 KB once they were left out, with the facts asked ahead. A label's
// own actions there are its text's (clipboard.*, selection.*, link.*, menu.popup), never a
// press, and a label is no container the translation may leave out.
bool keepsCountedLabelActions(const std::string& toolkit) { return toolkit == "GTK"; }

// A number an element gave as a count, as one: nothing that is not a number counts.
std::int32_t countFrom(double number, std::int32_t limit) {
  double usable = std::isfinite(number) ? number : 0.0;
  return static_cast<std::int32_t>(std::clamp(usable, 0.0, double(limit)));
}

// One round of requests for the facts of several objects of one application, and the rounds
// that follow from their answers.
class FactsFetch {
 public:
  FactsFetch(BusChannel& channel, const std::string& ownBusName, const FactsEntry& entryOf,
             PropertyReads* reads, AheadReads ahead)
      : ownBusName_(ownBusName), entryOf_(entryOf), batch_(channel), reads_(reads), ahead_(ahead) {
    if (reads_ && !reads_->toolkit) ahead_.asked = nullptr;
    if (ahead_.asked) batch_.refillBelow(ahead_.outstandingBelow, [this] { askAheadInOrder(); });
  }

  void want(const FactsWanted& wanted) {
    if (reads_ && !reads_->toolkitAsked) askToolkit();
    Job& job = jobFor(wanted.object);
    if (job.order.empty()) job.order.push_back(wantedSoFar_);
    ++wantedSoFar_;
    ask(job, wanted.parts, wanted.partsForRole);
    if (ahead_.asked) readAheadBelow(job, kAheadLevels);
  }

  void run() {
    if (ahead_.asked) askAheadInOrder();
    batch_.run();
    for (auto& [object, job] : jobs_) {
      if (job.listed) afterChildList(job);
    }
  }

 private:
  struct Job {
    std::string path;
    ElementFacts* facts = nullptr;
    int levelsAhead = 0;                     // the levels below it offered as lists come
    std::vector<std::size_t> order;          // where the walk reaches it: the indices down to it
    std::vector<PartsForRole> partsForRole;  // applied when the role arrives
    unsigned awaited = 0;                    // parts asked here and not answered yet
    bool childrenWaiting = false;            // the child list waits for what it needs
    bool statesAfterCount = false;           // the states wait for a count that is not 0
    bool listed = false;                     // the child list was asked here
    std::vector<std::function<void()>> afterStates;  // run when the states arrive
  };

  Job& jobFor(const ObjectRef& object) {
    auto [found, made] = jobs_.try_emplace(object);
    if (made) {
      found->second.path = object.path;
      found->second.facts = &entryOf_(object);
    }
    return found->second;
  }

  // Asks the application's toolkit first of all, so that the rounds after the first may read
  // the Accessible properties together.
  void askToolkit() {
    reads_->toolkitAsked = true;
    batch_.call(kRootPath, kPropertiesInterface, "Get",
                propertyOf(kApplicationInterface, "ToolkitName"),
                [this](sd_bus_message* reply) { reads_->toolkit = readStringProperty(reply); });
  }

  // Whether the application's toolkit is known and one of those the predicate names.
  bool toolkitIs(bool (*named)(const std::string&)) const {
    return reads_ && reads_->toolkit && named(*reads_->toolkit);
  }

  void ask(Job& job, unsigned parts, PartsForRole partsForRole) {
    ask(job, parts);
    if (!partsForRole) return;
    if (job.awaited & fact_part::role) {
      job.partsForRole.push_back(partsForRole);
    } else if (job.facts->role) {
      ask(job, partsForRole(*job.facts->role));
    }
  }

  // Offers the levels below the job to be asked ahead, as far as its list and theirs go: those
  // listed already now, the others as their lists come.
  void readAheadBelow(Job& job, int levels) {
    if (levels <= job.levelsAhead) return;
    job.levelsAhead = levels;
    if (job.facts->children) offerAhead(job, levels);
  }

  // Offers the children of an element to be asked ahead, with the levels below them.
  void offerAhead(const Job& parent, int levels) {
    const auto& children = *parent.facts->children;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const auto& child = children[i];
      if (child.busName != ownBusName_ || isNullObject(child)) continue;
      auto order = parent.order;
      order.push_back(i);
      auto [found, made] = offered_.try_emplace(std::move(order), Offered{child, levels});
      if (!made) found->second.levels = std::max(found->second.levels, levels);
    }
  }

  // Asks the objects offered for the parts read ahead, the first the walk reaches first, while
  // the limit allows and few calls are outstanding. A child asked for nothing new does not
  // count.
  void askAheadInOrder() {
    if (askingAhead_) return;
    askingAhead_ = true;
    while (!offered_.empty() && ahead_.asked->size() < ahead_.limit &&
           batch_.outstanding() < ahead_.outstandingBelow) {
      auto first = offered_.extract(offered_.begin());
      Job& job = jobFor(first.mapped().object);
      if (job.order.empty()) job.order = std::move(first.key());
      if (ahead_.parts & ~job.facts->asked) ahead_.asked->push_back(first.mapped().object);
      ask(job, ahead_.parts, ahead_.partsForRole);
      readAheadBelow(job, first.mapped().levels - 1);
    }
    askingAhead_ = false;
  }

  void ask(Job& job, unsigned parts) {
    if (parts & fact_part::children) parts |= kBeforeChildren | statesForChildren(job);
    bool together = toolkitIs(answersPropertiesTogether);
    // One property asked brings the other: the call is the same.
    if (together && (parts & kAccessibleProperties)) parts |= kAccessibleProperties;
    unsigned fresh = parts & ~job.facts->asked;
    if (!fresh) return;
    job.facts->asked |= fresh;
    // Before any call: a call that cannot be sent answers at once.
    job.awaited |= fresh & ~fact_part::children;
    const auto& path = job.path;
    if (fresh & fact_part::role) {
      batch_.call(path, kAccessibleInterface, "GetRole", noArguments,
                  [this, &job](sd_bus_message* reply) {
                    job.facts->role = readUint32(reply);
                    auto more = std::move(job.partsForRole);
                    answered(job, fact_part::role);
                    if (!job.facts->role) return;
                    for (auto partsForRole : more) ask(job, partsForRole(*job.facts->role));
                  });
    }
    if (fresh & fact_part::states) {
      batch_.call(path, kAccessibleInterface, "GetState", noArguments,
                  [this, &job](sd_bus_message* reply) {
                    job.facts->states = readStates(reply);
                    auto after = std::move(job.afterStates);
                    answered(job, fact_part::states);
                    for (auto& then : after) then();
                  });
    }
    if (together && (fresh & kAccessibleProperties) == kAccessibleProperties) {
      batch_.call(
          path, kPropertiesInterface, "GetAll",
          [](sd_bus_message* message) {
            return sd_bus_message_append(message, "s", kAccessibleInterface);
          },
          [this, &job](sd_bus_message* reply) {
            auto properties = readAccessibleProperties(reply);
            job.facts->name = std::move(properties.name);
            if (properties.childCount) {
              job.facts->childCount =
                  countFrom(*properties.childCount, std::numeric_limits<std::int32_t>::max());
            }
            answered(job, kAccessibleProperties);
          });
      fresh &= ~kAccessibleProperties;
    }
    if (fresh & fact_part::name) {
      batch_.call(path, kPropertiesInterface, "Get", propertyOf(kAccessibleInterface, "Name"),
                  [this, &job](sd_bus_message* reply) {
                    job.facts->name = readStringProperty(reply);
                    answered(job, fact_part::name);
                  });
    }
    if (fresh & fact_part::interfaces) {
      batch_.call(path, kAccessibleInterface, "GetInterfaces", noArguments,
                  [this, &job](sd_bus_message* reply) {
                    job.facts->interfaces = readStrings(reply);
                    answered(job, fact_part::interfaces);
                    requestInterfaceFacts(job);
                  });
    }
    if (fresh & fact_part::childCount) {
      batch_.call(path, kPropertiesInterface, "Get", propertyOf(kAccessibleInterface, "ChildCount"),
                  [this, &job](sd_bus_message* reply) {
                    auto count = readNumberProperty(reply);
                    if (count) {
                      job.facts->childCount =
                          countFrom(*count, std::numeric_limits<std::int32_t>::max());
                    }
                    answered(job, fact_part::childCount);
                  });
    }
    if (fresh & fact_part::children) {
      job.childrenWaiting = true;
      job.listed = true;
      answered(job, 0);
    }
  }

  // The states that reading the child list takes (whether the element manages its descendants,
  // whether a menu is open): none where the element is known to have no children.
  // Where the count is not known yet, the states are asked once it is, and only when it is not
  // 0: most elements asked ahead are leaves.
  static unsigned statesForChildren(Job& job) {
    const auto& facts = *job.facts;
    bool countKnown =
        (facts.asked & fact_part::childCount) && !(job.awaited & fact_part::childCount);
    if (!countKnown) {
      job.statesAfterCount = true;
      return 0;
    }
    return facts.childCount.value_or(0) == 0 ? 0U : fact_part::states;
  }

  void answered(Job& job, unsigned part) {
    job.awaited &= ~part;
    if ((part & fact_part::childCount) && job.statesAfterCount) {
      job.statesAfterCount = false;
      if (job.facts->childCount.value_or(0) != 0) ask(job, fact_part::states);
    }
    if (job.childrenWaiting && !(job.awaited & kAwaitedBeforeChildren)) {
      job.childrenWaiting = false;
      requestChildren(job);
    }
  }

  // Asks for what the interfaces offer: the text, else the value, and the actions; and for
  // editable text the states, which tell whether it may be edited.
  void requestInterfaceFacts(Job& job) {
    auto& facts = *job.facts;
    const auto& path = job.path;
    if (hasInterface(facts, kEditableTextInterface)) ask(job, fact_part::states);
    if (hasInterface(facts, kTextInterface)) {
      batch_.call(
          path, kTextInterface, "GetText",
          [](sd_bus_message* message) { return sd_bus_message_append(message, "ii", 0, -1); },
          [&facts](sd_bus_message* reply) { facts.text = readString(reply); });
      // A role not come yet may be one that masks.
      if (hasInterface(facts, kEditableTextInterface) &&
          (!facts.role || mayMaskText(*facts.role))) {
        requestFirstCharacters(job);
      }
    } else if (hasInterface(facts, kValueInterface)) {
      batch_.call(path, kPropertiesInterface, "Get", propertyOf(kValueInterface, "CurrentValue"),
                  [&facts](sd_bus_message* reply) { facts.value = readNumberProperty(reply); });
    }
    if (hasInterface(facts, kActionInterface) && !actionsLeftUnasked(facts)) {
      if (toolkitIs(offersPressFirst)) {
        requestFirstActionName(job);
      } else {
        batch_.call(path, kPropertiesInterface, "Get", propertyOf(kActionInterface, "NActions"),
                    [this, &job](sd_bus_message* reply) {
                      auto count = readNumberProperty(reply);
                      if (count) requestActionNames(job, countFrom(*count, kActionLimit));
                    });
      }
    }
  }

  // Whether the element's actions go unasked: a label's, where counting them costs the
  // application memory; they are then unknown, which gives no press.
  bool actionsLeftUnasked(const ElementFacts& facts) const {
    return facts.role == atspi_role::label && toolkitIs(keepsCountedLabelActions);
  }

  // Asks for the first action name alone, without the count, where the toolkit offers a press
  // nowhere else: AT-SPI's adaptor answers an index past the last with "", which names none.
  void requestFirstActionName(Job& job) {
    auto& facts = *job.facts;
    batch_.call(job.path, kActionInterface, "GetName", int32Argument(0),
                [&facts](sd_bus_message* reply) {
                  auto name = readString(reply);
                  if (!name) return;
                  facts.actionNames.emplace();
                  if (!name->empty()) facts.actionNames->push_back(*name);
                });
  }

  // Asks editable text for its first character as stored and as shown, which tell whether it
  // hides its text (see hidesText); two calls, in the round of the text itself.
  void requestFirstCharacters(Job& job) {
    auto& facts = *job.facts;
    batch_.call(
        job.path, kTextInterface, "GetCharacterAtOffset",
        [](sd_bus_message* message) { return sd_bus_message_append(message, "i", 0); },
        [&facts](sd_bus_message* reply) { facts.firstCharacter = readInt32(reply); });
    batch_.call(
        job.path, kTextInterface, "GetTextAtOffset",
        [](sd_bus_message* message) {
          return sd_bus_message_append(message, "iu", 0, kCharacterBoundary);
        },
        [&facts](sd_bus_message* reply) { facts.shownFirstCharacter = readString(reply); });
  }

  // Asks for the action names once the count is known, or for the first alone where the
  // toolkit, known by now, offers a press nowhere else; one failed name leaves them all
  // unknown.
  void requestActionNames(Job& job, std::int32_t count) {
    auto& facts = *job.facts;
    if (toolkitIs(offersPressFirst)) count = std::min(count, 1);
    facts.actionNames.emplace(static_cast<std::size_t>(count));
    auto failed = std::make_shared<bool>(false);
    for (std::int32_t i = 0; i < count; ++i) {
      batch_.call(job.path, kActionInterface, "GetName", int32Argument(i),
                  [&facts, i, failed](sd_bus_message* name) {
                    auto text = readString(name);
                    if (!text) *failed = true;
                    if (*failed) {
                      facts.actionNames.reset();
                    } else if (facts.actionNames) {
                      (*facts.actionNames)[static_cast<std::size_t>(i)] = *text;
                    }
                  });
    }
  }

  // Asks for the child list, which a menu gives only while it is open (as its first child,
  // asked for first with its states, tells); an element whose role or count failed lists
  // nothing, nor one that says it has children and whose states failed.
  void requestChildren(Job& job) {
    auto& facts = *job.facts;
    if (!facts.role || !facts.childCount) return;
    if (*facts.childCount != 0 && !facts.states) return;
    if (*facts.childCount == 0 || !listsChildrenOnlyWhileOpen(*facts.role)) {
      listChildren(job);
    } else if (!shows(*facts.states)) {
      facts.children.emplace();
    } else {
      batch_.call(job.path, kAccessibleInterface, "GetChildAtIndex", int32Argument(0),
                  [this, &job](sd_bus_message* reply) {
                    auto child = readObjectRef(reply);
                    if (child && child->busName.empty()) child->busName = ownBusName_;
                    if (!child || child->busName != ownBusName_ || isNullObject(*child)) {
                      job.facts->children.emplace();
                      return;
                    }
                    requestIfOpen(job, jobFor(*child));
                  });
    }
  }

  // Lists a menu's children once its first child shows.
  void requestIfOpen(Job& menu, Job& first) {
    auto decide = [this, &menu, &first] {
      if (first.facts->states && shows(*first.facts->states)) {
        listChildren(menu);
      } else {
        menu.facts->children.emplace();
      }
    };
    if (first.facts->asked & fact_part::states && !(first.awaited & fact_part::states)) {
      decide();
      return;
    }
    first.afterStates.push_back(decide);
    ask(first, fact_part::states);
  }

  // Asks for the child list within the bound, the whole list at once only where the element
  // says it is small and does not manage its descendants.
  void listChildren(Job& job) {
    auto& facts = *job.facts;
    if (*facts.childCount == 0) {
      facts.children.emplace();
      listedChildren(job);
      return;
    }
    if (!readsChildByChild(*facts.states, *facts.childCount)) {
      batch_.call(job.path, kAccessibleInterface, "GetChildren", noArguments,
                  [this, &job](sd_bus_message* reply) {
                    auto& children = job.facts->children;
                    children = readObjectRefs(reply);
                    if (children && children->size() > kChildReadLimit) {
                      children->resize(kChildReadLimit);
                    }
                    listedChildren(job);
                  });
      return;
    }
    auto count =
        std::min<std::size_t>(static_cast<std::size_t>(*facts.childCount), kChildReadLimit);
    // A child the element cannot give reads as the null object: no child.
    facts.children.emplace(count, ObjectRef{ownBusName_, kNullObjectPath});
    auto pending = std::make_shared<std::size_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      batch_.call(job.path, kAccessibleInterface, "GetChildAtIndex",
                  int32Argument(static_cast<std::int32_t>(i)),
                  [this, &job, i, pending](sd_bus_message* reply) {
                    if (auto child = readObjectRef(reply)) (*job.facts->children)[i] = *child;
                    if (--*pending == 0) listedChildren(job);
                  });
    }
  }

  // Completes the child list just read: its own bus name where it gave none, and the roles of
  // the children where the translation reads them.
  void listedChildren(Job& job) {
    auto& facts = *job.facts;
    if (!facts.children) return;
    for (auto& child : *facts.children) {
      if (child.busName.empty()) child.busName = ownBusName_;
    }
    if (job.levelsAhead > 0) offerAhead(job, job.levelsAhead);
    if (!readsChildRoles(*facts.role)) return;
    for (const auto& child : *facts.children) {
      // Objects of another application are asked through their own link.
      if (child.busName != ownBusName_ || isNullObject(child)) continue;
      ask(jobFor(child), fact_part::role);
    }
  }

  // After the rounds: the child roles from the children's entries.
  void afterChildList(Job& job) {
    auto& facts = *job.facts;
    if (!facts.role || !facts.children) return;
    if (readsChildRoles(*facts.role)) {
      facts.childRoles.assign(facts.children->size(), std::nullopt);
      for (std::size_t i = 0; i < facts.children->size(); ++i) {
        const auto& child = (*facts.children)[i];
        if (child.busName != ownBusName_ || isNullObject(child)) continue;
        facts.childRoles[i] = entryOf_(child).role;
      }
    }
  }

  const std::string& ownBusName_;
  const FactsEntry& entryOf_;
  BusBatch batch_;
  PropertyReads* reads_;
  AheadReads ahead_;
  std::map<ObjectRef, Job> jobs_;
  // Objects offered to be asked ahead and not asked yet, by where the walk reaches them, with
  // the levels to ask below each.
  struct Offered {
    ObjectRef object;
    int levels = 0;
  };
  std::map<std::vector<std::size_t>, Offered> offered_;
  std::size_t wantedSoFar_ = 0;
  bool askingAhead_ = false;
};

}  // namespace

ArgumentWriter propertyOf(const char* interface, const char* property) {
  return [interface, property](sd_bus_message* message) {
    return sd_bus_message_append(message, "ss", interface, property);
  };
}

std::size_t aheadAllowance(std::size_t below, std::size_t unreached) {
  return below > unreached ? std::min((below - unreached) / 2, kChildReadLimit) : 0;
}

void fetchFacts(BusChannel& channel, const std::string& ownBusName,
                const std::vector<FactsWanted>& wanted, const FactsEntry& entryOf,
                PropertyReads* reads, AheadReads ahead) {
  FactsFetch fetch(channel, ownBusName, entryOf, reads, ahead);
  for (const auto& one : wanted) fetch.want(one);
  fetch.run();
}

ElementFacts fetchElementFacts(BusChannel& channel, const std::string& path,
                               const std::string& ownBusName) {
  std::map<ObjectRef, ElementFacts> entries;
  ObjectRef object{ownBusName, path};
  fetchFacts(channel, ownBusName, {{object, fact_part::all, nullptr}},
             [&entries](const ObjectRef& entry) -> ElementFacts& { return entries[entry]; });
  return std::move(entries[object]);
}

std::optional<std::string> fetchWholeText(BusChannel& channel, const std::string& path) {
  auto countReply = callAlone(channel, path, kPropertiesInterface, "Get",
                              propertyOf(kTextInterface, "CharacterCount"));
  auto count = readNumberProperty(countReply.get());
  if (!count || !(*count >= 0) || *count > double(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  auto end = static_cast<std::int32_t>(*count);
  auto reply = callAlone(channel, path, kTextInterface, "GetText", [end](sd_bus_message* message) {
    return sd_bus_message_append(message, "ii", 0, end);
  });
  return readString(reply.get());
}

}  // namespace helper::platform::linux_desktop
