#include "protocol/dispatch.h"

#include "accessibility/element_actions.h"
#include "accessibility/snapshot.h"
#include "capture/screenshot.h"
#include "dictation/dictate.h"
#include "protocol/apps.h"
#include "protocol/messages.h"
#include "protocol/permissions.h"
#include "protocol/request.h"
#include "protocol/response.h"
#include "support/unicode.h"

#include <array>

namespace helper::protocol {
namespace {

using Operation = void (*)(const Request&, platform::Platform&);

struct Entry {
  const char* name;
  Operation run;
};

// Searched in this order; the first name that matches runs.
constexpr std::array<Entry, 9> kOperations{{
    {"permissions", permissions},
    {"requestAccessibility", requestAccessibility},
    {"apps", apps},
    {"snapshot", accessibility::snapshot},
    {"screenshot", capture::screenshot},
    {"press", accessibility::press},
    {"setValue", accessibility::setValue},
    {"scroll", accessibility::scroll},
    {"dictate", dictation::dictate},
}};

}  // namespace

void dispatch(std::string_view input, std::unique_ptr<platform::Platform> (*makePlatform)()) {
  auto request = parseRequest(input);
  if (!request) error(kInvalidRequestMessage);
  auto name = readString(*request, "operation");
  if (!name) error(kInvalidRequestMessage);
  for (const auto& entry : kOperations) {
    if (!support::canonicallyEqual(*name, entry.name)) continue;
    auto platform = makePlatform();
    entry.run(*request, *platform);
    return;
  }
  error(kUnsupportedOperationMessage);
}

}  // namespace helper::protocol
