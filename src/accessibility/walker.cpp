#include "accessibility/walker.h"

#include "accessibility/readers.h"

#include <algorithm>

namespace helper::accessibility {
namespace {

const std::string kWindowRole = "AXWindow";
const std::string kSecureField = "AXSecureTextField";
const std::string kScrollUp = "AXScrollUpByPage";
const std::string kScrollDown = "AXScrollDownByPage";

// The action names when the platform gives a list of strings; none otherwise.
std::vector<std::string> actionNamesOf(platform::Accessibility& accessibility,
                                       const platform::Element& element) {
  auto result = accessibility.actionNames(element);
  if (result.code != 0 || !result.value) return {};
  auto list = std::get_if<platform::AttributeList>(&*result.value);
  if (!list) return {};
  std::vector<std::string> names;
  names.reserve(list->size());
  for (const auto& item : *list) {
    auto name = std::get_if<std::string>(&item);
    if (!name) return {};
    names.push_back(*name);
  }
  return names;
}

bool valueSettable(platform::Accessibility& accessibility, const platform::Element& element) {
  auto result = accessibility.isAttributeSettable(element, "AXValue");
  return result.code == 0 && result.settable;
}

// Announces elements for all that the walker reads of them, telling first the records the walk
// may still make, theirs included.
void announceFacts(platform::Accessibility& accessibility,
                   const std::vector<platform::Element>& elements, std::size_t recordsAllowed) {
  accessibility.willRecordAtMost(recordsAllowed);
  accessibility.willReadFacts(elements);
}

struct Child {
  platform::Element element;
  std::int64_t position;
  bool window;
};

// The first kChildLimit children not yet visited, with their positions, windows first, each
// group by position. The backend is told of them first: when they may all get records, at
// once for all that the walker reads; else first for the roles that order them, then for all
// that it reads of those that may get records (the first recordsAllowed in walk order).
std::vector<Child> childrenInWalkOrder(platform::Accessibility& accessibility,
                                       const platform::Element& element, std::size_t recordsAllowed,
                                       const VisitedElements& visited) {
  auto all = children(accessibility, element);
  if (all.size() > kChildLimit) all.resize(kChildLimit);
  std::vector<platform::Element> fresh;
  std::vector<std::int64_t> positions;
  for (std::size_t position = 0; position < all.size(); ++position) {
    if (visited.contains(all[position])) continue;
    fresh.push_back(std::move(all[position]));
    positions.push_back(static_cast<std::int64_t>(position));
  }
  if (fresh.empty()) return {};
  bool allMayBeRecorded = fresh.size() <= recordsAllowed;
  if (allMayBeRecorded) {
    announceFacts(accessibility, fresh, recordsAllowed);
  } else {
    accessibility.willReadRoles(fresh);
  }
  std::vector<Child> kept;
  kept.reserve(fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    bool window = text(accessibility, fresh[i], "AXRole") == kWindowRole;
    kept.push_back({std::move(fresh[i]), positions[i], window});
  }
  std::stable_partition(kept.begin(), kept.end(), [](const Child& c) { return c.window; });
  if (!allMayBeRecorded) {
    std::vector<platform::Element> recorded;
    for (std::size_t i = 0; i < recordsAllowed; ++i) recorded.push_back(kept[i].element);
    announceFacts(accessibility, recorded, recordsAllowed);
  }
  return kept;
}

// Whether the element gets a record: within the limits and not yet visited.
bool recordable(const platform::Element& element, std::int64_t depth,
                const std::vector<ElementRecord>& nodes, const VisitedElements& visited) {
  if (nodes.size() >= kRecordLimit || depth >= kDepthLimit) return false;
  return !visited.contains(element);
}

// Records a recordable element and walks its subtree.
void walkRecordable(platform::Accessibility& accessibility, const platform::Element& element,
                    const ElementPath& path, std::int64_t depth, const std::string& windowTitle,
                    std::vector<ElementRecord>& nodes, VisitedElements& visited) {
  visited.insert(element);

  auto role = text(accessibility, element, "AXRole");
  auto subrole = text(accessibility, element, "AXSubrole");
  bool isPrivate = subrole == kSecureField || role == kSecureField;
  std::string ownWindowTitle =
      role == kWindowRole ? text(accessibility, element, "AXTitle") : windowTitle;
  auto actions = actionNamesOf(accessibility, element);
  bool settable = valueSettable(accessibility, element);

  ElementRecord record;
  record.path = path;
  record.role = role;
  record.title = text(accessibility, element, "AXTitle");
  record.windowTitle = ownWindowTitle;
  if (isPrivate) {
    record.value = kPrivateValue;
  } else {
    record.valueHash = valueHash(accessibility, element);
    record.value = text(accessibility, element, "AXValue");
  }
  record.press = std::find(actions.begin(), actions.end(), "AXPress") != actions.end();
  record.editable = settable && !isPrivate;
  for (const auto& name : actions) {
    if (name == kScrollUp || name == kScrollDown) record.scroll.push_back(name);
  }
  nodes.push_back(std::move(record));

  if (isPrivate) return;
  // No child could be recorded: spare the target the child list and the roles.
  if (nodes.size() >= kRecordLimit || depth + 1 >= kDepthLimit) return;
  auto ordered = childrenInWalkOrder(accessibility, element, kRecordLimit - nodes.size(), visited);
  for (const auto& child : ordered) {
    if (!recordable(child.element, depth + 1, nodes, visited)) continue;
    ElementPath childPath = path;
    childPath.push_back(child.position);
    walkRecordable(accessibility, child.element, childPath, depth + 1, ownWindowTitle, nodes,
                   visited);
  }
}

}  // namespace

void walk(platform::Accessibility& accessibility, const platform::Element& element,
          const ElementPath& path, std::int64_t depth, const std::string& windowTitle,
          std::vector<ElementRecord>& nodes, VisitedElements& visited) {
  if (!recordable(element, depth, nodes, visited)) return;
  announceFacts(accessibility, {element}, kRecordLimit - nodes.size());
  walkRecordable(accessibility, element, path, depth, windowTitle, nodes, visited);
}

}  // namespace helper::accessibility
