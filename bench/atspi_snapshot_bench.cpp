// AT-SPI snapshot benchmark of a running application: the "snapshot" request to the real
// native-helper, timed as whole processes, and the same walk (windows first, then the
// application, with the logic's own walker and bounds) through the Linux accessibility area
// in process, so that its D-Bus traffic can be counted; each in-process run connects afresh,
// as a helper process does. Reports median wall times, the records, and the D-Bus calls and
// rounds of calls per record.
//
// Usage: atspi_snapshot_bench <pid> <bundle id> [runs, default 10] [--records]
//   (run under the desktop's environment; --records prints the last walk's records as JSON)
#include "accessibility/element_record.h"
#include "atspi_snapshot_runs.h"
#include "process_timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace helper;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stdout, "usage: atspi_snapshot_bench <pid> <bundle id> [runs] [--records]\n");
    return 2;
  }
  auto pid = static_cast<std::int32_t>(std::atoi(argv[1]));
  std::string bundleId = argv[2];
  int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  bool printRecords = argc > 4 && std::strcmp(argv[4], "--records") == 0;
  double helperMs = bench::snapshotProcessMilliseconds(HELPER_BINARY, pid, bundleId, runs);
  std::vector<double> times;
  bench::WalkRun last;
  for (int i = 0; i < runs; ++i) {
    last = bench::walkOnce(pid, [] { return platform::linux_desktop::makeAtspiAccessibility(); });
    times.push_back(last.milliseconds);
  }
  double records = double(std::max<std::size_t>(1, last.records.size()));
  std::fprintf(stdout,
               "{\"helperProcessMs\": %.1f, \"walkMs\": %.1f, \"records\": %zu, "
               "\"callsPerRecord\": %.2f, \"roundsPerRecord\": %.2f}\n",
               helperMs, bench::median(times), last.records.size(),
               double(last.counts.calls) / records, double(last.counts.rounds) / records);
  if (printRecords) {
    for (const auto& record : last.records) {
      std::fprintf(stdout, "%s\n", accessibility::recordJson(record).dump().c_str());
    }
  }
  return 0;
}
