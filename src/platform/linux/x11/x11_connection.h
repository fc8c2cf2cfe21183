// One connection to the X display, made on first use, with the atoms the backend names and
// replies awaited against a deadline (the earlier of the caller's and the request's).
//
// Error rule: no display, a broken connection or a reply that does not come before the
// deadline reads as null / nothing; nothing is logged and nothing waits without bound.
#pragma once

#include "platform/request_deadline.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {

// A reply of libxcb, freed with free().
template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

class X11Connection {
 public:
  // Every wait on the display also ends by the request's deadline.
  explicit X11Connection(const RequestDeadline& deadline = kNoRequestDeadline);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // The connection, or null when the display cannot be reached (DISPLAY names none, it
  // refused us or did not answer the setup within kX11ReadingLimit) or has failed since.
  // Connects on the first call only.
  xcb_connection_t* connection();
  // Starts connecting on a thread of its own, so that the first connection() finds the
  // connection made or waits for it; nothing once connecting has begun, or when no thread can
  // be had.
  void connectAhead();
  // The root window of the default screen; 0 without a connection.
  xcb_window_t root() const {
    settle();
    return root_;
  }
  // The default screen's size in pixels; 0 without a connection.
  std::uint16_t screenWidth() const {
    settle();
    return width_;
  }
  std::uint16_t screenHeight() const {
    settle();
    return height_;
  }

  // The atoms of these names, those not interned yet on this connection in one round trip;
  // XCB_ATOM_NONE for any that failed (asked again next time).
  std::vector<xcb_atom_t> atoms(const std::vector<std::string>& names);

  // Whether the server has the extension, asked with a wait bounded by the deadline (libxcb
  // asks without a limit); false without a connection or an answer in time.
  bool hasExtension(xcb_extension_t& extension, std::chrono::steady_clock::time_point deadline);

  // Whether a request sent with a _checked call succeeded (false also when the display did
  // not answer by the deadline).
  bool awaitSuccess(xcb_void_cookie_t checked, std::chrono::steady_clock::time_point deadline);

  // The reply of type T to a request made with one of xcb's cookie-returning calls (T is the
  // call's reply type), or null when it failed or did not come by the deadline.
  template <typename T, typename Cookie>
  XReply<T> reply(Cookie cookie, std::chrono::steady_clock::time_point deadline) {
    return XReply<T>(static_cast<T*>(awaitReply(cookie.sequence, deadline).release()), &std::free);
  }

 private:
  // The reply to a request, of the type its request gives, or null as for reply.
  XReply<void> awaitReply(unsigned int sequence, std::chrono::steady_clock::time_point deadline);
  // Waits for the answer to a request, which is a reply or an error; false when the deadline
  // passed or the connection broke.
  bool awaitAnswer(unsigned int sequence, std::chrono::steady_clock::time_point deadline,
                   XReply<void>& answer, XReply<xcb_generic_error_t>& error);

  // Connects and reads the default screen.
  void connect();
  // Waits for connecting under way.
  void settle() const;

  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };
  const RequestDeadline& deadline_;
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  bool tried_ = false;
  bool failed_ = false;
  xcb_window_t root_ = 0;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  // An atom stands for its name as long as the server runs.
  std::map<std::string, xcb_atom_t> interned_;
  // Connecting under way, which alone touches the connection and the screen until it is
  // settled; last, so that it is waited for before the rest goes.
  mutable std::future<void> ahead_;
};

// How long one reading of the display may take before it counts as failed.
inline constexpr std::chrono::milliseconds kX11ReadingLimit{2000};

}  // namespace helper::platform::linux_desktop
