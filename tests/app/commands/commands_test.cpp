// The page's commands against a scripted service: every row's method,
// parameters, request key and expected revision; the argument kinds; the
// snapshot's flag; the failure report; the local commands on a fake desktop.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/commands/commands.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "support/capture.h"
#include "support/scripted_gui.h"
#include "support/service_process.h"

namespace tovu::app::commands {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// Text that does not parse fails the test and yields null, so the caller can go on without
// touching an error as a value.
json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// Keeps a field that is missing apart from one that is sent as null: the first reads "<absent>",
// the second "null". The tables below expect "null", so the field itself must be on the wire.
std::string member(const Received& r, std::string_view key) {
  const json::Value* value = r.request.find(key);
  return value ? json::write_compact(*value) : std::string("<absent>");
}

// Stands in for the desktop and notes each call as one short text, such as "dock off". The note is
// made before the outcome is chosen, so a refused call is seen as well. The list has a mutex
// because commands run on the runtime while the test reads from its own thread.
class FakeDesktop : public Desktop {
 public:
  Result<void> open_folder(const std::filesystem::path& path) override {
    record("folder " + path.string());
    if (fail_open) return fail(std::string(kCannotOpenFolder));
    return {};
  }
  Result<void> open_link(std::string_view url) override {
    record("link " + std::string(url));
    // The refusal belongs to the desktop and not to the command, so the case with a file: link
    // expects both the recorded call and this text.
    if (!url.starts_with("https:")) return fail("Only web and mail links can be opened");
    return {};
  }
  boost::asio::awaitable<Result<json::Value>> choose_script() override {
    record("choose");
    co_return parse(chosen);
  }
  boost::asio::awaitable<Result<void>> paste() override {
    record("paste");
    if (!paste_lands) co_return fail(std::string(kPasteUnavailable));
    co_return Result<void>{};
  }
  void set_dock_preference(bool show_in_dock) override { record(show_in_dock ? "dock on" : "dock off"); }

