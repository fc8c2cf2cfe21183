#include "capture/capture_directory.h"

#include "support/uuid_text.h"

namespace helper::capture {
namespace {

// The temporary directory with the new directory's name as its last component.
std::string pathIn(std::string directory, const std::string& name) {
  if (directory.empty() || directory.back() != '/') directory.push_back('/');
  return directory + name;
}

}  // namespace

CaptureDirectory::CaptureDirectory(platform::Files& files)
    : files_(files),
      hold_(files.holdTermination()),
      path_(pathIn(files.temporaryDirectory(), kCaptureDirectoryPrefix + support::newUuidText())),
      made_(files_.createPrivateDirectory(path_)) {}

void CaptureDirectory::remove() {
  if (made_) files_.removeRecursively(path_);
  made_ = false;
  hold_.reset();
}

}  // namespace helper::capture
