/* Stand-in for checks on Linux: the Core Graphics calls the macOS backend makes. */
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#if defined(__clang__)
#define STANDIN_MACOS(version) __attribute__((availability(macos, introduced = version)))
#else
#define STANDIN_MACOS(version)
#endif

#ifdef __cplusplus
extern "C" {
#endif
STANDIN_ASSUME_NONNULL_BEGIN

typedef uint32_t CGWindowID;
typedef uint32_t CGWindowListOption;
enum {
  kCGWindowListOptionOnScreenOnly = 1 << 0,
  kCGWindowListExcludeDesktopElements = 1 << 4,
};
enum { kCGNullWindowID = 0 };

STANDIN_CF_RETURNS_RETAINED CFDictionaryRef STANDIN_NULLABLE CGSessionCopyCurrentDictionary(void);
STANDIN_CF_RETURNS_RETAINED CFArrayRef STANDIN_NULLABLE
CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);
bool CGPreflightScreenCaptureAccess(void) STANDIN_MACOS(10.15);

STANDIN_ASSUME_NONNULL_END

#ifdef __cplusplus
}
#endif
