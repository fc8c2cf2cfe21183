#include "platform/simulated/fixture_values.h"

#include "platform/simulated/desktop.h"

#include <openssl/evp.h>

#include <climits>

namespace helper::platform::simulated {
namespace {

constexpr int kMaximumDepth = 32;

PlatformValue convert(const nlohmann::json& value, int depth) {
  if (depth > kMaximumDepth) return {PlatformOther{}};
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return {PlatformNull{}};
    case nlohmann::json::value_t::boolean:
      return {value.get<bool>()};
    case nlohmann::json::value_t::number_integer:
      return {value.get<std::int64_t>()};
    case nlohmann::json::value_t::number_unsigned:
      if (value.get<std::uint64_t>() <= INT64_MAX) return {value.get<std::int64_t>()};
      return {value.get<double>()};
    case nlohmann::json::value_t::number_float:
      return {value.get<double>()};
    case nlohmann::json::value_t::string:
      return {value.get<std::string>()};
    case nlohmann::json::value_t::array: {
      PlatformList list;
      list.reserve(value.size());
      for (const auto& entry : value) list.push_back(convert(entry, depth + 1));
      return {std::move(list)};
    }
    case nlohmann::json::value_t::object: {
      if (value.size() == 1 && value.contains("utf8Bytes")) {
        return {decodeRawBytes(value.at("utf8Bytes"), "utf8Bytes")};
      }
      PlatformDictionary dictionary;
      for (const auto& item : value.items()) {
        dictionary.emplace_back(item.key(), convert(item.value(), depth + 1));
      }
      return {std::move(dictionary)};
    }
    default:
      return {PlatformOther{}};
  }
}

}  // namespace

std::string decodeRawBytes(const nlohmann::json& base64Text, const std::string& where) {
  const auto& text =
      requireKind(base64Text, nlohmann::json::value_t::string, where).get_ref<const std::string&>();
  auto broken = [&] { brokenDesktop(where + " is not standard Base64"); };
  if (text.size() % 4 != 0 || text.size() > INT_MAX) broken();
  std::string bytes(text.size() / 4 * 3, '\0');
  int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (decoded < 0) broken();
  // The decoder counts the padding as bytes (and skips white space at either end, which the
  // check below refuses).
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  if (static_cast<std::size_t>(decoded) < padding) broken();
  bytes.resize(static_cast<std::size_t>(decoded) - padding);
  // Only the one text that encodes these bytes is standard Base64.
  std::string again(text.size() + 1, '\0');
  int encoded = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(again.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  if (static_cast<std::size_t>(encoded) != text.size() ||
      again.compare(0, text.size(), text) != 0) {
    broken();
  }
  return bytes;
}

PlatformValue platformValueFor(const nlohmann::json& value) { return convert(value, 0); }

}  // namespace helper::platform::simulated
