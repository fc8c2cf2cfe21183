// A call introduced after macOS 13 without an availability check (Apple target only).
#import <Foundation/Foundation.h>

void introducedLater(void) __attribute__((availability(macos, introduced = 14.0)));

void call() {
#ifdef MISTAKE
  introducedLater();
#else
  if (@available(macOS 14.0, *)) introducedLater();
#endif
}
