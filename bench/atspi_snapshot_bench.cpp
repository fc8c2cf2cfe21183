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
#include "accessibility/readers.h"
#include "accessibility/walker.h"
#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/atspi/bus_batch.h"
#include "process_timer.h"

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace helper;

struct Run {
  double milliseconds = 0;
  std::vector<accessibility::ElementRecord> records;
  platform::linux_desktop::TransportCounts counts;
};

Run snapshotOnce(std::int32_t pid) {
  auto sentBefore = platform::linux_desktop::BusChannel::sentSoFar();
  auto start = std::chrono::steady_clock::now();
  auto backend = platform::linux_desktop::makeAtspiAccessibility();
  Run run;
  if (!backend->isProcessTrusted()) return run;
  auto application = backend->applicationElement(pid);
  backend->setMessagingTimeout(application, 2.0F);
  accessibility::VisitedElements visited;
  auto windows =
      accessibility::elementList(accessibility::attribute(*backend, application, "AXWindows"));
  for (std::size_t j = 0; j < windows.size() && j < 20; ++j) {
    accessibility::walk(*backend, windows[j], {-1, static_cast<std::int64_t>(j)}, 2, "",
                        run.records, visited);
  }
  accessibility::walk(*backend, application, {}, 0, "", run.records, visited);
  run.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.counts = platform::linux_desktop::BusChannel::sentSoFar() - sentBefore;
  return run;
}

// The median wall time of the snapshot request as whole helper processes, in milliseconds.
double processMilliseconds(std::int32_t pid, const std::string& bundleId, int runs) {
  nlohmann::json request = {{"operation", "snapshot"}, {"pid", pid}, {"bundleId", bundleId}};
  std::string requestPath = "/tmp/atspi_snapshot_bench." + std::to_string(::getpid()) + ".json";
  std::ofstream(requestPath) << request.dump();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto timing = bench::timeProcess({HELPER_BINARY}, requestPath);
    if (timing.status != 0) break;
    times.push_back(timing.wallSeconds * 1000);
  }
  ::unlink(requestPath.c_str());
  return times.empty() ? -1 : bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stdout, "usage: atspi_snapshot_bench <pid> <bundle id> [runs] [--records]\n");
    return 2;
  }
  auto pid = static_cast<std::int32_t>(std::atoi(argv[1]));
  std::string bundleId = argv[2];
  int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  bool printRecords = argc > 4 && std::strcmp(argv[4], "--records") == 0;
  double helperMs = processMilliseconds(pid, bundleId, runs);
  std::vector<double> times;
  Run last;
  for (int i = 0; i < runs; ++i) {
    last = snapshotOnce(pid);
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
