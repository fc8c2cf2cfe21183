// What a snapshot tells the host about one element, and the path that finds it again.
//
// Error rule: nothing here fails.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace helper::accessibility {

// Positions from a root to an element: [-1, window, child...] from the application's
// "AXWindows" list, or [child...] from the application element ([] is the application).
using ElementPath = std::vector<std::int64_t>;

// The most entries a path may have; the walk records nothing deeper.
inline constexpr std::size_t kPathLimit = 12;

// The marker that opens a window-rooted path.
inline constexpr std::int64_t kWindowRoot = -1;

// One element as the walk recorded it; all texts are well-formed UTF-8.
struct ElementRecord {
  ElementPath path;
  std::string role;
  std::string title;
  std::string windowTitle;
  std::string valueHash;  // "" for a private element
  std::string value;      // "[Private input]" for a private element
  bool press = false;
  bool editable = false;
  std::vector<std::string> scroll;

  friend bool operator==(const ElementRecord&, const ElementRecord&) = default;
};

// The record as the nine-key JSON object of the snapshot answer.
nlohmann::ordered_json recordJson(const ElementRecord& record);

}  // namespace helper::accessibility
