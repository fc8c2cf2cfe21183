// The request envelope, as the host sees it through the built helper.
#include "harness/helper_process.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

namespace helper::testing {
namespace {

using nlohmann::json;

// The two refusals stay apart: text that is not one JSON object with a string operation gets the
// first, and a well-formed request for a name that is no operation gets the second.
const std::string kInvalid = "Invalid native request.";
const std::string kUnsupported = "Unsupported native operation.";

// The empty machine and a full one: the envelope answers alike on both.
const std::optional<std::string> kDesktops[] = {std::nullopt,
                                                std::string(TEST_DESKTOPS) + "/demo.json"};

// nested(2) is "[[]]": the brackets balance at every depth, so depth is the one thing it puts to
// the test.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Envelope, InputsThatAreNotOneObjectWithAStringOperation) {
  struct Case {
    // The input is a std::string because some cases carry a NUL byte in the middle, where a C
    // string would end and hide what follows.
    std::string name, input;
  } cases[] = {
      {"empty input", ""},
      {"whitespace only", "  \n\t "},
      {"an array", "[]"},
      {"a bare string", "\"permissions\""},
      {"a number", "5"},
      {"null", "null"},
      {"an empty object", "{}"},
      {"no operation key", R"({"pid": 1})"},
      {"operation a number", R"({"operation": 5})"},
      {"operation null", R"({"operation": null})"},
      {"operation a list", R"({"operation": ["permissions"]})"},
      {"two objects", R"({"operation":"permissions"}{"operation":"permissions"})"},
      {"two objects on two lines", "{\"operation\":\"permissions\"}\n{\"operation\":\"apps\"}\n"},
      {"truncated", R"({"operation":"permissions")"},
      {"invalid UTF-8 inside a string", "{\"operation\":\"permissions\",\"x\":\"\xC3\x28\"}"},
      {"invalid UTF-8 in the name", "{\"operation\":\"permissions\xFF\"}"},
      {"5 MB of whitespace", std::string(5 * 1024 * 1024, ' ')},
      {"a 100000-deep array", nested(100000)},
      {"a NUL byte and garbage after the object",
       std::string("{\"operation\":\"apps\"}") + '\0' + "garbage"},
      {"a NUL byte and a second object", std::string("{\"operation\":\"apps\"}") + '\0' + "{}"},
      {"a NUL byte after the object", std::string("{\"operation\":\"apps\"}") + '\0'},
      {"a 100000-deep array inside the request",
       "{\"operation\":\"permissions\",\"x\":" + nested(100000) + "}x"},
  };
  for (const auto& desktop : kDesktops) {
    for (const auto& c : cases) {
      RunOptions options;
      options.input = c.input;
      options.desktop = desktop;
      // The label joins case and desktop, since the same input runs once on each of the two and a
      // failure must tell which.
      expectErrorLine(runHelper(options), kInvalid, c.name + " on " + desktop.value_or("empty"));
    }
  }
}

TEST(Envelope, NamesThatAreNoOperation) {
  for (const auto& desktop : kDesktops) {
    // Near misses in letter case, a trailing space, a plural or a line break: the name is matched
    // exactly, neither trimmed nor folded. The empty name is still a string, so it counts as
    // unsupported and not as invalid.
    for (const char* name :
         {"Permissions", "", "permissions ", "PERMISSIONS", "snapshots", "dictate\n"}) {
      expectErrorLine(runHelper(json{{"operation", name}}, desktop), kUnsupported, name);
    }
  }
}

TEST(Envelope, DeepValuesInsideAValidRequestAreIgnored) {
  RunOptions options;
  // The case table above refuses this same text with an x after the last brace, so there the
  // trailing byte is at fault and not the depth.
  options.input = "{\"operation\":\"permissions\",\"x\":" + nested(100000) + "}";
  auto run = runHelper(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.lines().size(), 1u);
}

TEST(Envelope, KeysTheOperationDoesNotReadChangeNothing) {
  auto plain = runHelper(json{{"operation", "permissions"}});
  // The pid holds a string, which would be no pid to an operation that reads one. The permissions
  // operation must not check it on the way.
  auto extra = runHelper(json{{"operation", "permissions"},
                              {"pid", "x"},
                              {"path", {1, 2}},
                              {"text", "line\nbreak"},
                              {"nested", {{"a", {1, 2, 3}}}}});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, extra.out);
  EXPECT_EQ(extra.err, "");
}

TEST(Envelope, ANumberBeyondTheRangeOfADoubleIsStillJson) {
  auto plain = runHelper(json{{"operation", "permissions"}});
  RunOptions options;
  // The largest double is about 1.8e308, so 1e400 fits none, yet JSON's grammar sets no limit. It
  // stands both as a direct value and inside a list.
  options.input = R"({"operation":"permissions","x":1e400,"y":[-1e400]})";
  auto extra = runHelper(options);
  EXPECT_EQ(extra.status, 0);
  EXPECT_EQ(extra.out, plain.out);
  EXPECT_EQ(extra.err, "");
  // Read where a pid belongs, such a number is no pid.
  options.input = R"({"operation":"snapshot","pid":1e400,"bundleId":"com.example.Editor"})";
  // On this desktop another test pairs the same bundleId with pid 4242, so the pid is what fails
  // to match here.
  options.desktop = std::string(TEST_DESKTOPS) + "/demo.json";
  expectErrorLine(runHelper(options), "The selected app identity changed.", "pid 1e400");
}

