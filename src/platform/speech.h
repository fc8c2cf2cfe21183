// The speech and audio area of the platform.
#pragma once

namespace helper::platform {

class Speech {
 public:
  virtual ~Speech() = default;
};

}  // namespace helper::platform
