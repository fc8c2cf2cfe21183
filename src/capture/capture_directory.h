// The private directory one window capture is written into.
//
// Error rule: a directory that cannot be made is reported by made(); removal ignores failure.
#pragma once

#include "platform/files.h"

#include <memory>
#include <string>

namespace helper::capture {

// The name every capture directory starts with.
inline constexpr const char* kCaptureDirectoryPrefix = "quenlark-capture-";

// A directory "quenlark-capture-" + a new UUID in the user's temporary directory, mode 0700,
// made without intermediate directories and owned by this object alone: it is removed with
// its contents by remove() or on destruction, whichever comes first. From before it is made
// until it is removed, termination signals are held off (platform::TerminationHold): one that
// arrives meanwhile ends the process only once the directory is gone.
class CaptureDirectory {
 public:
  // Makes the directory; made() tells whether that worked. No other name is tried.
  explicit CaptureDirectory(platform::Files& files);
  ~CaptureDirectory() { remove(); }
  CaptureDirectory(const CaptureDirectory&) = delete;
  CaptureDirectory& operator=(const CaptureDirectory&) = delete;

  // Whether the directory was made (and so exists until it is removed).
  bool made() const { return made_; }
  // The absolute path of a file inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Removes the directory with its contents, then lets termination through: a termination
  // signal that arrived meanwhile ends the process here. Later calls do nothing.
  void remove();

 private:
  platform::Files& files_;
  std::unique_ptr<platform::TerminationHold> hold_;  // before the directory, after its removal
  std::string path_;
  bool made_ = false;
};

}  // namespace helper::capture
