// The link to an application: peer to peer only when asked for, and then only to a local
// socket that the application's own process listens on; through the accessibility bus
// otherwise.
#include "platform/linux/atspi/application_link.h"

#include "harness/captured_descriptor.h"
#include "harness/temp_dir.h"
#include "in_process_peer.h"
#include "platform/linux/atspi/bus_reading.h"
#include "platform/linux/atspi/unix_peer_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace helper::platform::linux_desktop {
namespace {

using testing::InProcessPeer;
using testing::PeerAnswers;

constexpr const char* kApplication = ":1.42";

// A unix socket this process listens on, never accepting.
posix::FileDescriptor listeningAt(const std::string& path) {
  posix::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) < 0 ||
      ::listen(socket.get(), 4) < 0) {
    return {};
  }
  return socket;
}

// The value escaped as a D-Bus address value.
std::string escaped(const std::string& value) {
  std::string text;
  for (unsigned char c : value) {
    if (std::isalnum(c) || std::strchr("-_/.*", c)) {
      text.push_back(static_cast<char>(c));
    } else {
      char code[4];
      std::snprintf(code, sizeof(code), "%%%02x", c);
      text += code;
    }
  }
  return text;
}

// The answers of an application offering the socket at the path, whose bus name the bus
// daemon says belongs to the process.
PeerAnswers socketAnswers(const std::string& path, pid_t owner) {
  PeerAnswers answers;
  answers.applicationBusAddress = "unix:path=" + path;
  answers.ownerPid = static_cast<std::uint32_t>(owner);
  return answers;
}

ArgumentWriter textArgument(const char* text) {
  return [text](sd_bus_message* message) { return sd_bus_message_append(message, "s", text); };
}

// Whether calls on the link's channel go through the accessibility bus and are answered there.
bool answeredThroughTheBus(ApplicationLink& link) {
  auto& channel = link.channel();
  auto reply = callAlone(channel, "/o", "org.example.Test", "Echo", textArgument("via the bus"));
  return channel.destination == kApplication && readString(reply.get()) == "via the bus";
}

TEST(AtspiApplicationLink, AnAddressThatRunsAProgramIsNeverUsed) {
  helper::testing::TempDir directory;
  auto marker = directory.file("ran");
  auto script = "echo leaked >&2; : > " + marker;
  PeerAnswers answers;
  answers.applicationBusAddress =
      "unixexec:path=/bin/sh,argv0=sh,argv1=-c,argv2=" + escaped(script);
  answers.ownerPid = static_cast<std::uint32_t>(::getpid());
  InProcessPeer bus(InProcessPeer::Mode::answering, answers);
  ASSERT_TRUE(bus.client());
  bool throughTheBus = false;
  helper::testing::CapturedDescriptor standardError(STDERR_FILENO);
  {
    ApplicationLink link(bus.client(), kApplication, 2'000'000, ApplicationTransport::peerToPeer);
    throughTheBus = answeredThroughTheBus(link);
  }
  EXPECT_EQ(standardError.text(), "");
  EXPECT_TRUE(throughTheBus);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(AtspiApplicationLink, ASocketIsTakenOnlyPeerToPeerAndOnlyWhenTheApplicationsOwn) {
  struct Case {
    const char* name;
    ApplicationTransport transport;
    pid_t owner;  // the process the bus daemon names for the application
    bool taken;
  } cases[] = {
      {"the application's own socket", ApplicationTransport::peerToPeer, ::getpid(), true},
      // The socket is this process's; the bus daemon names another process for the application.
      {"another process's socket", ApplicationTransport::peerToPeer, ::getppid(), false},
      {"the application's own socket, through the bus", ApplicationTransport::bus, ::getpid(),
       false},
  };
  for (const auto& c : cases) {
    helper::testing::TempDir directory;
    auto path = directory.file("socket");
    auto listener = listeningAt(path);
    ASSERT_GE(listener.get(), 0) << c.name;
    InProcessPeer bus(InProcessPeer::Mode::answering, socketAnswers(path, c.owner));
    ApplicationLink link(bus.client(), kApplication, 2'000'000, c.transport);
    if (!c.taken) {
      EXPECT_TRUE(answeredThroughTheBus(link)) << c.name;
      continue;
    }
    auto& channel = link.channel();
    EXPECT_TRUE(channel.destination.empty()) << c.name;
    EXPECT_NE(channel.bus, bus.client()) << c.name;
    EXPECT_NE(channel.bus, nullptr) << c.name;
  }
}

}  // namespace
}  // namespace helper::platform::linux_desktop
