// The X connection against stand-in servers that stop answering: it gives nothing within the
// reading limit, and leaves no descriptor or thread behind.
#include "platform/linux/x11/x11_connection.h"

#include "harness/fake_x_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

namespace helper::platform::freedesktop {
namespace {

using helper::testing::FakeXServer;

// DISPLAY names the server while this lives.
class DisplayOf {
 public:
  explicit DisplayOf(const FakeXServer& server) {
    if (const char* value = std::getenv("DISPLAY")) saved_ = value;
    ::setenv("DISPLAY", server.display().c_str(), 1);
  }
  ~DisplayOf() {
    if (saved_.empty()) {
      ::unsetenv("DISPLAY");
    } else {
      ::setenv("DISPLAY", saved_.c_str(), 1);
    }
  }
  DisplayOf(const DisplayOf&) = delete;
  DisplayOf& operator=(const DisplayOf&) = delete;

 private:
  std::string saved_;
};

std::size_t entriesIn(const char* directory) {
  auto entries = std::filesystem::directory_iterator(directory);
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(X11Connection, AServerThatNeverAnswersTheSetupIsNoDisplay) {
  FakeXServer server(FakeXServer::Script::silent);
  DisplayOf display(server);
  auto descriptors = entriesIn("/proc/self/fd");
  auto threads = entriesIn("/proc/self/task");
  {
    X11Connection connection;
    EXPECT_EQ(connection.connection(), nullptr);
    EXPECT_EQ(connection.root(), 0u);
  }
  EXPECT_EQ(server.clients(), 1) << "the connection was made to the stand-in server";
  EXPECT_EQ(entriesIn("/proc/self/fd"), descriptors) << "no descriptor left open";
  EXPECT_EQ(entriesIn("/proc/self/task"), threads) << "no thread left running";
}

}  // namespace
}  // namespace helper::platform::freedesktop
