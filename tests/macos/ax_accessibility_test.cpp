#include "platform/macos/ax_accessibility.h"
#include "cf_fixture.h"
#include "platform/macos/ax_element.h"
#include "platform/macos/cf_values.h"

#include <optional>
#include <string>
#include <tuple>

namespace helper::platform::macos {
namespace {

class AxAccessibilityTest : public CfTest {
 protected:
  // A handle on a new reference to the interface object called identity.
  static Element element(const std::string& identity) {
    return elementFor(CfRef<AXUIElementRef>::adopt(standin::makeElement(identity)));
  }

  void TearDown() override {
    // The area goes first: it holds the system-wide element once a timeout was set, and what it
    // keeps of the elements it was told of.
    ax.reset();
    CfTest::TearDown();
  }

  // The calls to the accessibility API that message an application, of every function.
  static int callsSoFar() {
    int calls = 0;
    for (const auto& [function, count] : standin::requests().elementCalls) calls += count;
    return calls;
  }

  // The title of the element as the backend reads it; "" for anything but a string.
  std::string titleOf(const Element& handle) {
    auto result = ax->attributeValue(handle, "AXTitle");
    auto title = result.value ? std::get_if<std::string>(&*result.value) : nullptr;
    return title ? *title : "";
  }

  static void titled(const std::string& identity, const char16_t* title) {
    standin::answerAttribute(identity, "AXTitle", kAXErrorSuccess, standin::makeString(title));
  }

