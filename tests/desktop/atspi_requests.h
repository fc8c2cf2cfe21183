// What the accessibility end-to-end tests share: the form applications of apps/ started and
// read back, and the requests the host sends about a target's elements.
#pragma once

#include "harness/desktop.h"
#include "harness/process_checks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace helper::testing::desktop {

// The bundle identifier the helper lists an application under, once it is listed; "" when
// it never is.
inline std::string bundleIdOf(pid_t pid) {
  std::string found;
  waitUntil([&] {
    auto apps = runNativeHelper({{"operation", "apps"}}).objects();
    if (apps.size() != 1 || !apps[0].contains("apps")) return false;
    for (const auto& app : apps[0]["apps"]) {
      if (app["pid"] == pid) found = app["bundleId"].get<std::string>();
    }
    return !found.empty();
  });
  return found;
}

// An application the tests act on: its pid and the bundle identifier the helper knows it by.
struct Target {
  pid_t pid = 0;
  std::string bundleId;
};

// The application as a target once it is registered, shows a window and is listed; an empty
// bundle identifier when it never gets there.
inline Target readyTarget(Application& application) {
  if (!application.waitForRegistry() || !application.waitForWindow()) return {};
  return {application.pid(), bundleIdOf(application.pid())};
}

// A request of an operation about the target.
inline nlohmann::json requestFor(const Target& target, const std::string& operation) {
  return {{"operation", operation}, {"pid", target.pid}, {"bundleId", target.bundleId}};
}

// The snapshot answer of the target; an empty object when it was not an answer.
inline nlohmann::json snapshotOf(const Target& target) {
  auto run = runNativeHelper(requestFor(target, "snapshot"));
  auto answer = answerOf(run, "snapshot");
  return answer.is_object() && answer.contains("elements") ? answer : nlohmann::json::object();
}

// The first record of a snapshot with this role and title; null when there is none.
inline nlohmann::json recordOf(const nlohmann::json& snapshot, const std::string& role,
                               const std::string& title) {
  if (!snapshot.is_object()) return nullptr;
  for (const auto& record : snapshot.value("elements", nlohmann::json::array())) {
    if (record["role"] == role && record["title"] == title) return record;
  }
  return nullptr;
}

// The first editable record of a snapshot with this role; null when there is none.
inline nlohmann::json editableRecordOf(const nlohmann::json& snapshot, const std::string& role) {
  if (!snapshot.is_object()) return nullptr;
  for (const auto& record : snapshot.value("elements", nlohmann::json::array())) {
    if (record["role"] == role && record["editable"] == true) return record;
  }
  return nullptr;
}

// The first snapshot of the target that has a record of this role and title (a browser names
// its page's elements a moment after loading it; a Java application's first snapshot has been
// seen without its scroll pane); an empty object when none comes.
inline nlohmann::json snapshotWith(const Target& target, const std::string& role,
                                   const std::string& title) {
  nlohmann::json found = nlohmann::json::object();
  waitUntil(
      [&] {
        found = snapshotOf(target);
        return recordOf(found, role, title).is_object();
      },
      std::chrono::seconds(60), std::chrono::milliseconds(250));
  return found;
}

// Checks that at most a tenth of a snapshot's records read "AXUnknown": nearly every record has
// the role a host would see for the same control on macOS.
inline void expectFewUnknownRoles(const nlohmann::json& snapshot) {
  const auto& records = snapshot["elements"];
  ASSERT_FALSE(records.empty());
  auto unknown = std::count_if(records.begin(), records.end(), [](const nlohmann::json& record) {
    return record["role"] == "AXUnknown";
  });
  EXPECT_LE(double(unknown), 0.1 * double(records.size())) << unknown << " of " << records.size();
}

// An action request about one record of a snapshot, as the host copies it.
inline nlohmann::json actionOn(const Target& target, const std::string& operation,
                               const nlohmann::json& record) {
  auto request = requestFor(target, operation);
  request["path"] = record["path"];
  request["expectedWindow"] = record["windowTitle"];
  request["role"] = record["role"];
  request["title"] = record["title"];
  return request;
}

