// The attribute readers and the tree walker over trees the input describes: each element's
// answers (result codes, values of every kind, ill-formed and long texts, children that are
// new elements, earlier ones or no elements at all) are taken from the input when first asked
// and kept, so the tree stays the same while it is walked, cycles included. The walk must keep
// its bounds, write only well-formed text and never read the value or the children of an
// element that is private.
#include "accessibility/element_record.h"
#include "accessibility/readers.h"
#include "accessibility/walker.h"
#include "platform/accessibility.h"
#include "support/unicode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace helper;
using platform::AttributeItem;
using platform::AttributeList;
using platform::AttributeResult;
using platform::AttributeValue;
using platform::Element;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

class FuzzElement final : public platform::ElementObject {
 public:
  explicit FuzzElement(int id) : id(id) {}
  bool sameObject(const ElementObject& other) const override {
    auto fuzz = dynamic_cast<const FuzzElement*>(&other);
    return fuzz && fuzz->id == id;
  }
  std::size_t identityHash() const override { return std::hash<int>{}(id); }
  const int id;
};

constexpr const char* kNames[] = {"AXWindow",           "AXSecureTextField", "AXButton",
                                  "AXApplication",      "AXPress",           "AXScrollUpByPage",
                                  "AXScrollDownByPage", "AXTextField",       ""};
constexpr const char* kSecure = "AXSecureTextField";

class FuzzedAccessibility final : public platform::Accessibility {
 public:
  explicit FuzzedAccessibility(FuzzedDataProvider& input) : input_(input) {}

  Element element(int id) { return Element(std::make_shared<FuzzElement>(id)); }

  bool isProcessTrusted() override { return true; }
  bool isProcessTrustedWithPrompt() override { return true; }
  Element applicationElement(std::int32_t) override { return element(0); }
  platform::AccessibilityCode setMessagingTimeout(const Element&, float) override { return 0; }

  AttributeResult attributeValue(const Element& element, const std::string& name) override {
    int id = idOf(element);
    if (name == "AXValue" || name == "AXChildren") check(!isPrivate(id));
    return answer(id, name);
  }
  AttributeResult actionNames(const Element& element) override {
    return answer(idOf(element), "(actions)");
  }
  platform::SettableResult isAttributeSettable(const Element& element,
                                               const std::string& name) override {
    auto result = answer(idOf(element), "(settable)" + name);
    auto flag = result.value ? std::get_if<bool>(&*result.value) : nullptr;
    return {result.code, flag && *flag};
  }
  platform::AccessibilityCode performAction(const Element&, const std::string&) override {
    return 0;
  }
  platform::AccessibilityCode setAttributeValue(const Element&, const std::string&,
                                                const std::string&) override {
    return 0;
  }

  // Whether the element's role or subrole, as already answered, marks it private.
  bool isPrivate(int id) const {
    for (const char* name : {"AXRole", "AXSubrole"}) {
      auto found = answers_.find({id, name});
      if (found == answers_.end() || found->second.code != 0 || !found->second.value) continue;
      auto text = std::get_if<std::string>(&*found->second.value);
      if (text && support::firstGraphemes(*text, accessibility::kTextLimit) == kSecure) {
        return true;
      }
    }
    return false;
  }

 private:
  static int idOf(const Element& element) {
    auto fuzz = dynamic_cast<const FuzzElement*>(element.object());
    check(fuzz != nullptr);
    return fuzz->id;
  }

  AttributeResult answer(int id, const std::string& name) {
    auto key = std::pair(id, name);
    auto found = answers_.find(key);
    if (found == answers_.end()) found = answers_.emplace(key, fresh()).first;
    return found->second;
  }

