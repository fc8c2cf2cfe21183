// Requests of the logic answered over AT-SPI2. Every read of an element is answered from its
// facts, asked in rounds of pipelined calls: for the elements the walker announces, at once
// and all together (one batch per application), only the parts it said it reads (the roles
// that order a child list, or all that it records), each part once; for any other, all of
// them when the logic turns to it. A child list is read as the translation of
// children_translation.h gives it. How long facts answer is KeptFacts' rule. Actions and value
// changes drop every fact and read the element afresh.
#include "platform/linux/atspi/atspi_accessibility.h"

#include "platform/linux/atspi/accessibility_bus.h"
#include "platform/linux/atspi/application_link.h"
#include "platform/linux/atspi/atspi_children.h"
#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/children_translation.h"
#include "platform/linux/atspi/element_facts_fetch.h"
#include "platform/linux/atspi/kept_facts.h"
#include "platform/linux/atspi/registry_frames.h"
#include "platform/linux/atspi/scroll_bar.h"
#include "platform/linux/atspi/web_content_wake.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace helper::platform::linux_desktop {
namespace {

// Names and windows of applications that do not answer are left empty after this long.
constexpr std::uint64_t kNameTimeoutMicros = 2'000'000;

// An element: the link to its application and its object; no link for an application that
// is not on the registry, whose every request fails.
class AtspiElement final : public ElementObject {
 public:
  AtspiElement(std::shared_ptr<ApplicationLink> link, ObjectRef object)
      : link_(std::move(link)), object_(std::move(object)) {}

  bool sameObject(const ElementObject& other) const override {
    auto element = dynamic_cast<const AtspiElement*>(&other);
    if (!element) return false;
    if (!link_ || !element->link_) return this == element;
    return object_ == element->object_;
  }
  std::size_t identityHash() const override {
    return link_ ? ObjectRefHash{}(object_) : std::hash<const void*>{}(this);
  }

  const std::shared_ptr<ApplicationLink>& link() const { return link_; }
  const ObjectRef& object() const { return object_; }

 private:
  std::shared_ptr<ApplicationLink> link_;
  ObjectRef object_;
};

const AtspiElement* atspiElementOf(const Element& element) {
  auto object = dynamic_cast<const AtspiElement*>(element.object());
  return object && object->link() ? object : nullptr;
}

// The parts of the facts that reading the attribute takes, beside those its role calls for.
unsigned partsOfAttribute(const std::string& name) {
  if (name == "AXRole") return fact_part::role;
  if (name == "AXSubrole") return fact_part::role;
  if (name == "AXTitle") return fact_part::name;
  if (name == "AXValue") return fact_part::interfaces;
  if (name == "AXWindows") return fact_part::children;
  return 0;
}

// What an element announced for its record is asked: all but the states, which are asked
// only where the record reads them (its role, editable text) or the child list does.
constexpr unsigned kRecordParts = fact_part::all & ~fact_part::states;

// What an element below those announced is asked ahead: what its record would read, and what
// its translation reads of a container that may be left out.
unsigned partsAheadForRole(std::uint32_t role) {
  return partsOfAxRole(role) | partsOfLayoutForRole(role);
}

// The parts a scroll area's actions read: its scroll bars are among its children.
unsigned partsOfActionsForRole(std::uint32_t role) {
  return mayHoldScrollBars(role) ? fact_part::children : 0U;
}

class AtspiBackend final : public AtspiAccessibility {
 public:
  AtspiBackend(const RequestDeadline& deadline, ApplicationTransport transport)
      : deadline_(deadline), transport_(transport), bus_(deadline) {}

  bool isProcessTrusted() override { return bus_.trusted(); }
  void willCheckTrust() override { bus_.trustAhead(); }

  bool isProcessTrustedWithPrompt() override {
    // The desktop's own switch stands for the permission: turning it on is the prompt.
    if (!bus_.enabled()) bus_.enable();
    return isProcessTrusted();
  }

  Element applicationElement(std::int32_t pid) override {
    for (const auto& application : bus_.registeredApplications()) {
      if (application.pid == pid) {
        return Element(std::make_shared<AtspiElement>(linkNamed(application.root.busName, 0),
                                                      application.root));
      }
    }
    return Element(std::make_shared<AtspiElement>(nullptr, ObjectRef{}));
  }

  AccessibilityCode setMessagingTimeout(const Element& element, float seconds) override {
    auto target = atspiElementOf(element);
    if (!target) return kCannotComplete;
    double micros = std::isfinite(seconds) && seconds > 0 ? double(seconds) * 1e6 : 0.0;
    target->link()->setTimeoutMicros(static_cast<std::uint64_t>(micros));
    return 0;
  }

