// An element's facts fetched from a peer served in process: garbled answers, each part asked
// once, the states only where they are read, the name and child count together where the
// toolkit answers so, and child lists read within their bound, none for a closed menu.
#include "platform/linux/atspi/element_facts_fetch.h"

#include "in_process_peer.h"
#include "platform/linux/atspi/atspi_children.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace helper::platform::linux_desktop {
namespace {

using testing::InProcessPeer;
using testing::PeerAnswers;

constexpr std::uint32_t kPushButton = 43, kTableCell = 56;

// The facts of an element of this role whose Action interface gives this count and these names
// (GetName refused past them); the peer's calls by member in calls.
ElementFacts factsWithActions(std::uint32_t role, double count, std::vector<std::string> names,
                              std::map<std::string, int>* calls = nullptr) {
  PeerAnswers answers;
  answers.role = role;
  answers.interfaces = {kActionInterface};
  answers.actionCount = count;
  answers.actionNames = std::move(names);
  InProcessPeer peer(InProcessPeer::Mode::answering, answers);
  EXPECT_TRUE(peer.client());
  BusChannel channel{peer.client(), "", 5'000'000};
  auto facts = fetchElementFacts(channel, "/o", ":1.1");
  if (calls) (*calls)["GetName"] = peer.callsTo("GetName");
  return facts;
}

// The names are asked by the count, each of them; one refused leaves them all unknown.
TEST(AtspiElementFacts, ActionNamesFollowTheCount) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    double count;
    Names answered;
    std::optional<Names> kept;
    int nameCalls;
  } cases[] = {
      {"as many as counted",
       3,
       {"click", "showContextMenu", "jump"},
       Names{"click", "showContextMenu", "jump"},
       3},
      {"fewer counted than named", 1, {"click", "jump"}, Names{"click"}, 1},
      {"none counted", 0, {"click"}, Names{}, 0},
      {"one refused", 3, {"SetFocus"}, std::nullopt, 3},
  };
  for (const auto& c : cases) {
    std::map<std::string, int> calls;
    auto facts = factsWithActions(kPushButton, c.count, c.answered, &calls);
    EXPECT_EQ(facts.actionNames, c.kept) << c.what;
    EXPECT_EQ(calls["GetName"], c.nameCalls) << c.what;
  }
  auto cell = factsWithActions(kTableCell, 3, {"SetFocus", "toggle", "activate"});
  EXPECT_EQ(pressActionIndex(cell), 1U);
}

TEST(AtspiElementFacts, ACountThatIsNotANumberNamesNoAction) {
  for (double count :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity()}) {
    ElementFacts facts;
    EXPECT_NO_THROW(facts = factsWithActions(kPushButton, count, {"click"})) << count;
    ASSERT_TRUE(facts.actionNames) << count;
    EXPECT_TRUE(facts.actionNames->empty()) << count;
  }
}

constexpr std::uint32_t kPanel = 39, kMenu = 33, kComboBox = 11;
const ObjectRef kObject{":1.1", "/o"};

// Facts fetched from the peer into entries kept here, as the accessibility area keeps them.
struct Entries {
  explicit Entries(InProcessPeer& peer) : channel{peer.client(), "", 5'000'000} {}
  void fetch(const ObjectRef& object, unsigned parts) {
    fetchFacts(channel, ":1.1", {{object, parts, nullptr}}, entryOf);
  }
  BusChannel channel;
  std::map<ObjectRef, ElementFacts> facts;
  FactsEntry entryOf = [this](const ObjectRef& object) -> ElementFacts& { return facts[object]; };
};

// A peer's answers for an element of this role that lists this many children.
PeerAnswers containerAnswers(std::uint32_t role, std::int32_t children) {
  PeerAnswers answers;
  answers.role = role;
  answers.childCount = children;
  answers.listedChildren = children;
  return answers;
}

