#include "platform/linux/x11/x11_connection.h"

#include <poll.h>
#include <xcb/xcbext.h>

namespace helper::platform::freedesktop {

X11Connection::X11Connection() = default;
X11Connection::~X11Connection() = default;

xcb_connection_t* X11Connection::connection() {
  if (!tried_) {
    tried_ = true;
    int screenNumber = 0;
    // The display comes the usual way, from DISPLAY; xcb writes nothing on failure.
    connection_.reset(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection_.get())) {
      connection_.reset();
    } else {
      auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
      for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
      if (screens.rem) {
        root_ = screens.data->root;
        width_ = screens.data->width_in_pixels;
        height_ = screens.data->height_in_pixels;
      } else {
        connection_.reset();
      }
    }
  }
  if (connection_ && xcb_connection_has_error(connection_.get())) failed_ = true;
  return failed_ ? nullptr : connection_.get();
}

std::vector<xcb_atom_t> X11Connection::atoms(const std::vector<std::string>& names) {
  std::vector<xcb_atom_t> result(names.size(), XCB_ATOM_NONE);
  auto* x = connection();
  if (!x) return result;
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const auto& name : names) {
    cookies.push_back(xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  }
  auto deadline = std::chrono::steady_clock::now() + kX11ReadingLimit;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto answer = reply<xcb_intern_atom_reply_t>(cookies[i], deadline)) {
      result[i] = answer->atom;
    }
  }
  return result;
}

void* X11Connection::awaitReply(unsigned int sequence,
                                std::chrono::steady_clock::time_point deadline) {
  auto* x = connection();
  if (!x) return nullptr;
  xcb_flush(x);
  while (true) {
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    int done = xcb_poll_for_reply(x, sequence, &answer, &error);
    std::free(error);
    if (done) return answer;
    if (xcb_connection_has_error(x)) return nullptr;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // A server that stops answering: no later request may wait on it either.
      failed_ = true;
      return nullptr;
    }
    pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(left.count()) + 1);
  }
}

}  // namespace helper::platform::freedesktop
