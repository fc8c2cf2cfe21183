#include "protocol/request.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

namespace helper::protocol {
namespace {

const nlohmann::json* valueAt(const Request& request, std::string_view key) {
  if (!request.is_object()) return nullptr;
  auto found = request.find(key);
  if (found == request.end()) return nullptr;
  return &*found;
}

std::optional<std::int64_t> integerOf(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(unsignedValue);
    }
  }
  // Numbers written with a fraction or an exponent are never integers here.
  return std::nullopt;
}

// The input with every number that overflows a double written as null; nothing when it has no
// such number. The tokens come from the reader's own lexer, so they are exactly the ones the
// parser saw. No typed read accepts such a number, as none accepts null: both count as absent,
// and a key that no operation reads changes nothing.
std::optional<std::string> withOutOfRangeNumbersAsNull(std::string_view input) {
  using Adapter = decltype(nlohmann::detail::input_adapter(input.begin(), input.end()));
  using Lexer = nlohmann::detail::lexer<nlohmann::json, Adapter>;
  using Token = Lexer::token_type;
  Lexer lexer(nlohmann::detail::input_adapter(input.begin(), input.end()));
  std::string rewritten;
  std::size_t copied = 0;
  for (auto token = lexer.scan(); token != Token::end_of_input && token != Token::parse_error;
       token = lexer.scan()) {
    if (token != Token::value_float || std::isfinite(lexer.get_number_float())) continue;
    // The lexer stops right after the number, whose raw text is the token.
    std::size_t end = lexer.get_position().chars_read_total;
    std::size_t start = end - lexer.get_token_string().size();
    rewritten.append(input.substr(copied, start - copied)).append("null");
    copied = end;
  }
  if (copied == 0) return std::nullopt;
  rewritten.append(input.substr(copied));
  return rewritten;
}

}  // namespace

std::string readStandardInput() {
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count > 0) {
      data.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A host may hand over a non-blocking pipe: wait for more, the end of input is not here.
      pollfd input{STDIN_FILENO, POLLIN, 0};
      ::poll(&input, 1, -1);
    } else {
      return data;
    }
  }
}

std::optional<Request> parseRequest(std::string_view input) {
  // The reader's lexer takes a NUL byte for the end of the text, which would leave whatever
  // follows it unread. JSON text never holds a raw NUL (inside strings it must be escaped),
  // so such an input is not one JSON object.
  if (input.find('\0') != std::string_view::npos) return std::nullopt;
  auto parsed = nlohmann::json::parse(input.begin(), input.end(), nullptr,
                                      /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    // The reader also refuses numbers beyond the range of a double, which are valid JSON.
    auto rewritten = withOutOfRangeNumbersAsNull(input);
    if (!rewritten) return std::nullopt;
    parsed = nlohmann::json::parse(*rewritten, nullptr, /*allow_exceptions=*/false);
  }
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<std::string> readString(const Request& request, std::string_view key) {
  auto value = valueAt(request, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> readInteger(const Request& request, std::string_view key) {
  auto value = valueAt(request, key);
  if (!value) return std::nullopt;
  return integerOf(*value);
}

std::optional<std::int32_t> readInteger32(const Request& request, std::string_view key) {
  auto value = readInteger(request, key);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<std::vector<std::int64_t>> readIntegerList(const Request& request,
                                                         std::string_view key) {
  auto value = valueAt(request, key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::int64_t> list;
  list.reserve(value->size());
  for (const auto& element : *value) {
    auto integer = integerOf(element);
    if (!integer) return std::nullopt;
    list.push_back(*integer);
  }
  return list;
}

}  // namespace helper::protocol