// The facts of /o with these parts, asked in one fetch or, each in turn, in several.
ElementFacts factsOf(InProcessPeer& peer, const std::vector<unsigned>& fetches) {
  Entries entries(peer);
  for (unsigned parts : fetches) entries.fetch(kObject, parts);
  return entries.facts[kObject];
}

TEST(AtspiElementFacts, EachPartIsAskedOnceWhateverTheReadsAsk) {
  InProcessPeer peer(InProcessPeer::Mode::answering, containerAnswers(kPanel, 2));
  ASSERT_TRUE(peer.client());
  auto facts = factsOf(peer, {fact_part::role, fact_part::role | fact_part::states,
                              fact_part::children, fact_part::all});
  EXPECT_EQ(facts.role, kPanel);
  ASSERT_TRUE(facts.children);
  EXPECT_EQ(facts.children->size(), 2U);
  EXPECT_EQ((*facts.children)[1], (ObjectRef{":1.1", "/child/1"}));  // its own bus name
  for (const char* member : {"GetRole", "GetState", "GetChildren", "GetInterfaces"}) {
    EXPECT_EQ(peer.callsTo(member), 1) << member;
  }
}

TEST(AtspiElementFacts, ChildListsAreReadWithinTheBoundAndNeverWholeWhenLarge) {
  constexpr std::uint32_t managesDescendants = 1U << atspi_state::managesDescendants;
  constexpr std::uint32_t showing = 1U << atspi_state::showing;
  struct Case {
    const char* what;
    std::uint32_t role;
    std::uint32_t states;
    std::int32_t childCount;
    std::int32_t listed;
    std::size_t children;
    int wholeLists;  // GetChildren calls
    int byIndex;     // GetChildAtIndex calls
    std::uint32_t childStates = 0;
  } cases[] = {
      {"a spreadsheet", kPanel, managesDescendants, std::numeric_limits<std::int32_t>::max(), 0,
       kChildReadLimit, 0, 100},
      {"a list that says it is long", kPanel, 0, 150, 150, kChildReadLimit, 0, 100},
      {"a container that manages a few", kPanel, managesDescendants, 3, 3, 3, 0, 3},
      {"a box", kPanel, 0, 3, 3, 3, 1, 0},
      {"a box that lists more than it said", kPanel, 0, 3, 120, kChildReadLimit, 1, 0},
      {"a leaf", kPanel, 0, 0, 0, 0, 0, 0},
      {"a garbled count", kPanel, 0, -1, 3, 0, 0, 0},
      {"a closed menu", kMenu, 0, 223, 223, 0, 0, 0},
      // A menu bar's menu shows its title; its items show only while it is open.
      {"a closed menu of a menu bar", kMenu, showing, 223, 223, 0, 0, 1},
      {"an open menu", kMenu, showing, 3, 3, 3, 1, 1, showing},
  };
  for (const auto& c : cases) {
    PeerAnswers answers;
    answers.role = c.role;
    answers.states = c.states;
    answers.childCount = c.childCount;
    answers.listedChildren = c.listed;
    answers.childStates = c.childStates;
    InProcessPeer peer(InProcessPeer::Mode::answering, answers);
    ASSERT_TRUE(peer.client());
    auto facts = factsOf(peer, {fact_part::children});
    EXPECT_EQ(facts.children.value_or(std::vector<ObjectRef>{}).size(), c.children) << c.what;
    EXPECT_EQ(facts.children.has_value(), c.childCount >= 0) << c.what;
    EXPECT_EQ(peer.callsTo("GetChildren"), c.wholeLists) << c.what;
    EXPECT_EQ(peer.callsTo("GetChildAtIndex"), c.byIndex) << c.what;
  }
}

