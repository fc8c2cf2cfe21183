// Following an element path from a snapshot again, from the top of the application.
//
// Error rule: a path that is not well formed or no longer leads to an element ends the
// process through error; resolvePath returns only with the element.
#pragma once

#include "accessibility/element_record.h"
#include "platform/accessibility.h"
#include "protocol/request.h"

#include <string>

namespace helper::accessibility {

// An element reached by a path, with the window title in force there.
struct ResolvedElement {
  platform::Element element;
  std::string windowTitle;
};

// The element the request's "path" names below the application element; ends the process
// with "Invalid element path." for a path that is not a list of at most 12 integers, with the
// window message for a window position outside "AXWindows" and with the element message for
// a child position outside its parent's children. Takes the application element over: it is
// let go as soon as a window or child replaces it.
ResolvedElement resolvePath(const protocol::Request& request,
                            platform::Accessibility& accessibility, platform::Element application);

}  // namespace helper::accessibility
