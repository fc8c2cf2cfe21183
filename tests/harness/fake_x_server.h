// A stand-in X server for tests, listening on the abstract Unix socket where libxcb looks for
// display ":n" (no file is made, nothing is left behind). It serves one client at a time and
// follows one script; it stops when this object goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace helper::testing {

class FakeXServer {
 public:
  enum class Script {
    // Reads the connection setup and never answers it, as a stopped server or one that
    // another client's grab holds.
    silent,
    // Refuses the connection setup with a reason, as a server refuses a client without its
    // authorisation.
    refusing,
    // Answers the connection setup, then no request.
    setupThenSilent,
    // Answers the setup and the first readings of a window capture (a viewable 100x80 window,
    // the composite extension present), and hangs up at the first composite request.
    captureThenHangUp,
  };

  explicit FakeXServer(Script script);
  ~FakeXServer();
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;

  // The display's name, for DISPLAY.
  std::string display() const { return ":" + std::to_string(number_); }
  // How many clients have connected so far.
  int clients() const { return clients_; }
  // Waits until the server has closed its end of that many conversations (a client that goes
  // is noticed on the server's own thread); false when it has not within a few seconds.
  bool waitUntilEnded(int conversations) const;

 private:
  void serve();
  // Follows the script with one client until it or the server goes.
  void converse(int client);
  // Waits until the client's socket or the stop pipe is readable; false when stopping.
  bool readable(int client) const;

  Script script_;
  int number_ = 0;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> clients_{0};
  std::atomic<int> ended_{0};
  std::thread thread_;
};

}  // namespace helper::testing