  // Answers a copy taken under the lock, so a caller can compare sizes before and after a command.
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Switches that a case sets between commands to make the desktop fail or to choose what the
  // script dialog answers.
  bool fail_open = false;
  bool paste_lands = true;
  std::string chosen = R"({"path":null})";

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Joins the scripted service, its client and the fake desktop into the context that a command
// receives, and runs commands to their end on the calling thread.
struct Fixture : testing::ScriptedGui {
  // The base class has built the client, and the desktop's member initialiser has run, before this
  // body copies both into the context.
  Fixture() { context = Context{.core = client, .desktop = desktop}; }
  Result<json::Value> command(std::string_view name, std::string_view args = "{}") {
    const Command* found = find(name);
    EXPECT_NE(found, nullptr) << name;
    // The expectation above does not stop the function, so an unknown name must leave here before
    // the pointer is used.
    if (!found) return fail("no such command");
    return runtime::block_on(*runtime, run(*found, context, parse(args)));
  }
  // The requests after the client's own (authentication, heartbeat,
  // subscription, events).
  std::vector<Received> sent() {
    std::vector<Received> found;
    for (Received& r : fake.received()) {
      const std::string m = r.method();
      // "settings.get" is left out because it is the connection test of local commands. Cases that
      // count those tests ask the fake service for them directly.
      if (m != "gui.heartbeat" && !m.starts_with("events.") && m != "settings.get") found.push_back(std::move(r));
    }
    return found;
  }
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  Context context;
};

// Inserting each name into a set exposes duplicates. The lookup must return the table's own entry,
// which is why addresses are compared and not names.
TEST(Commands, NamesMatchExactly) {
  std::set<std::string_view> names;
  for (const Command& command : table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    EXPECT_EQ(find(command.name), &command);
  }
  EXPECT_EQ(names.size(), 81u);
  // Near misses in letter case, length and trailing space, plus the empty name: the lookup neither
  // folds, trims nor accepts a prefix.
  for (std::string_view near : {"Get_snapshot", "get_snapshots", "get_snapsho", "", "set_muted "}) {
    EXPECT_EQ(find(near), nullptr) << near;
  }
  EXPECT_EQ(not_found("x"), "Command not found: x");
}

// Carries a member "extra" that the source type does not know, and lacks both "revision" and
// "token_hint". Together with the text below it shows what reading and writing a source does to
// the page's data.
constexpr std::string_view kSource =
    R"({"id":"s1","name":"Mail","kind":"imap","enabled":true,"sensitivity":"normal","summary_enabled":false,)"
    R"("config":{"host":"h"},"created_at":5,"extra":1})";
// The unknown member is gone, the missing ones have their defaults (revision 0, token_hint null),
// and the keys are in alphabetical order.
constexpr std::string_view kSourceSent =
    R"({"config":{"host":"h"},"created_at":5,"enabled":true,"id":"s1","kind":"imap","name":"Mail",)"
    R"("revision":0,"sensitivity":"normal","summary_enabled":false,"token_hint":null})";

TEST(Commands, EachServiceCommandSendsItsMethodParametersAndRevision) {
  // One call of the page and the request it must cause. `revision` is the JSON text of the
  // request's expected_revision, so "null" means that none was given; `keyed` tells whether a
  // request key must accompany the call.
  struct Case {
    std::string_view command;
    std::string args;
    std::string_view wire;
    std::string params;             // as sent
    std::string_view revision;      // expected revision as sent
    bool keyed;
  };
  const std::string source(kSource);
  const std::string source_sent(kSourceSent);
  // Has no "source_id", which is sent as null. Its revision 4 appears twice in the request: inside
  // the rule, and as the expected revision.
  const std::string rule =
      R"({"id":"r1","name":"R","trigger":"message.received","enabled":true,"executable":"/bin/true",)"
      R"("args":["-v"],"timeout_seconds":5,"revision":4})";
  const std::string rule_sent =
      R"({"args":["-v"],"enabled":true,"executable":"/bin/true","id":"r1","name":"R","revision":4,)"
      R"("source_id":null,"timeout_seconds":5,"trigger":"message.received"})";
  // Leaves out four word lists and one flag. The sent form below fills them with empty lists and
  // false, while the given values stay.
  const std::string options = R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
                              R"("debounce_seconds":3,"vip_senders":["a"]})";
  const std::string options_sent =
      R"({"debounce_enabled":true,"debounce_seconds":3,"exclude_keywords":[],"include_keywords":[],)"
      R"("muted_senders":[],"sender_only":false,"summary_enabled":true,"urgent_keywords":[],)"
      R"("vip_bypass_quiet":false,"vip_senders":["a"]})";
  // A revision argument usually moves out of the parameters and becomes the expected revision. It
  // stays a plain parameter for update_reminder_plan, get_message_events and get_message_text. For
  // mail_setup the draft's revision counts only when "save" is true: the same draft sends 0 in one
  // case and null in the other. Optional arguments that the page omits are mostly sent as null,
  // such as the "cursor" of get_automation_runs.
  const Case cases[] = {
      {"get_snapshot", R"({"extra":1})", "workspace.get", "{}", "null", false},
      {"update_settings", R"({"patch":{"theme":"dark"},"expected_revision":7})", "update_settings",
       R"({"patch":{"theme":"dark"}})", "7", true},
      {"update_settings", R"({"patch":null,"expected_revision":8})", "update_settings", R"({"patch":null})", "8",
       true},
      {"clear_environment_override", R"({"variable":"TOVU_X","expected_revision":2})",
       "clear_environment_override", R"({"variable":"TOVU_X"})", "2", true},
      {"adopt_legacy_theme", R"({"theme":"light","expected_revision":3})", "adopt_legacy_theme",
       R"({"theme":"light"})", "3", true},
      {"set_muted", R"({"muted":false})", "set_muted", R"({"muted":false})", "null", true},
      {"get_permissions", "{}", "get_permissions", "{}", "null", false},
      {"migrate_legacy_credentials", "{}", "migrate_legacy_credentials", "{}", "null", true},
      {"configure_history_password", R"({"password":""})", "configure_history_password", R"({"password":""})",
       "null", true},
      {"unlock_history", R"({"password":"secret12"})", "unlock_history", R"({"password":"secret12"})", "null",
       false},
      {"lock_history", "{}", "lock_history", "{}", "null", false},
      {"unlock_history_face", "{}", "unlock_history_face", "{}", "null", false},
      {"clear_history", "{}", "clear_history", "{}", "null", true},
      {"check_and_speak", "{}", "check_and_speak", "{}", "null", true},
      {"submit_speech", R"({"text":"你好"})", "submit_speech", R"({"text":"你好"})", "null", true},
      {"submit_sample", R"({"text":"试听"})", "submit_sample", R"({"text":"试听"})", "null", true},
      {"get_available_voices", "{}", "get_available_voices", R"({"refresh":null})", "null", false},
      {"get_available_voices", R"({"refresh":true})", "get_available_voices", R"({"refresh":true})", "null",
       false},
      {"get_output_devices", "{}", "get_output_devices", "{}", "null", false},
      {"player_action", R"({"action":"pause"})", "player_action", R"({"action":"pause"})", "null", true},
      {"presence_action", R"({"action":"check"})", "presence_action", R"({"action":"check"})", "null", true},
      {"job_action", R"({"id":"j1","action":"replay"})", "job_action",
       R"({"action":"replay","confirm_private":null,"id":"j1"})", "null", true},
      {"job_action", R"({"id":"j1","action":"replay","confirm_private":true})", "job_action",
       R"({"action":"replay","confirm_private":true,"id":"j1"})", "null", true},
      {"stop_camera_preview", R"({"session_id":"p9"})", "stop_camera_preview", R"({"session_id":"p9"})", "null",
       false},
      {"get_camera_devices", "{}", "get_camera_devices", "{}", "null", false},
      {"create_reminder", R"({"text":"开会","at":-5})", "create_reminder", R"({"at":-5,"text":"开会"})", "null",
       true},
      {"get_reminders", "{}", "get_reminders", R"({"limit":null,"offset":null})", "null", false},
      {"get_reminders", R"({"offset":20,"limit":10})", "get_reminders", R"({"limit":10,"offset":20})", "null",
       false},
      {"get_reminder_plans", "{}", "get_reminder_plans", "{}", "null", false},
      {"preview_reminders_from_text",
       R"({"text":"t","clarification":"","timezone":"Asia/Shanghai","batch_id":"b1"})",
       "preview_reminders_from_text",
       R"({"batch_id":"b1","clarification":"","text":"t","timezone":"Asia/Shanghai"})", "null", true},
      {"preview_reminder_batch", R"({"batch":{"plans":[]}})", "preview_reminder_batch",
       R"({"batch":{"plans":[]}})", "null", true},
      {"create_reminder_batch", R"({"batch":[1]})", "create_reminder_batch", R"({"batch":[1]})", "null", true},
      {"reminder_plan_action", R"({"id":"p1","action":"pause"})", "reminder_plan_action",
       R"({"action":"pause","id":"p1"})", "null", true},
      {"update_reminder_plan", R"({"id":"p1","plan":{"a":1},"revision":3})", "update_reminder_plan",
       R"({"id":"p1","plan":{"a":1},"revision":3})", "null", true},
      {"save_automation", R"({"rule":)" + rule + "}", "save_automation", R"({"rule":)" + rule_sent + "}", "4",
       true},
      {"delete_automation", R"({"id":"r1"})", "delete_automation", R"({"id":"r1"})", "null", true},
      {"delete_automation", R"({"id":"r1","revision":3})", "delete_automation", R"({"id":"r1"})", "3", true},
      {"get_automation_runs", "{}", "get_automation_runs", R"({"cursor":null})", "null", false},
      {"get_automation_runs", R"({"cursor":[-1700,"run-1"]})", "get_automation_runs",
       R"({"cursor":[-1700,"run-1"]})", "null", false},
      {"get_automation_run", R"({"id":"run-1"})", "automations.run", R"({"id":"run-1"})", "null", false},
      {"create_source", R"({"name":"A","kind":"http"})", "create_source", R"({"kind":"http","name":"A"})", "null",
       true},
      {"save_source", R"({"source":)" + source + "}", "save_source", R"({"source":)" + source_sent + "}", "0",
       true},
      {"delete_source", R"({"id":"s1","revision":null})", "delete_source", R"({"id":"s1"})", "null", true},
      {"rotate_source_token", R"({"id":"s1","revision":6})", "rotate_source_token", R"({"id":"s1"})", "6", true},
      {"get_source_token", R"({"id":"s1"})", "get_source_token", R"({"id":"s1"})", "null", false},
      {"test_connection", R"({"kind":"imap"})", "test_connection", R"({"kind":"imap","source_id":null})", "null",
       true},
      {"authorize_secret", R"({"name":"minimax"})", "authorize_secret", R"({"name":"minimax"})", "null", true},
      {"save_secret", R"({"name":"k","value":"v","revision":null})", "save_secret", R"({"name":"k","value":"v"})",
       "null", true},
      {"save_secret_revision", R"({"name":"k","value":"v","revision":0})", "secrets.set",
       R"({"name":"k","value":"v"})", "0", true},
      {"save_secret_revision", R"({"name":"k","value":"v","revision":2,"expected_origin":"managed"})",
       "secrets.set", R"({"expected_origin":"managed","name":"k","value":"v"})", "2", true},
      {"remove_secret", R"({"name":"k"})", "remove_secret", R"({"expected_origin":null,"name":"k"})", "null", true},
      {"remove_secret_revision", R"({"name":"k","revision":5,"expected_origin":"env"})", "secrets.remove",
       R"({"expected_origin":"env","name":"k"})", "5", true},
      {"save_sms_topics", R"({"source_id":"s2","topics":["a","b"],"revision":1})", "save_sms_topics",
       R"({"source_id":"s2","topics":["a","b"]})", "1", true},
      {"recheck_sms", "{}", "recheck_sms", "{}", "null", true},
      {"save_notification_apps", R"({"bundle_ids":["com.a"]})", "save_notification_apps",
       R"({"bundle_ids":["com.a"],"options":null,"source_id":null})", "null", true},
      {"save_notification_apps", R"({"bundle_ids":[],"source_id":"n1","revision":2,"options":)" + options + "}",
       "save_notification_apps", R"({"bundle_ids":[],"options":)" + options_sent + R"(,"source_id":"n1"})", "2",
       true},
      {"get_notification_apps", "{}", "get_notification_apps", "{}", "null", false},
      {"recheck_notifications", "{}", "recheck_notifications", "{}", "null", true},
      {"mail_setup", R"({"draft":)" + source + R"(,"password":"code","save":true})", "mail_setup",
       R"({"draft":)" + source_sent + R"(,"password":"code","save":true})", "0", true},
      {"mail_setup", R"({"draft":)" + source + R"(,"password":"code","save":false})", "mail_setup",
       R"({"draft":)" + source_sent + R"(,"password":"code","save":false})", "null", true},
      {"get_mail_reviews", "{}", "get_mail_reviews", "{}", "null", false},
      {"plan_mail_review", R"({"source_id":"s1","from":"2026-01-01","through":"2026-01-31"})", "plan_mail_review",
       R"({"from":"2026-01-01","source_id":"s1","through":"2026-01-31"})", "null", true},
      {"start_mail_review", R"({"id":"v1"})", "start_mail_review", R"({"id":"v1"})", "null", true},
      {"cancel_mail_review", R"({"id":"v1"})", "cancel_mail_review", R"({"id":"v1"})", "null", true},
      {"get_mail_review_items", R"({"id":"v1"})", "get_mail_review_items",
       R"({"before":null,"category":null,"id":"v1"})", "null", false},
      {"get_mail_review_items", R"({"id":"v1","before":40,"category":"ads"})", "get_mail_review_items",
       R"({"before":40,"category":"ads","id":"v1"})", "null", false},
      {"get_mail_review_body", R"({"id":"v1","uid":4294967295})", "get_mail_review_body",
       R"({"id":"v1","uid":4294967295})", "null", false},
      {"reuse_mail_review_results", R"({"id":"v1"})", "reuse_mail_review_results", R"({"id":"v1"})", "null", true},
      {"enqueue_mail_review_summary", R"({"id":"v1"})", "enqueue_mail_review_summary", R"({"id":"v1"})", "null",
       true},
      {"replay_mail_review_summary", R"({"id":"v1","request_id":"q"})", "replay_mail_review_summary",
       R"({"id":"v1","request_id":"q"})", "null", true},
      {"get_mail_original", R"({"job_id":"j","event_id":"e"})", "get_mail_original",
       R"({"event_id":"e","job_id":"j"})", "null", false},
      {"recover_mail_summary", R"({"job_id":"j","event_id":"e"})", "recover_mail_summary",
       R"({"event_id":"e","job_id":"j"})", "null", true},
      {"get_summary_evidence", R"({"id":"j","event_id":"e"})", "get_summary_evidence",
       R"({"event_id":"e","id":"j"})", "null", false},
      {"get_messages", R"({"query":{"limit":5}})", "messages.list", R"({"limit":5})", "null", false},
      {"get_messages", R"({"query":null})", "messages.list", "null", "null", false},
      {"get_message_detail", R"({"id":"j"})", "messages.detail", R"({"id":"j"})", "null", false},
      {"get_message_events", R"({"id":"j","offset":18446744073709551615,"revision":-2})", "messages.events",
       R"({"id":"j","offset":18446744073709551615,"revision":-2})", "null", false},
      {"get_message_text", R"({"id":"j","offset":0,"revision":3})", "messages.text",
       R"({"id":"j","offset":0,"revision":3})", "null", false},
      {"prepare_reading_points", R"({"id":"j","retry":false})", "prepare_reading_points",
       R"({"id":"j","retry":false})", "null", true},
      {"retry_full_translation", R"({"id":"j"})", "retry_full_translation", R"({"id":"j"})", "null", true},
  };
  // Every service row has a case; the camera's start and frame have a flow
  // of their own below.
  std::set<std::string_view> covered{"start_camera_preview", "get_camera_frame"};
  // Collects the names from the cases and compares them with the table, so a service row added
  // without a case fails here instead of going unnoticed.
  for (const Case& c : cases) covered.insert(c.command);
  for (const Command& command : table()) {
    if (command.route == Route::service) {
      EXPECT_TRUE(covered.contains(command.name)) << command.name;
    }
  }

  Fixture f;
  for (const Case& c : cases) {
    // The fixture is shared by all cases, so each one counts from the number of requests sent
    // before it. Exactly one more must follow, and the last one is then this command's.
    const std::size_t before = f.sent().size();
    auto answered = f.command(c.command, c.args);
    ASSERT_TRUE(answered.has_value()) << c.command << ": " << answered.error().message;
    const auto sent = f.sent();
    ASSERT_EQ(sent.size(), before + 1) << c.command;
    const Received& r = sent.back();
    EXPECT_EQ(r.method(), c.wire) << c.command;
    // The expected text is parsed and written again by the same writer as the request, so its
    // spacing does not matter.
    EXPECT_EQ(json::write_compact(r.params()), json::write_compact(parse(c.params))) << c.command << " " << c.args;
    EXPECT_EQ(member(r, "expected_revision"), c.revision) << c.command << " " << c.args;
    // A key that is absent and one that is not a string both count as no key.
    const json::Value* key = r.request.find("request_key");
    EXPECT_EQ(key && key->is_string(), c.keyed) << c.command;
  }
}

// Follows one preview through two commands. The service answers the start with a session and a
// capability; the page gets only the session. The capability is remembered and added when a frame
// is requested, so the page can ask with the session id alone.
TEST(Commands, CameraPreviewStartsAndReadsFramesOfItsSession) {
  Fixture f;
  f.answers->set("preview.start", R"({"session":{"session_id":"p1"},"capability":"cap"})");
  f.answers->set("preview.frame", R"({"jpeg":"AAAA"})");
  auto started = f.command("start_camera_preview", R"({"x":1})");
  ASSERT_TRUE(started.has_value()) << started.error().message;
  // Only the inner session object reaches the page; the capability "cap" is held back.
  EXPECT_EQ(json::write_compact(*started), R"({"session_id":"p1"})");
  auto frame = f.command("get_camera_frame", R"({"session_id":"p1"})");
  ASSERT_TRUE(frame.has_value()) << frame.error().message;
  // The page gave just the session id. "cap" in the request can only come from the answer to the
  // earlier start.
  EXPECT_EQ(json::write_compact(f.last("preview.frame").params()), R"({"capability":"cap","session_id":"p1"})");
  auto missing = f.command("get_camera_frame", "{}");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message,
            "Command get_camera_frame: invalid argument `session_id`: missing field `session_id`");
}

TEST(Commands, BadArgumentsFailWithTheirKeyAndSendNothing) {
  // An empty `key` marks a call that must succeed; the others name the argument that is refused
  // and the reason that follows it in the message.
  struct Case {
    std::string_view command;
    std::string_view args;
    std::string_view key;
    std::string_view reason;  // the text after the key
  };
  // The number cases sit just outside their types: 4294967296 is one above the largest u32, and
  // 9223372036854775808 is one above the largest i64. A fraction is refused as the wrong type, a
  // negative number for an unsigned type as a wrong value. Inside a list or an object the message
  // names the faulty element's reason but the outer argument's key, as with "topics" and
  // "options".
  const Case cases[] = {
      {"set_muted", "{}", "muted", "missing field `muted`"},
      {"set_muted", R"({"muted":"true"})", "muted", R"(invalid type: string "true", expected a boolean)"},
      {"set_muted", R"({"muted":null})", "muted", "invalid type: null, expected a boolean"},
      {"update_settings", R"({"expected_revision":1})", "patch", "missing field `patch`"},
      {"update_settings", R"({"patch":{},"expected_revision":-1})", "expected_revision",
       "invalid value: integer `-1`, expected u64"},
      {"update_settings", R"({"patch":{},"expected_revision":2.5})", "expected_revision",
       "invalid type: floating point `2.5`, expected u64"},
      {"adopt_legacy_theme", "{}", "theme", "missing field `theme`"},
      {"submit_speech", R"({"text":5})", "text", "invalid type: integer `5`, expected a string"},
      {"get_reminders", R"({"offset":4294967296})", "offset", "invalid value: integer `4294967296`, expected u32"},
      {"get_reminders", R"({"offset":1,"limit":-1})", "limit", "invalid value: integer `-1`, expected u32"},
      {"get_mail_review_body", R"({"id":"v","uid":1.5})", "uid", "invalid type: floating point `1.5`, expected u32"},
      {"create_reminder", R"({"text":"t","at":9223372036854775808})", "at",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"update_reminder_plan", R"({"id":"p","plan":{}})", "revision", "missing field `revision`"},
      {"get_messages", "{}", "query", "missing field `query`"},
      {"save_sms_topics", R"({"source_id":"s","topics":["a",1]})", "topics",
       "invalid type: integer `1`, expected a string"},
      {"get_automation_runs", R"({"cursor":[1,"a",2]})", "cursor", "invalid length 3, expected fewer elements in array"},
      {"get_automation_runs", R"({"cursor":[1,2]})", "cursor", "invalid type: integer `2`, expected a string"},
      {"save_automation", R"({"rule":{"id":"r","name":"n","trigger":"t","enabled":true,"executable":"/x","args":[]}})",
       "rule", "missing field `timeout_seconds`"},
      {"save_automation", R"({"rule":null})", "rule", "invalid type: null, expected struct AutomationRule"},
      {"save_secret_revision", R"({"name":"k","value":"v"})", "revision", "missing field `revision`"},
      {"save_notification_apps", R"({"bundle_ids":[],"options":{"summary_enabled":true}})", "options",
       "missing field `sender_only`"},
      {"mail_setup", R"({"password":"p","save":true})", "draft", "missing field `draft`"},
      {"get_snapshot", "[1]", "", ""},  // no arguments to read: sent
      {"job_action", R"([1])", "id", "invalid type: sequence, expected a map"},
  };
  Fixture f;
  for (const Case& c : cases) {
    const std::size_t before = f.sent().size();
    auto answered = f.command(c.command, c.args);
    // get_snapshot reads no arguments, so even a list in their place does no harm and the request
    // goes out.
    if (c.key.empty()) {
      EXPECT_TRUE(answered.has_value()) << c.command;
      continue;
    }
    ASSERT_FALSE(answered.has_value()) << c.command << " " << c.args;
    EXPECT_EQ(answered.error().message, invalid_argument(c.command, c.key, c.reason)) << c.args;
    // Arguments are checked in full before the request is made, so a refused call leaves the
    // number of requests unchanged.
    EXPECT_EQ(f.sent().size(), before) << c.command << " " << c.args;
  }
  // Spells the message out once. The loop above builds its expected texts with invalid_argument
  // itself and would not notice a change in the wording.
  EXPECT_EQ(invalid_argument("set_muted", "muted", "why"), "Command set_muted: invalid argument `muted`: why");
}

TEST(Commands, SnapshotAlwaysOffersTheAgentToolSetup) {
  struct Case {
    std::string_view answer;
    std::string_view capabilities;
  };
  // The flag must end up true whether the capabilities are missing, null, or present with the flag
  // set to false. The last case also shows that other members, here "platform", survive.
  const Case cases[] = {
      {R"({"settings_revision":1})", R"({"mcp_setup":true})"},
      {R"({"capabilities":null})", R"({"mcp_setup":true})"},
      {R"({"capabilities":{"mcp_setup":false,"platform":"linux"}})", R"({"mcp_setup":true,"platform":"linux"})"},
  };
  Fixture f;
  for (const Case& c : cases) {
    f.answers->set("workspace.get", std::string(c.answer));
    auto snapshot = f.command("get_snapshot");
    ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;
    // Compares the whole object, so an extra or a lost member would show up as well.
    EXPECT_EQ(json::write_compact(*snapshot->find("capabilities")), c.capabilities) << c.answer;
  }
}

TEST(Commands, TheGuiWindowsFollowTheLanguageOfEachSnapshot) {
  Fixture f;
  std::vector<std::string> followed;
  // Records each language the command reports, in order.
  f.context.follow_language = [&](std::string_view language) { followed.emplace_back(language); };
  for (std::string_view answer : {R"({"settings":{"output_language":"en"}})", R"({"settings":{"output_language":"zh"}})",
                                  R"({"settings":{}})", R"({"settings_revision":1})"}) {
    f.answers->set("workspace.get", std::string(answer));
    ASSERT_TRUE(f.command("get_snapshot").has_value()) << answer;
  }
  // Four snapshots but two entries: an answer without "output_language", or without settings at
  // all, reports nothing and leaves the windows as they are.
  EXPECT_EQ(followed, (std::vector<std::string>{"en", "zh"}));
}

TEST(Commands, ServiceFailuresAndStateErrorsReachThePageAsTheyAre) {
  Fixture f;
  // The scripted answer names an error code and a message; the page receives them joined as "code:
  // message".
  f.answers->set("update_settings", "error:configuration_conflict:Settings changed; reload before saving");
  auto refused = f.command("update_settings", R"({"patch":{},"expected_revision":1})");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "configuration_conflict: Settings changed; reload before saving");

