#include "support/digest.h"

#include "support/large_buffer.h"

#include <sodium.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace helper::support {

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// Encodes bytes into out, which has room for their text and the encoder's terminating NUL.
void encodeInto(std::string_view bytes, char* out, std::size_t room) {
  sodium_bin2base64(out, room, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    kVariant);
}

// Encodes a run of whole three-byte groups into its place in out, block by block through a
// small buffer, so that no encoder's terminating NUL lands on text another thread writes.
void encodeRun(std::string_view bytes, char* out) {
  constexpr std::size_t kBlock = 3 * 16384;
  char buffer[kBlock / 3 * 4 + 1];
  for (std::size_t offset = 0; offset < bytes.size(); offset += kBlock) {
    auto block = bytes.substr(offset, kBlock);
    encodeInto(block, buffer, sizeof buffer);
    std::memcpy(out + offset / 3 * 4, buffer, (block.size() + 2) / 3 * 4);
  }
}

}  // namespace

std::string base64(std::string_view bytes) {
  std::string out = largeString(sodium_base64_ENCODED_LEN(bytes.size(), kVariant));
  // The encoder is constant-time and so slow on images of megabytes: large inputs are split
  // into runs of whole three-byte groups, encoded side by side.
  constexpr std::size_t kParallelFrom = 1 << 20;
  unsigned threads = std::min(16u, std::max(1u, std::thread::hardware_concurrency()));
  if (bytes.size() < kParallelFrom || threads == 1) {
    encodeInto(bytes, out.data(), out.size());
  } else {
    std::size_t groups = bytes.size() / 3;
    std::size_t perThread = (groups + threads - 1) / threads * 3;
    std::vector<std::thread> workers;
    std::size_t start = 0;
    for (; start + perThread < bytes.size(); start += perThread) {
      auto run = bytes.substr(start, perThread);
      char* place = out.data() + start / 3 * 4;
      try {
        workers.emplace_back(encodeRun, run, place);
      } catch (const std::system_error&) {
        encodeRun(run, place);  // no thread to be had: the same work here
      }
    }
    // The last run, which may end in a padded group, on this thread.
    auto last = bytes.substr(start);
    encodeInto(last, out.data() + start / 3 * 4, out.size() - start / 3 * 4);
    for (auto& worker : workers) worker.join();
  }
  out.resize(out.size() - 1);  // the encoder's terminating NUL
  return out;
}

std::string newUuidText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return std::string(text, 36);
}

}  // namespace helper::support
