// The transport to an application, for atspi_transport_compare.sh: snapshot walks in process
// (each a fresh accessibility area, as one helper request) through the bus daemon or over
// the application's own socket, so that what each transport leaves in the application after
// many requests can be measured. The helper itself always uses its own transport; this
// program alone picks one.
//
// Usage: atspi_transport_bench <pid> <bus|peer> measure <runs>    median walk of runs walks
//        atspi_transport_bench <pid> <bus|peer> load <requests>   requests walks, one by one
//   (run under the desktop's environment; prints one JSON line)
#include "atspi_snapshot_runs.h"
#include "process_timer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace helper;
using platform::linux_desktop::ApplicationTransport;

int main(int argc, char** argv) {
  if (argc < 5 || (std::strcmp(argv[2], "bus") != 0 && std::strcmp(argv[2], "peer") != 0) ||
      (std::strcmp(argv[3], "measure") != 0 && std::strcmp(argv[3], "load") != 0)) {
    std::fprintf(stdout, "usage: atspi_transport_bench <pid> <bus|peer> <measure|load> <n>\n");
    return 2;
  }
  auto pid = static_cast<std::int32_t>(std::atoi(argv[1]));
  auto transport = std::strcmp(argv[2], "bus") == 0 ? ApplicationTransport::bus
                                                    : ApplicationTransport::peerToPeer;
  int count = std::max(1, std::atoi(argv[4]));
  auto makeArea = [transport] {
    return platform::linux_desktop::makeAtspiAccessibility(platform::kNoRequestDeadline, transport);
  };
  std::vector<double> times;
  std::size_t records = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    auto run = bench::walkOnce(pid, makeArea);
    if (run.records.empty()) {
      std::fprintf(stdout, "{\"error\": \"walk %d found no records\"}\n", i);
      return 1;
    }
    times.push_back(run.milliseconds);
    records = run.records.size();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (std::strcmp(argv[3], "measure") == 0) {
    std::fprintf(stdout, "{\"walkMs\": %.1f, \"records\": %zu}\n", bench::median(times), records);
  } else {
    std::fprintf(stdout, "{\"requests\": %d, \"seconds\": %.1f, \"lastWalkMs\": %.1f}\n", count,
                 seconds, times.back());
  }
  return 0;
}
