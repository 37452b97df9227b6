// What the shell serves and the page gets: the data directory, the page's
// languages, the bridge's replies and the command table.
#include "desktop/page.h"

#include <gtest/gtest.h>

#include <map>

#include "base/json/write.h"
#include "control/shared_client.h"
#include "desktop/shell.h"
#include "support/fake_shell.h"
#include "support/program.h"
#include "support/scripted_control.h"

namespace tovu::desktop {
namespace {

using Env = std::map<std::string, std::string>;

// Behaves like getenv: null for a name that is not set, but "" for one set to nothing. The
// function refers to the map without copying it, so the map must outlive it. A map written inside
// the call lasts until the end of that full expression, which is enough for the uses below.
std::function<const char*(const char*)> lookup(const Env& env) {
  return [&env](const char* name) -> const char* {
    auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
}

TEST(DesktopPage, TheDataDirectoryMustBeAbsoluteAndIsTakenAsGiven) {
  struct Case {
    Env env;
    const char* outcome;
  };
  // The first row keeps its trailing slash and need not exist on disk. The last shows that a
  // variable set to nothing is an error and not the same as unset.
  const Case cases[] = {
      {{{"TOVU_SERVICE_DATA_DIR", "/no/such/dir/"}, {"HOME", "/home/x"}}, "/no/such/dir/"},
      {{{"TOVU_SERVICE_DATA_DIR", "relative"}}, "Service connection path must be absolute"},
      {{{"TOVU_SERVICE_DATA_DIR", ""}}, "Service connection path must be absolute"},
  };
  for (const Case& c : cases) {
    auto chosen = service_data_dir(lookup(c.env));
    EXPECT_EQ(chosen ? chosen->string() : chosen.error().message, c.outcome);
  }
  // With no variables at all, not even HOME, a home folder is still found and .tovu is placed in
  // it.
  auto home = service_data_dir(lookup({}));
  ASSERT_TRUE(home.has_value()) << home.error().message;
  EXPECT_EQ(home->filename(), ".tovu");
}

TEST(DesktopPage, ThePageIsOfferedTheLocalesLanguagesInOrder) {
  // LANGUAGE is split at colons and its empty part dropped. zh_CN becomes zh-CN, and
  // de_DE.UTF-8@euro loses its encoding and modifier. C names no language, and the en_US from LANG
  // is already listed, so four remain.
  EXPECT_EQ(preferred_languages(lookup({{"LANGUAGE", "zh_CN:en_US::fr"},
                                        {"LC_ALL", "de_DE.UTF-8@euro"},
                                        {"LC_MESSAGES", "C"},
                                        {"LANG", "en_US.UTF-8"}})),
            (std::vector<std::string>{"zh-CN", "en-US", "fr", "de-DE"}));
  EXPECT_EQ(preferred_languages(lookup({{"LANG", "POSIX"}})), std::vector<std::string>{});
}

TEST(DesktopPage, RepliesResolveAndOnlyThePagesOwnDocumentsCount) {
  // A failure is also an ordinary value, with ok set to false and the message in error, so the
  // page tells the two apart by ok.
  EXPECT_EQ(json::write_compact(bridge_reply(json::Value(5))), R"({"ok":true,"value":5})");
  EXPECT_EQ(json::write_compact(bridge_reply(fail("unknown: Request failed"))),
            R"({"error":"unknown: Request failed","ok":false})");
  for (const char* uri : {"tovu://app/index.html", "tovu://app/"}) EXPECT_TRUE(is_page_uri(uri)) << uri;
  for (const char* uri : {"tovu://app", "tovu://apps/index.html", "tovu://other/", "https://app/", "about:blank"}) {
    EXPECT_FALSE(is_page_uri(uri)) << uri;
  }
  // The script first tests that the shell object exists, so running it in a page without one does
  // nothing.
  EXPECT_EQ(page_event_script("tovu:changed", json::Value::object()),
            R"(window.__TOVU_SHELL__ && window.__TOVU_SHELL__._emit("tovu:changed", {});)");
}

TEST(DesktopPage, CommandsAreFoundByTheirExactName) {
  testing::ScriptedControl fake;
  auto runtime = std::move(*runtime::Runtime::create());
  auto client = app::gui_client::GuiClient::create(
      *runtime, fake.data_dir(), app::gui_client::Options{.connect = control::shared_connector(*runtime)});
  const app::commands::Context context{.core = client, .desktop = nullptr};
  // The first two differ from get_snapshot by a capital and by one added letter; neither may be
  // matched loosely.
  for (const char* name : {"Get_snapshot", "get_snapshots", "update_setting"}) {
    auto refused = runtime::block_on(*runtime, run_command(context, name, json::Value::object()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, std::string("Command not found: ") + name);
  }
  // An unknown name is refused before anything is sent to the service.
  EXPECT_TRUE(fake.received().empty());
  client->start(std::make_shared<testing::FakeShell>());
  // The argument is deliberately the wrong shape, an array holding 1, yet the request below goes
  // out with empty params: what the page passes here is not forwarded.
  auto snapshot = runtime::block_on(*runtime, run_command(context, "get_snapshot", json::Value::array({1})));
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;
  const auto sent = fake.received("workspace.get");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(json::write_compact(sent[0].params()), "{}");
  // Stopped while the runtime and the scripted service still exist, as both are declared before
  // the client and destroyed after it.
  client->stop();
}

TEST(DesktopPage, TheFixtureBuildEmbedsItsPage) {
  // Runs the built program itself and searches its output as plain text, so the match depends on
  // the JSON having no space after the colon.
  const auto outcome = testing::run_program("tovu-client-fixture", {"--runtime-role"});
  EXPECT_EQ(outcome.exit.code, 0);
  EXPECT_NE(outcome.output.find(R"("frontend_embedded":true)"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace tovu::desktop
