#include "support/sha256.h"

#include <openssl/sha.h>

namespace helper::support {

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // The low-level functions, deprecated in OpenSSL 3 in favour of EVP: they need no provider
  // set-up (which costs about a millisecond and looks for a configuration file, and the helper
  // reads none), and they are the fastest way to the processor's SHA instructions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  SHA256_Final(digest, &context);
#pragma GCC diagnostic pop
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

}  // namespace helper::support
