/*
 * Decides which session dictionaries count as interactive, by giving interactiveSession a window
 * server that holds one made from fixture JSON. The answer is yes only when the console and login
 * keys are both the boolean true and the lock key is not. The defaults differ: a missing, null or
 * wrongly typed console or login key refuses, while the same in the lock key does not. The window
 * server also counts its reads, to show that no answer is kept between calls.
 */
#include "protocol/session.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/simulated/fixture_values.h"

namespace helper::protocol {
namespace {

// A window server whose session dictionary is given as fixture JSON (absent: none).
class SessionOnly final : public platform::WindowServer {
 public:
  // No JSON leaves session_ empty, which stands for a server without a dictionary. That is a
  // different case from an empty object, which is converted and returned as a dictionary.
  explicit SessionOnly(std::optional<nlohmann::json> session) {
    if (session) session_ = platform::simulated::platformValueFor(*session);
  }
  std::optional<platform::PlatformValue> sessionDictionary() override {
    // Counted even when there is no dictionary to return.
    ++reads;
    return session_;
  }
  // Refused throughout, yet some rows below expect true: the decision does not depend on screen
  // capture access.
  bool preflightScreenCaptureAccess() override { return false; }
  std::optional<platform::PlatformValue> windowList(std::uint32_t, std::uint32_t) override {
    return std::nullopt;
  }
  int reads = 0;

 private:
  std::optional<platform::PlatformValue> session_;
};

TEST(InteractiveSession, DecisionTable) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> session;
    // Numbers are not taken for booleans: a 1 in the console key refuses the session, and a 1 in
    // the lock key does not lock it.
    bool interactive;
  } cases[] = {
      {"no dictionary", std::nullopt, false},
      {"not a dictionary", nlohmann::json::array({true}), false},
      {"a string", "session", false},
      {"empty dictionary", nlohmann::json::object(), false},
      {"all good, lock key missing",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true}, {"kCGSessionLoginDoneKey", true}}, true},
      {"all good, unlocked",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true},
                      {"kCGSessionLoginDoneKey", true},
                      {"CGSSessionScreenIsLocked", false}},
       true},
      {"locked",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true},
                      {"kCGSessionLoginDoneKey", true},
                      {"CGSSessionScreenIsLocked", true}},
       false},
      {"lock key null",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true},
                      {"kCGSessionLoginDoneKey", true},
                      {"CGSSessionScreenIsLocked", nullptr}},
       true},
      {"lock key not a boolean",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true},
                      {"kCGSessionLoginDoneKey", true},
                      {"CGSSessionScreenIsLocked", 1}},
       true},
      {"not on console, whatever else",
       nlohmann::json{{"kCGSSessionOnConsoleKey", false},
                      {"kCGSessionLoginDoneKey", true},
                      {"CGSSessionScreenIsLocked", false}},
       false},
      {"console key missing", nlohmann::json{{"kCGSessionLoginDoneKey", true}}, false},
      {"console key a number",
       nlohmann::json{{"kCGSSessionOnConsoleKey", 1}, {"kCGSessionLoginDoneKey", true}}, false},
      {"console key a string",
       nlohmann::json{{"kCGSSessionOnConsoleKey", "true"}, {"kCGSessionLoginDoneKey", true}},
       false},
      {"login key missing", nlohmann::json{{"kCGSSessionOnConsoleKey", true}}, false},
      {"login not done",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true}, {"kCGSessionLoginDoneKey", false}}, false},
      {"login key null",
       nlohmann::json{{"kCGSSessionOnConsoleKey", true}, {"kCGSessionLoginDoneKey", nullptr}},
       false},
      {"other keys only", nlohmann::json{{"kCGSSessionUserNameKey", "ann"}}, false},
  };
  for (const auto& c : cases) {
    SessionOnly windowServer(c.session);
    EXPECT_EQ(interactiveSession(windowServer), c.interactive) << c.name;
  }
}

TEST(InteractiveSession, ReadsTheDictionaryAfreshEachCall) {
  // An empty dictionary gives the answer false, so this also shows that a refusal is not
  // remembered.
  SessionOnly windowServer(nlohmann::json::object());
  interactiveSession(windowServer);
  interactiveSession(windowServer);
  // A remembered answer would leave this at 1 and miss a screen locked or unlocked between two
  // calls.
  EXPECT_EQ(windowServer.reads, 2);
}

}  // namespace
}  // namespace helper::protocol
