// Running a program to its end from a test: the desktop and sound-server scripts, small
// commands.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace helper::testing {

// Waits for a child, retrying on EINTR; its exit status, or -1 when it did not exit normally
// or cannot be waited for.
inline int exitStatusOf(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program (a name without a slash is looked up in PATH) with this process's
// environment and standard streams, and waits for it; its exit status, or -1 when it could not
// start or did not exit normally.
inline int runProgram(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) {
    return -1;
  }
  return exitStatusOf(pid);
}

}  // namespace helper::testing
