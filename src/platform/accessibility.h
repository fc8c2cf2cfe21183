// The accessibility area of the platform: elements of other applications, their
// attributes and actions, and this process's accessibility permission.
//
// Error rule: requests that the platform answers with a result code return that
// code (0 is success); nothing here throws or ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace helper::platform {

// The platform's result code of an accessibility request; 0 means success.
using AccessibilityCode = std::int32_t;

// AccessibilityCode constants: the failures a backend answers with, one set for every backend
// and the logic. The values are those of the macOS accessibility API (AXError), whose
// vocabulary the seam speaks.
inline constexpr AccessibilityCode kFailure = -25200;
inline constexpr AccessibilityCode kCannotComplete = -25204;  // timed out, gone, garbled
inline constexpr AccessibilityCode kAttributeUnsupported = -25205;
inline constexpr AccessibilityCode kActionUnsupported = -25206;
inline constexpr AccessibilityCode kNoValue = -25212;

// One interface object of another application, as a backend holds it.
class ElementObject {
 public:
  virtual ~ElementObject() = default;
  // Whether both objects denote the same interface object (not the same handle).
  virtual bool sameObject(const ElementObject& other) const = 0;
  // A hash of what makes the object itself: objects that are sameObject hash alike.
  virtual std::size_t identityHash() const = 0;
};

// A counted reference to an element: a copy retains, destruction releases.
class Element {
 public:
  Element() = default;
  explicit Element(std::shared_ptr<const ElementObject> object) : object_(std::move(object)) {}

  // Whether this handle refers to an element at all.
  explicit operator bool() const { return object_ != nullptr; }
  // The backend's object behind the handle; null for an empty handle.
  const ElementObject* object() const { return object_.get(); }
  // The equality test of the platform: two handles of the same interface object are equal.
  friend bool operator==(const Element& a, const Element& b) {
    if (!a.object_ || !b.object_) return a.object_ == b.object_;
    return a.object_ == b.object_ || a.object_->sameObject(*b.object_);
  }
  // A hash consistent with the equality test; 0 for an empty handle.
  std::size_t identityHash() const { return object_ ? object_->identityHash() : 0; }

 private:
  std::shared_ptr<const ElementObject> object_;
};

// Hashes elements by identity, for sets of elements keyed by the equality test.
struct ElementIdentityHash {
  std::size_t operator()(const Element& element) const { return element.identityHash(); }
};

// A value of a kind the logic does not read (a point, a range, a nested list...).
struct OtherValue {
  friend bool operator==(const OtherValue&, const OtherValue&) = default;
};

// One entry of a list-valued attribute. A list nested inside a list arrives as OtherValue,
// which keeps every value one level deep whatever the target application sends.
using AttributeItem = std::variant<std::string, double, bool, Element, OtherValue>;
using AttributeList = std::vector<AttributeItem>;

// A loosely typed attribute value. Strings are UTF-8 as the backend received them.
using AttributeValue = std::variant<std::string, double, bool, AttributeList, Element, OtherValue>;

// The answer to an attribute request: a code, and with code 0 a value or nothing.
struct AttributeResult {
  AccessibilityCode code = 0;
  std::optional<AttributeValue> value;
};

// The answer to a settable test: a code and the flag (false unless the platform set it).
struct SettableResult {
  AccessibilityCode code = 0;
  bool settable = false;
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // Whether this process may use the accessibility API; shows nothing to the user.
  virtual bool isProcessTrusted() = 0;
  // The same answer; asks the platform to show its permission prompt when not yet trusted.
  virtual bool isProcessTrustedWithPrompt() = 0;
  // Says that the logic asks isProcessTrusted soon. A backend may start finding the answer
  // now, beside what the logic does meanwhile, and give it to that call; this default asks
  // nothing ahead.
  virtual void willCheckTrust() {}

  // The element for the whole application with this process id; never fails.
  virtual Element applicationElement(std::int32_t pid) = 0;

  // Says that the walker reads these elements next, through these very handles, each in its
  // turn, for all that it records (role, subrole, title, value, action names, settable test,
  // children). A backend may ask for all of that now, together, and answer those reads from
  // what it got; this default asks nothing ahead, and every read then asks the platform when
  // it is made.
  //
  // Freshness: what was asked ahead answers the reads of those elements only while the logic
  // reads no other element. The first read of an element it was not told of, an action or a
  // value change drops all of it, so that the checks before an action, never announced, read
  // each element as it is when they read it.
  virtual void willReadFacts([[maybe_unused]] const std::vector<Element>& elements) {}
  // Says how many records the walk may still make, those of the elements it announces next
  // included (told just before willReadFacts). A backend may then ask ahead about what lies
  // below the announced elements, as long as what it asked ahead and the walk has not reached
  // stays within what the walk may still record; this default asks nothing ahead.
  virtual void willRecordAtMost([[maybe_unused]] std::size_t records) {}
  // Says that the walker reads the role of each of these elements next, through these very
  // handles, to order them (a child list longer than the records still allowed), and then
  // announces those it may record (willReadFacts); the same freshness rule holds. A backend
  // may ask for those roles alone now; this default announces the elements for all they hold,
  // for a backend that asks for all of an element at once.
  virtual void willReadRoles(const std::vector<Element>& elements) { willReadFacts(elements); }
  // Sets how long requests through this element wait for the target; the code it returns.
  virtual AccessibilityCode setMessagingTimeout(const Element& element, float seconds) = 0;

  // The value of a named attribute, or the failure code.
  virtual AttributeResult attributeValue(const Element& element, const std::string& name) = 0;
  // The element's action names as the platform gives them (expected: a list of strings).
  virtual AttributeResult actionNames(const Element& element) = 0;
  // Whether the named attribute can be set on the element.
  virtual SettableResult isAttributeSettable(const Element& element, const std::string& name) = 0;

  // Performs the named action; the result code.
  virtual AccessibilityCode performAction(const Element& element, const std::string& action) = 0;
  // Sets the named attribute to a string; the result code.
  virtual AccessibilityCode setAttributeValue(const Element& element, const std::string& name,
                                              const std::string& value) = 0;
  // Sets the named attribute to a Boolean; the result code. This default answers
  // kAttributeUnsupported, for a platform whose elements have no Boolean attribute to set.
  virtual AccessibilityCode setBooleanAttribute([[maybe_unused]] const Element& element,
                                                [[maybe_unused]] const std::string& name,
                                                [[maybe_unused]] bool value) {
    return kAttributeUnsupported;
  }
};

}  // namespace helper::platform
