#include "platform/macos/mac_workspace.h"

#include "platform/macos/cf_strings.h"

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

namespace helper::platform::macos {
namespace {

static_assert(kRegularActivationPolicy == NSApplicationActivationPolicyRegular);

// The text of a Foundation string, taken from its UTF-16 units; nothing for nil.
std::optional<std::string> textOf(NSString* string) {
  if (!string) return std::nullopt;
  return utf8FromCfString((__bridge CFStringRef)string);
}

RunningApplication recordOf(NSRunningApplication* application) {
  RunningApplication record;
  record.pid = application.processIdentifier;
  record.bundleId = textOf(application.bundleIdentifier);
  record.localizedName = textOf(application.localizedName);
  record.activationPolicy = static_cast<std::int64_t>(application.activationPolicy);
  return record;
}

class MacWorkspace final : public Workspace {
 public:
  std::vector<RunningApplication> runningApplications() override {
    @autoreleasepool {
      std::vector<RunningApplication> records;
      for (NSRunningApplication* application in NSWorkspace.sharedWorkspace.runningApplications) {
        records.push_back(recordOf(application));
      }
      return records;
    }
  }

  std::optional<RunningApplication> runningApplication(std::int32_t pid) override {
    @autoreleasepool {
      NSRunningApplication* application =
          [NSRunningApplication runningApplicationWithProcessIdentifier:pid];
      if (!application) return std::nullopt;
      return recordOf(application);
    }
  }

  std::optional<std::string> mainBundleIdentifier() override {
    @autoreleasepool {
      // A bare tool has one from the Info.plist embedded in its executable.
      return textOf(NSBundle.mainBundle.bundleIdentifier);
    }
  }

  std::int32_t processIdentifier() override {
    @autoreleasepool {
      return NSProcessInfo.processInfo.processIdentifier;
    }
  }
};

}  // namespace

std::unique_ptr<Workspace> makeMacWorkspace() { return std::make_unique<MacWorkspace>(); }

}  // namespace helper::platform::macos