TEST(AtspiElementFacts, ChildRolesComeFromTheChildrensOwnFacts) {
  InProcessPeer peer(InProcessPeer::Mode::answering, containerAnswers(kComboBox, 3));
  ASSERT_TRUE(peer.client());
  Entries entries(peer);
  entries.fetch(kObject, fact_part::children);
  EXPECT_EQ(entries.facts[kObject].childRoles.size(), 3U);
  EXPECT_EQ(entries.facts[kObject].childRoles[2], kComboBox);
  // The children's roles are theirs: asking for them again asks nothing.
  int roles = peer.callsTo("GetRole");
  EXPECT_EQ(roles, 4);
  ObjectRef child{":1.1", "/child/2"};
  entries.fetch(child, fact_part::role);
  EXPECT_EQ(peer.callsTo("GetRole"), roles);
  EXPECT_EQ(entries.facts[child].role, kComboBox);
}

TEST(AtspiElementFacts, StatesAreAskedOnlyWhereTheRecordOrTheChildListReadsThem) {
  constexpr unsigned kRecord = fact_part::all & ~fact_part::states;
  struct Case {
    const char* what;
    std::uint32_t role;
    std::int32_t childCount;
    std::vector<std::string> interfaces;
    std::vector<unsigned> fetches;
    int stateCalls;
  } cases[] = {
      {"a button known to have no children",
       43,
       0,
       {kActionInterface},
       {fact_part::role | fact_part::childCount, kRecord},
       0},
      {"a box known to have children", kPanel, 2, {}, {fact_part::childCount, kRecord}, 1},
      // not counted yet: the states wait for the count
      {"a box not counted yet that has none", kPanel, 0, {}, {kRecord}, 0},
      {"a box not counted yet that has children", kPanel, 2, {}, {kRecord}, 1},
      {"editable text with no children",
       atspi_role::entry,
       0,
       {kEditableTextInterface},
       {fact_part::childCount, kRecord},
       1},
  };
  for (const auto& c : cases) {
    auto answers = containerAnswers(c.role, c.childCount);
    answers.interfaces = c.interfaces;
    InProcessPeer peer(InProcessPeer::Mode::answering, answers);
    ASSERT_TRUE(peer.client());
    auto facts = factsOf(peer, c.fetches);
    EXPECT_EQ(peer.callsTo("GetState"), c.stateCalls) << c.what;
    EXPECT_EQ(facts.states.has_value(), c.stateCalls > 0) << c.what;
    EXPECT_EQ(facts.children.value_or(std::vector<ObjectRef>{}).size(),
              static_cast<std::size_t>(c.childCount))
        << c.what;
  }
}

// Answers of an application of this toolkit (none: it does not say) whose objects are panels
// named "Tools" that hold two children, read one property at a time or all together.
PeerAnswers toolkitAnswers(const char* toolkit) {
  PeerAnswers answers = containerAnswers(kPanel, 2);
  answers.answerFirst = [toolkit](sd_bus_message* call) {
    std::string member = sd_bus_message_get_member(call);
    if (member == "GetAll") {
      return sd_bus_reply_method_return(call, "a{sv}", 2, "Name", "s", "Tools", "ChildCount", "i",
                                        2);
    }
    const char* interface = nullptr;
    const char* property = nullptr;
    if (member != "Get" || sd_bus_message_read(call, "ss", &interface, &property) < 0) return 0;
    sd_bus_message_rewind(call, 1);
    if (std::string(property) == "Name") return sd_bus_reply_method_return(call, "v", "s", "Tools");
    if (std::string(property) != "ToolkitName" || !toolkit) return 0;
    return sd_bus_reply_method_return(call, "v", "s", toolkit);
  };
  return answers;
}

TEST(AtspiElementFacts, NameAndChildCountComeInOneCallOnlyFromToolkitsThatAnswerSo) {
  struct Case {
    const char* toolkit;  // null: the application does not say
    int together;         // GetAll calls
  } cases[] = {{"gtk", 1}, {"GTK", 1}, {"Gecko", 1}, {"Chromium", 1}, {"Qt", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering, toolkitAnswers(c.toolkit));
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    PropertyReads reads;
    // The toolkit is asked in the first round, beside the role; the later rounds follow it.
    for (unsigned parts : {unsigned(fact_part::role), unsigned(fact_part::all)}) {
      fetchFacts(entries.channel, ":1.1", {{kObject, parts, nullptr}}, entries.entryOf, &reads);
    }
    const auto& facts = entries.facts[kObject];
    std::string what = c.toolkit ? c.toolkit : "no toolkit";
    EXPECT_EQ(peer.callsTo("GetAll"), c.together) << what;
    EXPECT_EQ(facts.name, "Tools") << what;
    EXPECT_EQ(facts.childCount, 2) << what;
    ASSERT_TRUE(facts.children) << what;
    EXPECT_EQ(facts.children->size(), 2U) << what;
  }
}

