// A property name that NSRunningApplication does not have.
#import <AppKit/AppKit.h>

NSString* _Nullable bundleOf(NSRunningApplication* application) {
#ifdef MISTAKE
  return application.bundleID;
#else
  return application.bundleIdentifier;
#endif
}
