// Live dictation of a recording with the real helper: from the request to {"ready": true}
// (model load and microphone start) and from the end of the recording to the final text.
// Runs under a desktop and a sound server already set up: run bench/dictation_bench.sh.
// Run: dictation_bench [runs]
#include "process_timer.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kRecording = "/usr/share/pocketsphinx/test/data/goforward.raw";

double millisBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int runAndWait(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct DictationTiming {
  double readyMs = 0;  // request written to "ready" read
  double finalMs = 0;  // end of the recording to the final text read
  bool ok = false;
};

DictationTiming timeDictation() {
  int input[2], output[2];
  if (pipe(input) != 0 || pipe(output) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  char* argv[] = {const_cast<char*>(HELPER_BINARY), nullptr};
  auto requested = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, HELPER_BINARY, &actions, nullptr, argv, environ) != 0) return {};
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(output[1]);
  std::string request = R"({"operation":"dictate"})";
  if (write(input[1], request.data(), request.size()) < 0) return {};
  close(input[1]);

  DictationTiming timing;
  Clock::time_point recordingEnded{};
  std::thread player;
  std::string pending;
  char chunk[4096];
  for (ssize_t got; (got = read(output[0], chunk, sizeof chunk)) > 0;) {
    pending.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      auto line = nlohmann::json::parse(pending.substr(0, end), nullptr, false);
      pending.erase(0, end + 1);
      if (line.contains("ready")) {
        timing.readyMs = millisBetween(requested, Clock::now());
        // paplay returns once the recording has drained into the sink, which is when the last
        // of it reaches the default source (the sink renders about 2 s late, paplay's return
        // with it). Now and then paplay returns about 2 s later still, which only makes the
        // final text look earlier: the largest figure of a series is the one to go by.
        player = std::thread([&recordingEnded] {
          runAndWait(
              {"paplay", "--raw", "--format=s16le", "--rate=16000", "--channels=1", kRecording});
          recordingEnded = Clock::now();
        });
      } else if (line.value("final", false)) {
        auto finalRead = Clock::now();
        player.join();
        timing.finalMs = millisBetween(recordingEnded, finalRead);
        timing.ok = line.value("text", "") == "go forward ten meters";
      }
    }
  }
  if (player.joinable()) player.join();
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  timing.ok = timing.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<double> ready, final;
  for (int run = 0; run < runs; ++run) {
    auto timing = timeDictation();
    if (!timing.ok) {
      std::printf("run %d did not end with the recording's final text\n", run);
      return 1;
    }
    ready.push_back(timing.readyMs);
    final.push_back(timing.finalMs);
  }
  std::printf("dictation of goforward.raw (2.79 s), %d runs\n", runs);
  std::printf("  request to {\"ready\":true}: median %.0f ms, max %.0f ms\n",
              helper::bench::median(ready), *std::max_element(ready.begin(), ready.end()));
  std::printf("  end of recording to final:  median %.0f ms, max %.0f ms\n",
              helper::bench::median(final), *std::max_element(final.begin(), final.end()));
  return 0;
}
