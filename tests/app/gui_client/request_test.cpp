// The request path: revisions, request keys, wire names, envelopes, the
// snapshot's wait and the camera preview, against a scripted service.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/gui_client/gui_client.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/shared_client.h"
#include "support/fake_shell.h"
#include "support/scripted_control.h"
#include "support/scripted_gui.h"
#include "support/service_process.h"

namespace tovu::app::gui_client {
namespace {

using namespace std::chrono_literals;
using testing::FakeShell;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// The result is dereferenced unchecked, so the text must be valid JSON. Parsing and writing
// expected params again brings them to the writer's own form, so spacing in a table row cannot
// fail a comparison.
json::Value parse(std::string_view text) { return *json::parse(text); }

using Fixture = testing::ScriptedGui;

// Gives the member as JSON text, so a missing revision reads "null", a number "12", and a string
// keeps its quotes. The find is dereferenced unchecked: the envelope has to carry the member even
// when its value is null.
std::string member(const Received& r, std::string_view key) { return json::write_compact(*r.request.find(key)); }

// Each row is one call and the envelope it must produce. A caller's revision wins over the one in
// the params (9 over 7), a negative one is sent as null, and mail_setup takes its draft's revision
// only when save is true.
TEST(GuiRequest, RevisionsKeysAndWireNamesByMethod) {
  struct Case {
    const char* method;
    const char* params;
    // Handed to the call beside the params; nullopt leaves the client to look for a revision in
    // the params themselves.
    std::optional<std::uint64_t> caller_revision;
    const char* wire;
    const char* expected_revision;  // as sent
    // True where the request must carry a fresh key as a string; for the other rows the member is
    // there but is no string.
    bool keyed;
  };
  const Case cases[] = {
      {"save_source", R"({"source":{"revision":7}})", std::nullopt, "save_source", "7", true},
      {"save_source", R"({"source":{"revision":7}})", 9, "save_source", "9", true},
      {"save_source", R"({"source":{"revision":-1}})", std::nullopt, "save_source", "null", true},
      {"mail_setup", R"({"save":false,"draft":{"revision":3}})", std::nullopt, "mail_setup", "null", true},
      {"mail_setup", R"({"save":true,"draft":{"revision":3}})", std::nullopt, "mail_setup", "3", true},
      {"save_automation", R"({"rule":{"revision":4}})", std::nullopt, "save_automation", "4", true},
      {"delete_source", R"({"id":"s1"})", std::nullopt, "delete_source", "null", true},
      {"configure_history_password", "{}", 2, "configure_history_password", "2", true},
      {"get_source_token", R"({"id":"s1"})", std::nullopt, "get_source_token", "null", false},
      {"messages.list", "{}", std::nullopt, "messages.list", "null", false},
      {"automations.run", "{}", std::nullopt, "automations.run", "null", false},
      {"lock_history", "{}", std::nullopt, "lock_history", "null", false},
      {"unlock_history_face", "{}", std::nullopt, "unlock_history_face", "null", false},
      {"get_snapshot", "{}", std::nullopt, "workspace.get", "null", false},
  };
  Fixture f;
  for (const Case& c : cases) {
    auto answered = f.call(c.method, c.params, c.caller_revision);
    ASSERT_TRUE(answered.has_value()) << c.method << ": " << answered.error().message;
    // Looked up by wire name, which differs from the method in one row: get_snapshot travels as
    // workspace.get.
    const Received sent = f.last(c.wire);
    EXPECT_EQ(member(sent, "expected_revision"), c.expected_revision) << c.method << " " << c.params;
    const json::Value* key = sent.request.find("request_key");
    EXPECT_EQ(key->is_string(), c.keyed) << c.method;
    if (c.keyed) {
      // 36 is the length of a UUID in text form: 32 hex digits and four hyphens.
      EXPECT_EQ(key->as_string()->size(), 36u) << c.method;
    }
    // The revision is copied into the envelope, not moved: the params still arrive as the caller
    // gave them.
    EXPECT_EQ(json::write_compact(sent.params()), json::write_compact(parse(c.params))) << c.method;
    EXPECT_EQ(sent.client, std::optional<std::string>("gui"));
  }
}

// Follows one cached revision through its life: absent, read as 12 from a snapshot, sent by two
// overrides and one settings update, then gone until the next snapshot.
TEST(GuiRequest, SettingsWritesUseTheCachedRevisionOnce) {
  Fixture f;
  // No snapshot has been read yet, so there is no revision to send. The client refuses by itself,
  // and the service sees no request.
  auto early = f.call("update_settings", R"({"patch":{}})");
  ASSERT_FALSE(early.has_value());
  EXPECT_EQ(early.error().message, "Reload settings before saving");
  EXPECT_TRUE(f.fake.received("update_settings").empty());

  f.answers->set("workspace.get", R"({"settings_revision":12})");
  ASSERT_TRUE(f.call("get_snapshot").has_value());
  EXPECT_EQ(f.client->cached_settings_revision(), std::optional<std::uint64_t>(12));
  ASSERT_TRUE(f.call("clear_environment_override", R"({"key":"A"})").has_value());
  ASSERT_TRUE(f.call("clear_environment_override", R"({"key":"B"})").has_value());
  // Two requests arrived, so the first override did not use the revision up; only the successful
  // update_settings below does.
  EXPECT_EQ(f.fake.received("clear_environment_override").size(), 2u);
  EXPECT_EQ(member(f.last("clear_environment_override"), "expected_revision"), "12");
  ASSERT_TRUE(f.call("update_settings", R"({"patch":{}})").has_value());
  EXPECT_EQ(member(f.last("update_settings"), "expected_revision"), "12");
  auto again = f.call("update_settings", R"({"patch":{}})");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "Reload settings before saving");
  // A caller's revision needs no cache; a failed write leaves the cache alone.
  ASSERT_TRUE(f.call("get_snapshot").has_value());
  // The scripted answer holds an error code and a message after "error:"; the client hands them on
  // joined as "code: message".
  f.answers->set("adopt_legacy_theme", "error:configuration_conflict:Settings changed; reload before saving");
  auto conflict = f.call("adopt_legacy_theme");
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().message, "configuration_conflict: Settings changed; reload before saving");
  EXPECT_EQ(f.client->cached_settings_revision(), std::optional<std::uint64_t>(12));
  // A revision that is not a number empties the cache. Keeping the old 12 would let the next write
  // go out with a revision the latest snapshot did not confirm.
  f.answers->set("workspace.get", R"({"settings_revision":"x"})");
  ASSERT_TRUE(f.call("get_snapshot").has_value());
  EXPECT_EQ(f.client->cached_settings_revision(), std::nullopt);
}