// Checks that a snapshot of the target holds the records that a second client (pyatspi,
// apps/atspi_tree_probe.py) reads, path and title, record for record, and more than 100 of them.
inline void expectRecordsAnotherClientReads(const Target& target, const nlohmann::json& snapshot) {
  auto probe = runCommand(
      {"/usr/bin/python3", DESKTOP_APPS "/atspi_tree_probe.py", std::to_string(target.pid)});
  ASSERT_EQ(probe.status, 0);
  auto expected = nlohmann::json::parse(probe.out);
  const auto& records = snapshot["elements"];
  ASSERT_GT(records.size(), 100U);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i]["path"], expected[i]["path"]) << "record " << i;
    ASSERT_EQ(records[i]["title"], expected[i]["title"]) << "record " << i;
  }
}

// The command that runs a Java program of apps/ from its source, with Java's bridge to AT-SPI.
inline std::vector<std::string> javaProgram(const std::string& source) {
  return {"/usr/bin/java", "-cp", "/usr/share/java/java-atk-wrapper.jar",
          "-Djavax.accessibility.assistive_technologies=org.GNOME.Accessibility.AtkWrapper",
          DESKTOP_APPS "/" + source};
}

// An application under test that reports what it holds in a state file given as its last
// argument.
class ReportingApplication {
 public:
  ReportingApplication(const std::string& name, std::vector<std::string> argv,
                       const std::map<std::string, std::string>& variables = {})
      : stateFile_(desktopStateDirectory() + "/" + name + ".json"),
        application_(withArgument(std::move(argv), stateFile_), variables) {}

  // Waits until the application is listed and has written its state; the target, or one with
  // an empty bundle identifier when it never got there.
  Target ready() {
    if (!application_.waitForRegistry() || !application_.waitForWindow()) return {};
    if (!waitUntil([&] { return state().is_object(); })) return {};
    return {application_.pid(), bundleIdOf(application_.pid())};
  }
  // What the application holds, from its own state file; null before it is written.
  nlohmann::json state() const {
    std::ifstream in(stateFile_);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
  }
  // Waits until the state's key holds the value.
  bool waitForState(const std::string& key, const nlohmann::json& value) const {
    return waitUntil([&] {
      auto now = state();
      return now.is_object() && now.contains(key) && now[key] == value;
    });
  }

 private:
  static std::vector<std::string> withArgument(std::vector<std::string> argv,
                                               const std::string& argument) {
    argv.push_back(argument);
    return argv;
  }
  std::string stateFile_;
  Application application_;
};

// A form application of apps/ that writes what it shows to a state file (by default the GTK3
// one, atspi_form_app.py), started with the variables given and ready: registered, listed,
// its state file written.
class FormApplication {
 public:
  explicit FormApplication(const std::string& script = "atspi_form_app.py",
                           const std::map<std::string, std::string>& variables = {})
      : application_("form-" + std::to_string(++count()),
                     {"/usr/bin/python3", DESKTOP_APPS "/" + script}, variables) {}

  // Waits until the application can be acted on; false when it never gets there.
  bool ready() {
    target_ = application_.ready();
    return !target_.bundleId.empty();
  }
  const Target& target() const { return target_; }
  // What the application shows, from its own state file; null before it is written.
  nlohmann::json state() const { return application_.state(); }
  // Waits until the state's key holds the value.
  bool waitForState(const std::string& key, const nlohmann::json& value) const {
    return application_.waitForState(key, value);
  }

 private:
  static int& count() {
    static int made = 0;
    return made;
  }
  ReportingApplication application_;
  Target target_;
};

// Tests of the GTK3 form application: each starts one and has it ready.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(form_.ready()); }
  const Target& target() const { return form_.target(); }
  FormApplication form_;
};

}  // namespace helper::testing::desktop