// Chromium and Firefox list an element's default action first and no press after it, so only
// the first name is asked there, without the count; other toolkits, and one that does not say,
// are asked the count and every name.
TEST(AtspiElementFacts, ActionNamesPastTheFirstGoUnaskedOnlyWhereNoPressFollows) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* toolkit;  // null: the application does not say
    Names answered;       // "" alone: none, as AT-SPI's adaptor names an index past the last
    Names kept;
    std::optional<std::size_t> press;
  } cases[] = {
      {"Chromium", {"click", "showContextMenu"}, {"click"}, 0},
      {"Chromium", {"doDefault", "showContextMenu", "scrollDown"}, {"doDefault"}, std::nullopt},
      {"Chromium", {""}, {}, std::nullopt},
      {"Gecko", {"check"}, {"check"}, 0},
      {"Gecko", {""}, {}, std::nullopt},
      {"gtk", {"SetFocus", "press"}, {"SetFocus", "press"}, 1},
      {"Qt", {"SetFocus", "Press"}, {"SetFocus", "Press"}, 1},
      {nullptr, {"doDefault", "click"}, {"doDefault", "click"}, 1},
  };
  for (const auto& c : cases) {
    bool firstOnly =
        c.toolkit && (std::string(c.toolkit) == "Chromium" || std::string(c.toolkit) == "Gecko");
    PeerAnswers answers = toolkitAnswers(c.toolkit);
    answers.role = kPushButton;
    answers.childCount = 0;
    answers.listedChildren = 0;
    answers.interfaces = {kActionInterface};
    answers.actionCount = c.answered == Names{""} ? 0.0 : static_cast<double>(c.answered.size());
    answers.actionNames = c.answered;
    InProcessPeer peer(InProcessPeer::Mode::answering, answers);
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    PropertyReads reads;
    fetchFacts(entries.channel, ":1.1", {{kObject, fact_part::all, nullptr}}, entries.entryOf,
               &reads);
    const auto& facts = entries.facts[kObject];
    std::string what = std::string(c.toolkit ? c.toolkit : "no toolkit") + " " + c.answered[0];
    EXPECT_EQ(facts.actionNames, c.kept) << what;
    EXPECT_EQ(peer.readsOf("NActions"), firstOnly ? 0 : 1) << what;
    EXPECT_EQ(peer.callsTo("GetName"), firstOnly ? 1 : static_cast<int>(c.kept.size())) << what;
    EXPECT_EQ(pressActionIndex(facts), c.press) << what;
  }
}

// GTK 4's answers for an entry whose visibility is off, holding "hidden".
PeerAnswers hiddenEntryAnswers(std::vector<std::string> interfaces,
                               std::uint32_t role = atspi_role::text) {
  PeerAnswers answers;
  answers.role = role;
  answers.interfaces = std::move(interfaces);
  answers.text = "hidden";
  answers.firstCharacter = 'h';
  answers.shownFirstCharacter = "\u25CF";
  return answers;
}

