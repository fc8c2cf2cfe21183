// Areas of the simulated desktop that are still being built.
#include "platform/simulated/simulated_platform.h"
#include "platform/speech.h"

namespace helper::platform::simulated {

std::unique_ptr<Speech> makeSimulatedSpeech(Desktop&, WindowServer&) {
  return std::make_unique<Speech>();
}

}  // namespace helper::platform::simulated
