// An owner for Core Foundation objects: every Create/Copy result is held by one, so that each
// way out of a function releases what it obtained.
//
// Error rule: a null reference is a valid, empty owner; nothing here fails.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

namespace helper::platform::macos {

// Holds one reference to a Core Foundation object (any CF reference type): copies retain,
// destruction releases.
template <typename Ref>
class CfRef {
 public:
  CfRef() = default;
  ~CfRef() { reset(); }
  CfRef(const CfRef& other) : ref_(other.ref_) {
    if (ref_) CFRetain(ref_);
  }
  CfRef(CfRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CfRef& operator=(CfRef other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }

  // An owner of a reference the caller owns already (the result of a Create or Copy call).
  static CfRef adopt(Ref ref) { return CfRef(ref); }
  // An owner of one more reference to an object someone else owns (a Get result).
  static CfRef retain(Ref ref) {
    if (ref) CFRetain(ref);
    return CfRef(ref);
  }

  // The object, still owned by this owner; null when empty.
  Ref get() const { return ref_; }
  // Whether an object is held.
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  explicit CfRef(Ref ref) : ref_(ref) {}
  void reset() {
    if (ref_) CFRelease(ref_);
    ref_ = nullptr;
  }

  Ref ref_ = nullptr;
};

}  // namespace helper::platform::macos
