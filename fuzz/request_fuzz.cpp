// The whole request path, from the bytes on standard input to the answer, on the empty machine
// and on a rich one. Each input must end in exactly one line, an answer (status 0) or an error
// line (status 1), and no value of a secure field may show in it, hashed or not.
#include "platform/platform.h"
#include "platform/simulated/simulated_platform.h"
#include "protocol/dispatch.h"
#include "recorded_output.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using helper::fuzz::ProcessEnd;

// The secure fields' values and what sits below them, with the SHA-256 of each in hex.
constexpr const char* kSecrets[] = {
    "SECRET-",
    "d36a7e34e23f5491052cefbbb39f84737fb3eca85778e387e22a420de727d624",
    "4f62e8247bf37ba3a1383d9ee0c9e609bb96a1601811f32fe88aacff8e9c68c6",
    "40e29580177193a9c50660a1ffcee72b76aedfa4757016de7df32a12524fde8c",
};

// The fixture of the machine the next dispatch sets up, and the rich machine's fixture.
std::string& desktopText() {
  static std::string text;
  return text;
}
std::string& richDesktop() {
  static std::string text;
  return text;
}

std::unique_ptr<helper::platform::Platform> makeFuzzPlatform() {
  return helper::platform::simulated::makeSimulatedPlatform(
      helper::platform::simulated::Desktop::fromText(desktopText()));
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Runs the input on the machine the text describes and checks the one line it ends with.
void runOn(const std::string& desktop, std::string_view input) {
  desktopText() = desktop;
  helper::fuzz::clearRecordedLines();
  int status = 0;
  try {
    helper::protocol::dispatch(input, &makeFuzzPlatform);
  } catch (const ProcessEnd& end) {
    status = end.status;
  }
  const auto& lines = helper::fuzz::recordedLines();
  check(lines.size() == 1);
  const std::string& line = lines.front();
  check(line.find('\n') == line.size() - 1);
  auto object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  check(object.is_object());
  bool isError = object.size() == 1 && object.contains("error") && object["error"].is_string();
  check(status == (isError ? 1 : 0));
  for (const char* secret : kSecrets) check(line.find(secret) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::ifstream file(FUZZ_RICH_DESKTOP, std::ios::binary);
  if (!file) std::abort();
  std::ostringstream text;
  text << file.rdbuf();
  richDesktop() = text.str();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  runOn("{}", input);
  runOn(richDesktop(), input);
  return 0;
}
