// A CFArrayRef variable where AXUIElementCopyAttributeValue writes a CFTypeRef.
#include <ApplicationServices/ApplicationServices.h>

AXError children(AXUIElementRef element, CFStringRef attribute) {
#ifdef MISTAKE
  CFArrayRef value = nullptr;
#else
  CFTypeRef value = nullptr;
#endif
  AXError code = AXUIElementCopyAttributeValue(element, attribute, &value);
  if (code == kAXErrorSuccess && value) CFRelease(value);
  return code;
}
