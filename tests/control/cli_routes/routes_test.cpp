/*
 * Turns command-line words and JSON parameters into a control method with its final parameters,
 * and checks the result. A table of cases drives route(): each case gives the words, the
 * parameters as text, and either the method with its merged parameters or the failure message. The
 * expected parameters are parsed before the comparison, so key order and spacing in the text play
 * no part. Two further tests look at the route table itself and at the help listing made from it.
 * The tests change no shared state and can run in any order.
 */
#include "control/cli_routes/routes.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "base/json/parse.h"
#include "base/json/write.h"

namespace tovu::control::cli_routes {
namespace {

// Dereferences the parse result unchecked, so the text must be valid JSON.
json::Value parsed(std::string_view text) { return *json::parse(text); }

struct Case {
  std::vector<std::string> words;
  std::string params;
  std::string method;    // empty: the resolution fails
  std::string expected;  // final parameters, or the failure message
};

// A route's preset is merged into the caller's object: playback mute with {} gives {"muted":true}.
// A key given by both sides must agree in type as well, so 1 against true is a conflict. The call,
// actions and service forms pass arrays and numbers through unchanged, even for a name such as
// no.such. An unknown command is reported before the shape of its parameters, as "no such" with []
// shows.
TEST(CliRoutes, ResolvesWordsToMethodAndMergedParameters) {
  const Case cases[] = {
      {{"messages", "handled"}, R"({"action":"handled"})", "job_action", R"({"action":"handled"})"},
      {{"messages", "handled"}, R"({"action":"archive"})", "", "Input parameters conflict with the selected command"},
      {{"playback", "mute"}, R"({"muted":1})", "", "Input parameters conflict with the selected command"},
      {{"playback", "mute"}, "{}", "set_muted", R"({"muted":true})"},
      {{"voices", "test"}, R"({"kind":"minimax","key":1})", "test_connection", R"({"key":1,"kind":"minimax"})"},
      {{"voices", "refresh"}, R"({"language":"en"})", "get_available_voices", R"({"language":"en","refresh":true})"},
      {{"settings", "get"}, "[1,2]", "", "Command parameters must be an object"},
      {{"settings", "get"}, "null", "", "Command parameters must be an object"},
      {{"call", "settings.get"}, "[1,2]", "settings.get", "[1,2]"},
      {{"call", "no.such"}, "7", "no.such", "7"},
      {{"call", "events.watch"}, "{}", "events.watch", "{}"},
      {{"actions"}, "[]", "actions.list", "[]"},
      {{"service", "stop"}, "{}", "service.stop", "{}"},
      {{"call"}, "{}", "", "Unknown command; use --help"},
      {{"events", "watch", "now"}, "{}", "", "Unknown command; use --help"},
      {{}, "{}", "", "Unknown command; use --help"},
      {{"Settings", "get"}, "{}", "", "Unknown command; use --help"},
      {{"no", "such"}, "[]", "", "Unknown command; use --help"},
      {{"actions", "list"}, "{}", "", "Unknown command; use --help"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& word : c.words) trace += word + " ";
    SCOPED_TRACE(trace + c.params);
    auto resolved = route(c.words, parsed(c.params));
    if (c.method.empty()) {
      // ASSERT leaves the whole test here, because error() may only be read from a failed
      // resolution.
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().message, c.expected);
    } else {
      ASSERT_TRUE(resolved) << resolved.error().message;
      EXPECT_EQ(resolved->method, c.method);
      EXPECT_EQ(resolved->params, parsed(c.expected));
    }
  }
}

TEST(CliRoutes, TableRowsAreUniqueWithObjectPresets) {
  std::set<std::pair<std::string_view, std::string_view>> pairs;
  for (const Route& row : ROUTES) {
    // A family may come back with another action; emplace() reports false only when the whole pair
    // is already there.
    EXPECT_TRUE(pairs.emplace(row.family, row.action).second) << row.family << " " << row.action;
    auto preset = json::parse(row.preset);
    ASSERT_TRUE(preset) << row.preset;
    EXPECT_TRUE(preset->is_object()) << row.preset;
  }
}

TEST(CliRoutes, ListingHasOneLinePerRunOfAFamily) {
  // The mail family stands in two separate runs and so gets two lines. A row put in the middle of
  // another family would split that family's line too.
  EXPECT_EQ(listing(),
            "mail: drafts discard-draft\n"
            "service: status stop open\n"
            "messages: list get events text action handled unhandled archive restore delete retry\n"
            "playback: speak sample check replay pause resume stop skip mute unmute\n"
            "reminders: draft edit plans preview-batch create-batch plan-action list create snooze\n"
            "sources: token list create save delete rotate-token notification-apps save-notification-apps "
            "recheck-notifications recheck-sms sms-topics\n"
            "mail: setup plan start reviews items body cancel summarize replay reuse original recover-summary\n"
            "content: translate evidence reading\n"
            "settings: get update clear-override\n"
            "secrets: status set remove authorize migrate\n"
            "history: status password lock clear\n"
            "presence: action\n"
            "devices: permissions cameras outputs preview preview-start preview-frame preview-stop\n"
            "voices: list refresh audition test\n"
            "automations: list save delete runs\n"
            "operations: get list cancel follow\n"
            "events: watch\n"
            "diagnostics: get");
}

}  // namespace
}  // namespace tovu::control::cli_routes
