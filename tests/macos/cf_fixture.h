// The fixture of the C-level macOS backend tests: every test ends with the double's answers
// dropped and no object of the double left alive.
#pragma once

#include "double/cf_double.h"
#include "platform/macos/cf_ref.h"

#include <gtest/gtest.h>

namespace helper::platform::macos {

class CfTest : public testing::Test {
 protected:
  void TearDown() override {
    standin::reset();
    EXPECT_EQ(standin::liveObjects(), 0) << "objects leaked by the test or the backend";
  }
};

// An owner of a new test object.
template <typename Ref>
CfRef<Ref> owned(Ref ref) {
  return CfRef<Ref>::adopt(ref);
}

}  // namespace helper::platform::macos
