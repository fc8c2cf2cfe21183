// An accessibility area that passes every request on to another, for tests that watch or
// leave out some of them: each override stands in for one request.
#pragma once

#include "platform/accessibility.h"

#include <cstdint>
#include <string>
#include <vector>

namespace helper::testing {

class ForwardingAccessibility : public platform::Accessibility {
 public:
  explicit ForwardingAccessibility(platform::Accessibility& backend) : backend_(backend) {}

  bool isProcessTrusted() override { return backend_.isProcessTrusted(); }
  bool isProcessTrustedWithPrompt() override { return backend_.isProcessTrustedWithPrompt(); }
  platform::Element applicationElement(std::int32_t pid) override {
    return backend_.applicationElement(pid);
  }
  platform::AccessibilityCode setMessagingTimeout(const platform::Element& element,
                                                  float seconds) override {
    return backend_.setMessagingTimeout(element, seconds);
  }
  void willRecordAtMost(std::size_t records) override { backend_.willRecordAtMost(records); }
  void willReadFacts(const std::vector<platform::Element>& elements) override {
    backend_.willReadFacts(elements);
  }
  void willReadRoles(const std::vector<platform::Element>& elements) override {
    backend_.willReadRoles(elements);
  }
  platform::AttributeResult attributeValue(const platform::Element& element,
                                           const std::string& name) override {
    return backend_.attributeValue(element, name);
  }
  platform::AttributeResult actionNames(const platform::Element& element) override {
    return backend_.actionNames(element);
  }
  platform::SettableResult isAttributeSettable(const platform::Element& element,
                                               const std::string& name) override {
    return backend_.isAttributeSettable(element, name);
  }
  platform::AccessibilityCode performAction(const platform::Element& element,
                                            const std::string& action) override {
    return backend_.performAction(element, action);
  }
  platform::AccessibilityCode setAttributeValue(const platform::Element& element,
                                                const std::string& name,
                                                const std::string& value) override {
    return backend_.setAttributeValue(element, name, value);
  }
  platform::AccessibilityCode setBooleanAttribute(const platform::Element& element,
                                                  const std::string& name, bool value) override {
    return backend_.setBooleanAttribute(element, name, value);
  }

 protected:
  platform::Accessibility& backend() { return backend_; }

 private:
  platform::Accessibility& backend_;
};

}  // namespace helper::testing
