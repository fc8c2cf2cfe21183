// A C++ bool where the accessibility API writes a Boolean.
#include <ApplicationServices/ApplicationServices.h>

bool settable(AXUIElementRef element, CFStringRef attribute) {
#ifdef MISTAKE
  bool flag = false;
#else
  Boolean flag = false;
#endif
  AXUIElementIsAttributeSettable(element, attribute, &flag);
  return flag;
}
