// Buffers of many megabytes (capture images and their Base64 text).
//
// Error rule: as std::string's own allocation (std::bad_alloc); the page advice is best effort.
#pragma once

#include <cstddef>
#include <string>

namespace helper::support {

// A string of size NUL bytes whose memory is backed by large pages where the system offers
// them: first touching megabytes of fresh memory page by page costs more than encoding them.
std::string largeString(std::size_t size);

}  // namespace helper::support
