// The private directory one window capture is written into.
//
// Error rule: a directory that cannot be made is reported by made(); removal ignores failure.
#pragma once

#include "platform/files.h"

#include <string>

namespace helper::capture {

// The name every capture directory starts with.
inline constexpr const char* kCaptureDirectoryPrefix = "quenlark-capture-";

// A directory "quenlark-capture-" + a new UUID in the user's temporary directory, mode 0700,
// made without intermediate directories and owned by this object alone: destroying it
// removes the directory with its contents.
class CaptureDirectory {
 public:
  // Makes the directory; made() tells whether that worked. No other name is tried.
  explicit CaptureDirectory(platform::Files& files);
  ~CaptureDirectory();
  CaptureDirectory(const CaptureDirectory&) = delete;
  CaptureDirectory& operator=(const CaptureDirectory&) = delete;

  // Whether the directory was made (and so exists until this object is destroyed).
  bool made() const { return made_; }
  // The absolute path of a file inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  platform::Files& files_;
  std::string path_;
  bool made_ = false;
};

}  // namespace helper::capture
