#include "platform/macos/mac_files.h"

#include "platform/posix/posix_files.h"

#import <Foundation/Foundation.h>

namespace helper::platform::macos {
namespace {

class MacFiles final : public posix::PosixFiles {
 public:
  // The per-user directory under /var/folders, whatever TMPDIR says; /tmp is shared between
  // users and not writable from inside a sandboxed host. "" when Foundation gives none.
  std::string temporaryDirectory() override {
    @autoreleasepool {
      NSURL* directory = NSFileManager.defaultManager.temporaryDirectory;
      const char* path = directory.fileSystemRepresentation;
      return path ? std::string(path) : std::string();
    }
  }

  std::string screenCaptureProgram() override { return "/usr/sbin/screencapture"; }
};

}  // namespace

std::unique_ptr<Files> makeMacFiles() { return std::make_unique<MacFiles>(); }

}  // namespace helper::platform::macos
