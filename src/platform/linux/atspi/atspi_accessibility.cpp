// Requests of the logic answered over AT-SPI2. Every read of an element is answered from its
// facts, asked in rounds of pipelined calls: for the elements the walker announces, at once
// and all together (one batch per application); for any other, when the logic turns to it.
// How long they answer is KeptFacts' rule. Actions and value changes drop every fact and read
// the element afresh.
#include "platform/linux/atspi/atspi_accessibility.h"

#include "platform/linux/atspi/accessibility_bus.h"
#include "platform/linux/atspi/application_link.h"
#include "platform/linux/atspi/atspi_mapping.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/element_facts_fetch.h"
#include "platform/linux/atspi/kept_facts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace helper::platform::linux_desktop {
namespace {

// Names of applications that do not answer are left empty after this long.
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
    if (!link_) return std::hash<const void*>{}(this);
    return std::hash<std::string>{}(object_.busName) * 31 + std::hash<std::string>{}(object_.path);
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

class AtspiBackend final : public AtspiAccessibility {
 public:
  bool isProcessTrusted() override { return bus_.reachable() && bus_.enabled(); }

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

  void willReadFacts(const std::vector<Element>& elements) override {
    // Those not asked yet, by the link of their application, in the order given.
    std::vector<std::pair<std::shared_ptr<ApplicationLink>, std::vector<ObjectRef>>> asked;
    std::set<ObjectRef> seen;
    for (const auto& element : elements) {
      auto target = atspiElementOf(element);
      if (!target || kept_.keptAhead(target->object()) || !seen.insert(target->object()).second) {
        continue;
      }
      auto group = std::find_if(asked.begin(), asked.end(), [target](const auto& entry) {
        return entry.first == target->link();
      });
      if (group == asked.end()) group = asked.insert(asked.end(), {target->link(), {}});
      group->second.push_back(target->object());
    }
    for (auto& [link, objects] : asked) {
      std::vector<std::string> paths;
      paths.reserve(objects.size());
      for (const auto& object : objects) paths.push_back(object.path);
      auto facts = fetchElementFacts(link->channel(), paths, link->busName());
      for (std::size_t i = 0; i < objects.size(); ++i) {
        kept_.keepAhead(std::move(objects[i]), std::move(facts[i]));
      }
    }
  }

  AttributeResult attributeValue(const Element& element, const std::string& name) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, {}};
    return attributeFrom(factsOf(*target), name, elementMaker(target->link()));
  }

  AttributeResult actionNames(const Element& element) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, {}};
    return actionNamesFrom(factsOf(*target));
  }

  SettableResult isAttributeSettable(const Element& element, const std::string& name) override {
    auto target = atspiElementOf(element);
    if (!target) return {kCannotComplete, false};
    if (name != "AXValue") return {0, false};
    const auto& facts = factsOf(*target);
    if (!facts.interfaces || !facts.states) return {kCannotComplete, false};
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
    BusChannel names{bus_.bus(), "", kNameTimeoutMicros};
    BusBatch batch(names);
    for (std::size_t i = 0; i < registered.size(); ++i) {
      batch.callAt(registered[i].root.busName, registered[i].root.path,
                   "org.freedesktop.DBus.Properties", "Get",
                   propertyOf("org.a11y.atspi.Accessible", "Name"),
                   [&applications, i](sd_bus_message* reply) {
                     applications[i].name = readStringProperty(reply).value_or("");
                   });
    }
    batch.run();
    return applications;
  }

 private:
  std::shared_ptr<ApplicationLink> linkNamed(const std::string& busName,
                                             std::uint64_t timeoutMicros) {
    auto& link = links_[busName];
    if (!link) link = std::make_shared<ApplicationLink>(bus_.bus(), busName, timeoutMicros);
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

  // The facts of the element the logic is reading: those kept, else asked now.
  const ElementFacts& factsOf(const AtspiElement& element) {
    if (auto kept = kept_.forRead(element.object())) return *kept;
    auto& link = *element.link();
    return kept_.keepForRead(
        element.object(), fetchElementFacts(link.channel(), element.object().path, link.busName()));
  }

  AccessibilityCode perform(const AtspiElement& element, const std::string& action) {
    auto& link = *element.link();
    auto& channel = link.channel();
    auto facts = fetchElementFacts(channel, element.object().path, link.busName());
    if (!facts.role) return kCannotComplete;
    if (action == "AXPress") {
      auto index = pressActionIndex(facts);
      if (!index) return kActionUnsupported;
      auto position = static_cast<std::int32_t>(*index);
      auto reply = callAlone(channel, element.object().path, kActionInterface, "DoAction",
                             [position](sd_bus_message* message) {
                               return sd_bus_message_append_basic(message, 'i', &position);
                             });
      auto done = readBoolean(reply.get());
      if (!done) return kCannotComplete;
      return *done ? 0 : kFailure;
    }
    bool up = action == "AXScrollUpByPage";
    if (!up && action != "AXScrollDownByPage") return kActionUnsupported;
    if (!canScrollByPage(facts)) return kActionUnsupported;
    auto height = fetchHeight(channel, element.object().path);
    if (!height || *height <= 0) return kCannotComplete;
    const auto& bar = *facts.verticalScrollBar;
    double target = scrolledValue(bar, double(*height), up);
    auto reply = callAlone(channel, bar.object.path, "org.freedesktop.DBus.Properties", "Set",
                           [target](sd_bus_message* message) {
                             return sd_bus_message_append(message, "ssv", kValueInterface,
                                                          "CurrentValue", "d", target);
                           });
    return reply ? 0 : kCannotComplete;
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
    auto readBack = callAlone(
        channel, path, kTextInterface, "GetText",
        [](sd_bus_message* message) { return sd_bus_message_append(message, "ii", 0, -1); });
    auto text = readString(readBack.get());
    if (!text) return kCannotComplete;
    return *text == value ? 0 : kFailure;
  }

  AccessibilityBus bus_;
  std::map<std::string, std::shared_ptr<ApplicationLink>> links_;
  KeptFacts kept_;
};

}  // namespace

std::unique_ptr<AtspiAccessibility> makeAtspiAccessibility() {
  return std::make_unique<AtspiBackend>();
}

}  // namespace helper::platform::linux_desktop
