// Runs the built helper as the host does: the request written to standard input, which is
// then closed; standard output and standard error collected; the exit status waited for.
#pragma once

#include "harness/temp_dir.h"

#include <sys/types.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace helper::testing {

struct HelperRun {
  std::string out;
  std::string err;
  int status = -1;        // exit status, or -1 when the helper did not exit normally
  int signal = 0;         // the signal that ended the helper, 0 when it exited
  bool timedOut = false;  // the helper was killed after the time limit
  std::chrono::milliseconds elapsed{0};

  // Standard output split at line feeds; a missing final line feed leaves the rest out.
  std::vector<std::string> lines() const;
  // Each complete line parsed as JSON (a line that is not JSON parses as a discarded value).
  std::vector<nlohmann::json> objects() const;
};

struct RunOptions {
  // The desktop fixture file; nothing runs the helper on the empty desktop.
  std::optional<std::string> desktop;
  // Written to standard input before it is closed.
  std::string input;
  // Time the helper must stay silent before standard input is closed (0: close at once).
  std::chrono::milliseconds holdInputOpen{0};
  std::chrono::milliseconds timeLimit{20000};
  // Called with each complete line as it arrives (for streamed answers).
  std::function<void(const std::string&)> onLine;
  // Called with the helper's pid once it has started (to signal it); the pid stays the
  // helper's until the run returns.
  std::function<void(pid_t)> onStarted;
  // A host that stops reading: standard output is closed before the helper writes anything.
  bool closeOutput = false;
  // Standard input handed over in non-blocking mode.
  bool nonBlockingInput = false;
  // Standard output handed over in non-blocking mode, as a pipe of one page that is read only
  // once it is full (or the helper has ended): every answer longer than a page meets a full pipe.
  bool nonBlockingFullOutput = false;
  // Signals the helper is started with ignored, as a host may start it.
  std::vector<int> ignoredSignals;
  // Whether standard error may hold text: only the simulated machine's own report of a broken
  // fixture does. Otherwise every run checks that it stayed empty.
  bool standardErrorMayHaveText = false;
  // A command the helper is run under (a tracer): its path and arguments, the helper's after.
  std::vector<std::string> wrapper;
};

// The state letter of a process in /proc (R running, S sleeping, Z a zombie, ...), or 0 when
// it cannot be read (no such process, or no /proc).
char processState(pid_t pid);

// Runs the helper binary this test suite was built against.
HelperRun runHelper(const RunOptions& options);

// Runs the helper with a request (serialised as given) on a desktop file, or the empty desktop.
HelperRun runHelper(const nlohmann::json& request, const std::optional<std::string>& desktop = {});

// A desktop fixture written to its own directory, with a journal beside it.
class DesktopFixture {
 public:
  // The fixture's "journal" key is set to the journal file unless it already has one; a fixture
  // without "helper" gets the helper's pid kNoRealPid.
  explicit DesktopFixture(nlohmann::json fixture);

  const std::string& path() const { return path_; }
  const TempDir& dir() const { return dir_; }
  // The journal's lines, parsed.
  std::vector<nlohmann::json> journal() const;
  // The journal lines whose "event" is the given one.
  std::vector<nlohmann::json> events(const std::string& event) const;

 private:
  TempDir dir_;
  std::string path_;
  std::string journalPath_;
};

}  // namespace helper::testing