  // No page revision and none remembered: the request path refuses.
  auto unread = f.command("update_settings", R"({"patch":{},"expected_revision":null})");
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error().message, "Reload settings before saving");

  // Has neither a client nor a desktop, like a command that arrives before the state is set up.
  const Context empty;
  // One service command and two local ones: all three miss the core first, even manage_mcp, which
  // has no working action behind it. The one argument object serves them all, since the missing
  // state is reported before anything else.
  for (std::string_view name : {"set_muted", "open_config_folder", "manage_mcp"}) {
    auto outcome = runtime::block_on(*f.runtime, run(*find(name), empty, parse(R"({"muted":true})")));
    ASSERT_FALSE(outcome.has_value()) << name;
    EXPECT_EQ(outcome.error().message, state_unavailable(name, "core"));
  }
  EXPECT_EQ(state_unavailable("set_muted", "core"), "Command set_muted: state `core` is unavailable");
  // Pasting depends on the window and not on the core, so here the window is the state that is
  // reported as missing.
  auto no_window = runtime::block_on(*f.runtime, run(*find("paste_into_key_field"), empty, json::Value::object()));
  ASSERT_FALSE(no_window.has_value());
  EXPECT_EQ(no_window.error().message, state_unavailable("paste_into_key_field", "window"));
  // Without the Dock state the preference does nothing and answers null.
  auto no_dock =
      runtime::block_on(*f.runtime, run(*find("set_dock_preference"), empty, parse(R"({"show_in_dock":true})")));
  EXPECT_TRUE(no_dock.has_value() && no_dock->is_null());
}

