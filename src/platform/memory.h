// Memory advice to the platform, for buffers of many megabytes (capture images and their
// Base64 text). Defined once per platform family.
//
// Error rule: advice only; nothing fails and nothing changes but speed.
#pragma once

#include <cstddef>

namespace helper::platform {

// Asks for large pages behind memory not yet touched: faulting in megabytes of fresh memory
// page by page costs more than reading or encoding them. Returns nothing.
void preferLargePages(const char* data, std::size_t size);

}  // namespace helper::platform
