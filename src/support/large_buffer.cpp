#include "support/large_buffer.h"

#include "platform/memory.h"

namespace helper::support {

std::string largeString(std::size_t size) {
  std::string text;
  text.reserve(size);  // allocated, not yet touched
  platform::preferLargePages(text.data(), size);
  text.resize(size);
  return text;
}

}  // namespace helper::support
