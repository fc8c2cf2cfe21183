#include "platform/macos/cg_window_server.h"
#include "cf_fixture.h"

namespace helper::platform::macos {
namespace {

class CgWindowServerTest : public CfTest {
 protected:
  static CfRef<CFStringRef> key(const char16_t* text) { return owned(standin::makeString(text)); }

  std::unique_ptr<WindowServer> server = makeCgWindowServer();
};

TEST_F(CgWindowServerTest, NoSessionAndNoListAreNothing) {
  EXPECT_FALSE(server->sessionDictionary());
  EXPECT_FALSE(server->windowList(17, 0));
  EXPECT_FALSE(server->preflightScreenCaptureAccess());
  standin::setScreenCaptureAllowed(true);
  EXPECT_TRUE(server->preflightScreenCaptureAccess());
}

TEST_F(CgWindowServerTest, SessionDictionaryIsReadAfreshEachTime) {
  auto onConsole = key(u"kCGSSessionOnConsoleKey");
  auto locked = key(u"CGSSessionScreenIsLocked");
  standin::setSession(standin::makeDictionary({{onConsole.get(), kCFBooleanTrue}}));
  auto first = server->sessionDictionary();
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<PlatformDictionary>(first->value).size(), 1u);
  auto one = owned(standin::makeInteger(1));
  standin::setSession(
      standin::makeDictionary({{onConsole.get(), kCFBooleanTrue}, {locked.get(), one.get()}}));
  auto second = server->sessionDictionary();
  const auto& entries = std::get<PlatformDictionary>(second->value);
  ASSERT_EQ(entries.size(), 2u);
  // A number where a Boolean is expected stays a number: the logic tells them apart.
  EXPECT_EQ(std::get<std::int64_t>(findKey(entries, "CGSSessionScreenIsLocked")->value), 1);
}

TEST_F(CgWindowServerTest, WindowListEntriesKeepTheirKeysAndNumberKinds) {
  auto number = key(u"kCGWindowNumber"), owner = key(u"kCGWindowOwnerPID");
  auto name = key(u"kCGWindowName"), alpha = key(u"kCGWindowAlpha");
  auto id = owned(standin::makeInteger(77)), pid = owned(standin::makeInteger(4242));
  auto title = owned(standin::makeString(u"Inbox"));
  auto opaque = owned(standin::makeReal(1.0));
  auto withName = owned(standin::makeDictionary({{number.get(), id.get()},
                                                 {owner.get(), pid.get()},
                                                 {name.get(), title.get()},
                                                 {alpha.get(), opaque.get()}}));
  // Without the screen-recording permission the name is missing; the rest stays.
  auto withoutName =
      owned(standin::makeDictionary({{number.get(), id.get()}, {owner.get(), pid.get()}}));
  standin::setWindowList(standin::makeArray({withName.get(), withoutName.get()}));

  auto list = server->windowList(kWindowListOnScreenOnly | kWindowListExcludeDesktopElements,
                                 kNullWindowId);
  EXPECT_EQ(standin::lastWindowListRequest(),
            std::make_pair(CGWindowListOption{17}, CGWindowID{0}));
  ASSERT_TRUE(list);
  const auto& windows = std::get<PlatformList>(list->value);
  ASSERT_EQ(windows.size(), 2u);
  const auto& first = std::get<PlatformDictionary>(windows[0].value);
  EXPECT_EQ(std::get<std::int64_t>(findKey(first, "kCGWindowNumber")->value), 77);
  EXPECT_EQ(std::get<std::int64_t>(findKey(first, "kCGWindowOwnerPID")->value), 4242);
  EXPECT_EQ(std::get<std::string>(findKey(first, "kCGWindowName")->value), "Inbox");
  EXPECT_EQ(std::get<double>(findKey(first, "kCGWindowAlpha")->value), 1.0);
  EXPECT_FALSE(findKey(std::get<PlatformDictionary>(windows[1].value), "kCGWindowName"));
}

}  // namespace
}  // namespace helper::platform::macos
