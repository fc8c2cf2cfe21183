// A scroll area's vertical bar found and scrolled against the toolkits' bars modelled in
// process: Qt's, which say no orientation (their extents tell), GTK 3's and Java's, which say
// it in their states, and GTK 4.8's, whose value is held by the bar's one child; a scroll read
// back, whether the bar moved, ignored the value or was at its end already.
#include "platform/linux/atspi/scroll_bar.h"

#include "in_process_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>

namespace helper::platform::linux_desktop {
namespace {

using testing::InProcessPeer;
using testing::PeerAnswers;

constexpr std::uint32_t kVertical = 1U << 29, kHorizontal = 1U << 14;

// One modelled bar, or the range that holds a bar's value.
struct ModelBar {
  bool value = true;  // holds the Value interface
  std::uint32_t states = 0;
  std::int32_t width = 14, height = 148;
  double minimum = 0, maximum = 692;
  double reachable = 692;     // where the toolkit stops a value set past it
  bool ignoresValue = false;  // accepts a new value and keeps the old one, as Java does
  const char* firstChild = nullptr;
  std::atomic<double> current{0};
};

// Answers the calls about the bars by their paths; refuses the rest.
class ModelBars {
 public:
  ModelBar& operator[](const std::string& path) { return bars_[path]; }
  PeerAnswers answers() {
    PeerAnswers answers;
    answers.answerFirst = [this](sd_bus_message* call) { return answer(call); };
    return answers;
  }

 private:
  int answer(sd_bus_message* call) {
    auto found = bars_.find(sd_bus_message_get_path(call));
    if (found == bars_.end()) return 0;
    auto& bar = found->second;
    std::string member = sd_bus_message_get_member(call);
    if (member == "GetState") return sd_bus_reply_method_return(call, "au", 2, bar.states, 0U);
    if (member == "GetInterfaces") {
      return bar.value
                 ? sd_bus_reply_method_return(call, "as", 3, "org.a11y.atspi.Accessible",
                                              "org.a11y.atspi.Component", "org.a11y.atspi.Value")
                 : sd_bus_reply_method_return(call, "as", 2, "org.a11y.atspi.Accessible",
                                              "org.a11y.atspi.Component");
    }
    if (member == "GetExtents") {
      return sd_bus_reply_method_return(call, "(iiii)", 10, 20, bar.width, bar.height);
    }
    if (member == "GetChildAtIndex" && bar.firstChild) {
      return sd_bus_reply_method_return(call, "(so)", "", bar.firstChild);
    }
    if (!bar.value) return 0;
    const char* interface = nullptr;
    const char* property = nullptr;
    if (member == "Get" && sd_bus_message_read(call, "ss", &interface, &property) >= 0) {
      double answer = std::strcmp(property, "CurrentValue") == 0   ? bar.current.load()
                      : std::strcmp(property, "MinimumValue") == 0 ? bar.minimum
                                                                   : bar.maximum;
      return sd_bus_reply_method_return(call, "v", "d", answer);
    }
    double value = 0;
    if (member == "Set" &&
        sd_bus_message_read(call, "ssv", &interface, &property, "d", &value) >= 0) {
      if (!bar.ignoresValue) bar.current = std::min(value, bar.reachable);
      return sd_bus_reply_method_return(call, "");
    }
    return 0;
  }

