#include "platform/linux/x11/x11_connection.h"

#include "platform/linux/x11/x11_display_socket.h"
#include "platform/posix/redirected_descriptor.h"
#include "platform/posix/work_ahead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcbext.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace helper::platform::linux_desktop {
namespace {

// The connection set up over the display's socket, or null when the server refused it or did
// not answer by the deadline. libxcb waits for the server's answer without a limit (a stopped
// server, or another client's grab, never answers), so the setup runs on a worker thread; at
// the deadline the socket is shut down, which ends the worker's wait, and the worker is joined.
xcb_connection_t* setUpBy(const DisplaySocket& display,
                          std::chrono::steady_clock::time_point deadline) {
  // libxcb takes this copy and closes it; ours stays open for the shutdown until the join.
  posix::FileDescriptor handedOver(::fcntl(display.socket.get(), F_DUPFD_CLOEXEC, 0));
  if (!handedOver) return nullptr;
  // Standard error is the null device until the worker is joined: libxcb writes a refusing
  // server's reason there, and has no switch for that. The helper writes nothing there itself.
  posix::RedirectedDescriptor silenced(STDERR_FILENO, "/dev/null");
  std::mutex mutex;
  std::condition_variable finished;
  xcb_connection_t* made = nullptr;
  bool done = false;
  std::thread worker;
  try {
    worker = std::thread([&] {
      auto authName = display.authName;
      auto authData = display.authData;
      xcb_auth_info_t auth{static_cast<int>(authName.size()), authName.data(),
                           static_cast<int>(authData.size()), authData.data()};
      auto* connection =
          xcb_connect_to_fd(handedOver.release(), authName.empty() ? nullptr : &auth);
      std::lock_guard lock(mutex);
      made = connection;
      done = true;
      finished.notify_one();
    });
  } catch (const std::system_error&) {
    return nullptr;  // no thread to spare: no display
  }
  bool inTime = false;
  {
    std::unique_lock lock(mutex);
    inTime = finished.wait_until(lock, deadline, [&] { return done; });
    if (!inTime) ::shutdown(display.socket.get(), SHUT_RDWR);
  }
  worker.join();
  if (!inTime || xcb_connection_has_error(made)) {
    xcb_disconnect(made);
    return nullptr;
  }
  return made;
}

}  // namespace

X11Connection::X11Connection(const RequestDeadline& deadline) : deadline_(deadline) {}
X11Connection::~X11Connection() = default;

void X11Connection::connect() {
  int screenNumber = 0;
  auto deadline = deadline_.bound(std::chrono::steady_clock::now() + kX11ReadingLimit);
  if (auto display = openDisplaySocket(deadline)) {
    screenNumber = display->screen;
    connection_.reset(setUpBy(*display, deadline));
  }
  if (!connection_) return;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    connection_.reset();
    return;
  }
  root_ = screens.data->root;
  width_ = screens.data->width_in_pixels;
  height_ = screens.data->height_in_pixels;
}

void X11Connection::connectAhead() {
  if (tried_) return;
  ahead_ = posix::workAhead([this] { connect(); });
  // Without a thread to spare, the first connection() connects.
  tried_ = ahead_.valid();
}

void X11Connection::settle() const {
  if (ahead_.valid()) ahead_.get();
}

xcb_connection_t* X11Connection::connection() {
  settle();
  if (!tried_) {
    tried_ = true;
    connect();
  }
  if (connection_ && xcb_connection_has_error(connection_.get())) failed_ = true;
  return failed_ ? nullptr : connection_.get();
}

std::vector<xcb_atom_t> X11Connection::atoms(const std::vector<std::string>& names) {
  std::vector<xcb_atom_t> result(names.size(), XCB_ATOM_NONE);
  auto* x = connection();
  if (!x) return result;
  std::vector<std::pair<std::size_t, xcb_intern_atom_cookie_t>> cookies;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& name = names[i];
    if (auto known = interned_.find(name); known != interned_.end()) {
      result[i] = known->second;
      continue;
    }
    cookies.emplace_back(
        i, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  }
  auto deadline = std::chrono::steady_clock::now() + kX11ReadingLimit;
  for (auto [i, cookie] : cookies) {
    if (auto answer = reply<xcb_intern_atom_reply_t>(cookie, deadline)) {
      result[i] = answer->atom;
      if (answer->atom != XCB_ATOM_NONE) interned_.emplace(names[i], answer->atom);
    }
  }
  return result;
}

bool X11Connection::awaitAnswer(unsigned int sequence,
                                std::chrono::steady_clock::time_point deadline,
                                XReply<void>& answer, XReply<xcb_generic_error_t>& error) {
  auto* x = connection();
  if (!x || deadline_.spent()) return false;
  deadline = deadline_.bound(deadline);
  xcb_flush(x);
  while (true) {
    void* reply = nullptr;
    xcb_generic_error_t* failure = nullptr;
    bool answered = xcb_poll_for_reply(x, sequence, &reply, &failure);
    answer.reset(reply);
    error.reset(failure);
    if (answered) return true;
    if (xcb_connection_has_error(x)) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // A server that stops answering: no later request may wait on it either.
      failed_ = true;
      return false;
    }
    pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(left.count()) + 1);
  }
}

XReply<void> X11Connection::awaitReply(unsigned int sequence,
                                       std::chrono::steady_clock::time_point deadline) {
  XReply<void> answer(nullptr, &std::free);
  XReply<xcb_generic_error_t> error(nullptr, &std::free);
  awaitAnswer(sequence, deadline, answer, error);  // an error, or no answer, leaves it null
  return answer;
}

bool X11Connection::hasExtension(xcb_extension_t& extension,
                                 std::chrono::steady_clock::time_point deadline) {
  auto* x = connection();
  if (!x) return false;
  xcb_prefetch_extension_data(x, &extension);
  // Answers come in order: once a later request is answered, libxcb holds the extension's
  // answer and looks it up without waiting.
  auto later = xcb_get_input_focus(x);
  if (!awaitReply(later.sequence, deadline)) return false;
  const auto* data = xcb_get_extension_data(x, &extension);
  return data && data->present;
}

bool X11Connection::awaitSuccess(xcb_void_cookie_t checked,
                                 std::chrono::steady_clock::time_point deadline) {
  // A request without a reply is known done only once a later one is answered.
  auto* x = connection();
  if (!x) return false;
  reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(x), deadline);
  XReply<void> answer(nullptr, &std::free);
  XReply<xcb_generic_error_t> error(nullptr, &std::free);
  return awaitAnswer(checked.sequence, deadline, answer, error) && !error;
}

}  // namespace helper::platform::linux_desktop
