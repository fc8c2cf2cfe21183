#include "platform/macos/ax_element.h"

namespace helper::platform::macos {

bool AxElement::sameObject(const ElementObject& other) const {
  auto element = dynamic_cast<const AxElement*>(&other);
  return element && CFEqual(ref_.get(), element->ref_.get());
}

std::size_t AxElement::identityHash() const { return CFHash(ref_.get()); }

Element elementFor(CfRef<AXUIElementRef> ref) {
  if (!ref) return {};
  return Element(std::make_shared<const AxElement>(std::move(ref)));
}

AXUIElementRef axElementOf(const Element& element) {
  auto object = dynamic_cast<const AxElement*>(element.object());
  return object ? object->get() : nullptr;
}

}  // namespace helper::platform::macos
