/*
 * Compares sha256Hex with known digests, from no bytes at all to a million, and expects lower-case
 * hex.
 */
#include "support/sha256.h"

#include <gtest/gtest.h>

namespace helper::support {
namespace {

TEST(Sha256Hex, KnownDigestsInLowerCaseHex) {
  // FIPS 180-4's examples, a NUL inside the bytes, and a million bytes.
  struct Case {
    // As a std::string the input carries its length, so the case that starts with a NUL is hashed
    // as two bytes.
    std::string bytes, expected;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string("\0\x01", 2),
       "b413f47d13ee2fe6c845b2ee141af81de858df4ec549a58b7970bb96645bc8d2"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The label is the size, as the input may be a million bytes.
  for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.bytes), c.expected) << c.bytes.size();
}

}  // namespace
}  // namespace helper::support
