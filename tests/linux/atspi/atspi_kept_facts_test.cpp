// How long the facts of elements answer reads: those of announced elements while only
// announced elements are read, those of any other element while the logic stays on it, and
// those asked while a child list was translated only once the walker announces them.
#include "platform/linux/atspi/kept_facts.h"

#include <gtest/gtest.h>

namespace helper::platform::linux_desktop {
namespace {

ObjectRef object(const char* path) { return {":1.5", path}; }

void name(ElementFacts& facts, const char* path) { facts.name = path + 1; }

// The name of the facts that answer a read of the object; "" when they must be asked.
std::string answering(KeptFacts& kept, const char* path) {
  auto facts = kept.forRead(object(path));
  return facts && facts->name ? *facts->name : "";
}

TEST(AtspiKeptFacts, AnnouncedFactsAnswerUntilAnElementNotAnnouncedIsRead) {
  KeptFacts kept;
  name(kept.announce(object("/a")), "/a");
  name(kept.announce(object("/b")), "/b");
  // In any order, as often as the walker reads them.
  for (const char* path : {"/b", "/a", "/a", "/b"}) EXPECT_EQ(answering(kept, path), path + 1);
  EXPECT_EQ(answering(kept, "/c"), "");  // not announced: asked now, and the rest dropped
  EXPECT_EQ(kept.known(object("/a")), nullptr);
  EXPECT_EQ(answering(kept, "/a"), "");
}

TEST(AtspiKeptFacts, FactsOfATranslatedListAnswerOnlyOnceAnnounced) {
  KeptFacts kept;
  name(kept.announce(object("/parent")), "/parent");
  name(kept.entryOf(object("/child")), "/child");
  name(kept.entryOf(object("/left-out")), "/left-out");
  ASSERT_NE(kept.known(object("/child")), nullptr);
  EXPECT_EQ(answering(kept, "/parent"), "parent");  // reading the parent keeps them
  // Announced, what was asked for the list answers without being asked again.
  EXPECT_EQ(kept.announce(object("/child")).name, "child");
  EXPECT_EQ(answering(kept, "/child"), "child");
  // Never announced, it answers no read: the read drops everything.
  EXPECT_EQ(answering(kept, "/left-out"), "");
  EXPECT_EQ(kept.known(object("/child")), nullptr);
  EXPECT_EQ(kept.known(object("/parent")), nullptr);
}

TEST(AtspiKeptFacts, AnElementNotAnnouncedIsAnsweredWhileTheLogicStaysOnIt) {
  KeptFacts kept;
  EXPECT_EQ(answering(kept, "/c"), "");
  name(kept.keepForRead(object("/c")), "/c");
  EXPECT_EQ(answering(kept, "/c"), "c");
  EXPECT_EQ(answering(kept, "/c"), "c");
  EXPECT_EQ(answering(kept, "/d"), "");  // the logic turned to another element
  name(kept.keepForRead(object("/d")), "/d");
  EXPECT_EQ(answering(kept, "/c"), "");
  name(kept.keepForRead(object("/c")), "/c");
  // An announcement does not end it; reading an announced element answers from what was
  // announced, and reading the element not announced again drops that.
  name(kept.announce(object("/a")), "/a");
  EXPECT_EQ(answering(kept, "/a"), "a");
  EXPECT_EQ(answering(kept, "/c"), "c");
  EXPECT_EQ(answering(kept, "/a"), "");
}

TEST(AtspiKeptFacts, AnActionDropsEverything) {
  KeptFacts kept;
  name(kept.announce(object("/a")), "/a");
  name(kept.keepForRead(object("/c")), "/c");
  name(kept.entryOf(object("/e")), "/e");
  kept.dropAll();
  for (const char* path : {"/a", "/c", "/e"}) EXPECT_EQ(kept.known(object(path)), nullptr);
  EXPECT_EQ(answering(kept, "/a"), "");
}

}  // namespace
}  // namespace helper::platform::linux_desktop