  std::string text() {
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1:
      case 2:
        return input_.PickValueInArray(kNames);
      case 3:
        return std::string(kSecure) + input_.ConsumeRandomLengthString(4);
      case 4: {  // a text just past the cut, cheaply: a short piece repeated
        auto piece = input_.ConsumeRandomLengthString(4);
        std::string out;
        for (auto times = input_.ConsumeIntegralInRange(3990, 4010); times > 0; --times) {
          out += piece;
        }
        return out;
      }
      default:
        return input_.ConsumeRandomLengthString(64);
    }
  }

  AttributeItem item() {
    switch (input_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        return newOrOldElement();
      case 1:
        return text();
      case 2:
        return input_.ConsumeFloatingPoint<double>();
      case 3:
        return input_.ConsumeBool();
      case 4:
        return Element();  // a null element
      default:
        return platform::OtherValue{};
    }
  }

  Element newOrOldElement() {
    if (nextId_ > 1 && input_.ConsumeBool()) {
      return element(input_.ConsumeIntegralInRange(0, nextId_ - 1));
    }
    return element(nextId_++);
  }

  // A new answer; with the input used up, every request fails.
  AttributeResult fresh() {
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return {-25205, std::nullopt};
      case 1:
        return {input_.ConsumeIntegral<std::int32_t>(), std::nullopt};
      case 2:
        return {0, std::nullopt};
      case 3:
        return {0, AttributeValue(text())};
      case 4: {
        AttributeList list;
        for (auto count = input_.ConsumeIntegralInRange(0, 130); count > 0; --count) {
          list.push_back(item());
        }
        return {0, AttributeValue(std::move(list))};
      }
      case 5:
        return {0, AttributeValue(input_.ConsumeBool())};
      case 6:
        return {0, AttributeValue(newOrOldElement())};
      default:
        return {0, AttributeValue(platform::OtherValue{})};
    }
  }

  FuzzedDataProvider& input_;
  std::map<std::pair<int, std::string>, AttributeResult> answers_;
  int nextId_ = 1;
};

bool isLowerHex(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void checkText(const std::string& text) {
  check(support::isWellFormedUtf8(text));
  check(support::graphemeCount(text, accessibility::kTextLimit + 1) <= accessibility::kTextLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzedAccessibility fuzzed(input);
  auto application = fuzzed.applicationElement(1);

  // As the snapshot walks: the first 20 windows, then the application.
  std::vector<accessibility::ElementRecord> nodes;
  accessibility::VisitedElements visited;
  auto windows =
      accessibility::elementList(accessibility::attribute(fuzzed, application, "AXWindows"));
  for (const auto& window : windows) check(static_cast<bool>(window));
  for (std::size_t j = 0; j < std::min<std::size_t>(windows.size(), 20); ++j) {
    accessibility::walk(fuzzed, windows[j],
                        {accessibility::kWindowRoot, static_cast<std::int64_t>(j)}, 2, "", nodes,
                        visited);
  }
  accessibility::walk(fuzzed, application, {}, 0, "", nodes, visited);

  check(nodes.size() <= accessibility::kRecordLimit);
  for (const auto& record : nodes) {
    check(record.path.size() <= accessibility::kPathLimit);
    for (const auto* text : {&record.role, &record.title, &record.windowTitle, &record.value}) {
      checkText(*text);
    }
    for (const auto& name : record.scroll) {
      check(name == "AXScrollUpByPage" || name == "AXScrollDownByPage");
    }
    bool hidden = record.value == accessibility::kPrivateValue && record.valueHash.empty();
    check(hidden || isLowerHex(record.valueHash));
    if (hidden) {
      check(!record.editable);
      // Nothing below a private element is recorded. The windows are walked from their own
      // root, so window-rooted paths are below no application-rooted one.
      for (const auto& other : nodes) {
        bool below = other.path.size() > record.path.size() &&
                     std::equal(record.path.begin(), record.path.end(), other.path.begin()) &&
                     !(record.path.empty() && other.path.front() == accessibility::kWindowRoot);
        check(!below);
      }
    }
    (void)accessibility::recordJson(record).dump();
  }
  // The readers on their own, on an element the walk may or may not have met.
  int someId = input.ConsumeIntegralInRange(0, 3);
  auto some = fuzzed.element(someId);
  checkText(accessibility::text(fuzzed, some, "AXTitle"));
  if (!fuzzed.isPrivate(someId)) {
    check(isLowerHex(accessibility::valueHash(fuzzed, some)));
    for (const auto& child : accessibility::children(fuzzed, some)) {
      check(static_cast<bool>(child));
    }
  }
  return 0;
}
