// The simulated desktop as one Platform.
#pragma once

#include "platform/platform.h"
#include "platform/simulated/desktop.h"

#include <memory>

namespace helper::platform::simulated {

// A platform playing the machine that the desktop describes.
std::unique_ptr<Platform> makeSimulatedPlatform(Desktop desktop);

// The files area and the speech area of the simulated desktop.
std::unique_ptr<Files> makeSimulatedFiles(Desktop& desktop);
std::unique_ptr<Speech> makeSimulatedSpeech(Desktop& desktop);

}  // namespace helper::platform::simulated
