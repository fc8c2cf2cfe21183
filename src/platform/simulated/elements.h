// The simulated accessibility tree: every element of the fixture as a node, shared elements
// (written once and reused through {"ref": id}) as one node, cycles allowed.
//
// Error rule: a fixture element of the wrong shape, an unknown or duplicate id is a broken
// desktop (brokenDesktop).
#pragma once

#include "platform/accessibility.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace helper::platform::simulated {

struct ElementNode;

// What a successful Boolean set of one attribute to true changes: from afterMs after the set,
// the listed attributes of the listed elements answer in place of their own, until a set of
// the attribute to false. A tree that an application builds only when asked is written so.
struct SwitchedTree {
  std::int64_t afterMs = 0;
  std::vector<std::pair<ElementNode*, std::map<std::string, AttributeResult>>> changes;
  std::optional<std::int64_t> onSinceMs;  // since the set to true, in the desktop's time
};

struct ElementNode {
  std::string name;  // the fixture id, or "#n" for an element written without one
  std::map<std::string, AttributeResult> attributes;
  AccessibilityCode missingAttributeCode = kAttributeUnsupported;  // for attributes not listed
  AttributeResult actions;  // code 0 and a list when the fixture gives one
  AccessibilityCode settableCode = 0;
  std::set<std::string> settable;
  std::map<std::string, AccessibilityCode> actionResults;
  std::optional<AccessibilityCode> setValueResult;
  std::optional<std::int64_t> latencyMicros;    // in place of the desktop's, for this element
  std::map<std::string, SwitchedTree> whenSet;  // by the attribute whose set switches it
};

// The backend's object behind an Element handle; equal objects share a node.
class SimulatedElement final : public ElementObject {
 public:
  explicit SimulatedElement(ElementNode* node) : node_(node) {}
  bool sameObject(const ElementObject& other) const override {
    auto simulated = dynamic_cast<const SimulatedElement*>(&other);
    return simulated && simulated->node_ == node_;
  }
  std::size_t identityHash() const override { return std::hash<const ElementNode*>{}(node_); }
  ElementNode* node() const { return node_; }

 private:
  ElementNode* node_;
};

class ElementGraph {
 public:
  // Builds every element reachable from the fixture's "apps" and "elements".
  explicit ElementGraph(const nlohmann::json& fixture);

  // The element of the application with this pid, or nothing when the fixture gives none.
  ElementNode* applicationNode(std::int32_t pid) const;
  // A node that fails every request, standing for an application the machine does not run.
  ElementNode* absentApplicationNode(std::int32_t pid);
  // The answer that a switched-on tree gives for the node's attribute at this time in the
  // desktop's clock, or nothing when no tree switched on changes it.
  std::optional<AttributeResult> switchedAnswer(const ElementNode& node, const std::string& name,
                                                std::int64_t nowMs) const;
  // A fresh handle on the node (each call a new handle, as the platform gives).
  static Element handle(ElementNode* node);
  // The node behind a handle made by this backend, or null.
  static ElementNode* nodeOf(const Element& element);

 private:
  ElementNode* nodeFor(const nlohmann::json& elementJson);
  void fill(ElementNode& node, const nlohmann::json& elementJson);
  void fillWhenSet(ElementNode& node, const nlohmann::json& whenSet, const std::string& where);
  AttributeResult resultFor(const nlohmann::json& value, const std::string& where);
  std::optional<AttributeItem> itemFor(const nlohmann::json& value, const std::string& where);

  std::vector<std::unique_ptr<ElementNode>> nodes_;
  std::map<const nlohmann::json*, ElementNode*> byJson_;
  std::map<std::string, ElementNode*> byId_;
  std::map<std::int32_t, ElementNode*> applications_;
  std::vector<const ElementNode*> switching_;  // the nodes with a "whenSet"
  std::map<std::int32_t, std::unique_ptr<ElementNode>> absent_;
};

}  // namespace helper::platform::simulated
