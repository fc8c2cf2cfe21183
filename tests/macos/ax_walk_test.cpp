// A snapshot's walk of an application through the macOS backend over the test double, as the
// walker announces what it reads next and as a backend that ignores the announcements would be
// asked: the same records byte for byte, and the calls to the application per record each way.
#include "accessibility/element_record.h"
#include "accessibility/readers.h"
#include "accessibility/snapshot.h"
#include "accessibility/walker.h"
#include "cf_fixture.h"
#include "harness/forwarding_accessibility.h"
#include "platform/macos/ax_accessibility.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace helper::platform::macos {
namespace {

// The backend as the walker would meet it were the announcements ignored: every read is asked
// when it is made, the fixed set of calls per record.
class AnnouncementsIgnored final : public testing::ForwardingAccessibility {
 public:
  using ForwardingAccessibility::ForwardingAccessibility;
  void willReadFacts(const std::vector<Element>&) override {}
  void willReadRoles(const std::vector<Element>&) override {}
};

std::u16string units(const std::string& text) { return {text.begin(), text.end()}; }

// Defines the element called identity in the double; no value, subrole or actions when empty.
void define(const std::string& identity, const std::string& role, const std::string& title,
            const std::string& value = "", const std::vector<std::u16string>& actions = {},
            bool settable = false, const std::string& subrole = "") {
  auto text = [](const std::string& s) { return standin::makeString(units(s)); };
  standin::answerAttribute(identity, "AXRole", kAXErrorSuccess, text(role));
  standin::answerAttribute(identity, "AXTitle", kAXErrorSuccess, text(title));
  if (!value.empty()) {
    standin::answerAttribute(identity, "AXValue", kAXErrorSuccess, text(value));
  } else {
    standin::answerAttribute(identity, "AXValue", kAXErrorNoValue, nullptr);
  }
  if (!subrole.empty()) {
    standin::answerAttribute(identity, "AXSubrole", kAXErrorSuccess, text(subrole));
  }
  std::vector<CfRef<CFStringRef>> names;
  std::vector<CFTypeRef> refs;
  for (const auto& action : actions) {
    names.push_back(owned(standin::makeString(action)));
    refs.push_back(names.back().get());
  }
  standin::answerActionNames(identity, kAXErrorSuccess, standin::makeArray(refs));
  standin::answerSettable(identity, "AXValue", kAXErrorSuccess, settable);
}

// Gives the element called identity a list-valued attribute of the elements named.
void list(const std::string& identity, const std::string& attribute,
          const std::vector<std::string>& elements) {
  std::vector<CfRef<AXUIElementRef>> handles;
  std::vector<CFTypeRef> refs;
  for (const auto& element : elements) {
    handles.push_back(owned(standin::makeElement(element)));
    refs.push_back(handles.back().get());
  }
  standin::answerAttribute(identity, attribute, kAXErrorSuccess, standin::makeArray(refs));
}

// An editor of windows (toolbars, groups of buttons, fields and labels, a password field, a
// scroll area: 65 elements each) and a menu bar.
void defineEditor(int windowCount) {
  std::vector<std::string> windows;
  for (int w = 0; w < windowCount; ++w) {
    auto window = "window " + std::to_string(w);
    std::vector<std::string> parts;
    std::vector<std::string> tools;
    for (int t = 0; t < 5; ++t) {
      tools.push_back(window + " tool " + std::to_string(t));
      define(tools.back(), "AXButton", "Tool " + std::to_string(t), "", {u"AXPress"});
    }
    parts.push_back(window + " toolbar");
    define(parts.back(), "AXToolbar", "");
    list(parts.back(), "AXChildren", tools);
    for (int g = 0; g < 8; ++g) {
      auto group = window + " group " + std::to_string(g);
      std::vector<std::string> controls;
      for (int c = 0; c < 6; ++c) {
        controls.push_back(group + " control " + std::to_string(c));
        if (c % 3 == 0) {
          define(controls.back(), "AXButton", "Control " + std::to_string(c), "", {u"AXPress"});
        } else if (c % 3 == 1) {
          define(controls.back(), "AXTextField", "", "text " + std::to_string(c), {}, true);
        } else {
          define(controls.back(), "AXStaticText", "", "label " + std::to_string(g));
        }
      }
      parts.push_back(group);
      define(group, "AXGroup", "");
      list(group, "AXChildren", controls);
    }
    parts.push_back(window + " password");
    define(parts.back(), "AXTextField", "Password", "secret", {u"AXPress"}, true,
           "AXSecureTextField");
    parts.push_back(window + " scroll");
    define(parts.back(), "AXScrollArea", "", "", {u"AXScrollUpByPage", u"AXScrollDownByPage"});
    windows.push_back(window);
    define(window, "AXWindow", "Window " + std::to_string(w), "", {u"AXRaise"});
    list(window, "AXChildren", parts);
  }
  std::vector<std::string> items;
  for (int m = 0; m < 6; ++m) {
    items.push_back("menu " + std::to_string(m));
    define(items.back(), "AXMenuBarItem", "Menu " + std::to_string(m), "", {u"AXPress"});
  }
  define("menu bar", "AXMenuBar", "");
  list("menu bar", "AXChildren", items);
  auto application = windows;
  application.push_back("menu bar");
  define("pid:7", "AXApplication", "Editor");
  list("pid:7", "AXChildren", application);
  list("pid:7", "AXWindows", windows);
}

struct Walked {
  std::vector<std::string> records;  // as the answer writes them
  std::map<std::string, int> calls;  // to the application, by function
  int allCalls = 0;
};

// The walks of a snapshot: the windows first, then the application.
Walked snapshotWalk(Accessibility& accessibility) {
  auto before = standin::requests().elementCalls;
  auto application = accessibility.applicationElement(7);
  std::vector<accessibility::ElementRecord> nodes;
  accessibility::VisitedElements visited;
  auto windows =
      accessibility::elementList(accessibility::attribute(accessibility, application, "AXWindows"));
  for (std::size_t j = 0; j < windows.size() && j < accessibility::kWindowWalkLimit; ++j) {
    accessibility::walk(accessibility, windows[j],
                        {accessibility::kWindowRoot, static_cast<std::int64_t>(j)}, 2, "", nodes,
                        visited);
  }
  accessibility::walk(accessibility, application, {}, 0, "", nodes, visited);
  Walked walked;
  for (const auto& record : nodes) walked.records.push_back(recordJson(record).dump());
  for (const auto& [function, count] : standin::requests().elementCalls) {
    walked.calls[function] = count - before[function];
    walked.allCalls += count - before[function];
  }
  return walked;
}

using AxWalk = CfTest;

TEST_F(AxWalk, AnnouncedElementsGiveTheSameRecordsInThreeCallsEach) {
  struct Case {
    int windows;
    std::size_t records;
    int orderedPastTheLast;  // children whose roles ordered them, never walked
  } cases[] = {
      // Each window is met again under the application, and asked nothing more.
      {2, 2 * 65 + 8, 0},
      // Past the record limit: five parts of window 4 and two controls of its fifth group.
      {5, accessibility::kRecordLimit, 7},
  };
  for (const auto& c : cases) {
    standin::reset();
    defineEditor(c.windows);
    Walked announced, ignored;
    {
      auto backend = makeAxAccessibility();
      AnnouncementsIgnored withoutThem(*backend);
      ignored = snapshotWalk(withoutThem);
      announced = snapshotWalk(*backend);
    }
    ASSERT_EQ(announced.records.size(), c.records) << c.windows;
    EXPECT_EQ(announced.records, ignored.records) << c.windows;
    auto records = static_cast<int>(c.records);
    std::printf(
        "%d windows, %d records: %.2f calls to the application per record without the "
        "announcements, %.2f with them\n",
        c.windows, records, ignored.allCalls / double(records),
        announced.allCalls / double(records));
    // Per record: its facts in one call, its action names, its settable test; besides, the
    // window list.
    EXPECT_EQ(announced.calls["AXUIElementCopyMultipleAttributeValues"],
              records + c.orderedPastTheLast)
        << c.windows;
    EXPECT_EQ(announced.calls["AXUIElementCopyActionNames"], records) << c.windows;
    EXPECT_EQ(announced.calls["AXUIElementIsAttributeSettable"], records) << c.windows;
    EXPECT_EQ(announced.calls["AXUIElementCopyAttributeValue"], 1) << c.windows;
  }
}

}  // namespace
}  // namespace helper::platform::macos
