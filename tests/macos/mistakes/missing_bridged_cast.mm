// A Foundation string handed to Core Foundation without a bridged cast.
#import <Foundation/Foundation.h>

CFIndex lengthOf(NSString* string) {
#ifdef MISTAKE
  return CFStringGetLength((CFStringRef)string);
#else
  return CFStringGetLength((__bridge CFStringRef)string);
#endif
}
