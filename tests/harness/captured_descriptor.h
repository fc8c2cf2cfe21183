// What the process writes to one of its descriptors (standard output or error) while this
// lives, kept in a file of its own.
#pragma once

#include "harness/temp_dir.h"
#include "platform/posix/redirected_descriptor.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace helper::testing {

class CapturedDescriptor {
 public:
  explicit CapturedDescriptor(int target) : sent_(flushed(target), dir_.file("captured")) {}

  // Everything written so far; the descriptor is given back first.
  std::string text() {
    sent_.restore();
    std::ifstream in(dir_.file("captured"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  // What the standard streams hold goes where it was meant to before the switch.
  static int flushed(int target) {
    std::fflush(nullptr);
    return target;
  }

  TempDir dir_;
  platform::posix::RedirectedDescriptor sent_;
};

}  // namespace helper::testing
