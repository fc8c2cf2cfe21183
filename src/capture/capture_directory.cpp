#include "capture/capture_directory.h"

#include "support/digest.h"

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
      path_(pathIn(files.temporaryDirectory(), kCaptureDirectoryPrefix + support::newUuidText())),
      made_(files_.createPrivateDirectory(path_)) {}

CaptureDirectory::~CaptureDirectory() {
  if (made_) files_.removeRecursively(path_);
}

}  // namespace helper::capture
