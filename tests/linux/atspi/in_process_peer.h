// A D-Bus peer served in process over a socket pair, for transport tests: it answers "Echo"
// with its string argument, "Number" with 7, "Slow" with 7 after 2 ms of work, "Fail" with an
// error, and never answers "Never"; for the accessibility pieces it answers what its
// PeerAnswers say (a test's own handler first), and refuses any other call. It counts the calls
// it gets by member, and the properties it is asked (Properties.Get) by name. A peer made silent
// never even completes authentication.
#pragma once

#include "platform/linux/sd_bus_handles.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace helper::platform::linux_desktop::testing {

// Answers standing for an application's and for the bus daemon's.
struct PeerAnswers {
  std::string applicationBusAddress;     // GetApplicationBusAddress
  std::uint32_t ownerPid = 0;            // GetConnectionUnixProcessID of any name
  std::vector<std::string> interfaces;   // GetInterfaces
  double actionCount = 0;                // the NActions property, as a double
  std::vector<std::string> actionNames;  // GetName by index; refused past the last
  // Answers of a test's own, asked first (on the serving thread): what the call's handler
  // returns, or 0 to leave the call to the answers above.
  std::function<int(sd_bus_message*)> answerFirst;
  // The Text interface as GTK 4 answers an entry whose visibility is off: GetText to the end
  // (-1) gives "", by offsets the text itself; the character at an offset is the text's, the
  // text at a character boundary the mask's.
  std::string text;
  std::int32_t firstCharacter = 0;  // GetCharacterAtOffset
  std::string shownFirstCharacter;  // GetTextAtOffset
  std::uint32_t role = 0;           // GetRole
  std::uint32_t states = 0;         // GetState: the first word of the set
  std::uint32_t childStates = 0;    // the same for the objects under /child/
  std::int32_t childCount = -1;     // the ChildCount property; refused when negative
  std::int32_t listedChildren = 0;  // GetChildren: /child/0, /child/1, ... of no bus name
                                    // (GetChildAtIndex answers /child/<index> alike)
  // GetChildren of these paths: these paths, of no bus name, in place of listedChildren's.
  std::map<std::string, std::vector<std::string>> childrenOfPath;
};

class InProcessPeer {
 public:
  enum class Mode { answering, silent };
  explicit InProcessPeer(Mode mode, PeerAnswers answers = {});
  InProcessPeer(const InProcessPeer&) = delete;
  InProcessPeer& operator=(const InProcessPeer&) = delete;
  ~InProcessPeer();

  // The client side of the connection, started; null if the socket pair could not be made.
  sd_bus* client() { return client_.get(); }
  // Closes the peer's side: the client's pending and later calls fail.
  void hangUp();
  // How many calls of the member the peer got.
  int callsTo(const std::string& member) const;
  // How many times the peer was asked the property, of any interface.
  int readsOf(const std::string& property) const;

 private:
  void serve();
  static int answer(sd_bus_message* call, void* userdata, sd_bus_error* error);

  const PeerAnswers answers_;  // read by the serving thread, never changed
  mutable std::mutex callsLock_;
  std::map<std::string, int> calls_;          // by member
  std::map<std::string, int> propertyReads_;  // by property name
  BusHandle client_;
  BusHandle server_;
  int serverFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace helper::platform::linux_desktop::testing
