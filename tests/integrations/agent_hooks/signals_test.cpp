/*
 * Checks how hook payloads from coding agents become signals. A JSON payload goes through
 * from_payload() with its client, which decides the event names that count and the fields that are
 * read; a payload that does not count gives no signal. Session, turn, project path and event
 * identity leave only as token_hash() values, while the project name stays readable. The event id
 * is built from the kind, the turn and an identifier in the payload, so these tests rebuild that
 * string by hand and hash it. Terminal identity and direct signals, which need no payload, are
 * tested at the end.
 */
#include "integrations/agent_hooks/signals.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/json/parse.h"
#include "storage/db/tokens.h"

namespace tovu::integrations::agent_hooks {
namespace {

using domain::agent::Client;
using domain::agent::Kind;
using storage::db::token_hash;

// One fixed time for each payload, so two conversions of the same payload cannot differ because of
// the clock.
constexpr std::int64_t kAt = 1767000000000;

// The parse result is used unchecked, so the payload has to be valid JSON. The last argument, the
// terminal identity, is left empty to keep the results independent of the terminal the tests run
// in.
std::optional<domain::agent::Signal> signal_of(Client client, std::string_view payload) {
  return from_payload(client, *json::parse(payload), kAt, std::nullopt);
}

TEST(HookSignals, ClaudeStopCarriesHashedIdentifiersAndTheFolderName) {
  auto signal = signal_of(Client::claude,
                          R"({"hook_event_name":"Stop","session_id":"s1","turn_id":"t1","cwd":"/Users/a/work/site/"})");
  ASSERT_TRUE(signal);
  const std::string turn = token_hash("t1");
  EXPECT_EQ(signal->client, Client::claude);
  EXPECT_EQ(signal->kind, Kind::finished);
  // The trailing slash is skipped when the folder name is taken, but the project id below hashes
  // the path exactly as sent, slash included. The same folder sent without the slash would
  // therefore get another id.
  EXPECT_EQ(signal->project, "site");
  EXPECT_EQ(signal->project_id, token_hash("/Users/a/work/site/"));
  EXPECT_EQ(signal->session, token_hash("s1"));
  EXPECT_EQ(signal->turn, turn);
  // The turn hash appears twice: once as the turn, and once more in place of an event identifier,
  // which this payload does not have.
  EXPECT_EQ(signal->event_id, token_hash("Finished:" + turn + ":" + turn));
  EXPECT_EQ(signal->occurred_at, kAt);
  EXPECT_EQ(signal->terminal, std::nullopt);
  // The same turn's Stop repeated is the same event.
  EXPECT_EQ(signal_of(Client::claude,
                      R"({"hook_event_name":"Stop","session_id":"s1","turn_id":"t1","cwd":"/Users/a/work/site/"})")
                ->event_id,
            signal->event_id);
}

// Each client has its own vocabulary, and an event name known to one may mean nothing to another:
// StopFailure is a failure for claude and ignored for codex. Names are matched with their case, so
// cursor answers to "stop" and not to "Stop".
TEST(HookSignals, EventNamesMapPerClient) {
  struct Case {
    Client client;
    std::string payload;
    // Empty when the payload must give no signal at all.
    std::optional<Kind> kind;
  };
  const std::string s = R"("session_id":"s")";
  // Only a real `true` in stop_hook_active silences a Stop; the number 1 does not. A
  // permission_prompt notification is dropped for claude but is a permission for copilot. A
  // missing or empty session drops the event, while sessionId and cursor's conversation_id are
  // accepted in place of session_id.
  const Case cases[] = {
      {Client::claude, R"({"hook_event_name":"UserPromptSubmit",)" + s + "}", Kind::started},
      {Client::codex, R"({"hook_event_name":"PermissionRequest",)" + s + "}", Kind::permission},
      {Client::codex, R"({"hook_event_name":"Interrupt",)" + s + "}", Kind::cancelled},
      {Client::codex, R"({"hook_event_name":"SessionEnd",)" + s + "}", Kind::ended},
      {Client::codex, R"({"hook_event_name":"StopFailure",)" + s + "}", std::nullopt},
      {Client::claude, R"({"hook_event_name":"StopFailure",)" + s + "}", Kind::failed},
      {Client::claude, R"({"hook_event_name":"Stop","stop_hook_active":true,)" + s + "}", std::nullopt},
      {Client::claude, R"({"hook_event_name":"Stop","stop_hook_active":1,)" + s + "}", Kind::finished},
      {Client::claude, R"({"hook_event_name":"SubagentStop",)" + s + "}", std::nullopt},
      {Client::claude, R"({"hook_event_name":"Notification","notification_type":"permission_prompt",)" + s + "}",
       std::nullopt},
      {Client::claude, R"({"hook_event_name":"Notification","notification_type":"elicitation_dialog",)" + s + "}",
       Kind::input},
      {Client::claude, R"({"hook_event_name":"Stop"})", std::nullopt},
      {Client::claude, R"({"hook_event_name":"Stop","session_id":""})", std::nullopt},
      {Client::claude, R"({"hook_event_name":"Stop","sessionId":"x"})", Kind::finished},
      {Client::claude, R"(["Stop"])", std::nullopt},
      {Client::cursor, R"({"hook_event_name":"stop","status":"aborted",)" + s + "}", Kind::cancelled},
      {Client::cursor, R"({"hook_event_name":"stop","status":"completed","conversation_id":"c"})", Kind::finished},
      {Client::cursor, R"({"hook_event_name":"stop","status":"error",)" + s + "}", Kind::failed},
      {Client::cursor, R"({"hook_event_name":"Stop","status":"completed",)" + s + "}", std::nullopt},
      {Client::cursor, R"({"hook_event_name":"sessionEnd",)" + s + "}", Kind::ended},
      {Client::cursor, R"({"hook_event_name":"UserPromptSubmit",)" + s + "}", std::nullopt},
      {Client::gemini, R"({"hook_event_name":"AfterAgent",)" + s + "}", Kind::finished},
      {Client::gemini, R"({"hook_event_name":"Notification","notification_type":"ToolPermission",)" + s + "}",
       Kind::permission},
      {Client::gemini, R"({"hook_event_name":"Stop",)" + s + "}", std::nullopt},
      {Client::copilot, R"({"hook_event_name":"Stop",)" + s + "}", Kind::finished},
      {Client::copilot, R"({"hook_event_name":"agentStop",)" + s + "}", Kind::finished},
      {Client::copilot, R"({"hook_event_name":"Notification","notification_type":"permission_prompt",)" + s + "}",
       Kind::permission},
      {Client::copilot, R"({"hook_event_name":"Notification","notification_type":"elicitation_dialog",)" + s + "}",
       Kind::input},
      {Client::copilot, R"({"hook_event_name":"SessionEnd",)" + s + "}", std::nullopt},
      {Client::mcp, R"({"hook_event_name":"Stop",)" + s + "}", std::nullopt},
      {Client::tovu, R"({"hook_event_name":"Stop",)" + s + "}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto signal = signal_of(c.client, c.payload);
    // Stops the test on a mismatch, so that the expected kind is only read below when there is
    // one.
    ASSERT_EQ(signal.has_value(), c.kind.has_value());
    if (signal) {
      EXPECT_EQ(signal->kind, *c.kind);
    }
  }
}

TEST(HookSignals, EventSourcesFallBackToTheTurnOrAFreshIdentity) {
  const std::string turn = token_hash("g");
  auto with_id = signal_of(Client::claude, R"({"hook_event_name":"Stop","session_id":"s","generation_id":"g",)"
                                           R"("request_id":"r","tool_use_id":"u"})");
  // generation_id serves as the turn when there is no turn_id. request_id is preferred to
  // tool_use_id, and it enters the string as sent, unlike the turn, which is hashed first.
  EXPECT_EQ(with_id->event_id, token_hash("Finished:" + turn + ":r"));
  auto no_turn = signal_of(Client::claude, R"({"hook_event_name":"Stop","session_id":"s","tool_use_id":"u"})");
  EXPECT_EQ(no_turn->turn, std::nullopt);
  // Without a turn its place stays empty, which leaves two colons in a row: "Finished::u".
  EXPECT_EQ(no_turn->event_id, token_hash("Finished::u"));
  // A permission request without identifiers is a new event every time.
  const std::string permission = R"({"hook_event_name":"PermissionRequest","session_id":"s","turn_id":"t"})";
  // This payload does have a turn, yet the turn does not stand in for the missing identifier as it
  // does for Stop. Two requests within one turn would otherwise share an id and look like one
  // event.
  EXPECT_NE(signal_of(Client::claude, permission)->event_id, signal_of(Client::claude, permission)->event_id);
  // A field longer than 4096 bytes counts as absent.
  const std::string long_id(4097, 'e');
  auto too_long = signal_of(Client::claude, R"({"hook_event_name":"Stop","session_id":"s","turn_id":"t",)"
                                            R"("event_id":")" + long_id + R"("})");
  // With the long event_id ignored, the id falls back to the turn hash, just as if the field had
  // not been sent.
  EXPECT_EQ(too_long->event_id, token_hash("Finished:" + token_hash("t") + ":" + token_hash("t")));
}

TEST(HookSignals, ProjectsComeFromTheWorkingDirectoryOrTheClientName) {
  struct Case {
    Client client;
    std::string payload;
    std::string project;
    // The text whose hash is the expected project id.
    std::string project_id_of;
  };
  const std::string base = R"({"hook_event_name":"Stop","session_id":"s",)";
  const std::string long_name(49, 'x');
  const Case cases[] = {
      {Client::claude, base + R"("cwd":"/p/)" + long_name + R"("})", "Claude Code", "/p/" + long_name},
      {Client::claude, base + R"("cwd":"/p/a\u202eb"})", "Claude Code", "/p/a\u202eb"},
      {Client::claude, base + R"("cwd":"/"})", "Claude Code", "/"},
      {Client::claude, base + R"("cwd":"C:\\w\\tool\\"})", "tool", "C:\\w\\tool\\"},
      {Client::codex, base + R"("cwd":"/p/ my app "})", " my app ", "/p/ my app "},
      {Client::codex, base + R"("x":1})", "Codex", "Codex"},
      {Client::cursor, R"({"hook_event_name":"sessionEnd","session_id":"s","workspace_roots":["/p/app"]})", "app",
       "/p/app"},
      {Client::cursor, R"({"hook_event_name":"sessionEnd","session_id":"s","workspace_roots":[7]})", "Cursor",
       "Cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto signal = signal_of(c.client, c.payload);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->project, c.project);
    EXPECT_EQ(signal->project_id, token_hash(c.project_id_of));
  }
}

// A question and its answer arrive as separate events with different layouts. Hashing the request
// id as the turn is what ties them together.
TEST(HookSignals, OpenCodePermissionsShareOneTurnPerRequest) {
  auto replied = signal_of(Client::open_code,
                           R"({"type":"permission.replied","properties":{"requestID":"r9","sessionID":"x"}})");
  ASSERT_TRUE(replied);
  EXPECT_EQ(replied->client, Client::open_code);
  EXPECT_EQ(replied->kind, Kind::answered);
  EXPECT_EQ(replied->project, "OpenCode");
  EXPECT_EQ(replied->project_id, token_hash("OpenCode"));
  EXPECT_EQ(replied->session, token_hash("x"));
  EXPECT_EQ(replied->turn, token_hash("r9"));
  // The request id goes in unhashed and without a turn part, so the question and the answer differ
  // only in the leading word.
  EXPECT_EQ(replied->event_id, token_hash("Answered:r9"));
  // Here the request is described under "data" and its id is called "id", whereas the reply uses
  // "properties" and "requestID". The empty "properties" must not hide "data".
  auto asked = signal_of(Client::open_code,
                         R"({"type":"permission.asked","directory":"/p/web","data":{"id":"r9","sessionID":"x"},)"
                         R"("properties":{}})");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->kind, Kind::permission);
  EXPECT_EQ(asked->project, "web");
  EXPECT_EQ(asked->turn, replied->turn);
  EXPECT_EQ(asked->event_id, token_hash("Permission:r9"));
  // In order: another event type, a reply that names its request "id", a question without a
  // session, one without any details, and one whose "data" is not an object. The last shows that a
  // "data" of the wrong type is not passed over in favour of usable "properties".
  for (const char* ignored : {R"({"type":"permission.updated","properties":{"requestID":"r9","sessionID":"x"}})",
                              R"({"type":"permission.replied","properties":{"id":"r9","sessionID":"x"}})",
                              R"({"type":"permission.asked","properties":{"id":"r9"}})",
                              R"({"type":"permission.asked"})",
                              R"({"type":"permission.asked","data":7,"properties":{"id":"r","sessionID":"x"}})"}) {
    EXPECT_FALSE(signal_of(Client::open_code, ignored)) << ignored;
  }
}

TEST(HookSignals, TerminalIdentityIsTheUuidAfterTheLastColon) {
  struct Case {
    const char* value;
    std::optional<std::string> terminal;
  };
  // Braces are dropped, letters become lower case and missing hyphens are put in, so the three
  // spellings give one identity. A value without a colon is tried as a whole, which is why the
  // bare 32 digits work and "w0t1p0" does not.
  const Case cases[] = {
      {"w0t1p0:0F8E3C2A-1B4D-4E6F-9A0B-C1D2E3F4A5B6", "0f8e3c2a-1b4d-4e6f-9a0b-c1d2e3f4a5b6"},
      {"a:b:{0F8E3C2A-1B4D-4E6F-9A0B-C1D2E3F4A5B6}", "0f8e3c2a-1b4d-4e6f-9a0b-c1d2e3f4a5b6"},
      {"0f8e3c2a1b4d4e6f9a0bc1d2e3f4a5b6", "0f8e3c2a-1b4d-4e6f-9a0b-c1d2e3f4a5b6"},
      {"w0t1p0", std::nullopt},
      {"w0t1p0:", std::nullopt},
  };
  for (const Case& c : cases) {
    ::setenv("ITERM_SESSION_ID", c.value, 1);
    EXPECT_EQ(terminal_identity(), c.terminal) << c.value;
  }
  ::unsetenv("ITERM_SESSION_ID");
  // A variable that is not set gives the same empty result as one without a UUID.
  EXPECT_EQ(terminal_identity(), std::nullopt);
}

TEST(HookSignals, DirectSignalsAreReportsOrTests) {
  auto report = direct(Client::claude, "my app", "");
  EXPECT_EQ(report.kind, Kind::report);
  EXPECT_EQ(report.project, "my app");
  EXPECT_EQ(report.project_id, token_hash("my app"));
  // A direct signal has no session of its own, so the client's display name is hashed in its
  // place.
  EXPECT_EQ(report.session, token_hash("Claude Code"));
  EXPECT_EQ(report.event_id, token_hash(""));
  EXPECT_EQ(report.turn, std::nullopt);
  EXPECT_EQ(report.terminal, std::nullopt);
  // Checked against its own time, so the result does not depend on how long the test takes.
  EXPECT_TRUE(report.validate(report.occurred_at));
  auto test = direct(Client::tovu, std::nullopt, "k");
  EXPECT_EQ(test.kind, Kind::test);
  EXPECT_EQ(test.project, "TOVU");
  // The event id depends on the given key alone, so a caller that repeats a key repeats the event.
  EXPECT_EQ(test.event_id, token_hash("k"));
  // A project that is not a label (no path splitting here) falls back.
  EXPECT_EQ(direct(Client::codex, "a/b", "k").project, "Codex");
}

}  // namespace
}  // namespace tovu::integrations::agent_hooks
