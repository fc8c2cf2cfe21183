#include "platform/simulated/desktop.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace helper::platform::simulated {
namespace {

// Every top-level key the fixture format knows.
constexpr std::array<const char*, 13> kKnownKeys{"session",
                                                 "sessionChanges",
                                                 "accessibilityTrusted",
                                                 "screenCaptureAllowed",
                                                 "helper",
                                                 "apps",
                                                 "windowList",
                                                 "temporaryDirectory",
                                                 "screenCaptureTool",
                                                 "dictation",
                                                 "latencyMicros",
                                                 "journal",
                                                 "elements"};

}  // namespace

void brokenDesktop(const std::string& reason) {
  std::fprintf(stderr, "simulated desktop: %s\n", reason.c_str());
  std::fflush(stderr);
  std::abort();
}

Journal::Journal(std::optional<std::string> path) {
  if (!path) return;
  fd_ = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) brokenDesktop("cannot open the journal " + *path);
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

void Journal::record(const nlohmann::json& event) {
  if (fd_ < 0) return;
  // One write per line, so lines of concurrent helpers never interleave.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line.push_back('\n');
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t written = ::write(fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

Desktop Desktop::fromEnvironment() {
  const char* path = std::getenv("SIMULATED_DESKTOP");
  if (!path || !*path) return Desktop(nlohmann::json::object());
  std::ifstream file(path, std::ios::binary);
  if (!file) brokenDesktop(std::string("cannot read the fixture ") + path);
  std::ostringstream text;
  text << file.rdbuf();
  auto desktop = fromText(text.str());
  desktop.path_ = path;
  return desktop;
}

Desktop Desktop::fromText(const std::string& text) {
  auto fixture = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (fixture.is_discarded()) brokenDesktop("the fixture is not valid JSON");
  if (!fixture.is_object()) brokenDesktop("the fixture is not a JSON object");
  for (const auto& item : fixture.items()) {
    bool known = false;
    for (const char* key : kKnownKeys) known = known || item.key() == key;
    if (!known) brokenDesktop("unknown fixture key \"" + item.key() + "\"");
  }
  return Desktop(std::move(fixture));
}

Desktop::Desktop(nlohmann::json fixture)
    : fixture_(std::move(fixture)), start_(std::chrono::steady_clock::now()) {
  std::optional<std::string> journalPath;
  if (const auto& journal = at("journal"); !journal.is_null()) {
    journalPath =
        requireKind(journal, nlohmann::json::value_t::string, "journal").get<std::string>();
  }
  journal_ = std::make_unique<Journal>(journalPath);
}

const nlohmann::json& Desktop::at(const std::string& key) const {
  static const nlohmann::json null;
  auto found = fixture_.find(key);
  return found == fixture_.end() ? null : *found;
}

std::int64_t Desktop::elapsedMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

const nlohmann::json& requireKind(const nlohmann::json& value, nlohmann::json::value_t kind,
                                  const std::string& where) {
  bool matches = value.type() == kind ||
                 (kind == nlohmann::json::value_t::number_integer && value.is_number_integer());
  if (!matches) {
    brokenDesktop(where + " must be a JSON " + nlohmann::json(kind).type_name() + ", not " +
                  value.type_name());
  }
  return value;
}

std::int64_t requireInteger(const nlohmann::json& value, const std::string& where) {
  if (!value.is_number_integer()) brokenDesktop(where + " must be an integer");
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
    brokenDesktop(where + " is out of range");
  }
  return value.get<std::int64_t>();
}

bool optionalBoolean(const nlohmann::json& object, const std::string& key, bool fallback,
                     const std::string& where) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return fallback;
  if (!found->is_boolean()) brokenDesktop(where + "." + key + " must be a boolean");
  return found->get<bool>();
}

}  // namespace helper::platform::simulated
