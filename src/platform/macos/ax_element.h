// Elements of the accessibility API behind the seam's Element handle.
//
// Error rule: a handle that this backend did not make reads as no element; nothing fails.
#pragma once

#include "platform/accessibility.h"
#include "platform/macos/cf_ref.h"

#include <ApplicationServices/ApplicationServices.h>

#include <cstddef>

namespace helper::platform::macos {

// One AXUIElementRef, released with the last handle; identity is CFEqual, not the pointer.
class AxElement final : public ElementObject {
 public:
  explicit AxElement(CfRef<AXUIElementRef> ref) : ref_(std::move(ref)) {}
  bool sameObject(const ElementObject& other) const override;
  // CFHash, which agrees with CFEqual.
  std::size_t identityHash() const override;
  // The platform's reference, owned by this object.
  AXUIElementRef get() const { return ref_.get(); }

 private:
  CfRef<AXUIElementRef> ref_;
};

// A handle owning the reference; an empty handle for null.
Element elementFor(CfRef<AXUIElementRef> ref);

// The platform's reference behind a handle, or null for an empty handle or one made elsewhere.
AXUIElementRef axElementOf(const Element& element);

}  // namespace helper::platform::macos
