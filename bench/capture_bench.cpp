// A 12,000,000-byte window capture, end to end: the helper started with the request, its
// stand-in capture tool handing over the file, the answer line written to a file, the helper
// ended. Compares the wall time with `base64 -w0` of the same file and the helper's peak
// resident memory (all of the process) with the file's size.
//
// The stand-in (capture_stand_in) links the prepared image into the capture directory: a copy
// of 12 MB by the stand-in itself (reported too) is the tool's work, not the helper's, and on a
// disk-backed temporary directory costs about as much as the whole of `base64 -w0`.
// Goals: at most 1.2x the time of `base64 -w0`, at most 1.3x the file's size in memory. Run it
// on two cores too: `taskset -c 0,1 capture_bench`.
// Usage: capture_bench [runs]   (exit status 1 when the answer is wrong or a directory is left)
#include "process_timer.h"

#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using helper::bench::median;
using helper::bench::timeProcess;

constexpr std::size_t kFileBytes = 12'000'000;

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::string pattern = (fs::temp_directory_path() / "capture-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  fs::path dir = pattern;
  fs::create_directory(dir / "tmp");

  {
    // Content does not matter to either side; random bytes keep it honest. Written a piece at a
    // time: posix_spawn starts a process in this one's memory, and the peak the system reports
    // for it includes this process's own peak so far, not only what it holds at the time.
    std::ofstream file(dir / "image.png", std::ios::binary);
    std::mt19937 random(7);
    std::string piece(64 * 1024, '\0');
    for (std::size_t written = 0; written < kFileBytes; written += piece.size()) {
      piece.resize(std::min(piece.size(), kFileBytes - written));
      for (auto& byte : piece) byte = static_cast<char>(random());
      file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
  }
  std::string image = (dir / "image.png").string();
  // The stand-in finds the image beside the name it is called by.
  for (const char* tool : {"link-tool", "copy-tool"})
    fs::create_symlink(STAND_IN_BINARY, dir / tool);
  nlohmann::json fixture = {
      {"session", {{"kCGSSessionOnConsoleKey", true}, {"kCGSessionLoginDoneKey", true}}},
      {"accessibilityTrusted", true},
      {"screenCaptureAllowed", true},
      // A pid above any Linux gives, so the helper's own can never be the target's.
      {"helper", {{"pid", 4194304}}},
      {"apps", {{{"pid", 4242}, {"bundleId", "com.example.Editor"}, {"name", "Editor"}}}},
      {"windowList", {{{"kCGWindowOwnerPID", 4242}, {"kCGWindowNumber", 101}}}},
      {"temporaryDirectory", (dir / "tmp").string()},
      {"screenCaptureTool", (dir / "link-tool").string()}};
  write(dir / "desktop.json", fixture.dump());
  fixture["screenCaptureTool"] = (dir / "copy-tool").string();
  write(dir / "copying.json", fixture.dump());
  write(dir / "request.json",
        R"({"operation":"screenshot","pid":4242,"bundleId":"com.example.Editor","windowId":101})");

  std::vector<double> helperSeconds, copyingSeconds, base64Seconds;
  long peakKilobytes = 0;
  bool correct = true;
  for (int run = 0; run < runs; ++run) {
    // Interleaved, so that all three see the same machine load.
    ::setenv("SIMULATED_DESKTOP", (dir / "desktop.json").c_str(), 1);
    auto helper = timeProcess({HELPER_BINARY}, dir / "request.json", dir / "answer.jsonl");
    ::setenv("SIMULATED_DESKTOP", (dir / "copying.json").c_str(), 1);
    auto copying = timeProcess({HELPER_BINARY}, dir / "request.json", dir / "copied.jsonl");
    auto encoder = timeProcess({"base64", "-w0", image}, "/dev/null", dir / "base64.txt");
    if (helper.status != 0 || copying.status != 0 || encoder.status != 0) correct = false;
    helperSeconds.push_back(helper.wallSeconds);
    copyingSeconds.push_back(copying.wallSeconds);
    base64Seconds.push_back(encoder.wallSeconds);
    peakKilobytes = std::max({peakKilobytes, helper.peakResidentKb, copying.peakResidentKb});
  }
  // One line, and the same object whatever the order of its keys.
  nlohmann::json expected = {{"base64", contentsOf(dir / "base64.txt")}, {"mime", "image/png"}};
  for (const char* file : {"answer.jsonl", "copied.jsonl"}) {
    std::string answer = contentsOf(dir / file);
    if (answer.empty() || answer.find('\n') != answer.size() - 1 ||
        nlohmann::json::parse(answer, nullptr, false) != expected) {
      correct = false;
    }
  }
  if (!fs::is_empty(dir / "tmp")) correct = false;
  fs::remove_all(dir);

  double helperTime = median(helperSeconds), base64Time = median(base64Seconds);
  double copyingTime = median(copyingSeconds);
  double timeRatio = helperTime / base64Time;
  double memoryRatio = static_cast<double>(peakKilobytes) * 1024.0 / kFileBytes;
  bool timeMet = timeRatio <= 1.2, memoryMet = memoryRatio <= 1.3;
  std::printf("capture of %zu bytes, median of %d runs\n", kFileBytes, runs);
  std::printf("  helper        %8.1f ms\n", helperTime * 1000);
  std::printf("  base64 -w0    %8.1f ms\n", base64Time * 1000);
  std::printf("  time ratio    %8.2f x   (goal <= 1.20: %s)\n", timeRatio,
              timeMet ? "met" : "missed");
  std::printf("  with a stand-in that copies the image: %.1f ms, %.2f x\n", copyingTime * 1000,
              copyingTime / base64Time);
  std::printf("  peak memory   %8.1f MiB\n", static_cast<double>(peakKilobytes) / 1024.0);
  std::printf("  memory ratio  %8.2f x   (goal <= 1.30: %s)\n", memoryRatio,
              memoryMet ? "met" : "missed");
  if (!correct) std::printf("  the answer was wrong or a directory was left behind\n");
  return correct ? 0 : 1;
}
