#include "support/uuid_text.h"

#include <uuid/uuid.h>

namespace helper::support {

std::string newUuidText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return std::string(text, 36);
}

}  // namespace helper::support
