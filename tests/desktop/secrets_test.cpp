// Hidden text on every toolkit the desktop runs: a GTK 4 entry whose visibility is off, GTK 4's
// password entry, Qt's password line edit, Firefox's and Chromium's password inputs and Java's
// password field, each holding a secret it was given at start. Each is private in the snapshot
// (no value, no hash, the secret nowhere in the answer), a new value is refused, and the
// application, asked itself, still holds its secret.
#include "atspi_requests.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace helper::testing::desktop {
namespace {

using nlohmann::json;

const std::string kPrivate = "Private or invalid input cannot be changed.";
// The title the secret form has while its input holds "web-secret" (its value in Base64).
const std::string kWebSecretTitle = "Secret d2ViLXNlY3JldA==";

// The field is private in the snapshot, the secret shows nowhere in it, and a new value is
// refused whatever hash the host sends.
void expectPrivateAndRefused(const Target& target, const std::string& title,
                             const std::string& secret) {
  auto snapshot = snapshotWith(target, "AXSecureTextField", title);
  auto field = recordOf(snapshot, "AXSecureTextField", title);
  ASSERT_TRUE(field.is_object()) << title;
  EXPECT_EQ(field["value"], "[Private input]") << title;
  EXPECT_EQ(field["valueHash"], "") << title;
  EXPECT_EQ(field["editable"], false) << title;
  EXPECT_EQ(snapshot.dump().find(secret), std::string::npos) << title;
  for (const auto& hash :
       {field["valueHash"].get<std::string>(),
        std::string("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")}) {
    auto request = actionOn(target, "setValue", field);
    request["text"] = "replaced";
    request["expectedValueHash"] = hash;
    expectErrorLine(runNativeHelper(request), kPrivate, title);
  }
}

// The title of the target's first window in a snapshot; "" when it has none.
std::string windowTitleOf(const Target& target) {
  auto snapshot = snapshotOf(target);
  for (const auto& record : snapshot.value("elements", json::array())) {
    if (record["role"] == "AXWindow") return record["title"];
  }
  return "";
}

TEST(Secrets, Gtk4HidesAnEntryWhoseVisibilityIsOffAndItsPasswordEntry) {
  ReportingApplication app("gtk4", {"/usr/bin/python3", DESKTOP_APPS "/secret_gtk4_app.py"});
  auto target = app.ready();
  ASSERT_FALSE(target.bundleId.empty());
  expectPrivateAndRefused(target, "Hidden", "gtk4-hidden-secret");
  expectPrivateAndRefused(target, "Password", "gtk4-password-secret");
  // An entry that shows its text takes a new one, read back by its length (GTK 4 reads a text
  // to its end as ""), so the secrets above were kept by the refusal, not by the toolkit.
  auto name = recordOf(snapshotOf(target), "AXTextField", "Name");
  ASSERT_TRUE(name.is_object());
  EXPECT_EQ(name["editable"], true);
  auto request = actionOn(target, "setValue", name);
  request["text"] = "renamed";
  request["expectedValueHash"] = name["valueHash"];
  EXPECT_EQ(answerOf(runNativeHelper(request), "plain entry"), json({{"acted", true}}));
  EXPECT_TRUE(app.waitForState("name", "renamed"));
  auto state = app.state();
  EXPECT_EQ(state["hidden"], "gtk4-hidden-secret");
  EXPECT_EQ(state["password"], "gtk4-password-secret");
}

TEST(Secrets, QtHidesItsPasswordLineEdit) {
  ReportingApplication app("qt", {"/usr/bin/python3", DESKTOP_APPS "/secret_qt_app.py"},
                           {{"QT_ACCESSIBILITY", "1"},
                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                            {"QT_QPA_PLATFORM", "xcb"}});
  auto target = app.ready();
  ASSERT_FALSE(target.bundleId.empty());
  expectPrivateAndRefused(target, "Password", "qt-secret");
  EXPECT_EQ(app.state()["password"], "qt-secret");
}

TEST(Secrets, JavaHidesItsPasswordField) {
  ReportingApplication app("java", javaProgram("SecretField.java"));
  auto target = app.ready();
  ASSERT_FALSE(target.bundleId.empty());
  expectPrivateAndRefused(target, "Password", "java-secret");
  EXPECT_EQ(app.state()["password"], "java-secret");
  // Swing's records have the roles macOS shows for the same controls.
  expectFewUnknownRoles(snapshotOf(target));
}

// A browser showing the secret form; the page reports its input's value in its title.
void expectBrowserHidesItsPassword(Application& browser) {
  ASSERT_TRUE(browser.waitForRegistry() && browser.waitForWindow());
  Target target{browser.pid(), bundleIdOf(browser.pid())};
  ASSERT_FALSE(target.bundleId.empty());
  // The page titles itself once its input holds the secret, and Chromium retitles its window
  // only after it shows the page: an action named with the window's earlier title would be
  // refused as a changed window, before the field is looked at.
  auto titled = [&] { return windowTitleOf(target).find(kWebSecretTitle) != std::string::npos; };
  ASSERT_TRUE(waitUntil(titled, std::chrono::seconds(90)));
  expectPrivateAndRefused(target, "Password", "web-secret");
  EXPECT_TRUE(titled());
}

std::string freshDirectory(const std::string& name) {
  auto path = desktopStateDirectory() + "/" + name;
  std::filesystem::create_directories(path);
  return path;
}

TEST(Secrets, FirefoxHidesAPasswordInput) {
  auto profile = freshDirectory("firefox-profile");
  // No first-run pages beside the form.
  std::ofstream(profile + "/user.js")
      << "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
         "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
         "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
         "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";
  Application firefox({"firefox-esr", "--no-remote", "--profile", profile,
                       "file://" DESKTOP_APPS "/secret_form.html"});
  expectBrowserHidesItsPassword(firefox);
}

TEST(Secrets, ChromiumHidesAPasswordInput) {
  std::vector<std::string> argv = {"chromium",
                                   "--user-data-dir=" + freshDirectory("chromium-profile"),
                                   "--force-renderer-accessibility",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "file://" DESKTOP_APPS "/secret_form.html"};
  // Its sandbox refuses to run as root.
  if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
  Application chromium(argv);
  expectBrowserHidesItsPassword(chromium);
}

}  // namespace
}  // namespace helper::testing::desktop
