#include "accessibility/snapshot.h"

#include "accessibility/readers.h"
#include "accessibility/target.h"
#include "accessibility/tree_switches.h"
#include "accessibility/walker.h"
#include "accessibility/window_list.h"
#include "accessibility/window_records.h"
#include "platform/window_server.h"

#include <algorithm>

namespace helper::accessibility {

protocol::Outcome snapshot(const protocol::Request& request, platform::Platform& platform) {
  auto target = vettedTarget(targetInput(request), platform);
  if (!target) return target.refusal();
  auto& accessibility = platform.accessibility();
  TreeSwitches switches(accessibility, platform.files(), *target);
  const auto& application = target->element;
  std::vector<ElementRecord> nodes;
  VisitedElements visited;

  // Windows first, so that their contents carry window-rooted paths.
  auto windows = elementList(attribute(accessibility, application, "AXWindows"));
  auto walked = std::min(windows.size(), kWindowWalkLimit);
  for (std::size_t j = 0; j < walked; ++j) {
    walk(accessibility, windows[j], {kWindowRoot, static_cast<std::int64_t>(j)}, 2, "", nodes,
         visited);
  }
  walk(accessibility, application, {}, 0, "", nodes, visited);

  auto list =
      platform.windowServer().windowList(kOnScreenWindowListOptions, platform::kNullWindowId);
  auto windowRecords = applicationWindows(list, target->pid);

  protocol::Answer elements = protocol::Answer::array();
  for (const auto& record : nodes) elements.push_back(recordJson(record));
  protocol::Answer windowsJson = protocol::Answer::array();
  for (const auto& record : windowRecords) windowsJson.push_back(windowJson(record));
  return protocol::Reply{{{"elements", std::move(elements)}, {"windows", std::move(windowsJson)}}};
}

}  // namespace helper::accessibility
