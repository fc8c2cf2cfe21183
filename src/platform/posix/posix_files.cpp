#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace helper::platform::posix {
namespace {

// An open file descriptor, closed on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Spawn attributes and file actions, destroyed on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    ready_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSetup() {
    if (ready_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attributesReady_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  bool ok() const { return ready_ && attributesReady_; }
  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool ready_ = false;
  bool attributesReady_ = false;
};

}  // namespace

std::string PosixFiles::temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory && *directory ? directory : "/tmp";
}

bool PosixFiles::createPrivateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return false;
  // The mode must not depend on the umask the host started the helper with.
  return ::chmod(path.c_str(), 0700) == 0;
}

void PosixFiles::removeRecursively(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

FileContents PosixFiles::readFile(const std::string& path, std::size_t maxBytes) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return {};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return {ReadStatus::tooLarge, {}};
  // The file may still grow while it is read: read at most one byte past the bound.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxBytes) break;
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2 + 4096));
    }
    ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return {};
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > maxBytes) return {ReadStatus::tooLarge, {}};
  bytes.resize(filled);
  return {ReadStatus::ok, std::move(bytes)};
}

ChildOutcome PosixFiles::runChild(const std::string& executable,
                                  const std::vector<std::string>& arguments) {
  SpawnSetup setup;
  if (!setup.ok()) return {};
  if (::posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, "/dev/null", O_WRONLY,
                                         0) != 0 ||
      ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY,
                                         0) != 0) {
    return {};
  }
  // The child starts with default signal handling whatever this process set.
  sigset_t all;
  sigfillset(&all);
  ::posix_spawnattr_setsigdefault(setup.attributes(), &all);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(setup.attributes(), &none);
  ::posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = -1;
  if (::posix_spawn(&child, executable.c_str(), setup.actions(), setup.attributes(), argv.data(),
                    environ) != 0) {
    return {};
  }
  int status = 0;
  for (;;) {
    pid_t waited = ::waitpid(child, &status, 0);
    if (waited == child) break;
    if (waited < 0 && errno != EINTR) return {true, -1};
  }
  if (!WIFEXITED(status)) return {true, -1};
  return {true, WEXITSTATUS(status)};
}

}  // namespace helper::platform::posix
