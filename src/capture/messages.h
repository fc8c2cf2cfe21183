// The fixed messages with which a window capture is refused or fails.
#pragma once

namespace helper::capture {

inline constexpr const char* kScreenRecordingMessage =
    "Allow Quenlark Screen Recording access in System Settings before capturing a window.";
inline constexpr const char* kChooseWindowMessage = "Choose a window from a fresh snapshot.";
inline constexpr const char* kWindowChangedMessage = "The selected window changed.";
inline constexpr const char* kNoStorageMessage = "Private capture storage could not be created.";
inline constexpr const char* kCannotStartMessage = "Window capture could not start.";
inline constexpr const char* kNotCapturedMessage = "The selected window could not be captured.";

}  // namespace helper::capture
