// One of the process's descriptors (standard output or error, say) pointed at a file while this
// lives, then put back: for a library that writes to standard error unasked, and for tests that
// read what was written.
#pragma once

#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace helper::platform::posix {

class RedirectedDescriptor {
 public:
  // The file is made (or emptied) with mode 0600; when it cannot be opened nothing changes.
  RedirectedDescriptor(int target, const std::string& path)
      : target_(target), saved_(::fcntl(target, F_DUPFD_CLOEXEC, 0)) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!saved_ || !file || ::dup2(file.get(), target_) < 0) restore();
  }
  ~RedirectedDescriptor() { restore(); }
  RedirectedDescriptor(const RedirectedDescriptor&) = delete;
  RedirectedDescriptor& operator=(const RedirectedDescriptor&) = delete;

  // Puts the descriptor back now; later calls do nothing.
  void restore() {
    if (!saved_) return;
    ::dup2(saved_.get(), target_);
    saved_ = FileDescriptor();
  }

 private:
  int target_;
  FileDescriptor saved_;
};

}  // namespace helper::platform::posix
