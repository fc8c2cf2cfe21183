#include "platform/simulated/fixture_values.h"

#include "platform/simulated/desktop.h"

#include <sodium.h>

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
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    brokenDesktop(where + " is not standard Base64");
  }
  bytes.resize(length);
  return bytes;
}

PlatformValue platformValueFor(const nlohmann::json& value) { return convert(value, 0); }

}  // namespace helper::platform::simulated