  std::unique_ptr<Accessibility> ax = makeAxAccessibility();
};

TEST_F(AxAccessibilityTest, TrustIsAskedWithThePromptOptionOnlyWhenPrompting) {
  EXPECT_FALSE(ax->isProcessTrusted());
  EXPECT_EQ(standin::requests().promptsAsked, 0);
  standin::setTrusted(true);
  EXPECT_TRUE(ax->isProcessTrustedWithPrompt());
  EXPECT_EQ(standin::requests().promptsAsked, 1);
  EXPECT_EQ(standin::requests().trustChecks, 2);
}

TEST_F(AxAccessibilityTest, ApplicationElementIsOwnedAndGetsItsTimeout) {
  {
    auto app = ax->applicationElement(4242);
    ASSERT_TRUE(app);
    EXPECT_EQ(standin::liveObjects(), 1);
    EXPECT_EQ(ax->setMessagingTimeout(app, 2.0f), 0);
    EXPECT_EQ(app, element("pid:4242"));
  }
  EXPECT_EQ(standin::requests().applicationsCreated, std::vector<pid_t>{4242});
  const std::vector<std::pair<std::string, float>> timeouts = {{"system-wide", 2.0f},
                                                               {"pid:4242", 2.0f}};
  EXPECT_EQ(standin::requests().timeouts, timeouts);
  // The system-wide element is the only object left, until the area goes.
  EXPECT_EQ(standin::liveObjects(), 1);
  ax.reset();
  EXPECT_EQ(standin::liveObjects(), 0);
}

TEST_F(AxAccessibilityTest, EveryElementReachedFromTheApplicationWaitsNoLongerThanItsTimeout) {
  // What a snapshot and an action reach from the application element: a window from its
  // AXWindows, a child from the window's AXChildren, and the application again through a new
  // reference (AXParent). Then the application hangs.
  auto app = ax->applicationElement(42);
  auto window = owned(standin::makeElement("window"));
  auto button = owned(standin::makeElement("button"));
  auto appAgain = owned(standin::makeElement("pid:42"));
  standin::answerAttribute("pid:42", "AXWindows", kAXErrorSuccess,
                           standin::makeArray({window.get()}));
  standin::answerAttribute("window", "AXChildren", kAXErrorSuccess,
                           standin::makeArray({button.get()}));
  standin::answerAttribute("window", "AXParent", kAXErrorSuccess, CFRetain(appAgain.get()));
  ASSERT_EQ(ax->setMessagingTimeout(app, 2.0f), 0);
  auto windows = ax->attributeValue(app, "AXWindows");
  auto windowElement = std::get<Element>(std::get<AttributeList>(*windows.value).at(0));
  auto children = ax->attributeValue(windowElement, "AXChildren");
  auto buttonElement = std::get<Element>(std::get<AttributeList>(*children.value).at(0));
  auto parent = std::get<Element>(*ax->attributeValue(windowElement, "AXParent").value);
  for (const char* identity : {"pid:42", "window", "button"}) standin::setUnresponsive(identity);

  struct Case {
    const char* name;
    const Element& element;
  } cases[] = {{"application", app},
               {"window", windowElement},
               {"child", buttonElement},
               {"application through another reference", parent}};
  for (const auto& c : cases) {
    // Every kind of request that messages the application.
    EXPECT_EQ(ax->attributeValue(c.element, "AXRole").code, kAXErrorCannotComplete) << c.name;
    EXPECT_EQ(ax->actionNames(c.element).code, kAXErrorCannotComplete) << c.name;
    EXPECT_EQ(ax->isAttributeSettable(c.element, "AXValue").code, kAXErrorCannotComplete) << c.name;
    EXPECT_EQ(ax->performAction(c.element, "AXPress"), kAXErrorCannotComplete) << c.name;
    EXPECT_EQ(ax->setAttributeValue(c.element, "AXValue", "x"), kAXErrorCannotComplete) << c.name;
  }
  const auto& waits = standin::requests().waits;
  ASSERT_EQ(waits.size(), 20u);
  for (const auto& [identity, seconds] : waits) EXPECT_EQ(seconds, 2.0f) << identity;
  // The process-wide timeout is set once, however many elements get one.
  ax->setMessagingTimeout(ax->applicationElement(43), 2.0f);
  EXPECT_EQ(standin::requests().systemWideCreated, 1);
}

TEST_F(AxAccessibilityTest, WithoutATimeoutARequestWaitsThePlatformsDefault) {
  auto window = element("window");
  standin::setUnresponsive("window");
  EXPECT_EQ(ax->attributeValue(window, "AXRole").code, kAXErrorCannotComplete);
  ASSERT_EQ(standin::requests().waits.size(), 1u);
  EXPECT_EQ(standin::requests().waits[0].second, 6.0f);
  EXPECT_EQ(standin::requests().systemWideCreated, 0);
}

TEST_F(AxAccessibilityTest, AttributeReadsGiveTheValueOrTheCode) {
  auto window = element("window");
  standin::answerAttribute("window", "AXRole", kAXErrorSuccess, standin::makeString(u"AXWindow"));
  standin::answerAttribute("window", "AXTitle", kAXErrorSuccess, nullptr);  // success, no value
  standin::answerAttribute("window", "AXValue", kAXErrorNoValue, nullptr);
  // A failure that leaves the platform's own object in the out-parameter: not to be released.
  standin::answerAttribute("window", "AXSubrole", kAXErrorCannotComplete,
                           standin::makeString(u"kept by the platform"));
  struct Case {
    const char* attribute;
    AccessibilityCode code;
    bool hasValue;
  };
  const Case cases[] = {{"AXRole", 0, true},
                        {"AXTitle", 0, false},
                        {"AXValue", kAXErrorNoValue, false},
                        {"AXSubrole", kAXErrorCannotComplete, false},
                        {"AXChildren", kAXErrorAttributeUnsupported, false}};
  for (const auto& c : cases) {
    auto result = ax->attributeValue(window, c.attribute);
    EXPECT_EQ(result.code, c.code) << c.attribute;
    EXPECT_EQ(result.value.has_value(), c.hasValue) << c.attribute;
  }
  EXPECT_EQ(std::get<std::string>(*ax->attributeValue(window, "AXRole").value), "AXWindow");
  EXPECT_EQ(standin::requests().attributeNames.back(), u"AXRole");
}

TEST_F(AxAccessibilityTest, ChildrenKeepTheirIdentityAcrossHandles) {
  auto parent = element("parent");
  auto firstChild = owned(standin::makeElement("child-1"));
  auto secondChild = owned(standin::makeElement("child-2"));
  standin::answerAttribute("parent", "AXChildren", kAXErrorSuccess,
                           standin::makeArray({firstChild.get(), secondChild.get()}));
  auto first = ax->attributeValue(parent, "AXChildren");
  auto second = ax->attributeValue(parent, "AXChildren");
  const auto& a = std::get<AttributeList>(*first.value);
  const auto& b = std::get<AttributeList>(*second.value);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(std::get<Element>(a[0]), std::get<Element>(b[0]));
  EXPECT_EQ(std::get<Element>(a[0]), element("child-1"));
  EXPECT_FALSE(std::get<Element>(a[0]) == std::get<Element>(a[1]));
  EXPECT_FALSE(std::get<Element>(a[0]) == parent);
}

TEST_F(AxAccessibilityTest, ActionNamesAndSettableFlag) {
  auto button = element("button");
  auto press = owned(standin::makeString(u"AXPress"));
  standin::answerActionNames("button", kAXErrorSuccess, standin::makeArray({press.get()}));
  auto names = ax->actionNames(button);
  EXPECT_EQ(names.code, 0);
  EXPECT_EQ(std::get<std::string>(std::get<AttributeList>(*names.value).at(0)), "AXPress");
  standin::answerActionNames("button", kAXErrorAPIDisabled, nullptr);
  EXPECT_EQ(ax->actionNames(button).code, kAXErrorAPIDisabled);
  EXPECT_FALSE(ax->actionNames(button).value);

  standin::answerSettable("button", "AXValue", kAXErrorSuccess, true);
  EXPECT_TRUE(ax->isAttributeSettable(button, "AXValue").settable);
  standin::answerSettable("button", "AXValue", kAXErrorCannotComplete, true);
  auto failed = ax->isAttributeSettable(button, "AXValue");
  EXPECT_EQ(failed.code, kAXErrorCannotComplete);
  EXPECT_FALSE(failed.settable);
}

TEST_F(AxAccessibilityTest, ActionsAndValuesGiveThePlatformsCode) {
  auto field = element("field");
  standin::answerAction("field", "AXPress", kAXErrorSuccess);
  EXPECT_EQ(ax->performAction(field, "AXPress"), 0);
  EXPECT_EQ(ax->performAction(field, "AXScrollDownByPage"), kAXErrorActionUnsupported);
  standin::answerSetValue("field", kAXErrorSuccess);
  EXPECT_EQ(ax->setAttributeValue(field, "AXValue", std::string("caf\xC3\xA9\0!", 7)), 0);
  ASSERT_EQ(standin::requests().valuesSet.size(), 1u);
  EXPECT_EQ(standin::requests().valuesSet[0].second, std::u16string(u"caf\u00e9\0!", 6));
  standin::answerSetValue("field", kAXErrorCannotComplete);
  EXPECT_EQ(ax->setAttributeValue(field, "AXValue", "x"), kAXErrorCannotComplete);
}

TEST_F(AxAccessibilityTest, ABooleanSetReachesTheApplicationAsACFBoolean) {
  // An Electron application: its window shows only its frame until AXManualAccessibility is
  // true, then its web area too; an ordinary application refuses the attribute; one already on.
  auto frame = owned(standin::makeElement("close button"));
  auto webArea = owned(standin::makeElement("web area"));
  auto window = owned(standin::makeElement("window"));
  standin::answerAttribute("pid:42", "AXWindows", kAXErrorSuccess,
                           standin::makeArray({window.get()}));
  standin::answerAttribute("window", "AXChildren", kAXErrorSuccess,
                           standin::makeArray({frame.get()}));
  standin::answerWhileTrue("pid:42", "AXManualAccessibility", "window", "AXChildren",
                           kAXErrorSuccess, standin::makeArray({frame.get(), webArea.get()}));
  standin::acceptBoolean("pid:42", "AXManualAccessibility", false);
  standin::acceptBoolean("pid:44", "AXManualAccessibility", true);
  auto electron = ax->applicationElement(42);
  auto windowElement = std::get<Element>(
      std::get<AttributeList>(*ax->attributeValue(electron, "AXWindows").value).at(0));
  auto childCount = [&] {
    auto children = ax->attributeValue(windowElement, "AXChildren");
    return std::get<AttributeList>(*children.value).size();
  };
  ASSERT_EQ(childCount(), 1u);

  struct Case {
    const char* name;
    std::int32_t pid;
    bool value;
    AccessibilityCode code;
    std::optional<AttributeValue> after;  // AXManualAccessibility then
    std::size_t windowChildren;           // of the Electron application's window then
  } cases[] = {
      {"Electron, switched on", 42, true, 0, AttributeValue(true), 2},
      {"Electron, switched on again", 42, true, 0, AttributeValue(true), 2},
      {"Electron, switched back off", 42, false, 0, AttributeValue(false), 1},
      {"ordinary application", 43, true, kAXErrorAttributeUnsupported, std::nullopt, 1},
      {"accepting, already on", 44, true, 0, AttributeValue(true), 1},
  };
  std::size_t sets = 0;
  for (const auto& c : cases) {
    auto application = ax->applicationElement(c.pid);
    EXPECT_EQ(ax->setBooleanAttribute(application, "AXManualAccessibility", c.value), c.code)
        << c.name;
    EXPECT_EQ(ax->attributeValue(application, "AXManualAccessibility").value, c.after) << c.name;
    EXPECT_EQ(childCount(), c.windowChildren) << c.name;
    const auto& set = standin::requests().booleansSet;
    ASSERT_EQ(set.size(), ++sets) << c.name;
    EXPECT_EQ(set.back(), std::make_tuple("pid:" + std::to_string(c.pid),
                                          std::string("AXManualAccessibility"), c.value))
        << c.name;
  }
}

TEST_F(AxAccessibilityTest, ABooleanSetDropsWhatWasAskedAhead) {
  auto application = element("pid:42");
  standin::acceptBoolean("pid:42", "AXManualAccessibility", false);
  titled("pid:42", u"before");
  ax->willReadFacts({application});
  titled("pid:42", u"after");
  EXPECT_EQ(ax->setBooleanAttribute(application, "AXManualAccessibility", true), 0);
  EXPECT_EQ(titleOf(application), "after");
}

TEST_F(AxAccessibilityTest, TheDoubleAnswersAMultipleReadAsDocumented) {
  auto field = owned(standin::makeElement("field"));
  standin::answerAttribute("field", "AXRole", kAXErrorSuccess, standin::makeString(u"AXTextField"));
  standin::answerAttribute("field", "AXTitle", kAXErrorSuccess, nullptr);
  auto role = owned(standin::makeString(u"AXRole"));
  auto missing = owned(standin::makeString(u"AXMissing"));
  auto title = owned(standin::makeString(u"AXTitle"));
  auto names = owned(standin::makeArray({role.get(), missing.get(), title.get()}));
  CFArrayRef values = nullptr;
  ASSERT_EQ(AXUIElementCopyMultipleAttributeValues(field.get(), names.get(), 0, &values),
            kAXErrorSuccess);
  auto answers = owned(values);
  ASSERT_EQ(CFArrayGetCount(answers.get()), 3);
  EXPECT_EQ(std::get<std::string>(attributeValueFor(CFArrayGetValueAtIndex(answers.get(), 0))),
            "AXTextField");
  auto error = static_cast<AXValueRef>(CFArrayGetValueAtIndex(answers.get(), 1));
  ASSERT_EQ(CFGetTypeID(error), AXValueGetTypeID());
  EXPECT_EQ(AXValueGetType(error), static_cast<AXValueType>(kAXValueTypeAXError));
  AXError code = kAXErrorSuccess;
  EXPECT_TRUE(AXValueGetValue(error, kAXValueTypeAXError, &code));
  EXPECT_EQ(code, kAXErrorAttributeUnsupported);
  EXPECT_EQ(CFArrayGetValueAtIndex(answers.get(), 2), standin::null());
  // Stopping on error: the first failure's code, and no values.
  CFArrayRef none = nullptr;
  EXPECT_EQ(AXUIElementCopyMultipleAttributeValues(
                field.get(), names.get(), kAXCopyMultipleAttributeOptionStopOnError, &none),
            kAXErrorAttributeUnsupported);
  EXPECT_EQ(none, nullptr);
}

TEST_F(AxAccessibilityTest, AnAnnouncedElementIsAskedInOneCallAndAnsweredAsByReadsAlone) {
  auto child = owned(standin::makeElement("child"));
  standin::answerAttribute("field", "AXRole", kAXErrorSuccess, standin::makeString(u"AXTextField"));
  standin::answerAttribute("field", "AXSubrole", kAXErrorCannotComplete,
                           standin::makeString(u"kept by the platform"));
  standin::answerAttribute("field", "AXTitle", kAXErrorSuccess, nullptr);
  standin::answerAttribute("field", "AXValue", kAXErrorSuccess, standin::makeString(u"draft"));
  standin::answerAttribute("field", "AXChildren", kAXErrorSuccess,
                           standin::makeArray({child.get()}));
  const char* names[] = {"AXRole", "AXSubrole", "AXTitle", "AXValue", "AXChildren", "AXWindows"};
  std::vector<AttributeResult> alone;
  for (const char* name : names) alone.push_back(ax->attributeValue(element("field"), name));

  auto field = element("field");
  auto before = standin::requests().elementCalls;
  ax->willReadFacts({field, field});
  for (std::size_t i = 0; i < std::size(names); ++i) {
    auto announced = ax->attributeValue(field, names[i]);
    EXPECT_EQ(announced.code, alone[i].code) << names[i];
    EXPECT_EQ(announced.value, alone[i].value) << names[i];
  }
  auto calls = standin::requests().elementCalls;
  EXPECT_EQ(calls["AXUIElementCopyMultipleAttributeValues"], 1);
  // Only the attribute the one call does not ask.
  EXPECT_EQ(calls["AXUIElementCopyAttributeValue"] - before["AXUIElementCopyAttributeValue"], 1);
}

TEST_F(AxAccessibilityTest, WhatWasAskedAheadAnswersUntilAnElementNotAnnouncedIsRead) {
  auto first = element("first"), second = element("second"), other = element("other");
  titled("first", u"first, then");
  titled("second", u"second, then");
  ax->willReadFacts({first, second});
  titled("first", u"first, now");
  titled("second", u"second, now");
  EXPECT_EQ(titleOf(second), "second, then");
  EXPECT_EQ(titleOf(first), "first, then");
  EXPECT_EQ(titleOf(element("first")), "first, then");  // another handle of the same element
  ax->actionNames(first);  // asked when read, and no reason to drop anything
  EXPECT_EQ(titleOf(first), "first, then");
  EXPECT_EQ(titleOf(other), "");  // not announced: everything asked ahead goes
  EXPECT_EQ(titleOf(first), "first, now");
  EXPECT_EQ(titleOf(second), "second, now");
  // Announced afresh, then an action: after it, each read asks the platform.
  ax->willReadFacts({second});
  titled("second", u"second, after");
  EXPECT_EQ(ax->performAction(second, "AXPress"), kAXErrorActionUnsupported);
  EXPECT_EQ(titleOf(second), "second, after");
}

TEST_F(AxAccessibilityTest, AnElementWhoseMultipleReadFailsIsAskedWhenRead) {
  auto busy = element("busy"), ready = element("ready");
  titled("busy", u"busy");
  titled("ready", u"ready, then");
  standin::failMultipleReads("busy", kAXErrorCannotComplete);
  ax->willReadFacts({busy, ready});
  titled("ready", u"ready, now");
  auto calls = callsSoFar();
  EXPECT_EQ(titleOf(busy), "busy");
  EXPECT_EQ(callsSoFar(), calls + 1);
  EXPECT_EQ(titleOf(ready), "ready, then");  // still announced: nothing was dropped
}

TEST_F(AxAccessibilityTest, TextThatIsNotUtf8IsRefusedBeforeThePlatform) {
  auto field = element("field");
  EXPECT_EQ(ax->setAttributeValue(field, "AXValue", "\xFF"), kAXErrorIllegalArgument);
  EXPECT_EQ(ax->setBooleanAttribute(field, "\xFF", true), kAXErrorIllegalArgument);
  EXPECT_EQ(ax->attributeValue(field, "\xFF").code, kAXErrorIllegalArgument);
  EXPECT_EQ(ax->performAction(field, "\xC3"), kAXErrorIllegalArgument);
  EXPECT_TRUE(standin::requests().valuesSet.empty());
  EXPECT_TRUE(standin::requests().booleansSet.empty());
  EXPECT_TRUE(standin::requests().actions.empty());
}

TEST_F(AxAccessibilityTest, HandlesNotMadeHereAreInvalidElements) {
  struct Foreign final : ElementObject {
    bool sameObject(const ElementObject&) const override { return false; }
    std::size_t identityHash() const override { return 0; }
  };
  const Element handles[] = {Element(), Element(std::make_shared<Foreign>())};
  for (const auto& handle : handles) {
    EXPECT_EQ(ax->attributeValue(handle, "AXRole").code, kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->actionNames(handle).code, kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->isAttributeSettable(handle, "AXValue").code, kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->performAction(handle, "AXPress"), kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->setAttributeValue(handle, "AXValue", "x"), kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->setBooleanAttribute(handle, "AXManualAccessibility", true),
              kAXErrorInvalidUIElement);
    EXPECT_EQ(ax->setMessagingTimeout(handle, 2.0f), kAXErrorInvalidUIElement);
  }
  EXPECT_FALSE(element("a") == handles[1]);
}

// Every kind of request the backend makes of an application, each through the element given:
// the codes they answer with (the announcement answers none).
std::vector<AccessibilityCode> askEveryWay(Accessibility& backend, const Element& element) {
  backend.willReadFacts({element});
  return {backend.attributeValue(element, "AXHelp").code,  // never asked ahead
          backend.actionNames(element).code, backend.isAttributeSettable(element, "AXValue").code,
          backend.performAction(element, "AXPress"),
          backend.setAttributeValue(element, "AXValue", "x")};
}

// A backend bound by the deadline, whose application element has the 2 s timeout that the
// target check gives it.
std::unique_ptr<Accessibility> budgetedBy(const RequestDeadline& deadline) {
  auto backend = makeAxAccessibility(deadline);
  backend->setMessagingTimeout(backend->applicationElement(42), 2.0f);
  return backend;
}

TEST_F(AxAccessibilityTest, OnceTheRequestsTimeIsSpentNothingIsAsked) {
  RequestDeadline deadline;
  auto budgeted = budgetedBy(deadline);
  auto field = element("field");
  standin::answerAttribute("field", "AXHelp", kAXErrorSuccess, standin::makeString(u"help"));
  standin::answerAction("field", "AXPress", kAXErrorSuccess);
  standin::answerSetValue("field", kAXErrorSuccess);
  deadline.spendUntil(RequestDeadline::Clock::now());
  EXPECT_EQ(askEveryWay(*budgeted, field),
            std::vector<AccessibilityCode>(5, kAXErrorCannotComplete));
  EXPECT_EQ(callsSoFar(), 0);
  EXPECT_TRUE(standin::requests().actions.empty());
  EXPECT_TRUE(standin::requests().valuesSet.empty());
}

TEST_F(AxAccessibilityTest, WithLessTimeLeftThanTheTimeoutEachElementWaitsOnlyWhatIsLeft) {
  // The timeouts set on the field itself: none while the time left is longer than the 2 s set
  // on the application (and once on the system-wide element).
  auto fieldTimeouts = [] {
    std::vector<float> seconds;
    for (const auto& [identity, timeout] : standin::requests().timeouts) {
      if (identity == "field") seconds.push_back(timeout);
    }
    return seconds;
  };
  RequestDeadline deadline;
  auto budgeted = budgetedBy(deadline);
  auto field = element("field");
  askEveryWay(*budgeted, field);  // no end yet: the timeout set stands
  EXPECT_TRUE(fieldTimeouts().empty());

  deadline.spendUntil(RequestDeadline::Clock::now() + std::chrono::milliseconds(900));
  auto before = callsSoFar();
  askEveryWay(*budgeted, field);
  auto calls = callsSoFar() - before;
  EXPECT_EQ(calls, 6);
  auto timeouts = fieldTimeouts();
  ASSERT_EQ(timeouts.size(), static_cast<std::size_t>(calls));
  for (auto seconds : timeouts) {
    EXPECT_GT(seconds, 0.0f);
    EXPECT_LE(seconds, 0.9f);
  }
}

}  // namespace
}  // namespace helper::platform::macos
