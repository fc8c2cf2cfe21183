#include "atspi_snapshot_runs.h"

#include "accessibility/readers.h"
#include "accessibility/walker.h"
#include "process_timer.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <fstream>

namespace helper::bench {

WalkRun walkOnce(std::int32_t pid, const AtspiMaker& makeArea) {
  auto sentBefore = platform::linux_desktop::BusChannel::sentSoFar();
  auto start = std::chrono::steady_clock::now();
  auto backend = makeArea();
  WalkRun run;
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

double snapshotProcessMilliseconds(const std::string& binary, std::int32_t pid,
                                   const std::string& bundleId, int runs) {
  nlohmann::json request = {{"operation", "snapshot"}, {"pid", pid}, {"bundleId", bundleId}};
  std::string requestPath = "/tmp/atspi_snapshot_request." + std::to_string(::getpid()) + ".json";
  std::ofstream(requestPath) << request.dump();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto timing = timeProcess({binary}, requestPath);
    if (timing.status != 0) break;
    times.push_back(timing.wallSeconds * 1000);
  }
  ::unlink(requestPath.c_str());
  return times.empty() ? -1 : median(times);
}

}  // namespace helper::bench
