// A C string where the accessibility API takes a CFStringRef.
#include <ApplicationServices/ApplicationServices.h>

AXError press(AXUIElementRef element, CFStringRef action) {
#ifdef MISTAKE
  (void)action;
  return AXUIElementPerformAction(element, "AXPress");
#else
  return AXUIElementPerformAction(element, action);
#endif
}
