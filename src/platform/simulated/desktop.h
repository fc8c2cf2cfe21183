// The simulated machine's state: the desktop fixture, parsed and checked once, and the
// journal that records what the helper asked of the machine.
//
// Error rule: a fixture that cannot be read, is not JSON or is not of the documented shape is
// a broken machine, not a request error: brokenDesktop writes the reason on standard error
// and aborts. Nothing else in the simulated backend writes to standard error.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace helper::platform::simulated {

// Reports a broken fixture and aborts.
[[noreturn]] void brokenDesktop(const std::string& reason);

// Appends one JSON line per event to the fixture's journal file (when it names one).
class Journal {
 public:
  explicit Journal(std::optional<std::string> path);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Whether events are recorded at all.
  bool enabled() const { return fd_ >= 0; }
  // Appends the event as one line; a failed write is ignored.
  void record(const nlohmann::json& event);

 private:
  int fd_ = -1;
};

class Desktop {
 public:
  // The desktop named by SIMULATED_DESKTOP, or the empty desktop when it is not set.
  static Desktop fromEnvironment();
  // A desktop made from fixture text (for tests in process).
  static Desktop fromText(const std::string& text);

  // The fixture file this desktop was read from; nothing for the empty desktop and for text.
  const std::optional<std::string>& path() const { return path_; }
  // The whole fixture (an object).
  const nlohmann::json& fixture() const { return fixture_; }
  // The fixture's value for key, or null when it is absent.
  const nlohmann::json& at(const std::string& key) const;
  // The journal of this run.
  Journal& journal() { return *journal_; }
  // Milliseconds since this desktop was set up, which stands for the helper's start.
  std::int64_t elapsedMs() const;

 private:
  explicit Desktop(nlohmann::json fixture);

  nlohmann::json fixture_;
  std::optional<std::string> path_;
  std::unique_ptr<Journal> journal_;
  std::chrono::steady_clock::time_point start_;
};

// Shape checks shared by the simulated areas; each calls brokenDesktop on a mismatch.
const nlohmann::json& requireKind(const nlohmann::json& value, nlohmann::json::value_t kind,
                                  const std::string& where);
std::int64_t requireInteger(const nlohmann::json& value, const std::string& where);
bool optionalBoolean(const nlohmann::json& object, const std::string& key, bool fallback,
                     const std::string& where);

}  // namespace helper::platform::simulated
