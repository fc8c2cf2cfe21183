// Snapshots of a running application for the AT-SPI benchmarks: the walk in process, as one
// helper process makes it (a fresh accessibility area that connects afresh, the application's
// windows first, then the application, with the logic's own walker and bounds), with its wall
// time, records and D-Bus traffic; and the "snapshot" request to a helper binary, timed as
// whole processes.
#pragma once

#include "accessibility/element_record.h"
#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/atspi/bus_batch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace helper::bench {

struct WalkRun {
  double milliseconds = 0;
  std::vector<accessibility::ElementRecord> records;
  platform::linux_desktop::TransportCounts counts;
};

using AtspiMaker = std::function<std::unique_ptr<platform::linux_desktop::AtspiAccessibility>()>;

// One walk of the application pid through an area made by makeArea; no records when the
// accessibility bus cannot be reached.
WalkRun walkOnce(std::int32_t pid, const AtspiMaker& makeArea);

// The median wall time in milliseconds of runs "snapshot" requests of the application to the
// helper binary, each a whole process; -1 when the first run fails.
double snapshotProcessMilliseconds(const std::string& binary, std::int32_t pid,
                                   const std::string& bundleId, int runs);

}  // namespace helper::bench
