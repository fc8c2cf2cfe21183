#include "harness/fake_x_server.h"

#include "harness/wait_until.h"

#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace helper::testing {
namespace {

constexpr std::uint32_t kRoot = 0x100;
constexpr std::uint32_t kVisual = 0x21;
constexpr std::uint8_t kCompositeOpcode = 142;

// Little-endian fields, the byte order the client asks for on this machine.
void put8(std::string& out, std::uint32_t value) { out.push_back(static_cast<char>(value)); }
void put16(std::string& out, std::uint32_t value) {
  put8(out, value & 0xff);
  put8(out, (value >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// A successful setup reply: one screen of 1600x1200 at depth 24, one TrueColor visual.
std::string setupReply() {
  std::string body;
  put32(body, 1);         // release
  put32(body, 0x200000);  // resource id base
  put32(body, 0x1fffff);  // resource id mask
  put32(body, 0);         // motion buffer size
  put16(body, 4);         // vendor length
  put16(body, 0xffff);    // maximum request length
  put8(body, 1);          // screens
  put8(body, 1);          // pixmap formats
  put8(body, 0);          // image byte order: LSB first
  put8(body, 0);          // bitmap bit order
  put8(body, 32);         // scanline unit
  put8(body, 32);         // scanline pad
  put8(body, 8);          // min keycode
  put8(body, 255);        // max keycode
  put32(body, 0);         // pad
  body += "fake";         // vendor
  put8(body, 24);         // format: depth
  put8(body, 32);         // bits per pixel
  put8(body, 32);         // scanline pad
  body.append(5, '\0');   // pad
  put32(body, kRoot);     // screen: root
  put32(body, 0x20);      // default colormap
  put32(body, 0xffffff);  // white pixel
  put32(body, 0);         // black pixel
  put32(body, 0);         // current input masks
  put16(body, 1600);      // width
  put16(body, 1200);      // height
  put16(body, 400);       // width in mm
  put16(body, 300);       // height in mm
  put16(body, 1);         // min installed maps
  put16(body, 1);         // max installed maps
  put32(body, kVisual);   // root visual
  put8(body, 0);          // backing stores
  put8(body, 0);          // save unders
  put8(body, 24);         // root depth
  put8(body, 1);          // allowed depths
  put8(body, 24);         // depth
  put8(body, 0);          // pad
  put16(body, 1);         // visuals
  put32(body, 0);         // pad
  put32(body, kVisual);   // visual id
  put8(body, 4);          // TrueColor
  put8(body, 8);          // bits per rgb value
  put16(body, 256);       // colormap entries
  put32(body, 0xff0000);  // red mask
  put32(body, 0x00ff00);  // green mask
  put32(body, 0x0000ff);  // blue mask
  put32(body, 0);         // pad
  std::string reply;
  put8(reply, 1);  // success
  put8(reply, 0);
  put16(reply, 11);  // protocol major version
  put16(reply, 0);
  put16(reply, static_cast<std::uint32_t>(body.size() / 4));
  return reply + body;
}

// The 32-byte start of a reply; fields follows at offset 8.
std::string replyHead(std::uint8_t detail, std::uint16_t sequence, std::uint32_t extraUnits) {
  std::string reply;
  put8(reply, 1);
  put8(reply, detail);
  put16(reply, sequence);
  put32(reply, extraUnits);
  return reply;
}
std::string padded(std::string reply, std::size_t size) {
  reply.resize(size, '\0');
  return reply;
}

// The reply to a request of a window capture's first round, or empty for none.
std::string captureReply(std::uint8_t opcode, std::uint16_t sequence) {
  std::string reply;
  switch (opcode) {
    case 98:  // QueryExtension: every extension is present (the capture asks only composite)
      reply = replyHead(0, sequence, 0);
      put8(reply, 1);
      put8(reply, kCompositeOpcode);
      return padded(reply, 32);
    case 3:  // GetWindowAttributes: viewable, InputOutput
      reply = replyHead(0, sequence, 3);
      put32(reply, kVisual);
      put16(reply, 1);
      put8(reply, 0);
      put8(reply, 0);
      put32(reply, 0);
      put32(reply, 0);
      put8(reply, 0);
      put8(reply, 1);
      put8(reply, 2);
      put8(reply, 0);
      return padded(reply, 44);
    case 14:  // GetGeometry: 100x80 at depth 24
      reply = replyHead(24, sequence, 0);
      put32(reply, kRoot);
      put16(reply, 10);
      put16(reply, 10);
      put16(reply, 100);
      put16(reply, 80);
      put16(reply, 0);
      return padded(reply, 32);
    case 40:  // TranslateCoordinates
      reply = replyHead(1, sequence, 0);
      put32(reply, 0);
      put16(reply, 10);
      put16(reply, 10);
      return padded(reply, 32);
    default:
      return {};
  }
}

bool sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    auto count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

// A failed setup: its status, the reason's length, protocol 11.0, the reason padded to four.
std::string refusalReply(const std::string& reason) {
  std::string padded = reason;
  padded.resize((reason.size() + 3) / 4 * 4, '\0');
  std::string reply = {'\0', static_cast<char>(reason.size()),     11, 0, 0,
                       0,    static_cast<char>(padded.size() / 4), 0};
  return reply + padded;
}

std::uint32_t read16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

}  // namespace

FakeXServer::FakeXServer(Script script) : script_(script) {
  if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  // A display number no real server of this machine uses: the first free one from a number
  // of this process's own.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int number = 30000 + (::getpid() % 1000) * 20 + attempt;
    std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      number_ = number;
      break;
    }
  }
  if (number_ == 0 || ::listen(listener_, 8) != 0) {
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    throw std::runtime_error("no display number for the fake X server");
  }
  thread_ = std::thread([this] { serve(); });
}

FakeXServer::~FakeXServer() {
  ::close(stop_[1]);
  thread_.join();
  ::close(stop_[0]);
  ::close(listener_);
}

bool FakeXServer::readable(int fd) const {
  pollfd waits[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
  while (::poll(waits, 2, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return waits[1].revents == 0;
}

void FakeXServer::serve() {
  while (readable(listener_)) {
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++clients_;
    converse(client);
    ::close(client);
    ++ended_;
  }
}

bool FakeXServer::waitUntilEnded(int conversations) const {
  return waitUntil([&] { return ended_ >= conversations; }, std::chrono::seconds(10),
                   std::chrono::milliseconds(1));
}

void FakeXServer::converse(int client) {
  std::string pending;
  bool setUp = false;
  std::uint16_t sequence = 0;
  while (readable(client)) {
    char buffer[4096];
    auto count = ::recv(client, buffer, sizeof(buffer), 0);
    if (count <= 0) return;  // the client went
    pending.append(buffer, static_cast<std::size_t>(count));
    if (script_ == Script::silent) continue;
    if (!setUp) {
      if (pending.size() < 12) continue;
      auto size = 12 + (read16(pending, 6) + 3) / 4 * 4 + (read16(pending, 8) + 3) / 4 * 4;
      if (pending.size() < size) continue;
      pending.erase(0, size);
      setUp = true;
      if (script_ == Script::refusing) {
        sendAll(client, refusalReply("Authorization required, but no authorization protocol"));
        return;
      }
      if (!sendAll(client, setupReply())) return;
    }
    if (script_ == Script::setupThenSilent) continue;
    while (pending.size() >= 4) {
      auto size = read16(pending, 2) * 4;
      if (size == 0 || pending.size() < size) break;
      auto opcode = static_cast<std::uint8_t>(pending[0]);
      pending.erase(0, size);
      ++sequence;
      if (opcode == kCompositeOpcode) return;  // hang up
      auto reply = captureReply(opcode, sequence);
      if (!reply.empty() && !sendAll(client, reply)) return;
    }
  }
}

}  // namespace helper::testing
