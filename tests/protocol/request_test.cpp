/*
 * Turns request text into a Request and reads its values by type, checking what is refused at each
 * of the two stages. parseRequest gives a value only when the whole text is one JSON object. The
 * typed reads then give a value only when the key holds exactly that type within its range; a
 * missing key, a wrong type and a number out of range all come back as the same empty optional.
 * Most tests of the reads go through parsed(), which reports a failed parse on its own.
 */
#include "protocol/request.h"

#include <gtest/gtest.h>

namespace helper::protocol {
namespace {

using nlohmann::json;

// A failed parse is recorded and the caller goes on with an empty object, so its reads come back
// absent instead of touching an empty optional.
Request parsed(const std::string& text) {
  auto request = parseRequest(text);
  EXPECT_TRUE(request.has_value()) << text;
  return request.value_or(Request::object());
}

TEST(ParseRequest, AcceptsOnlyOneJsonObject) {
  EXPECT_TRUE(parseRequest("{}"));
  EXPECT_TRUE(parseRequest(" \n{\"operation\":\"apps\"}\n "));
  for (const char* text : {"", "[]", "\"permissions\"", "5", "null", "true", "{} {}", "{",
                           "{\"operation\":\"a\xFF\"}", "{'operation':'apps'}"}) {
    EXPECT_FALSE(parseRequest(text)) << text;
  }
}

TEST(ParseRequest, ARawNulEndsNothingEarly) {
  using namespace std::string_literals;
  // If a NUL ended the input, the first three texts and the fifth would each leave a complete
  // object and be accepted.
  for (const auto& text :
       {"{\"operation\":\"apps\"}\0"s, "{\"operation\":\"apps\"}\0garbage"s,
        "{\"operation\":\"apps\"}\0{\"operation\":\"apps\"}"s, "\0{\"operation\":\"apps\"}"s,
        "{\"operation\":\"apps\"}\n\0"s, "{\"operation\":\"ap\0ps\"}"s}) {
    EXPECT_FALSE(parseRequest(text)) << json(text).dump();
  }
  // Escaped, a NUL is one more character of the string.
  EXPECT_EQ(readString(parsed(R"({"operation":"apps\u0000x"})"), "operation"), "apps\0x"s);
}

TEST(ParseRequest, NumbersBeyondTheRangeOfADoubleAreValidAndReadAsAbsent) {
  // A 1 and 400 zeros: out of range without an exponent, so the number looks like an integer and
  // not like a floating-point value.
  const std::string huge = "1" + std::string(400, '0');
  for (const std::string& number :
       std::vector<std::string>{"1e400", "-1e400", "1E+400", "0.5e99999", huge}) {
    // The number stands as a direct value, in a list and in a nested list, between two strings
    // that must still read correctly.
    auto request = parsed(R"({"operation":"apps","pid":)" + number + R"(,"path":[1,)" + number +
                          R"(],"nested":{"x":[)" + number + R"(]},"bundleId":"a"})");
    EXPECT_EQ(readString(request, "operation"), "apps") << number;
    EXPECT_EQ(readString(request, "bundleId"), "a") << number;
    EXPECT_FALSE(readInteger(request, "pid")) << number;
    EXPECT_FALSE(readInteger32(request, "pid")) << number;
    EXPECT_FALSE(readIntegerList(request, "path")) << number;
    // The number must not come out as text either, whatever the request holds in its place.
    EXPECT_FALSE(readString(request, "pid")) << number;
  }
  // Numbers inside strings are text, and the rest of the input must still be valid JSON.
  EXPECT_EQ(readString(parsed(R"({"s":"1e400","n":1e400})"), "s"), "1e400");
  EXPECT_EQ(readInteger(parsed(R"({"n":1e400,"m":7})"), "m"), 7);
  EXPECT_TRUE(parsed("{\"n\":1e-400}").contains("n"));  // underflow is zero, not an error
  // Accepting a huge number loosens nothing else: a top level that is no object, a missing brace,
  // a trailing comma and text after the object are still refused.
  for (const char* text : {"1e400", "[1e400]", R"({"n":1e400)", R"({"n":1e400,})",
                           R"({"n":1e400} 1e400)", R"({"n":1e400}x)"}) {
    EXPECT_FALSE(parseRequest(text)) << text;
  }
}

TEST(TypedReads, StringsAreNeverNumbersAndNumbersNeverStrings) {
  auto request = parsed(R"({"s":"123","n":123,"z":null,"b":true,"e":""})");
  EXPECT_EQ(readString(request, "s"), "123");
  // An empty string is a value, unlike the missing key below, which reads as absent.
  EXPECT_EQ(readString(request, "e"), "");
  EXPECT_FALSE(readString(request, "n"));
  EXPECT_FALSE(readString(request, "z"));
  EXPECT_FALSE(readString(request, "missing"));
  EXPECT_FALSE(readInteger(request, "s"));
  EXPECT_FALSE(readInteger(request, "b"));
  EXPECT_FALSE(readInteger(request, "z"));
}

TEST(TypedReads, IntegersWithinTheirRanges) {
  struct Case {
    const char* json;
    // 9223372036854775808 is one more than INT64_MAX and must not wrap to a negative number. 12.0
    // and 1e3 are whole in value but written as floating point, so they are refused too.
    std::optional<std::int64_t> integer;
    // 4294967296 is 2 to the power 32, so cutting it to 32 bits would give a plausible 0. It has
    // to read as absent.
    std::optional<std::int32_t> integer32;
  } cases[] = {
      {"0", 0, 0},
      {"-1", -1, -1},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483648LL, INT32_MIN},
      {"2147483648", 2147483648LL, std::nullopt},
      {"4294967296", 4294967296LL, std::nullopt},
      {"9223372036854775807", INT64_MAX, std::nullopt},
      {"-9223372036854775808", INT64_MIN, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"12.5", std::nullopt, std::nullopt},
      {"12.0", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"\"7\"", std::nullopt, std::nullopt},
      {"[7]", std::nullopt, std::nullopt},
      {"false", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto request = parsed(std::string("{\"v\":") + c.json + "}");
    EXPECT_EQ(readInteger(request, "v"), c.integer) << c.json;
    EXPECT_EQ(readInteger32(request, "v"), c.integer32) << c.json;
  }
}

TEST(TypedReads, ListsOfIntegersOnlyWhenEveryElementIsOne) {
  struct Case {
    const char* json;
    // An empty list is a value of its own, distinct from absent. One element that is no 64-bit
    // integer drops the whole list, so [1,2.5] does not become [1].
    std::optional<std::vector<std::int64_t>> expected;
  } cases[] = {
      {"[]", std::vector<std::int64_t>{}},
      {"[-1,0,25]", std::vector<std::int64_t>{-1, 0, 25}},
      {"[9223372036854775807]", std::vector<std::int64_t>{INT64_MAX}},
      {"[1,2.5]", std::nullopt},
      {"[1,\"2\"]", std::nullopt},
      {"[1,null]", std::nullopt},
      {"[[1]]", std::nullopt},
      {"[9223372036854775808]", std::nullopt},
      {"5", std::nullopt},
      {"null", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    auto request = parsed(std::string("{\"v\":") + c.json + "}");
    EXPECT_EQ(readIntegerList(request, "v"), c.expected) << c.json;
  }
}

}  // namespace
}  // namespace helper::protocol