// Two threads drive commands through one client at the same time. The two answers differ, so a
// reply delivered to the wrong caller would be noticed as well as a command that hangs.
TEST(Commands, TwoCommandsStartedTogetherBothComplete) {
  Fixture f;
  f.answers->set("get_reminders", R"({"items":[1]})");
  f.answers->set("get_mail_reviews", R"([2])");
  // Each thread writes only its own result, and both are read after the joins, so they need no
  // lock.
  Result<json::Value> a, b;
  std::thread first([&] { a = runtime::block_on(*f.runtime, run(*find("get_reminders"), f.context, json::Value::object())); });
  std::thread second(
      [&] { b = runtime::block_on(*f.runtime, run(*find("get_mail_reviews"), f.context, json::Value::object())); });
  first.join();
  second.join();
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(json::write_compact(*a), R"({"items":[1]})");
  EXPECT_EQ(json::write_compact(*b), "[2]");
}

// The log sink is a plain function pointer and cannot capture anything, so the lines are kept in
// globals. The mutex is needed because other threads may log while the test reads.
std::mutex g_log_mutex;
std::vector<std::string> g_log;
// Skips the notes that the test support itself recognises, since the cases count lines exactly.
// The level goes in front of the text, so one comparison checks both.
void keep_line(log::Level level, std::string_view line) noexcept {
  if (testing::is_load_note(line)) return;
  std::lock_guard lock(g_log_mutex);
  g_log.push_back((level == log::Level::warn ? "warn " : "other ") + std::string(line));
}

