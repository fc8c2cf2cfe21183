#include "platform/macos/ax_accessibility.h"
#include "cf_fixture.h"
#include "platform/macos/ax_element.h"
#include "platform/macos/cf_values.h"

namespace helper::platform::macos {
namespace {

class AxAccessibilityTest : public CfTest {
 protected:
  // A handle on a new reference to the interface object called identity.
  static Element element(const std::string& identity) {
    return elementFor(CfRef<AXUIElementRef>::adopt(standin::makeElement(identity)));
  }

  void TearDown() override {
    ax.reset();  // with what it keeps of the elements it was told of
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
  EXPECT_EQ(standin::liveObjects(), 0);
  EXPECT_EQ(standin::requests().applicationsCreated, std::vector<pid_t>{4242});
  ASSERT_EQ(standin::requests().timeouts.size(), 1u);
  EXPECT_EQ(standin::requests().timeouts[0].second, 2.0f);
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
  EXPECT_EQ(ax->attributeValue(field, "\xFF").code, kAXErrorIllegalArgument);
  EXPECT_EQ(ax->performAction(field, "\xC3"), kAXErrorIllegalArgument);
  EXPECT_TRUE(standin::requests().valuesSet.empty());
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
    EXPECT_EQ(ax->setMessagingTimeout(handle, 2.0f), kAXErrorInvalidUIElement);
  }
  EXPECT_FALSE(element("a") == handles[1]);
}

}  // namespace
}  // namespace helper::platform::macos
