// Placeholder until the AT-SPI2 transport lands: nothing is trusted, every request fails.
#include "platform/linux/atspi/atspi_accessibility.h"

namespace helper::platform::freedesktop {
namespace {

constexpr AccessibilityCode kFailed = -1;

class UnreachableAccessibility final : public AtspiAccessibility {
 public:
  bool isProcessTrusted() override { return false; }
  bool isProcessTrustedWithPrompt() override { return false; }
  Element applicationElement(std::int32_t) override { return {}; }
  AccessibilityCode setMessagingTimeout(const Element&, float) override { return kFailed; }
  AttributeResult attributeValue(const Element&, const std::string&) override {
    return {kFailed, {}};
  }
  AttributeResult actionNames(const Element&) override { return {kFailed, {}}; }
  SettableResult isAttributeSettable(const Element&, const std::string&) override {
    return {kFailed, false};
  }
  AccessibilityCode performAction(const Element&, const std::string&) override { return kFailed; }
  AccessibilityCode setAttributeValue(const Element&, const std::string&,
                                      const std::string&) override {
    return kFailed;
  }
  std::vector<RegistryApplication> registryApplications() override { return {}; }
};

}  // namespace

std::unique_ptr<AtspiAccessibility> makeAtspiAccessibility() {
  return std::make_unique<UnreachableAccessibility>();
}

}  // namespace helper::platform::freedesktop
