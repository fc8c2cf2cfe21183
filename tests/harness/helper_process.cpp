#include "harness/helper_process.h"

#include "harness/machine_states.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace helper::testing {

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 0;
}

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::vector<std::string> HelperRun::lines() const {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(out.substr(start, end - start));
  }
  return result;
}

std::vector<nlohmann::json> HelperRun::objects() const {
  std::vector<nlohmann::json> result;
  for (const auto& line : lines()) result.push_back(nlohmann::json::parse(line, nullptr, false));
  return result;
}

HelperRun runHelper(const RunOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  // The flag belongs to the open pipe end, so the helper's standard input shares it.
  if (options.nonBlockingInput) ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
  // A second write end, to see whether the pipe is full; closed before the output is read.
  int outProbe = -1;
  if (options.nonBlockingFullOutput) {
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
    outProbe = ::fcntl(out[1], F_DUPFD_CLOEXEC, 0);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "SIMULATED_DESKTOP=", 18) != 0) environment.emplace_back(*entry);
  }
  if (options.desktop) environment.push_back("SIMULATED_DESKTOP=" + *options.desktop);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> command = options.wrapper;
  command.push_back(HELPER_BINARY);
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string& binary = command.front();

  // An ignored signal stays ignored across exec; everything else starts with its default.
  std::vector<struct sigaction> saved(options.ignoredSignals.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(options.ignoredSignals[i], &ignore, &saved[i]);
  }
  auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    ::sigaction(options.ignoredSignals[i], &saved[i], nullptr);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    closeFd(outProbe);
    throw std::runtime_error("cannot start " + binary);
  }

  if (options.onStarted) options.onStarted(pid);
  HelperRun run;
  // Write the request; the helper must not answer before standard input is closed.
  ::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  while (written < options.input.size()) {
    ssize_t count = ::write(in[1], options.input.data() + written, options.input.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  int inFd = in[1];
  auto closeAt = std::chrono::steady_clock::now() + options.holdInputOpen;
  if (options.holdInputOpen.count() == 0) closeFd(inFd);

  int outFd = out[0], errFd = err[0];
  if (options.closeOutput) closeFd(outFd);
  std::string pending;
  auto deadline = started + options.timeLimit;
  if (outProbe >= 0) {
    // Until the helper waits on a full pipe, or has ended (seen without reaping it): once
    // nothing more fits, the helper is either still writing or waiting for the host to read.
    for (;;) {
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          ended.si_pid == pid || std::chrono::steady_clock::now() >= deadline) {
        break;
      }
      pollfd room{outProbe, POLLOUT, 0};
      if (::poll(&room, 1, 0) == 0 && processState(pid) == 'S') break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    closeFd(outProbe);
  }
  while (outFd >= 0 || errFd >= 0) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      ::kill(pid, SIGKILL);
      run.timedOut = true;
      break;
    }
    auto until = inFd >= 0 ? std::min(closeAt, deadline) : deadline;
    int timeout = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    ::poll(fds, 2, timeout);
    if (inFd >= 0 && std::chrono::steady_clock::now() >= closeAt) closeFd(inFd);
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? outFd : errFd;
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count <= 0) {
        closeFd(fd);
        continue;
      }
      (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(count));
      if (i == 0 && options.onLine) {
        pending.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
          options.onLine(pending.substr(0, end));
          pending.erase(0, end + 1);
        }
      }
    }
  }
  closeFd(inFd);
  closeFd(outFd);
  closeFd(errFd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // The helper never writes to standard error, whatever it was asked.
  if (!options.standardErrorMayHaveText) {
    EXPECT_EQ(run.err, "") << "standard error of the run with: " << options.input.substr(0, 200);
  }
  return run;
}

HelperRun runHelper(const nlohmann::json& request, const std::optional<std::string>& desktop) {
  RunOptions options;
  options.input = request.dump();
  options.desktop = desktop;
  return runHelper(options);
}

DesktopFixture::DesktopFixture(nlohmann::json fixture) {
  journalPath_ = dir_.file("journal.jsonl");
  if (!fixture.contains("journal")) fixture["journal"] = journalPath_;
  if (!fixture.contains("helper")) fixture["helper"] = {{"pid", kNoRealPid}};
  journalPath_ = fixture["journal"].get<std::string>();
  path_ = dir_.write("desktop.json", fixture.dump());
}

std::vector<nlohmann::json> DesktopFixture::journal() const {
  std::vector<nlohmann::json> result;
  std::ifstream in(journalPath_);
  for (std::string line; std::getline(in, line);) {
    result.push_back(nlohmann::json::parse(line, nullptr, false));
  }
  return result;
}

std::vector<nlohmann::json> DesktopFixture::events(const std::string& event) const {
  std::vector<nlohmann::json> result;
  for (auto& line : journal()) {
    if (line.value("event", "") == event) result.push_back(line);
  }
  return result;
}

}  // namespace helper::testing