// A repeated write must carry the same key while nobody knows whether the first attempt took
// effect, and a new one as soon as the service has given a definite answer, good or bad.
TEST(GuiRequest, AWriteKeepsItsKeyOnlyWhileItsOutcomeIsOpen) {
  Fixture f;
  // Sends the same method and params each time, so the scripted answer is the only thing that
  // varies. The call's own result is dropped because the key in the request is what counts.
  auto key_of = [&](const char* answer) {
    f.answers->set("save_thing", answer);
    (void)f.call("save_thing", R"({"a":1})");
    return member(f.last("save_thing"), "request_key");
  };
  const std::string first = key_of("{}");
  const std::string after_success = key_of("{}");
  EXPECT_NE(after_success, first);
  const std::string open = key_of("error:outcome_unknown:Lost");
  EXPECT_NE(open, after_success);
  EXPECT_EQ(key_of("error:outcome_unknown:Lost"), open);
  // The key is chosen before the answer is known, so this call still carries the open one; its
  // success then closes the operation, and the next call gets a new key.
  EXPECT_EQ(key_of("{}"), open);  // the repetition that succeeds
  const std::string refused = key_of("error:invalid_params:Bad");
  EXPECT_NE(refused, open);
  // A refusal is a definite answer too, so repeating the refused call makes a new key.
  EXPECT_NE(key_of("error:invalid_params:Bad"), refused);
  // Another parameter or revision is another operation.
  const std::string still_open = key_of("error:outcome_unknown:Lost");
  (void)f.call("save_thing", R"({"a":2})");
  // The script still answers outcome_unknown here, so this call opens a second operation beside
  // the first.
  EXPECT_NE(member(f.last("save_thing"), "request_key"), still_open);
  (void)f.call("save_thing", R"({"a":1})", 3);
  EXPECT_NE(member(f.last("save_thing"), "request_key"), still_open);
  // Two other operations were left open in between, yet the first finds its own key again: open
  // keys are held side by side, told apart by params and revision.
  EXPECT_EQ(key_of("error:outcome_unknown:Lost"), still_open);
}