TEST(AtspiElementFacts, EditableTextIsAskedItsFirstCharacterAsHeldAndAsShown) {
  struct Case {
    std::vector<std::string> interfaces;
    std::uint32_t role;
    bool asked;
  } cases[] = {
      {{kTextInterface, kEditableTextInterface}, atspi_role::text, true},
      {{kTextInterface, kEditableTextInterface}, atspi_role::entry, true},
      {{kTextInterface}, atspi_role::text, false},  // a label: its text is all it shows
      {{kEditableTextInterface}, atspi_role::text, false},
      // a web page's paragraph may be editable text, and its role is never masked
      {{kTextInterface, kEditableTextInterface}, atspi_role::paragraph, false},
  };
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering, hiddenEntryAnswers(c.interfaces, c.role));
    ASSERT_TRUE(peer.client());
    BusChannel channel{peer.client(), "", 5'000'000};
    auto facts = fetchElementFacts(channel, "/o", ":1.1");
    EXPECT_EQ(facts.firstCharacter.has_value(), c.asked);
    EXPECT_EQ(facts.shownFirstCharacter.has_value(), c.asked);
    if (!c.asked) continue;
    EXPECT_EQ(*facts.firstCharacter, 'h');
    EXPECT_EQ(*facts.shownFirstCharacter, "\u25CF");
    EXPECT_TRUE(hidesText(facts));
  }
}

TEST(AtspiElementFacts, TheWholeTextIsReadByItsLength) {
  InProcessPeer peer(InProcessPeer::Mode::answering, hiddenEntryAnswers({kTextInterface}));
  ASSERT_TRUE(peer.client());
  BusChannel channel{peer.client(), "", 5'000'000};
  EXPECT_EQ(fetchElementFacts(channel, "/o", ":1.1").text, "");  // read to the end: ""
  EXPECT_EQ(fetchWholeText(channel, "/o"), "hidden");
  peer.hangUp();
  EXPECT_FALSE(fetchWholeText(channel, "/o"));
}

// An announcement's allowance: half of what the walk may still record less what is asked and
// unreached, at most one child list's worth; so however the announcements go, what is asked
// ahead and unreached never outnumbers what the walk could still record when it was asked.
TEST(AtspiElementFacts, TheAheadAllowanceStaysWithinWhatTheWalkMayRecord) {
  struct Case {
    std::size_t below, unreached, allowance;
  } cases[] = {{299, 0, 100}, {120, 0, 60}, {120, 100, 10}, {101, 100, 0}, {50, 80, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(aheadAllowance(c.below, c.unreached), c.allowance) << c.below << " " << c.unreached;
  }
  // A walk whose announcements reach none of what was asked ahead, each recording one element.
  std::size_t unreached = 0;
  for (std::size_t below = 299; below > 0; --below) {
    auto allowance = aheadAllowance(below, unreached);
    unreached += allowance;
    if (allowance > 0) {
      ASSERT_LE(unreached, below) << below;
    }
  }
  EXPECT_LE(unreached, 299U);
}

// What a fetch of all of /o's facts asks ahead, with this allowance, into the entries.
std::vector<ObjectRef> askedAheadOf(Entries& entries, std::size_t allowance) {
  std::vector<ObjectRef> asked;
  fetchFacts(entries.channel, ":1.1", {{kObject, fact_part::all, nullptr}}, entries.entryOf,
             nullptr, {allowance, &asked, fact_part::all, nullptr});
  return asked;
}

// Asked ahead: the children of the objects given, and theirs in turn, for what the walk will
// read of them, as far as the allowance goes; each object once (here every object lists the
// same two children).
TEST(AtspiElementFacts, ChildrenAreAskedAheadWithinTheAllowance) {
  struct Case {
    std::size_t allowance;
    std::size_t asked;
  } cases[] = {{0, 0}, {1, 1}, {5, 2}};
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering, containerAnswers(kPanel, 2));
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    ASSERT_EQ(askedAheadOf(entries, c.allowance).size(), c.asked) << c.allowance;
    for (std::size_t i = 0; i < 2; ++i) {
      ObjectRef child{":1.1", "/child/" + std::to_string(i)};
      bool askedAhead = i < c.asked;
      EXPECT_EQ(entries.facts[child].role.has_value(), askedAhead) << c.allowance << " " << i;
      EXPECT_EQ(entries.facts[child].children.has_value(), askedAhead) << c.allowance << " " << i;
    }
  }
  // Without ahead reads, nothing is asked of the children.
  InProcessPeer peer(InProcessPeer::Mode::answering, containerAnswers(kPanel, 2));
  ASSERT_TRUE(peer.client());
  Entries entries(peer);
  entries.fetch(kObject, fact_part::all);
  EXPECT_EQ(peer.callsTo("GetRole"), 1);
}

