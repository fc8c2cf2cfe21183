// Files and child processes on any POSIX system, shared by every backend.
#pragma once

#include "platform/files.h"

namespace helper::platform::posix {

class PosixFiles : public Files {
 public:
  // The system's temporary directory, /tmp.
  std::string temporaryDirectory() override;
  bool createPrivateDirectory(const std::string& path) override;
  void removeRecursively(const std::string& path) override;
  FileContents readFile(const std::string& path, std::size_t maxBytes) override;
  ChildOutcome runChild(const std::string& executable,
                        const std::vector<std::string>& arguments) override;
  std::unique_ptr<TerminationHold> holdTermination() override;
};

}  // namespace helper::platform::posix