  void willReadRoles(const std::vector<Element>& elements) override {
    announce(elements, fact_part::role, partsOfAxRole);
  }

  void willRecordAtMost(std::size_t records) override { recordsAllowed_ = records; }

  void willReadFacts(const std::vector<Element>& elements) override {
    // Below them, within what the walk may record beside them, less what was asked ahead
    // already and not reached yet (aheadAllowance): the walk's cost stays bounded by what it
    // may record. A share at a time: what the answers list first is not always what the walk
    // records first, and the later announcements know more (Chromium's window: 8.59 calls per
    // record with all of what is left, up to 300, and 7.73 with this share; GTK 3 the same).
    std::size_t below = recordsAllowed_ > elements.size() ? recordsAllowed_ - elements.size() : 0;
    recordsAllowed_ = 0;  // told for this announcement alone
    for (const auto& element : elements) {
      if (auto target = atspiElementOf(element)) askedAhead_.erase(target->object());
    }
    std::vector<ObjectRef> asked;
    AheadReads ahead;
    if (auto allowance = aheadAllowance(below, askedAhead_.size())) {
      ahead = {allowance, &asked, kRecordParts, partsAheadForRole};
    }
    announce(elements, kRecordParts, partsOfAxRole, ahead);
    askedAhead_.insert(asked.begin(), asked.end());
  }

