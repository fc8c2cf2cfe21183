// The platform as one object: the areas a backend provides, and the factory that each
// backend defines once. The logic is handed a Platform and reaches the system only
// through it.
#pragma once

#include <memory>

namespace helper::platform {

class Accessibility;
class WindowServer;
class Workspace;
class Files;
class Speech;
class MainRunLoop;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Accessibility& accessibility() = 0;
  virtual WindowServer& windowServer() = 0;
  virtual Workspace& workspace() = 0;
  virtual Files& files() = 0;
  virtual Speech& speech() = 0;
  virtual MainRunLoop& mainRunLoop() = 0;
};

// The backend this binary was built with, set up from the machine's current state.
std::unique_ptr<Platform> makePlatform();

}  // namespace helper::platform
