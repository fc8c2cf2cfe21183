#include "protocol/request.h"

#include <gtest/gtest.h>

namespace helper::protocol {
namespace {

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

TEST(TypedReads, StringsAreNeverNumbersAndNumbersNeverStrings) {
  auto request = parsed(R"({"s":"123","n":123,"z":null,"b":true,"e":""})");
  EXPECT_EQ(readString(request, "s"), "123");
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
    std::optional<std::int64_t> integer;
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