// Nothing is asked ahead of the null object, nor through this link of another application's.
TEST(AtspiElementFacts, AheadReadsStayInTheApplication) {
  PeerAnswers answers = containerAnswers(kPanel, 3);
  answers.answerFirst = [](sd_bus_message* call) {
    if (std::string(sd_bus_message_get_member(call)) != "GetChildren") return 0;
    return sd_bus_reply_method_return(call, "a(so)", 3, "", "/child/0", ":1.9", "/child/1", "",
                                      kNullObjectPath);
  };
  InProcessPeer peer(InProcessPeer::Mode::answering, answers);
  ASSERT_TRUE(peer.client());
  Entries entries(peer);
  EXPECT_EQ(askedAheadOf(entries, 10), (std::vector<ObjectRef>{{":1.1", "/child/0"}}));
}

// Down a chain deeper than a walk goes, a fetch asks ahead a few levels below what it was
// given, not the whole chain.
TEST(AtspiElementFacts, AheadReadsGoAFewLevelsDown) {
  PeerAnswers answers = containerAnswers(kPanel, 1);
  answers.answerFirst = [](sd_bus_message* call) {
    if (std::string(sd_bus_message_get_member(call)) != "GetChildren") return 0;
    std::string path = sd_bus_message_get_path(call);
    auto next = path == "/o" ? 1 : std::stoi(path.substr(2)) + 1;
    return sd_bus_reply_method_return(call, "a(so)", 1, "", ("/c" + std::to_string(next)).c_str());
  };
  InProcessPeer peer(InProcessPeer::Mode::answering, answers);
  ASSERT_TRUE(peer.client());
  Entries entries(peer);
  std::vector<ObjectRef> levels;
  for (int level = 1; level <= 8; ++level) levels.push_back({":1.1", "/c" + std::to_string(level)});
  EXPECT_EQ(askedAheadOf(entries, 100), levels);
}

// Objects are asked ahead in the order the walk reaches them, depth first, not level by level:
// the limit goes to a deep first branch before the second branch's children. With one call
// outstanding at most, the order is exact.
TEST(AtspiElementFacts, AheadReadsGoInTheOrderTheWalkReachesThem) {
  // /o lists /a and /b; /a a chain down to /a/0/0; /b three children; the rest nothing.
  PeerAnswers answers = containerAnswers(kPanel, 3);
  answers.childrenOfPath = {{"/o", {"/a", "/b"}}, {"/a", {"/a/0"}},
                            {"/a/0", {"/a/0/0"}}, {"/b", {"/b/0", "/b/1", "/b/2"}},
                            {"/a/0/0", {}},       {"/b/0", {}},
                            {"/b/1", {}},         {"/b/2", {}}};
  struct Case {
    std::size_t outstandingBelow, limit;
    std::vector<std::string> asked;  // in the order asked; empty: only how many
  } cases[] = {
      {1, 4, {"/a", "/a/0", "/a/0/0", "/b"}},
      {1, 100, {"/a", "/a/0", "/a/0/0", "/b", "/b/0", "/b/1", "/b/2"}},
      {kAheadOutstandingCalls, 4, {}},
  };
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering, answers);
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    std::vector<ObjectRef> asked;
    fetchFacts(entries.channel, ":1.1", {{kObject, fact_part::all, nullptr}}, entries.entryOf,
               nullptr, {c.limit, &asked, fact_part::all, nullptr, c.outstandingBelow});
    std::vector<std::string> paths;
    for (const auto& object : asked) paths.push_back(object.path);
    if (c.asked.empty()) {
      EXPECT_EQ(paths.size(), c.limit) << c.outstandingBelow;
    } else {
      EXPECT_EQ(paths, c.asked) << c.outstandingBelow << " " << c.limit;
    }
    // Every object asked ahead got its facts, child list included.
    for (const auto& object : asked) {
      EXPECT_TRUE(entries.facts[object].role) << object.path;
      EXPECT_TRUE(entries.facts[object].children) << object.path;
    }
  }
}

