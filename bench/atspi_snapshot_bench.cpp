// AT-SPI snapshot benchmark: the snapshot walk of a running application (windows first, then
// the application, with the logic's own walker and bounds) through the Linux accessibility
// area, in process so that its D-Bus traffic can be counted. Each run connects afresh, as a
// helper process does. Reports the median wall time, the records, and the D-Bus calls and
// rounds of calls per record.
//
// Usage: atspi_snapshot_bench <pid> [runs, default 10] [--records]
//   (run under the desktop's environment; --records prints the last run's records as JSON)
#include "accessibility/element_record.h"
#include "accessibility/readers.h"
#include "accessibility/walker.h"
#include "platform/linux/atspi/atspi_accessibility.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace helper;

struct Run {
  double milliseconds = 0;
  std::vector<accessibility::ElementRecord> records;
  platform::freedesktop::TransportCounts counts;
};

Run snapshotOnce(std::int32_t pid) {
  auto start = std::chrono::steady_clock::now();
  auto backend = platform::freedesktop::makeAtspiAccessibility();
  Run run;
  if (!backend->isProcessTrusted()) return run;
  auto application = backend->applicationElement(pid);
  backend->setMessagingTimeout(application, 2.0F);
  std::vector<platform::Element> visited;
  auto windows =
      accessibility::elementList(accessibility::attribute(*backend, application, "AXWindows"));
  for (std::size_t j = 0; j < windows.size() && j < 20; ++j) {
    accessibility::walk(*backend, windows[j], {-1, static_cast<std::int64_t>(j)}, 2, "",
                        run.records, visited);
  }
  accessibility::walk(*backend, application, {}, 0, "", run.records, visited);
  run.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.counts = backend->transportCounts();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stdout, "usage: atspi_snapshot_bench <pid> [runs] [--records]\n");
    return 2;
  }
  auto pid = static_cast<std::int32_t>(std::atoi(argv[1]));
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  bool printRecords = argc > 3 && std::strcmp(argv[3], "--records") == 0;
  std::vector<double> times;
  Run last;
  for (int i = 0; i < runs; ++i) {
    last = snapshotOnce(pid);
    times.push_back(last.milliseconds);
  }
  std::sort(times.begin(), times.end());
  double records = double(std::max<std::size_t>(1, last.records.size()));
  std::fprintf(stdout,
               "{\"medianMs\": %.1f, \"minMs\": %.1f, \"records\": %zu, \"callsPerRecord\": %.2f, "
               "\"roundsPerRecord\": %.2f}\n",
               times[times.size() / 2], times.front(), last.records.size(),
               double(last.counts.calls) / records, double(last.counts.rounds) / records);
  if (printRecords) {
    for (const auto& record : last.records) {
      std::fprintf(stdout, "%s\n", accessibility::recordJson(record).dump().c_str());
    }
  }
  return 0;
}