// A "value" member is unwrapped even when it is null; only its absence means the response is gone.
// A state that is not a string is named "unknown", and an answer without an operation passes
// through whole.
TEST(GuiRequest, OperationEnvelopesGiveTheirValueOrSayItIsGone) {
  const struct {
    const char* answer;
    const char* outcome;
  } cases[] = {
      {R"({"operation":{"id":"op-1","state":"completed"},"value":5})", "5"},
      {R"({"operation":{"id":"op-1","state":"completed"},"value":null})", "null"},
      {R"({"operation":{"id":"op-1","state":"completed"}})",
       "Operation op-1 is completed; its one-time response is unavailable. Refresh state before requesting a new "
       "action."},
      {R"({"operation":{"id":"op-1","state":3}})",
       "Operation op-1 is unknown; its one-time response is unavailable. Refresh state before requesting a new "
       "action."},
      {R"({"other":1})", R"({"other":1})"},
  };
  Fixture f;
  for (const auto& c : cases) {
    f.answers->set("job_action", c.answer);
    auto outcome = f.call("job_action");
    // Success and failure are folded into one string, so a row's outcome is either the value's
    // JSON or the error message.
    EXPECT_EQ(outcome ? json::write_compact(*outcome) : outcome.error().message, c.outcome) << c.answer;
  }
}

TEST(GuiRequest, TheSnapshotWaitsForTheSubscription) {
  // The client is left unstarted, so no subscription is live until start is called below.
  Fixture f(false);
  const auto began = std::chrono::steady_clock::now();
  auto refused = f.call("get_snapshot");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, kSubscriptionUnavailable);
  // Only a lower bound is checked, so a slow machine cannot fail it.
  EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms);
  EXPECT_TRUE(f.fake.received("workspace.get").empty());
  // A snapshot asked before the subscription goes on once it is live, after
  // the hidden-window heartbeat it owes.
  f.client->observe_window(WindowState{.visible = false, .focused = false, .minimized = false}, nullptr);
  // Written by the asking thread and read here after join, which is what makes the plain variable
  // sound to share.
  std::optional<Result<json::Value>> waited;
  std::thread asking([&] { waited = f.call("get_snapshot"); });
  // Gives the thread time to begin waiting. It has to stay below the wait itself, which the
  // refused call above showed to be at least 300ms, or the snapshot would give up before start.
  std::this_thread::sleep_for(100ms);
  f.client->start(f.shell);
  asking.join();
  ASSERT_TRUE(waited && waited->has_value()) << (waited ? waited->error().message : "");
  const auto beats = f.fake.received("gui.heartbeat");
  ASSERT_GE(beats.size(), 2u);
  // The window was observed with minimized false, but one that is not visible is reported as
  // minimized.
  EXPECT_EQ(json::write_compact(beats[1].params()), R"({"focused":false,"minimized":true,"visible":false})");
}

