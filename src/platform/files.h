// The files-and-processes area of the platform: the user's temporary directory, private
// directories, bounded file reads, child processes and holding termination off around them.
//
// Error rule: every failure is an answer (false, a status, nothing); nothing here throws or
// writes to the helper's standard streams, and nothing ends the process but the end of a
// TerminationHold under which a termination signal arrived.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace helper::platform {

// How a bounded read ended.
enum class ReadStatus { ok, tooLarge, failed };

// Gives the elements a container grows by no value of their own: a read that fills megabytes
// of bytes then writes each of them once, not twice.
template <typename T>
struct UnsetOnGrowth : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UnsetOnGrowth<U>;
  };
  UnsetOnGrowth() = default;
  template <typename U>
  UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
};

using FileBytes = std::vector<char, UnsetOnGrowth<char>>;

// The result of a bounded read: the bytes when the status is ok.
struct FileContents {
  ReadStatus status = ReadStatus::failed;
  FileBytes bytes;
};

// How a child process ended: whether it started, and if so its exit status
// (a child ended by a signal has no exit status of 0).
struct ChildOutcome {
  bool started = false;
  int exitStatus = -1;
};

// While one lives, the termination signals (hang-up, interrupt, terminate) do not end the
// process at once: the first that arrives is kept, a child that runChild waits for meanwhile
// is ended at once (and still waited for), and destroying the hold ends the process as that
// signal would have (its default action), so that the owner can clean up first. A signal the
// host started the helper with ignored stays ignored. One hold at a time.
class TerminationHold {
 public:
  virtual ~TerminationHold() = default;
};

class Files {
 public:
  virtual ~Files() = default;

  // The user's temporary directory; it may not exist.
  virtual std::string temporaryDirectory() = 0;
  // The absolute path of the platform's window-capture program, which takes the arguments
  // "-x", "-l", a window number and the path of the PNG file to write.
  virtual std::string screenCaptureProgram() = 0;
  // Creates one directory with mode 0700, no intermediate directories; false when it
  // cannot be made, including when the path already exists.
  virtual bool createPrivateDirectory(const std::string& path) = 0;
  // Removes a path and everything below it; failures are ignored.
  virtual void removeRecursively(const std::string& path) = 0;
  // Reads a whole regular file of at most maxBytes bytes; tooLarge when it holds more,
  // without ever holding more than maxBytes + 1 bytes in memory; failed when it cannot be
  // opened, is a symbolic link or anything but a regular file, or a read fails.
  virtual FileContents readFile(const std::string& path, std::size_t maxBytes) = 0;
  // Runs an executable without a shell, standard input inherited, standard output and
  // standard error on the null device, and waits for it to end; not started when it cannot
  // be started.
  virtual ChildOutcome runChild(const std::string& executable,
                                const std::vector<std::string>& arguments) = 0;
  // Holds termination off until the returned hold is destroyed (see TerminationHold).
  virtual std::unique_ptr<TerminationHold> holdTermination() = 0;
};

}  // namespace helper::platform