TEST(Commands, FailureReportsAreSanitisedAndNeverReachTheService) {
  // `operation` and `category` are what the page reports; `logged` is the part of the line that
  // may depend on them.
  struct Case {
    std::string operation;
    std::string category;
    std::string logged;
  };
  // An operation name is kept when it has at most 64 characters and none outside the accepted set:
  // 64 times "a" passes, 65 do not, and neither does a space or an accented letter. An empty name
  // passes as it is. A category must match a known word exactly, so "Network" with a capital
  // becomes "unknown".
  const Case cases[] = {
      {"save-settings", "network", "operation=save-settings category=network"},
      {"save settings", "timeout", "operation=unknown category=timeout"},
      {std::string(65, 'a'), "protocol", "operation=unknown category=protocol"},
      {std::string(64, 'a'), "authentication", "operation=" + std::string(64, 'a') + " category=authentication"},
      {"", "permission", "operation= category=permission"},
      {"load_1", "Network", "operation=load_1 category=unknown"},
      {"x", "disk", "operation=x category=unknown"},
      {"été", "configuration", "operation=unknown category=configuration"},
  };
  Fixture f;
  log::set_sink(keep_line);
  for (const Case& c : cases) {
    // Built as an object instead of parsed from text, so the names go in as they are and need no
    // escaping.
    json::Object args;
    args.emplace("operation", c.operation);
    args.emplace("category", c.category);
    const json::Value value(std::move(args));
    {
      std::lock_guard lock(g_log_mutex);
      // Drops what earlier cases or the client's start have logged, so the count below concerns
      // this report alone. The block releases the mutex before the command runs, because the sink
      // takes the same mutex.
      g_log.clear();
    }
    auto reported = runtime::block_on(*f.runtime, run(*find("report_operation_failure"), f.context, value));
    ASSERT_TRUE(reported.has_value() && reported->is_null()) << c.operation;
    std::lock_guard lock(g_log_mutex);
    // Exactly one line for each report, and the page gets null back.
    ASSERT_EQ(g_log.size(), 1u) << c.operation;
    EXPECT_EQ(g_log[0], "warn UI_OPERATION_FAILED " + std::string(c.logged) + "; detail=redacted");
  }
  {
    std::lock_guard lock(g_log_mutex);
    g_log.clear();
  }
  // Called directly and not through the table, with a category of the wrong type.
  auto missing = report_failure(parse(R"({"operation":"x","category":1})"));
  log::set_sink(nullptr);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, invalid_argument("report_operation_failure", "category",
                                                      "invalid type: integer `1`, expected a string"));
  // A report that cannot be read is refused without a line in the log.
  EXPECT_TRUE(g_log.empty());
  // Holds for all reports in this case: they are handled in the process and make no request to the
  // service.
  EXPECT_TRUE(f.sent().empty());
}