// Facts are asked ahead once the toolkit is known, so that they are read as the toolkit's own
// reads are (GTK 4's labels, below); none before, and none where the application does not say.
TEST(AtspiElementFacts, AheadReadsWaitForTheToolkit) {
  struct Case {
    const char* toolkit;  // null: the application does not say
    std::size_t asked;
  } cases[] = {{"gtk", 2}, {"GTK", 2}, {"Qt", 2}, {"Chromium", 2}, {nullptr, 0}};
  for (const auto& c : cases) {
    InProcessPeer peer(InProcessPeer::Mode::answering, toolkitAnswers(c.toolkit));
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    PropertyReads reads;
    std::vector<ObjectRef> asked;
    AheadReads ahead{10, &asked, fact_part::all, nullptr};
    // The first fetch learns the toolkit and asks nothing ahead; the second follows it.
    fetchFacts(entries.channel, ":1.1", {{kObject, fact_part::role, nullptr}}, entries.entryOf,
               &reads, ahead);
    EXPECT_TRUE(asked.empty()) << (c.toolkit ? c.toolkit : "no toolkit");
    fetchFacts(entries.channel, ":1.1", {{kObject, fact_part::all, nullptr}}, entries.entryOf,
               &reads, ahead);
    EXPECT_EQ(asked.size(), c.asked) << (c.toolkit ? c.toolkit : "no toolkit");
  }
}

// GTK 4 keeps memory each time a label's actions are counted, and they are never a press there:
// a GTK 4 label, asked ahead or not, is asked nothing of its actions; other roles on GTK 4, and
// labels on other toolkits, are asked the count and the names.
TEST(AtspiElementFacts, Gtk4LabelsAreAskedNothingOfTheirActions) {
  constexpr std::uint32_t kLabel = atspi_role::label;
  struct Case {
    const char* toolkit;
    std::uint32_t role;
    bool asked;
  } cases[] = {{"GTK", kLabel, false},
               {"GTK", kPushButton, true},
               {"gtk", kLabel, true},
               {"Qt", kLabel, true}};
  for (const auto& c : cases) {
    PeerAnswers answers = toolkitAnswers(c.toolkit);
    answers.role = c.role;
    answers.interfaces = {kActionInterface};
    answers.actionCount = 1;
    answers.actionNames = {"clipboard.copy"};
    InProcessPeer peer(InProcessPeer::Mode::answering, answers);
    ASSERT_TRUE(peer.client());
    Entries entries(peer);
    PropertyReads reads;
    std::vector<ObjectRef> asked;
    AheadReads ahead{10, &asked, fact_part::all, nullptr};
    for (unsigned parts : {unsigned(fact_part::role), unsigned(fact_part::all)}) {
      fetchFacts(entries.channel, ":1.1", {{kObject, parts, nullptr}}, entries.entryOf, &reads,
                 ahead);
    }
    std::string what = std::string(c.toolkit) + " " + std::to_string(c.role);
    ASSERT_EQ(asked.size(), 2U) << what;  // the children, asked ahead
    const auto& facts = entries.facts[kObject];
    EXPECT_EQ(facts.actionNames.has_value(), c.asked) << what;
    EXPECT_FALSE(pressActionIndex(facts)) << what;
    // The count and one name for the element and each child where asked; neither where not.
    EXPECT_EQ(peer.readsOf("NActions"), c.asked ? 3 : 0) << what;
    EXPECT_EQ(peer.callsTo("GetName"), c.asked ? 3 : 0) << what;
  }
}

}  // namespace
}  // namespace helper::platform::linux_desktop
