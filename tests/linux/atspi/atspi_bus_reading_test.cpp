// Replies read in the shapes AT-SPI answers with, and garbage read as nothing.
#include "platform/linux/atspi/bus_reading.h"

#include "in_process_peer.h"

#include <gtest/gtest.h>

#include <functional>

namespace helper::platform::linux_desktop {
namespace {

using testing::InProcessPeer;

// Checks the reply readers on messages built locally, with no call made. Each test has replyWith()
// fill and seal a message, then hands it to readers that should accept its shape and to others
// that should give an empty optional. The distinction that matters throughout is between a value
// that was read, even if it is false, zero or an empty string, and nothing read at all. The peer
// only supplies the connection sd-bus needs to create a message, so it can stay silent.
class AtspiBusReading : public ::testing::Test {
 protected:
  // A sealed message whose body the writer fills, standing for a reply.
  MessageHandle replyWith(const std::function<int(sd_bus_message*)>& write) {
    sd_bus_message* raw = nullptr;
    // A signal can be created from the connection alone, whereas a method return needs a call to
    // answer. The check is non-fatal because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_GE(sd_bus_message_new_signal(peer_.client(), &raw, "/o", "org.example.Test", "R"), 0);
    MessageHandle message(raw);
    EXPECT_GE(write(message.get()), 0);
    // sd-bus refuses to read a message that is not sealed, and refuses to append to one that is,
    // so this has to come after the writer.
    EXPECT_GE(sd_bus_message_seal(message.get(), 1, 0), 0);
    return message;
  }

  InProcessPeer peer_{InProcessPeer::Mode::silent};
};

TEST_F(AtspiBusReading, BasicRepliesReadOnlyAsTheirOwnType) {
  auto number = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "u", 42U); });
  auto text = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "s", "héllo"); });
  auto flag = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "b", 1); });
  auto empty = replyWith([](sd_bus_message*) { return 0; });
  EXPECT_EQ(readUint32(number.get()), 42U);
  EXPECT_EQ(readUint32(number.get()), 42U);  // a second read starts from the beginning again
  EXPECT_EQ(readString(text.get()), "héllo");
  EXPECT_EQ(readBoolean(flag.get()), true);
  EXPECT_FALSE(readUint32(text.get()));
  EXPECT_FALSE(readString(number.get()));
  EXPECT_FALSE(readBoolean(text.get()));
  EXPECT_FALSE(readString(empty.get()));
  // A failed call hands its handler a null reply, so readers have to take null and report nothing.
  EXPECT_FALSE(readUint32(nullptr));
  EXPECT_FALSE(readStrings(nullptr));
}

TEST_F(AtspiBusReading, PropertiesHoldTheirValueInAVariant) {
  auto name = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "v", "s", "OK"); });
  auto real = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "v", "d", 2.5); });
  auto count = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "v", "i", -3); });
  // The value needs more than 32 bits, yet a power of two converts to double exactly, so equality
  // can be tested. The explicit 64-bit type matters because sd-bus takes the argument from a
  // variadic list by its signature.
  auto big = replyWith(
      [](sd_bus_message* m) { return sd_bus_message_append(m, "v", "t", std::uint64_t{1} << 40); });
  auto flag = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "v", "b", 0); });
  auto bare = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "d", 1.0); });
  auto nested =
      replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "v", "(d)", 1.0); });
  EXPECT_EQ(readStringProperty(name.get()), "OK");
  EXPECT_EQ(readNumberProperty(real.get()), 2.5);
  EXPECT_EQ(readNumberProperty(count.get()), -3.0);
  EXPECT_EQ(readNumberProperty(big.get()), double(std::uint64_t{1} << 40));
  // An unset optional does not equal false, so this proves that the false was actually read.
  EXPECT_EQ(readBooleanProperty(flag.get()), false);
  EXPECT_FALSE(readNumberProperty(name.get()));
  EXPECT_FALSE(readNumberProperty(flag.get()));
  // A double outside a variant is not a property's answer, even though its type is numeric.
  EXPECT_FALSE(readNumberProperty(bare.get()));
  EXPECT_FALSE(readNumberProperty(nested.get()));
  EXPECT_FALSE(readStringProperty(real.get()));
  EXPECT_FALSE(readBooleanProperty(name.get()));
}