// One client goes through the preview's whole life in order: none, started, ended by a lost
// connection, ended by a lock, refused while hidden, and failed starts. Each part relies on the
// state left by the one before.
TEST(GuiRequest, ThePreviewRunsOnItsOwnConnectionWhileTheWindowIsShown) {
  Fixture f;
  f.answers->set("preview.start", R"({"session":{"session_id":"p1","x":1},"capability":"cap"})");
  f.answers->set("preview.frame", R"({"jpeg":"AAAA"})");
  auto refused = f.call("get_camera_frame", R"({"session_id":"p1"})");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "Preview session is unavailable");
  auto started = f.call("start_camera_preview");
  ASSERT_TRUE(started.has_value()) << started.error().message;
  // The caller gets the session alone; the capability stays with the client, which adds it to
  // frame requests itself.
  EXPECT_EQ(json::write_compact(*started), R"({"session_id":"p1","x":1})");
  EXPECT_EQ(member(f.last("preview.start"), "request_key"), "null");
  auto other = f.call("get_camera_frame", R"({"session_id":"p2"})");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().message, "Preview session is unavailable");
  auto frame = f.call("get_camera_frame", R"({"session_id":"p1","capability":"forged"})");
  ASSERT_TRUE(frame.has_value()) << frame.error().message;
  EXPECT_EQ(json::write_compact(*frame), R"({"jpeg":"AAAA"})");
  const Received fetched = f.last("preview.frame");
  // The caller's "forged" capability is replaced by the one the start returned.
  EXPECT_EQ(json::write_compact(fetched.params()), R"({"capability":"cap","session_id":"p1"})");
  // Requests on the gui connection name their client; those on the preview's connection do not.
  EXPECT_FALSE(fetched.client.has_value());
  EXPECT_NE(fetched.connection, f.last("preview.start").connection);
  // The method's own name is not sent: a frame is asked for as preview.frame.
  EXPECT_TRUE(f.fake.received("get_camera_frame").empty());
  // A new gui connection ends it.
  f.fake.close(f.last("preview.start").connection);
  // The client learns of the closed connection a little later, so the refusal is polled for. Until
  // then a frame may still be answered.
  ASSERT_TRUE(testing::eventually([&] {
    auto frame = f.call("get_camera_frame", R"({"session_id":"p1"})");
    return !frame && frame.error().message == "Preview session is unavailable";
  }));
  EXPECT_FALSE(f.client->has_preview());
  ASSERT_TRUE(f.call("start_camera_preview").has_value());
  EXPECT_TRUE(f.client->has_preview());
  // A lock ends it, whatever its outcome.
  f.answers->set("lock_history", "error:internal:No");
  (void)f.call("lock_history");
  EXPECT_FALSE(f.client->has_preview());
  // Hidden: started, stopped again at once, refused.
  f.client->observe_window(WindowState{.visible = true, .focused = false, .minimized = true}, nullptr);
  auto hidden = f.call("start_camera_preview");
  ASSERT_FALSE(hidden.has_value());
  EXPECT_EQ(hidden.error().message, "Preview window is hidden");
  // The service had already started p1, so the client has to stop it there as well as forget it.
  EXPECT_EQ(json::write_compact(f.last("stop_camera_preview").params()), R"({"session_id":"p1"})");
  EXPECT_FALSE(f.client->has_preview());
  // Answers without a session or a capability.
  f.client->observe_window(WindowState{.visible = true, .focused = true, .minimized = false}, nullptr);
  f.answers->set("preview.start", R"({"session":{},"capability":"cap"})");
  // The capability is present here and the session in the next answer, so each message is tied to
  // the one thing its answer lacks. An empty session object counts as no session.
  EXPECT_EQ(f.call("start_camera_preview").error().message, "Preview startup returned no session");
  f.answers->set("preview.start", R"({"session":{"session_id":"p3"}})");
  EXPECT_EQ(f.call("start_camera_preview").error().message, "Preview startup returned no capability");
}

}  // namespace
}  // namespace tovu::app::gui_client
