// The value hash of one large value: `valueHash` of a simulated element whose "AXValue" is a
// string of 50 MB, the machine set up before the clock starts. Reports the median time and
// the throughput; the simulated read itself (a copy of the value) is part of it, as a real
// attribute read is.
//
// Usage: hash_bench [megabytes, default 50] [runs, default 9]
#include "accessibility/readers.h"
#include "platform/simulated/simulated_platform.h"
#include "support/sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  std::string value(megabytes * 1'000'000, '\0');
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
  nlohmann::json fixture = {
      {"apps", {{{"pid", 42}, {"element", {{"attributes", {{"AXValue", value}}}}}}}}};
  auto platform = helper::platform::simulated::makeSimulatedPlatform(
      helper::platform::simulated::Desktop::fromText(fixture.dump()));
  auto& accessibility = platform->accessibility();
  auto element = accessibility.applicationElement(42);

  // The median time of one call of what, over the runs.
  std::string hash;
  auto medianOf = [&](auto what) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      hash = what();
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
  };
  double whole = medianOf([&] { return helper::accessibility::valueHash(accessibility, element); });
  std::printf("valueHash of a %zu MB value, median of %d runs: %.1f ms (%.0f MB/s)\n", megabytes,
              runs, whole * 1000, static_cast<double>(megabytes) / whole);
  double digest = medianOf([&] { return helper::support::sha256Hex(value); });
  std::printf("  of which SHA-256 of the bytes: %.1f ms (%.0f MB/s)\n", digest * 1000,
              static_cast<double>(megabytes) / digest);
  std::printf("  hash %s\n", hash.c_str());
  return 0;
}