TEST_F(AtspiBusReading, AccessiblePropertiesReadTogetherGiveTheNameAndTheChildCount) {
  // As GTK 3 answers: other properties around them, one of them a dictionary of its own.
  auto all = replyWith([](sd_bus_message* m) {
    // The 4 counts the entries, each a key, its variant's signature and the value; the inner
    // dictionary brings its own count of 1. The reader must step over that dictionary whole to
    // reach the two entries after it.
    return sd_bus_message_append(m, "a{sv}", 4, "Description", "s", "", "Attributes", "a{ss}", 1,
                                 "toolkit", "gtk", "Name", "s", "Apply", "ChildCount", "i", 3);
  });
  auto properties = readAccessibleProperties(all.get());
  EXPECT_EQ(properties.name, "Apply");
  EXPECT_EQ(properties.childCount, 3.0);
  auto nameOnly = replyWith(
      [](sd_bus_message* m) { return sd_bus_message_append(m, "a{sv}", 1, "Name", "s", ""); });
  properties = readAccessibleProperties(nameOnly.get());
  // An empty name is a known name, unlike the child count, which was not in the reply.
  EXPECT_EQ(properties.name, "");
  EXPECT_FALSE(properties.childCount);
  // A name of another type, or no dictionary at all: nothing is known.
  auto garbled = replyWith([](sd_bus_message* m) {
    // The valid count comes before the mistyped name, so a reader that kept what it had already
    // read would wrongly report 3.
    return sd_bus_message_append(m, "a{sv}", 2, "ChildCount", "i", 3, "Name", "u", 7U);
  });
  auto bare = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "s", "Name"); });
  // The cast gives the list a single element type; a plain nullptr would stop it from being
  // deduced.
  for (auto* reply : {garbled.get(), bare.get(), static_cast<sd_bus_message*>(nullptr)}) {
    properties = readAccessibleProperties(reply);
    EXPECT_FALSE(properties.name);
    EXPECT_FALSE(properties.childCount);
  }
}

TEST_F(AtspiBusReading, StatesAreTwoWordsOfBits) {
  auto states = replyWith([](sd_bus_message* m) {
    return sd_bus_message_append(m, "au", 3, 1U << 7, 1U << 1, 0xffffffffU);
  });
  // The first word gives bits 0 to 31 and the second bits 32 to 63, so bit 1 of the second becomes
  // bit 33. The third word is ignored.
  EXPECT_EQ(readStates(states.get()), (std::uint64_t{1} << 7) | (std::uint64_t{1} << 33));
  auto one = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "au", 1, 5U); });
  EXPECT_EQ(readStates(one.get()), 5U);
  auto none = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "au", 0); });
  // An empty array is a valid answer with no states set, not a failed read.
  EXPECT_EQ(readStates(none.get()), 0U);
  auto wrong = replyWith([](sd_bus_message* m) { return sd_bus_message_append(m, "as", 1, "x"); });
  EXPECT_FALSE(readStates(wrong.get()));
}

TEST_F(AtspiBusReading, ListsOfStringsAndObjects) {
  auto strings = replyWith(
      [](sd_bus_message* m) { return sd_bus_message_append(m, "as", 2, "org.a", "org.b"); });
  EXPECT_EQ(readStrings(strings.get()), (std::vector<std::string>{"org.a", "org.b"}));
  auto objects = replyWith([](sd_bus_message* m) {
    return sd_bus_message_append(m, "a(so)", 2, ":1.4", "/a/1", "", "/a/2");
  });
  auto refs = readObjectRefs(objects.get());
  ASSERT_TRUE(refs);
  // The empty bus name is passed on as it came; the reader does not fill in the sender's.
  EXPECT_EQ(*refs, (std::vector<ObjectRef>{{":1.4", "/a/1"}, {"", "/a/2"}}));
  EXPECT_FALSE(readObjectRefs(strings.get()));
  EXPECT_FALSE(readStrings(objects.get()));
  auto extents = replyWith(
      [](sd_bus_message* m) { return sd_bus_message_append(m, "(iiii)", 1, 2, 300, 400); });
  // Of the four numbers only the last, 400, is the height.
  EXPECT_EQ(readExtentsHeight(extents.get()), 400);
  EXPECT_FALSE(readExtentsHeight(objects.get()));
}

}  // namespace
}  // namespace helper::platform::linux_desktop