  AttributeResult attributeValue(const Element& element, const std::string& name) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, {}};
    if (name == "AXChildren") return childrenOf(*target);
    PartsForRole partsForRole = name == "AXRole" ? partsOfAxRole : nullptr;
    const auto& facts = factsOf(*target, partsOfAttribute(name), partsForRole);
    if (name == "AXWindows") noteTopLevels(*target, facts);
    return attributeFrom(facts, name, elementMaker(target->link()), levelOf(*target));
  }

  AttributeResult actionNames(const Element& element) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, {}};
    const auto& facts =
        factsOf(*target, fact_part::role | fact_part::interfaces, partsOfActionsForRole);
    return actionNamesFrom(facts, verticalScrollBarOf(*target, facts));
  }

  SettableResult isAttributeSettable(const Element& element, const std::string& name) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, false};
    if (name != "AXValue") return {0, false};
    // The states come with the interfaces of editable text, and matter only there.
    const auto& facts = factsOf(*target, fact_part::interfaces, nullptr);
    if (!facts.interfaces) return {kCannotComplete, false};
    if (!hasInterface(facts, kEditableTextInterface)) return {0, false};
    if (!facts.states) return {kCannotComplete, false};
    return {0, valueSettable(facts)};
  }

  AccessibilityCode performAction(const Element& element, const std::string& action) override {
    auto target = atspiElementOf(element);
    if (!target) return kCannotComplete;
    kept_.dropAll();
    auto code = perform(*target, action);
    kept_.dropAll();
    return code;
  }

  AccessibilityCode setAttributeValue(const Element& element, const std::string& name,
                                      const std::string& value) override {
    auto target = atspiElementOf(element);
    if (!target) return kCannotComplete;
    if (name != "AXValue") return kAttributeUnsupported;
    kept_.dropAll();
    auto code = setText(*target, value);
    kept_.dropAll();
    return code;
  }

  std::vector<RegistryApplication> registryApplications() override {
    auto registered = bus_.registeredApplications();
    std::vector<RegistryApplication> applications;
    applications.reserve(registered.size());
    for (const auto& application : registered) {
      applications.push_back({application.pid, application.root.busName, ""});
    }
    if (applications.empty()) return applications;
    // A throwaway channel: one application that does not answer must not silence the others.
    BusChannel names{bus_.bus(), "", kNameTimeoutMicros, false, &deadline_};
    BusBatch batch(names);
    for (std::size_t i = 0; i < registered.size(); ++i) {
      batch.callAt(registered[i].root.busName, registered[i].root.path, kPropertiesInterface, "Get",
                   propertyOf(kAccessibleInterface, "Name"),
                   [&applications, i](sd_bus_message* reply) {
                     applications[i].name = readStringProperty(reply).value_or("");
                   });
    }
    batch.run();
    return applications;
  }

  std::vector<RegistryFrame> showingFrames(
      const std::function<bool(std::int32_t)>& wanted) override {
    auto registered = bus_.registeredApplications();
    std::erase_if(registered,
                  [&wanted](const auto& application) { return !wanted(application.pid); });
    return fetchShowingFrames(bus_.bus(), registered, kNameTimeoutMicros);
  }

 private:
  // Where a translation of one application's child lists finds facts: those kept, and more
  // asked through the link of each object's application.
  class KeptSource final : public FactsSource {
   public:
    KeptSource(AtspiBackend& backend, const ApplicationLink& from)
        : backend_(backend), from_(from) {}
    const ElementFacts* known(const ObjectRef& object) override {
      return backend_.kept_.known(object);
    }
    void fetch(const std::vector<FactsWanted>& wanted) override {
      // What a translation asks about the walk has reached, given a record or not.
      for (const auto& one : wanted) backend_.askedAhead_.erase(one.object);
      backend_.fetchAll(wanted, from_);
    }

   private:
    AtspiBackend& backend_;
    const ApplicationLink& from_;
  };

  // Announces the elements: their facts answer their reads from now, with these parts asked.
  void announce(const std::vector<Element>& elements, unsigned parts, PartsForRole partsForRole,
                const AheadReads& ahead = {}) {
    std::vector<FactsWanted> wanted;
    const ApplicationLink* from = nullptr;
    for (const auto& element : elements) {
      auto target = atspiElementOf(element);
      if (!target) continue;
      kept_.announce(target->object());
      wanted.push_back({target->object(), parts, partsForRole});
      from = target->link().get();
    }
    if (from) fetchAll(wanted, *from, ahead);
  }

  // Asks for what the objects lack, through the link of each one's application (made with the
  // timeout of the application they were found in), one batch per application; with ahead,
  // its limit is shared among them, as they all put what they ask ahead in the same list.
  void fetchAll(const std::vector<FactsWanted>& wanted, const ApplicationLink& from,
                const AheadReads& ahead = {}) {
    std::map<std::string, std::vector<FactsWanted>> byBusName;
    for (const auto& one : wanted) byBusName[one.object.busName].push_back(one);
    for (const auto& [busName, group] : byBusName) {
      askFacts(*linkNamed(busName, from.timeoutMicros()), group, ahead);
    }
  }

  // Asks one application for what the objects lack; its web content is woken first, so that
  // no fact is of the content asleep.
  void askFacts(ApplicationLink& link, const std::vector<FactsWanted>& wanted,
                const AheadReads& ahead = {}) {
    webContent_.wakeOnce(link.busName(), link.channel());
    fetchFacts(link.channel(), link.busName(), wanted, entryOf_, &propertyReads_[link.busName()],
               ahead);
  }

  // The translated child list of an element.
  AttributeResult childrenOf(const AtspiElement& element) {
    const auto& facts = factsOf(element, fact_part::children, nullptr);
    if (!facts.children) return {kCannotComplete, {}};
    noteTopLevels(element, facts);
    KeptSource source(*this, *element.link());
    auto children = translatedChildren(facts, source);
    auto makeElement = elementMaker(element.link());
    AttributeList list;
    list.reserve(children.size());
    for (const auto& child : children) list.emplace_back(makeElement(child));
    return {0, AttributeValue(std::move(list))};
  }

  // The vertical scroll bar among a scroll area's "AXChildren", as the translation gives them:
  // Qt puts its bars in a filler beside the viewport, which the translation leaves out.
  std::optional<ScrollBarFacts> verticalScrollBarOf(const AtspiElement& element,
                                                    const ElementFacts& facts) {
    if (!facts.role || !mayHoldScrollBars(*facts.role) || !facts.children) return std::nullopt;
    auto& link = *element.link();
    KeptSource source(*this, link);
    std::vector<ObjectRef> bars;
    for (auto& child : translatedChildren(facts, source)) {
      auto known = kept_.known(child);
      if (child.busName == link.busName() && known && known->role == atspi_role::scrollBar) {
        bars.push_back(std::move(child));
      }
    }
    return fetchVerticalScrollBar(link.channel(), bars);
  }

  // Keeps an application's own children, as AT-SPI lists them, as its top levels.
  void noteTopLevels(const AtspiElement& element, const ElementFacts& facts) {
    if (facts.role != atspi_role::application || !facts.children) return;
    auto& known = topLevels_[element.object().busName];
    known.insert(facts.children->begin(), facts.children->end());
  }

  // Where the element stands: known once its application's child list has been read.
  TreeLevel levelOf(const AtspiElement& element) const {
    auto found = topLevels_.find(element.object().busName);
    if (found == topLevels_.end()) return TreeLevel::unknown;
    return found->second.contains(element.object()) ? TreeLevel::topLevel : TreeLevel::inner;
  }

  std::shared_ptr<ApplicationLink> linkNamed(const std::string& busName,
                                             std::uint64_t timeoutMicros) {
    auto& link = links_[busName];
    if (!link) {
      link = std::make_shared<ApplicationLink>(bus_.bus(), busName, timeoutMicros, transport_,
                                               deadline_);
    }
    return link;
  }

  ElementMaker elementMaker(const std::shared_ptr<ApplicationLink>& from) {
    return [this, from](const ObjectRef& object) {
      // An object owned by another connection (an embedded plug) is asked through its own
      // link, with the timeout of the application it was found in.
      auto link = object.busName == from->busName()
                      ? from
                      : linkNamed(object.busName, from->timeoutMicros());
      return Element(std::make_shared<AtspiElement>(std::move(link), object));
    };
  }

  // The facts of the element the logic is reading: those kept, with the parts the read takes
  // asked now where they are missing, else all of them asked now.
  const ElementFacts& factsOf(const AtspiElement& element, unsigned parts,
                              PartsForRole partsForRole) {
    auto& link = *element.link();
    const auto& object = element.object();
    if (auto kept = kept_.forRead(object)) {
      askFacts(link, {{object, parts, partsForRole}});
      return *kept;
    }
    auto& facts = kept_.keepForRead(object);
    askFacts(link, {{object, fact_part::all, nullptr}});
    return facts;
  }

  AccessibilityCode perform(const AtspiElement& element, const std::string& action) {
    auto& link = *element.link();
    auto& channel = link.channel();
    auto facts = fetchElementFacts(channel, element.object().path, link.busName());
    if (!facts.role) return kCannotComplete;
    if (action == "AXPress") {
      auto index = pressActionIndex(facts);
      if (!index) return kActionUnsupported;
      auto reply = callAlone(channel, element.object().path, kActionInterface, "DoAction",
                             int32Argument(static_cast<std::int32_t>(*index)));
      auto done = readBoolean(reply.get());
      if (!done) return kCannotComplete;
      return *done ? 0 : kFailure;
    }
    bool up = action == "AXScrollUpByPage";
    if (!up && action != "AXScrollDownByPage") return kActionUnsupported;
    auto bar = verticalScrollBarOf(element, facts);
    if (!canScrollByPage(facts, bar)) return kActionUnsupported;
    auto height = fetchHeight(channel, element.object().path);
    if (!height || *height <= 0) return kCannotComplete;
    return scrollByPage(channel, *bar, double(*height), up);
  }

  AccessibilityCode setText(const AtspiElement& element, const std::string& value) {
    // A D-Bus string ends at a NUL: the field would get a cut text that the read-back then
    // refuses, after the target has changed. Such a text can never be read back.
    if (value.find('\0') != std::string::npos) return kFailure;
    auto& link = *element.link();
    auto& channel = link.channel();
    const auto& path = element.object().path;
    auto facts = fetchElementFacts(channel, path, link.busName());
    if (!facts.interfaces || !facts.states) return kCannotComplete;
    if (!valueSettable(facts)) return kAttributeUnsupported;
    auto reply = callAlone(channel, path, kEditableTextInterface, "SetTextContents",
                           [&value](sd_bus_message* message) {
                             return sd_bus_message_append(message, "s", value.c_str());
                           });
    auto accepted = readBoolean(reply.get());
    if (!accepted) return kCannotComplete;
    if (!*accepted) return kFailure;
    // Some toolkits accept the call and change nothing: only the text read back counts.
    auto text = fetchWholeText(channel, path);
    if (!text) return kCannotComplete;
    return *text == value ? 0 : kFailure;
  }

  const RequestDeadline& deadline_;
  ApplicationTransport transport_;
  AccessibilityBus bus_;
  std::map<std::string, std::shared_ptr<ApplicationLink>> links_;
  std::map<std::string, PropertyReads> propertyReads_;  // by bus name
  KeptFacts kept_;
  // What the walk may still record, as it said before its announcement; 0 when it said nothing.
  std::size_t recordsAllowed_ = 0;
  // The objects asked about ahead of the walk that it has not reached yet.
  std::unordered_set<ObjectRef, ObjectRefHash> askedAhead_;
  // The top levels of each application whose child list was read, by its bus name: what tells
  // a window from a frame inside one. Kept for the request, since what a request acts on was
  // found from its application.
  std::map<std::string, std::unordered_set<ObjectRef, ObjectRefHash>> topLevels_;
  WebContentWake webContent_;
  FactsEntry entryOf_ = [this](const ObjectRef& object) -> ElementFacts& {
    return kept_.entryOf(object);
  };
};

}  // namespace

std::unique_ptr<AtspiAccessibility> makeAtspiAccessibility(const RequestDeadline& deadline,
                                                           ApplicationTransport transport) {
  return std::make_unique<AtspiBackend>(deadline, transport);
}

}  // namespace helper::platform::linux_desktop
