// A selector that NSRunningApplication does not have.
#import <AppKit/AppKit.h>

NSRunningApplication* _Nullable applicationWith(pid_t pid) {
#ifdef MISTAKE
  return [NSRunningApplication runningApplicationWithProcessID:pid];
#else
  return [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
#endif
}
