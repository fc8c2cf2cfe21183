#include "accessibility/element_record.h"

namespace helper::accessibility {

nlohmann::ordered_json recordJson(const ElementRecord& record) {
  return {{"path", record.path},           {"role", record.role},
          {"title", record.title},         {"windowTitle", record.windowTitle},
          {"valueHash", record.valueHash}, {"value", record.value},
          {"press", record.press},         {"editable", record.editable},
          {"scroll", record.scroll}};
}

}  // namespace helper::accessibility