TEST(Commands, LocalCommandsWorkOnTheDesktopAfterTheConnectionTest) {
  Fixture f;
  const std::string dir = f.fake.data_dir().string();
  // An empty `call` means that the desktop must not be touched. An `answer` that starts with "!"
  // is the text of the expected failure, otherwise it is the returned value as compact JSON.
  struct Case {
    std::string_view command;
    std::string_view args;
    std::string call;           // on the desktop
    std::string_view answer;    // value, or "!" + failure text
  };
  // Both folders derive from the client's data directory. The last two commands exist in the table
  // but fail with a fixed text, and they do so without a call to the desktop.
  const Case cases[] = {
      {"open_config_folder", "{}", "folder " + dir, "null"},
      {"open_logs_folder", "{}", "folder " + dir + "/logs", "null"},
      {"open_external_link", R"({"url":"https://example.com/a"})", "link https://example.com/a", "null"},
      {"open_external_link", R"({"url":"file:///etc/passwd"})", "link file:///etc/passwd",
       "!Only web and mail links can be opened"},
      {"open_minimax_console", "{}", "link " + std::string(kMinimaxConsoleUrl), "null"},
      {"choose_script", "{}", "choose", R"({"path":null})"},
      {"paste_into_key_field", "{}", "paste", "null"},
      {"set_dock_preference", R"({"show_in_dock":false})", "dock off", "null"},
      {"manage_mcp", "{}", "", "!Action unavailable in this build"},
      {"agent_control", R"({"change":{"action":"focus"}})", "", "!Action unavailable in this build"},
  };
  for (const Case& c : cases) {
    // Counts from before the command: the connection tests seen by the service and the calls seen
    // by the desktop. The checks below look only at the difference.
    const std::size_t checks = f.fake.received("settings.get").size();
    const std::size_t calls = f.desktop->calls().size();
    auto outcome = f.command(c.command, c.args);
    if (c.answer.starts_with("!")) {
      ASSERT_FALSE(outcome.has_value()) << c.command;
      EXPECT_EQ(outcome.error().message, c.answer.substr(1)) << c.command;
    } else {
      ASSERT_TRUE(outcome.has_value()) << c.command << ": " << outcome.error().message;
      EXPECT_EQ(json::write_compact(*outcome), c.answer) << c.command;
    }
    const auto seen = f.desktop->calls();
    if (c.call.empty()) {
      EXPECT_EQ(seen.size(), calls) << c.command;
    } else {
      ASSERT_EQ(seen.size(), calls + 1) << c.command;
      EXPECT_EQ(seen.back(), c.call);
    }
    const Route route = find(c.command)->route;
    // A command on the connect_local route asks the service for "settings.get" exactly once before
    // it acts; a command on another route does not ask at all.
    EXPECT_EQ(f.fake.received("settings.get").size(), checks + (route == Route::connect_local ? 1 : 0))
        << c.command;
  }
  // Apart from the connection tests, which sent() leaves out, no local command talks to the
  // service.
  EXPECT_TRUE(f.sent().empty());

  // The same commands again with a desktop that has a script to offer but fails at pasting and at
  // opening folders. The desktop's answer or failure text must reach the page unchanged.
  f.desktop->chosen = R"({"path":"/home/a/run.sh"})";
  f.desktop->paste_lands = false;
  f.desktop->fail_open = true;
  EXPECT_EQ(json::write_compact(*f.command("choose_script")), R"({"path":"/home/a/run.sh"})");
  EXPECT_EQ(f.command("paste_into_key_field").error().message, kPasteUnavailable);
  EXPECT_EQ(f.command("open_logs_folder").error().message, kCannotOpenFolder);
  // A missing argument is refused with the same wording as for the service commands.
  EXPECT_EQ(f.command("set_dock_preference", "{}").error().message,
            invalid_argument("set_dock_preference", "show_in_dock", "missing field `show_in_dock`"));
}

// Nothing listens in this fresh directory, so the connection test fails. The local commands must
// then report the service's absence and leave the desktop alone.
TEST(Commands, WithTheServiceStoppedLocalCommandsDoNothing) {
  auto runtime = std::move(*runtime::Runtime::create());
  // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
  char pattern[] = "/tmp/tv-cmd-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  auto client = gui_client::GuiClient::create(*runtime, dir, gui_client::Options{.connect = control::shared_connector(*runtime)});
  auto desktop = std::make_shared<FakeDesktop>();
  const Context context{.core = client, .desktop = desktop};
  for (std::string_view name : {"open_config_folder", "choose_script", "manage_mcp"}) {
    auto outcome = runtime::block_on(*runtime, run(*find(name), context, json::Value::object()));
    ASSERT_FALSE(outcome.has_value()) << name;
    // manage_mcp also answers with the service's failure here, and not with its own fixed text:
    // the connection test comes first.
    EXPECT_TRUE(outcome.error().message.starts_with("Service")) << outcome.error().message;
  }
  EXPECT_TRUE(desktop->calls().empty());
  std::filesystem::remove_all(dir);
}

// Uses a small script as the program that opens folders, and lets it write down what it was given.
TEST(Commands, FoldersOpenWithThePathAsTheOnlyArgument) {
  char pattern[] = "/tmp/tv-open-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  // A space, a semicolon and a command substitution: a shell would split or expand this name, so
  // it arrives whole only if it is passed directly as one argument.
  const std::filesystem::path folder = dir / "a b; $(x)";
  std::filesystem::create_directory(folder);
  const std::filesystem::path opener = dir / "opener";
  {
    // The block closes the stream, so the script is completely written before it is made
    // executable and started.
    std::ofstream script(opener);
    // Writes the number of arguments and the first one to a temporary name, then renames it. The
    // test waits for "seen" to exist, and a rename makes it appear with its full content.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$1/seen.tmp\" && mv \"$1/seen.tmp\" \"$1/seen\"\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  ASSERT_TRUE(open_folder(folder, opener).has_value());
  // The program's result has to be waited for, since open_folder may return before the program has
  // finished.
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(folder / "seen"); }, 10s));
  std::ifstream seen(folder / "seen");
  std::string text((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
  // "1|" stands for one argument, followed by the unchanged path.
  EXPECT_EQ(text, "1|" + folder.string());

  // A program that cannot be started is reported to the caller, with the same text that the
  // desktop uses.
  auto missing = open_folder(folder, dir / "no-such-opener");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, kCannotOpenFolder);
  std::filesystem::remove_all(dir);
}

