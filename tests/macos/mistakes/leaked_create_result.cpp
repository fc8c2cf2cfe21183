// A Create result that is never released (static analyzer only).
#include <ApplicationServices/ApplicationServices.h>

AXError press(AXUIElementRef element) {
  const UInt8 bytes[] = {'A', 'X', 'P', 'r', 'e', 's', 's'};
  CFStringRef action =
      CFStringCreateWithBytes(kCFAllocatorDefault, bytes, 7, kCFStringEncodingUTF8, false);
  if (!action) return kAXErrorIllegalArgument;
  AXError code = AXUIElementPerformAction(element, action);
#ifndef MISTAKE
  CFRelease(action);
#endif
  return code;
}
