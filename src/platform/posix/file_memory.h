// Memory for the bytes of a file read whole.
#pragma once

#include "platform/files.h"

#include <cstddef>

namespace helper::platform::posix {

// Fresh memory for `capacity` bytes, none of them set; throws std::bad_alloc when it cannot be
// had. Memory of a large page or more starts on a large-page boundary and asks for large pages:
// faulting megabytes in page by page inside the read that fills them costs more than the read
// (a 12 MB capture is read about 7 ms faster on two cores than into memory from malloc, even
// with large pages asked for behind the first boundary of that memory).
FileBytes fileMemory(std::size_t capacity);

}  // namespace helper::platform::posix
