// An operation name of 100 MB end to end: refused with "Unsupported native operation.", against
// a known operation that carries the same 100 MB under a key it does not read.
//
// Usage: operation_name_bench [megabytes] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "process_timer.h"

namespace {

// The request with a string of that many bytes under the operation key or under "x". Written a
// piece at a time: the peak memory reported for a process started by posix_spawn includes this
// process's own peak so far.
void writeRequest(const std::string& path, std::size_t bytes, bool asName) {
  std::ofstream file(path, std::ios::binary);
  file << (asName ? R"({"operation":")" : R"({"operation":"permissions","x":")");
  std::string piece(1 << 20, 'a');
  for (std::size_t written = 0; written < bytes; written += piece.size()) {
    piece.resize(std::min(piece.size(), bytes - written));
    file << piece;
  }
  file << R"("})";
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string name = "/tmp/operation-name-bench-name.json";
  std::string other = "/tmp/operation-name-bench-other.json";
  writeRequest(name, megabytes * 1000 * 1000, true);
  writeRequest(other, megabytes * 1000 * 1000, false);
  std::vector<double> refused, answered;
  long refusedKb = 0, answeredKb = 0;
  for (int i = 0; i < runs; ++i) {
    auto r = helper::bench::timeProcess({HELPER_BINARY}, name);
    auto a = helper::bench::timeProcess({HELPER_BINARY}, other);
    if (r.status != 1 || a.status != 0) {
      std::fprintf(stderr, "unexpected statuses %d and %d\n", r.status, a.status);
      return 1;
    }
    refused.push_back(r.wallSeconds);
    answered.push_back(a.wallSeconds);
    refusedKb = std::max(refusedKb, r.peakResidentKb);
    answeredKb = std::max(answeredKb, a.peakResidentKb);
  }
  std::printf("%zu MB operation name, refused: median %.3f s, peak %ld MiB\n", megabytes,
              helper::bench::median(refused), refusedKb / 1024);
  std::printf("%zu MB under another key, answered: median %.3f s, peak %ld MiB\n", megabytes,
              helper::bench::median(answered), answeredKb / 1024);
  std::remove(name.c_str());
  std::remove(other.c_str());
  return 0;
}
