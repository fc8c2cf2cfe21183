#include "in_process_peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace helper::platform::linux_desktop::testing {
namespace {

// The accessibility answers; 0 when the call is not one of them.
int answerAccessibility(sd_bus_message* call, const PeerAnswers& answers) {
  if (answers.answerFirst) {
    int answered = answers.answerFirst(call);
    if (answered != 0) return answered;
  }
  const char* member = sd_bus_message_get_member(call);
  if (std::strcmp(member, "GetApplicationBusAddress") == 0) {
    return sd_bus_reply_method_return(call, "s", answers.applicationBusAddress.c_str());
  }
  if (std::strcmp(member, "GetConnectionUnixProcessID") == 0) {
    return sd_bus_reply_method_return(call, "u", answers.ownerPid);
  }
  if (std::strcmp(member, "GetName") == 0) {
    std::int32_t index = 0;
    if (sd_bus_message_read(call, "i", &index) < 0) return -EINVAL;
    if (index < 0 || static_cast<std::size_t>(index) >= answers.actionNames.size()) return 0;
    return sd_bus_reply_method_return(call, "s", answers.actionNames[index].c_str());
  }
  if (std::strcmp(member, "GetRole") == 0) {
    return sd_bus_reply_method_return(call, "u", answers.role);
  }
  if (std::strcmp(member, "GetState") == 0) {
    bool child = std::strncmp(sd_bus_message_get_path(call), "/child/", 7) == 0;
    return sd_bus_reply_method_return(call, "au", 2, child ? answers.childStates : answers.states,
                                      0U);
  }
  if (std::strcmp(member, "GetChildAtIndex") == 0) {
    std::int32_t index = 0;
    if (sd_bus_message_read(call, "i", &index) < 0) return -EINVAL;
    auto path = "/child/" + std::to_string(index);
    return sd_bus_reply_method_return(call, "(so)", "", path.c_str());
  }
  if (std::strcmp(member, "GetChildren") == 0) {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_return(call, &raw) < 0) return -ENOMEM;
    MessageHandle reply(raw);
    if (sd_bus_message_open_container(reply.get(), 'a', "(so)") < 0) return -ENOMEM;
    std::vector<std::string> paths;
    auto named = answers.childrenOfPath.find(sd_bus_message_get_path(call));
    if (named != answers.childrenOfPath.end()) {
      paths = named->second;
    } else {
      for (std::int32_t i = 0; i < answers.listedChildren; ++i) {
        paths.push_back("/child/" + std::to_string(i));
      }
    }
    for (const auto& path : paths) {
      if (sd_bus_message_append(reply.get(), "(so)", "", path.c_str()) < 0) return -ENOMEM;
    }
    if (sd_bus_message_close_container(reply.get()) < 0) return -ENOMEM;
    int sent = sd_bus_send(nullptr, reply.get(), nullptr);
    return sent < 0 ? sent : 1;
  }
  if (std::strcmp(member, "GetInterfaces") == 0) {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_return(call, &raw) < 0) return -ENOMEM;
    MessageHandle reply(raw);
    if (sd_bus_message_open_container(reply.get(), 'a', "s") < 0) return -ENOMEM;
    for (const auto& name : answers.interfaces) {
      if (sd_bus_message_append_basic(reply.get(), 's', name.c_str()) < 0) return -ENOMEM;
    }
    if (sd_bus_message_close_container(reply.get()) < 0) return -ENOMEM;
    int sent = sd_bus_send(nullptr, reply.get(), nullptr);
    return sent < 0 ? sent : 1;
  }
  if (std::strcmp(member, "Get") == 0) {
    const char* interface = nullptr;
    const char* property = nullptr;
    if (sd_bus_message_read(call, "ss", &interface, &property) < 0) return -EINVAL;
    if (std::strcmp(property, "NActions") == 0) {
      return sd_bus_reply_method_return(call, "v", "d", answers.actionCount);
    }
    if (std::strcmp(property, "ChildCount") == 0 && answers.childCount >= 0) {
      return sd_bus_reply_method_return(call, "v", "i", answers.childCount);
    }
    if (std::strcmp(property, "CharacterCount") == 0) {
      return sd_bus_reply_method_return(call, "v", "i",
                                        static_cast<std::int32_t>(answers.text.size()));
    }
  }
  if (std::strcmp(member, "GetText") == 0) {
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (sd_bus_message_read(call, "ii", &start, &end) < 0) return -EINVAL;
    auto text = end < 0 ? std::string() : answers.text.substr(0, static_cast<std::size_t>(end));
    return sd_bus_reply_method_return(call, "s", text.c_str());
  }
  if (std::strcmp(member, "GetCharacterAtOffset") == 0) {
    return sd_bus_reply_method_return(call, "i", answers.firstCharacter);
  }
  if (std::strcmp(member, "GetTextAtOffset") == 0) {
    return sd_bus_reply_method_return(call, "sii", answers.shownFirstCharacter.c_str(), 0, 1);
  }
  return 0;
}

}  // namespace

