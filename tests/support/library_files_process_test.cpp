// The libraries behind hashing and Base64 read no configuration file of their own: the helper
// reads none. Seen from outside, with strace, for requests that hash values and encode an image.
#include "harness/helper_process.h"
#include "harness/process_checks.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace helper::testing {
namespace {

using nlohmann::json;

const std::string kStrace = "/usr/bin/strace";

TEST(LibraryFiles, NoConfigurationFileIsLookedFor) {
  if (!std::filesystem::exists(kStrace)) GTEST_SKIP() << "no strace";
  const std::string demo = std::string(TEST_DESKTOPS) + "/demo.json";
  struct Case {
    const char* name;
    json request;
  } cases[] = {
      {"permissions", {{"operation", "permissions"}}},
      {"snapshot, which hashes every value",
       {{"operation", "snapshot"}, {"pid", 4242}, {"bundleId", "com.example.Editor"}}},
      {"screenshot, which encodes the image",
       {{"operation", "screenshot"},
        {"pid", 4242},
        {"bundleId", "com.example.Editor"},
        {"windowId", 101}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string trace = dir.file("trace");
    RunOptions options;
    options.desktop = demo;
    options.input = c.request.dump();
    // Leak checking cannot run in a process that is already traced.
    options.wrapper = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0",
                       kStrace,        "-f",
                       "-qq",          "-e",
                       "trace=%file",  "-o",
                       trace};
    auto run = runHelper(options);
    answerOf(run, c.name);
    std::ifstream in(trace);
    std::string line;
    int calls = 0;
    while (std::getline(in, line)) {
      ++calls;
      EXPECT_EQ(line.find("ssl"), std::string::npos) << c.name << ": " << line;
      EXPECT_EQ(line.find("OPENSSL"), std::string::npos) << c.name << ": " << line;
    }
    EXPECT_GT(calls, 0) << c.name << ": nothing traced";
  }
}

}  // namespace
}  // namespace helper::testing