TEST(Envelope, WhitespaceAroundTheObjectIsAccepted) {
  RunOptions options;
  options.input = "\n  {\"operation\": \"permissions\"}  \n\n";
  auto run = runHelper(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.lines().size(), 1u);
}

TEST(Envelope, NothingIsAnsweredBeforeStandardInputIsClosed) {
  // One input to be answered, one to be refused by name and one that is already hopeless at its
  // first byte: each must wait for the end of input.
  for (const char* input : {R"({"operation":"permissions"})", R"({"operation":"nothing"})", "["}) {
    RunOptions options;
    options.input = input;
    options.holdInputOpen = std::chrono::milliseconds(400);
    // The zero time point means that no line has come yet, so the callback keeps the time of the
    // first line only.
    std::chrono::steady_clock::time_point firstLine{};
    // Taken before the helper starts, so a slow start can only lengthen the measured time and
    // never make a correct run fail.
    auto started = std::chrono::steady_clock::now();
    options.onLine = [&](const std::string&) {
      if (firstLine == std::chrono::steady_clock::time_point{}) {
        firstLine = std::chrono::steady_clock::now();
      }
    };
    auto run = runHelper(options);
    // This must stop the test when no line came: firstLine would still be zero and the difference
    // below would mean nothing.
    ASSERT_EQ(run.lines().size(), 1u) << input;
    EXPECT_GE(firstLine - started, std::chrono::milliseconds(400)) << input;
    EXPECT_EQ(run.err, "");
  }
}

TEST(Envelope, ABrokenDesktopIsReportedByTheSimulatedMachine) {
  TempDir dir;
  // In turn: broken syntax, a list at the top, an unknown key, a number in place of a boolean, and
  // an app entry with nothing but a bundleId.
  for (const char* fixture : {"{", "[]", R"({"sesion": {}})", R"({"accessibilityTrusted": 1})",
                              R"({"apps": [{"bundleId": "x"}]})"}) {
    RunOptions options;
    options.input = json{{"operation", "permissions"}}.dump();
    options.desktop = dir.write("broken.json", fixture);
    options.standardErrorMayHaveText = true;
    auto run = runHelper(options);
    EXPECT_NE(run.status, 0) << fixture;
    // The report goes to standard error alone, so a bad fixture cannot pass for an error line of
    // the protocol.
    EXPECT_EQ(run.out, "") << fixture;
    EXPECT_NE(run.err.find("simulated desktop: "), std::string::npos) << fixture;
  }
}

TEST(Envelope, ANulInsideTheNameMakesAnotherName) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL. Without it "permissions\0junk" would shrink to
  // "permissions", a valid name, and the test would lose its point.
  for (const auto& name : {"permissions\0"s, "permissions\0junk"s, "\0permissions"s}) {
    expectErrorLine(runHelper(json{{"operation", name}}), kUnsupported, json(name).dump());
  }
}

TEST(Envelope, ANonBlockingInputIsStillReadToItsEnd) {
  RunOptions options;
  options.input = R"({"operation":"permissions"})";
  options.nonBlockingInput = true;
  // While the input is open but empty, a non-blocking read fails with EAGAIN instead of waiting.
  // The helper must take that neither for the end nor for an error.
  options.holdInputOpen = std::chrono::milliseconds(300);
  auto run = runHelper(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.lines().size(), 1u);
  EXPECT_TRUE(json::parse(run.lines()[0]).contains("accessibility"));
}

TEST(Envelope, AnAnswerToANonBlockingOutputIsWrittenWholeOnceTheHostReads) {
  // About 30 KB of answer, where the pipe holds one page.
  json apps = json::array();
  for (int pid = 1; pid <= 100; ++pid) {
    apps.push_back({{"pid", pid},
                    {"bundleId", "com.example.App" + std::to_string(pid)},
                    {"name", std::string(250, 'n')}});
  }
  DesktopFixture desktop(json{{"apps", apps}});
  RunOptions options;
  options.desktop = desktop.path();
  options.input = R"({"operation":"apps"})";
  // A full non-blocking pipe accepts part of a write or none, so the helper has to wait and go on
  // from the byte where it stopped.
  options.nonBlockingFullOutput = true;
  auto run = runHelper(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The label is the size of the output, which shows how far a cut answer got without printing it
  // all.
  ASSERT_EQ(run.lines().size(), 1u) << run.out.size();
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(json::parse(run.lines()[0], nullptr, false)["apps"].size(), 100u);
}

}  // namespace
}  // namespace helper::testing
