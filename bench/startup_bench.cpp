// Start-up cost: a "permissions" request end to end against starting /bin/true.
//
// Usage: startup_bench [runs] [desktop.json]
// Without a desktop the helper plays the empty machine; with one, it loads that fixture.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "process_timer.h"

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 500;
  if (argc > 2) setenv("SIMULATED_DESKTOP", argv[2], 1);
  std::string request = "/tmp/startup-bench-request.json";
  std::ofstream(request) << R"({"operation":"permissions"})";
  std::vector<double> helper, baseline;
  for (int i = 0; i < runs + 20; ++i) {
    // Interleaved, so that both see the same machine load; the first 20 warm the caches.
    auto h = helper::bench::timeProcess({HELPER_BINARY}, request);
    auto b = helper::bench::timeProcess({"/bin/true"}, request);
    if (h.status != 0) {
      std::fprintf(stderr, "the helper failed with status %d\n", h.status);
      return 1;
    }
    if (i >= 20) {
      helper.push_back(h.wallSeconds);
      baseline.push_back(b.wallSeconds);
    }
  }
  double h = helper::bench::median(helper) * 1e6, b = helper::bench::median(baseline) * 1e6;
  std::printf("desktop: %s\n", argc > 2 ? argv[2] : "empty");
  std::printf("permissions request: median %.0f us\n/bin/true:           median %.0f us\n", h, b);
  std::printf("ratio: %.2fx (goal: at most 2x)\n", h / b);
  std::remove(request.c_str());
  return 0;
}