int InProcessPeer::answer(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  auto& peer = *static_cast<InProcessPeer*>(userdata);
  const char* member = sd_bus_message_get_member(call);
  {
    std::lock_guard<std::mutex> hold(peer.callsLock_);
    ++peer.calls_[member];
    const char* interface = nullptr;
    const char* property = nullptr;
    if (std::strcmp(member, "Get") == 0 &&
        sd_bus_message_read(call, "ss", &interface, &property) >= 0) {
      ++peer.propertyReads_[property];
      sd_bus_message_rewind(call, 1);
    }
  }
  if (std::strcmp(member, "Echo") == 0) {
    const char* text = nullptr;
    if (sd_bus_message_read(call, "s", &text) < 0) return -EINVAL;
    return sd_bus_reply_method_return(call, "s", text);
  }
  if (std::strcmp(member, "Number") == 0) return sd_bus_reply_method_return(call, "u", 7U);
  if (std::strcmp(member, "Slow") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return sd_bus_reply_method_return(call, "u", 7U);
  }
  if (std::strcmp(member, "Never") == 0) return 1;  // handled: no reply ever
  int answered = answerAccessibility(call, peer.answers_);
  if (answered != 0) return answered;
  return sd_bus_error_set(error, "org.example.Error.Refused", "refused");
}

int InProcessPeer::callsTo(const std::string& member) const {
  std::lock_guard<std::mutex> hold(callsLock_);
  auto found = calls_.find(member);
  return found == calls_.end() ? 0 : found->second;
}

int InProcessPeer::readsOf(const std::string& property) const {
  std::lock_guard<std::mutex> hold(callsLock_);
  auto found = propertyReads_.find(property);
  return found == propertyReads_.end() ? 0 : found->second;
}

InProcessPeer::InProcessPeer(Mode mode, PeerAnswers answers) : answers_(std::move(answers)) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) < 0) return;
  sd_bus* raw = nullptr;
  sd_bus_new(&raw);
  client_.reset(raw);
  sd_bus_set_fd(client_.get(), fds[0], fds[0]);
  sd_bus_start(client_.get());
  serverFd_ = fds[1];
  if (mode == Mode::silent) return;  // the socket stays open and nobody reads it
  raw = nullptr;
  sd_bus_new(&raw);
  server_.reset(raw);
  sd_id128_t id{};
  sd_id128_randomize(&id);
  sd_bus_set_fd(server_.get(), serverFd_, serverFd_);
  serverFd_ = -1;
  sd_bus_set_server(server_.get(), 1, id);
  sd_bus_set_anonymous(server_.get(), 1);
  sd_bus_add_fallback(server_.get(), nullptr, "/", answer, this);
  sd_bus_start(server_.get());
  thread_ = std::thread([this] { serve(); });
}

void InProcessPeer::serve() {
  while (!stop_) {
    int processed = sd_bus_process(server_.get(), nullptr);
    if (processed < 0) return;
    if (processed == 0) sd_bus_wait(server_.get(), 20'000);
  }
}

void InProcessPeer::hangUp() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  server_.reset();
  if (serverFd_ >= 0) close(serverFd_);
  serverFd_ = -1;
}

InProcessPeer::~InProcessPeer() { hangUp(); }

}  // namespace helper::platform::linux_desktop::testing