  std::map<std::string, ModelBar> bars_;
};

TEST(AtspiScrollBar, TheVerticalBarIsFoundByItsStatesElseByItsExtents) {
  ModelBars bars;
  // Qt's: no orientation in the states; one lies along the area, one across it.
  bars["/qt/across"].width = 300;
  bars["/qt/across"].height = 14;
  bars["/qt/along"].current = 40;
  // GTK 3's and Java's: the states say, whatever the extents (a hidden bar has none).
  bars["/gtk3/horizontal"].states = kHorizontal;
  bars["/gtk3/vertical"].states = kVertical;
  bars["/gtk3/vertical"].width = 0;
  bars["/gtk3/vertical"].height = 0;
  // GTK 4.8's: the bar holds no value; its range, its one child, holds it and the states.
  bars["/gtk4/bar"].value = false;
  bars["/gtk4/bar"].firstChild = "/gtk4/range";
  bars["/gtk4/range"].states = kVertical;
  bars["/gtk4/range"].maximum = 932;
  // A bar that holds no value and has no child that does.
  bars["/novalue"].value = false;
  InProcessPeer peer(InProcessPeer::Mode::answering, bars.answers());
  BusChannel channel{peer.client(), "", 5'000'000};
  auto ref = [](const char* path) { return ObjectRef{":1.5", path}; };

  struct Case {
    const char* what;
    std::vector<ObjectRef> candidates;
    const char* found;  // null for none
    double current, maximum;
  } cases[] = {
      {"Qt", {ref("/qt/across"), ref("/qt/along")}, "/qt/along", 40, 692},
      {"GTK 3", {ref("/gtk3/horizontal"), ref("/gtk3/vertical")}, "/gtk3/vertical", 0, 692},
      {"GTK 4.8", {ref("/novalue"), ref("/gtk4/bar")}, "/gtk4/range", 0, 932},
      {"across only", {ref("/qt/across"), ref("/gtk3/horizontal")}, nullptr, 0, 0},
      {"no value", {ref("/novalue")}, nullptr, 0, 0},
      {"not a bar", {ref("/gone")}, nullptr, 0, 0},
      {"none", {}, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    auto bar = fetchVerticalScrollBar(channel, c.candidates);
    if (!c.found) {
      EXPECT_FALSE(bar) << c.what;
      continue;
    }
    ASSERT_TRUE(bar) << c.what;
    EXPECT_EQ(bar->object, ref(c.found)) << c.what;
    EXPECT_EQ(bar->current, c.current) << c.what;
    EXPECT_EQ(bar->minimum, 0) << c.what;
    EXPECT_EQ(bar->maximum, c.maximum) << c.what;
  }
}

TEST(AtspiScrollBar, AScrollIsReadBackAndABarThatStayedIsAFailureUnlessAtItsEnd) {
  struct Case {
    const char* what;
    double current;
    double maximum, reachable;
    bool ignoresValue;
    bool up;
    AccessibilityCode code;
    double after;
  } cases[] = {
      {"moved down", 100, 692, 692, false, false, 0, 250},
      {"moved up", 100, 692, 692, false, true, 0, 0},
      {"moved to the end", 600, 692, 692, false, false, 0, 692},
      {"ignored", 100, 692, 692, true, false, kFailure, 100},
      {"ignored up", 100, 692, 692, true, true, kFailure, 100},
      {"at the end", 692, 692, 692, true, false, 0, 692},
      {"at the top", 0, 692, 692, true, true, 0, 0},
      // GTK 4's maximum is the content's height, its end a page short of it.
      {"at GTK 4's end", 782, 932, 782, false, false, 0, 782},
  };
  for (const auto& c : cases) {
    ModelBars bars;
    auto& model = bars["/bar"];
    model.current = c.current;
    model.maximum = c.maximum;
    model.reachable = c.reachable;
    model.ignoresValue = c.ignoresValue;
    InProcessPeer peer(InProcessPeer::Mode::answering, bars.answers());
    BusChannel channel{peer.client(), "", 5'000'000};
    ScrollBarFacts bar{{":1.5", "/bar"}, c.current, 0, c.maximum};
    EXPECT_EQ(scrollByPage(channel, bar, 150, c.up), c.code) << c.what;
    EXPECT_EQ(model.current.load(), c.after) << c.what;
    EXPECT_EQ(peer.callsTo("Set"), 1) << c.what;
  }
}

TEST(AtspiScrollBar, AValueThatCannotBeSetOrReadBackCannotComplete) {
  ModelBars bars;
  bars["/readonly"].value = false;  // refuses the Value interface's calls
  InProcessPeer peer(InProcessPeer::Mode::answering, bars.answers());
  BusChannel channel{peer.client(), "", 5'000'000};
  ScrollBarFacts bar{{":1.5", "/readonly"}, 0, 0, 692};
  EXPECT_EQ(scrollByPage(channel, bar, 150, false), kCannotComplete);
  InProcessPeer gone(InProcessPeer::Mode::answering);
  gone.hangUp();
  BusChannel hungUp{gone.client(), "", 5'000'000};
  EXPECT_EQ(scrollByPage(hungUp, bar, 150, false), kCannotComplete);
}

}  // namespace
}  // namespace helper::platform::linux_desktop
