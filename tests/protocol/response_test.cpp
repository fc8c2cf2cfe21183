#include "protocol/response.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "harness/temp_dir.h"

namespace helper::protocol {
namespace {

// Standard output sent to a file for the life of the object.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& path) : path_(path) {
    saved_ = ::dup(STDOUT_FILENO);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  ~CapturedOutput() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST(Emit, OneCompactLineWithEscapedLineBreaks) {
  testing::TempDir dir;
  CapturedOutput output(dir.file("out"));
  emit(Answer{{"text", "two\nlines\r\n"}, {"list", {1, 2}}, {"nested", {{"a", true}}}});
  EXPECT_EQ(output.text(),
            "{\"text\":\"two\\nlines\\r\\n\",\"list\":[1,2],\"nested\":{\"a\":true}}\n");
}

TEST(Emit, KeysStayInTheOrderTheyWereAdded) {
  testing::TempDir dir;
  CapturedOutput output(dir.file("out"));
  emit(Answer{{"zeta", 1}, {"alpha", 2}});
  EXPECT_EQ(output.text(), "{\"zeta\":1,\"alpha\":2}\n");
}

TEST(Emit, AnUnserialisableLineWritesNothing) {
  testing::TempDir dir;
  CapturedOutput output(dir.file("out"));
  emit(Answer{{"text", "bad \xFF byte"}});
  emit(Answer{{"ok", true}});
  EXPECT_EQ(output.text(), "{\"ok\":true}\n");
}

TEST(Emit, LinesFromManyThreadsNeverInterleave) {
  testing::TempDir dir;
  CapturedOutput output(dir.file("out"));
  std::string big(100000, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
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
  EXPECT_EQ(count, 160);
}

TEST(EmitWithText, WritesTheSameLineAsEmit) {
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"Base64", "iVBORw0KGgo+/==" + std::string(100000, 'A')},
      {"empty", ""},
      {"needs escapes", "quote \" backslash \\ line\nbreak"},
      {"not ASCII", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    std::string viaText, viaEmit;
    {
      CapturedOutput output(dir.file("a"));
      emitWithText(Answer{{"mime", "image/png"}}, "base64", c.value);
      viaText = output.text();
    }
    {
      CapturedOutput output(dir.file("b"));
      emit(Answer{{"mime", "image/png"}, {"base64", c.value}});
      viaEmit = output.text();
    }
    EXPECT_EQ(viaText, viaEmit) << c.name;
  }
}

TEST(EmitWithText, AnUnserialisableObjectWritesNothing) {
  testing::TempDir dir;
  CapturedOutput output(dir.file("out"));
  emitWithText(Answer{{"bad", "\xFF"}}, "base64", "AAAA");
  emitWithText(Answer::object(), "text", "bad \xFF");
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
