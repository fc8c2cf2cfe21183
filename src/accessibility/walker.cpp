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

struct Child {
  platform::Element element;
  std::int64_t position;
  bool window;
};

// The first kChildLimit children with their positions, windows first, each group by position.
// The backend is told of them first: their roles are read for the order, then each in turn.
std::vector<Child> childrenInWalkOrder(platform::Accessibility& accessibility,
                                       const platform::Element& element) {
  auto all = children(accessibility, element);
  if (all.empty()) return {};
  if (all.size() > kChildLimit) all.resize(kChildLimit);
  accessibility.willReadFacts(all);
  std::vector<Child> kept;
  kept.reserve(all.size());
  for (std::size_t position = 0; position < all.size(); ++position) {
    bool window = text(accessibility, all[position], "AXRole") == kWindowRole;
    kept.push_back({std::move(all[position]), static_cast<std::int64_t>(position), window});
  }
  std::stable_partition(kept.begin(), kept.end(), [](const Child& c) { return c.window; });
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
  for (const auto& child : childrenInWalkOrder(accessibility, element)) {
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
  accessibility.willReadFacts({element});
  walkRecordable(accessibility, element, path, depth, windowTitle, nodes, visited);
}

}  // namespace helper::accessibility
