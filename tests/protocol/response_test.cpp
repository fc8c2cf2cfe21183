/*
 * Checks the lines that reach standard output and how error() ends the process. The emit tests run
 * in the test process and capture the descriptor, while error() runs in a child process that
 * writes to a file, which the parent reads once the child has ended. Both ways, a text that is not
 * valid UTF-8 must leave no output at all, not even part of a line.
 */
#include "protocol/response.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "harness/captured_descriptor.h"
#include "harness/temp_dir.h"
#include "support/base64.h"
#include "support/base64_text.h"

namespace helper::protocol {
namespace {

// What the helper writes to standard output while it lives.
using CapturedOutput = testing::CapturedDescriptor;

TEST(Emit, OneCompactLineWithEscapedLineBreaks) {
  CapturedOutput output(STDOUT_FILENO);
  emit(Answer{{"text", "two\nlines\r\n"}, {"list", {1, 2}}, {"nested", {{"a", true}}}});
  EXPECT_EQ(output.text(),
            "{\"text\":\"two\\nlines\\r\\n\",\"list\":[1,2],\"nested\":{\"a\":true}}\n");
}

TEST(Emit, KeysStayInTheOrderTheyWereAdded) {
  CapturedOutput output(STDOUT_FILENO);
  // Sorted keys, as in a plain nlohmann::json object, would put alpha first.
  emit(Answer{{"zeta", 1}, {"alpha", 2}});
  EXPECT_EQ(output.text(), "{\"zeta\":1,\"alpha\":2}\n");
}

TEST(Emit, AnUnserialisableLineWritesNothing) {
  CapturedOutput output(STDOUT_FILENO);
  emit(Answer{{"text", "bad \xFF byte"}});
  // The second line shows that the failed one left no fragment behind and does not stop later
  // answers.
  emit(Answer{{"ok", true}});
  EXPECT_EQ(output.text(), "{\"ok\":true}\n");
}

TEST(Emit, LinesFromManyThreadsNeverInterleave) {
  CapturedOutput output(STDOUT_FILENO);
  std::string big(100000, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The number t is copied because the loop changes it while threads run. The big text can be
    // shared, as it is only read and outlives the joins.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) emit(Answer{{"thread", t}, {"text", big}});
    });
  }
  for (auto& thread : threads) thread.join();
  std::istringstream lines(output.text());
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    ASSERT_EQ(parsed["text"], big);
  }
  // 8 threads with 20 lines each; a lost or split line would change the count.
  EXPECT_EQ(count, 160);
}

TEST(EmitWithBase64, WritesTheSameLineAsEmitWithTheWholeText) {
  // Across the encoder's pieces: a text of several, one that ends on a piece's edge, none.
  constexpr std::size_t kPieceBytes = support::Base64Pieces::kPieceLength / 4 * 3;
  std::string bytes;
  // Two whole pieces and one byte more, so the last piece ends in padding. As 7 is odd, the bytes
  // run through all 256 values before they repeat.
  for (std::size_t i = 0; i < 2 * kPieceBytes + 1; ++i) bytes.push_back(static_cast<char>(i * 7));
  struct Case {
    const char* name;
    std::string bytes;
    Answer object;
  } cases[] = {
      {"several pieces", bytes, {{"mime", "image/png"}}},
      {"one whole piece", bytes.substr(0, kPieceBytes), {{"mime", "image/png"}}},
      {"no bytes", "", {{"mime", "image/png"}}},
      {"the key already present", "abc", {{"base64", 1}, {"mime", "image/png"}}},
  };
  for (const auto& c : cases) {
    std::string viaBase64, viaEmit;
    {
      // The inner scope ends this capture before the next one takes over the same descriptor.
      CapturedOutput output(STDOUT_FILENO);
      emitWithBase64(c.object, "base64", c.bytes);
      viaBase64 = output.text();
    }
    {
      CapturedOutput output(STDOUT_FILENO);
      Answer whole = c.object;
      // Assigning to a key that exists would keep its old place. Erased first, it goes to the end,
      // so {"base64":1,"mime":...} is expected as mime and then base64.
      whole.erase("base64");
      whole["base64"] = testing::base64Text(c.bytes);
      emit(whole);
      viaEmit = output.text();
    }
    EXPECT_EQ(viaBase64, viaEmit) << c.name;
  }
}

TEST(EmitWithBase64, AnUnserialisableObjectWritesNothing) {
  CapturedOutput output(STDOUT_FILENO);
  // The object has to be found bad before the first byte goes out, or half a line would stay on
  // standard output.
  emitWithBase64(Answer{{"bad", "\xFF"}}, "base64", "AAAA");
  EXPECT_EQ(output.text(), "");
}

// Death tests run error() in a child process; its standard output goes to a file.
void errorInto(const std::string& path, const std::string& message) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  error(message);
}

TEST(Error, WritesTheLineAndExitsWithStatusOne) {
  testing::TempDir dir;
  std::string path = dir.file("out");
  // The pattern is matched against the child's standard error, which must be empty.
  EXPECT_EXIT(errorInto(path, "Line\nbreak"), ::testing::ExitedWithCode(1), "^$");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "{\"error\":\"Line\\nbreak\"}");
}

TEST(Error, AnUnserialisableMessageStillExitsWithStatusOne) {
  testing::TempDir dir;
  std::string path = dir.file("out");
  EXPECT_EXIT(errorInto(path, "bad \xC3"), ::testing::ExitedWithCode(1), "^$");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

TEST(Error, EndsTheProcessFromAnotherThread) {
  testing::TempDir dir;
  std::string path = dir.file("out");
  auto fromThread = [&] {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    // If error() ended only its own thread, join would return, the function would finish and
    // EXPECT_EXIT would fail.
    std::thread([] { error("From a thread."); }).join();
  };
  EXPECT_EXIT(fromThread(), ::testing::ExitedWithCode(1), "^$");
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "{\"error\":\"From a thread.\"}");
}

}  // namespace
}  // namespace helper::protocol