// The commands against a real service on a fresh data directory.
TEST(Commands, AgainstTheRealService) {
  // The service's socket lies below this directory, and the path of a Unix socket is limited to
  // about a hundred bytes, so the directory's name has to be short.
  testing::ShortTempDir dir;
  // Only named here, not created: the service itself has to set up its data directory. The
  // resources directory, in contrast, is made beforehand.
  const std::filesystem::path data = dir.path() / "d";
  std::filesystem::create_directories(dir.path() / "r");
  auto service = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
      "--data-dir", data.string(), "--resources", (dir.path() / "r").string(), "--background", "--no-workers"});
  // A socket file alone would not show that the service is listening, so the test connects and
  // closes again until that works.
  ASSERT_TRUE(testing::eventually([&] {
    const int fd = testing::connect_unix(data / "control/owner.sock");
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }));
  auto runtime = std::move(*runtime::Runtime::create());
  auto client = gui_client::GuiClient::create(*runtime, data,
                                              gui_client::Options{.connect = control::shared_connector(*runtime)});
  // The window is described as visible and focused before the client starts, so the client knows
  // its state from the beginning.
  client->observe_window(gui_client::WindowState{.visible = true, .focused = true, .minimized = false}, nullptr);
  client->start(std::make_shared<testing::FakeShell>());
  // Commands are sent only once the client's subscription stands; before that the connection may
  // still be in the making.
  ASSERT_TRUE(testing::eventually([&] { return client->subscribed(); }, 10s));
  const Context context{.core = client, .desktop = std::make_shared<FakeDesktop>()};
  // Each call blocks until its command has ended, so the steps below run strictly one after the
  // other.
  auto call = [&](std::string_view name, std::string_view args = "{}") {
    return runtime::block_on(*runtime, run(*find(name), context, parse(args)));
  };
  auto snapshot = call("get_snapshot");
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().message;
  const json::Value* capabilities = snapshot->find("capabilities");
  ASSERT_NE(capabilities, nullptr);
  EXPECT_EQ(json::write_compact(*capabilities->find("mcp_setup")), "true");
  EXPECT_EQ(json::write_compact(*capabilities->find("platform")), R"("linux")");
  // Taken from the snapshot so that the stale save below can name a revision that surely differs
  // from the current one.
  const std::uint64_t revision = *snapshot->find("settings_revision")->as_u64();

  // A stale revision is the service's conflict, word for word.
  auto stale = call("update_settings", R"({"patch":{"theme":"dark"},"expected_revision":)" +
                                           std::to_string(revision + 5) + "}");
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error().message, "configuration_conflict: Settings changed; reload before saving");
  // The page gives no revision here and the save still succeeds. The scripted case above was
  // refused because its client had none remembered; this one has already read from the service.
  auto saved = call("update_settings", R"({"patch":{"theme":"dark"}})");
  ASSERT_TRUE(saved.has_value()) << saved.error().message;

  ASSERT_TRUE(call("set_muted", R"({"muted":true})").has_value());
  // Fetched anew, because the first snapshot is a value of its own and does not change with the
  // settings.
  snapshot = call("get_snapshot");
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(json::write_compact(*snapshot->find("settings")->find("muted")), "true");

  // The history lock: a wrong password is refused, the right one opens it.
  ASSERT_TRUE(call("configure_history_password", R"({"password":"correct horse"})").has_value());
  // Locked explicitly, so that the two attempts below start from a closed history.
  ASSERT_TRUE(call("lock_history").has_value());
  auto wrong = call("unlock_history", R"({"password":"wrong horse"})");
  ASSERT_FALSE(wrong.has_value());
  // The page learns only the general failure text. It does not say that the password was the
  // reason.
  EXPECT_EQ(wrong.error().message, "action_failed: Action failed; inspect redacted service diagnostics");
  auto right = call("unlock_history", R"({"password":"correct horse"})");
  EXPECT_TRUE(right.has_value()) << right.error().message;
  EXPECT_TRUE(call("open_logs_folder").has_value());

  // A requested stop is a normal end, so the exit code must be 0. Waiting for the exit makes sure
  // that the next calls meet a stopped service and not one that is still closing.
  service->signal(SIGTERM);
  EXPECT_EQ(service->wait().exit.code, 0);
  auto stopped = call("set_muted", R"({"muted":false})");
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().message.starts_with("Service")) << stopped.error().message;
  // Succeeds or fails with the service even though the action itself is local. open_logs_folder
  // worked above while the service was running.
  auto unreachable = call("open_config_folder");
  ASSERT_FALSE(unreachable.has_value());
  client->stop();
}

}  // namespace
}  // namespace tovu::app::commands
