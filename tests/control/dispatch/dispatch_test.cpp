// The dispatcher against the real core of a fresh data directory: every
// action name reaches its row, with the answers of this build.
#include "control/dispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch/table.h"
#include "control/server/names.h"
#include "domain/model/jobs/incoming.h"
#include "storage/db/connection.h"
#include "storage/db/intake.h"
#include "support/control_server.h"
#include "tests/control/dispatch/answer.h"
#include "support/source_record.h"

namespace tovu::control::dispatch {
namespace {

using testing::ControlServer;

// The same core that answer() calls, so runtime state set through it is seen by the next action,
// and what an action stored can be read back here.
app::core::Core& core() { return *ControlServer::get().state().core; }


// Locks history for every caller without a session (the dispatcher called
// directly) while it lives.
struct HistoryLocked {
  // The runtime's guard is a temporary released at the end of the statement, so actions called
  // while this object lives can take the lock themselves.
  HistoryLocked() { core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash")); }
  // Opens history again on every way out of the scope, including an ASSERT that returns early;
  // otherwise later tests would be refused.
  ~HistoryLocked() { core().runtime().lock_anyway()->history = app::history::HistoryLock(); }
};

constexpr std::string_view kU = "err Action unavailable in this build";
// Shared by save_secret, remove_secret, secrets.set, secrets.remove and authorize_secret, which
// refuse an unknown name in the same words.
constexpr std::string_view kUnknownOpenAi = "err INVALID_PARAMS: Invalid action parameters: name: unknown credential `openai`";
// Shared by the three actions that take a source under the key id. The others name their own key,
// source.id or source_id, and so have texts of their own.
constexpr std::string_view kUnknownSource = "err INVALID_PARAMS: Invalid action parameters: id: unknown source `x`";

// Empty params are sent as JSON null, not as an empty object. In the table of actions an empty
// answer means that the row is not called there, though it still counts for the names and their
// order.
struct Row {
  std::string_view method;
  std::string_view params;
  std::string_view answer;
};

// One row per action, in table order.
const Row kRows[] = {
    {"set_muted", R"({"muted":false})", "ok null"},
    {"check_and_speak", "", ""},  // depends on the desktop session: the handler tests
    {"configure_history_password", R"({"password":"secret"})", "err 密码须为 8–256 个字符，留空可移除密码"},
    {"unlock_history", R"({"password":"secret"})", "ok null"},
    {"lock_history", "", "ok null"},
    {"unlock_history_face", "", "err 未完成本人识别，请重试或使用密码"},
    {"get_snapshot", "", ""},  // the snapshot tests
    {"get_permissions", "", ""},  // checked on its own
    {"update_settings", R"({"patch":1})", "err INVALID_PARAMS: Invalid action parameters: patch: must be an object"},
    {"save_secret", R"({"name":"openai","value":"k"})", kUnknownOpenAi},
    {"remove_secret", R"({"name":"openai"})", kUnknownOpenAi},
    {"secrets.set", R"({"name":"openai","value":"k"})", kUnknownOpenAi},
    {"secrets.remove", R"({"name":"openai"})", kUnknownOpenAi},
    {"create_source", R"({"name":" ","kind":"webhook"})", "err INVALID_PARAMS: Invalid action parameters: name: must not be blank"},
    {"save_source", R"({"source":{"id":"x","name":"x","kind":"webhook","enabled":true,"sensitivity":"normal","summary_enabled":true,"config":{},"created_at":1}})", "err INVALID_PARAMS: Invalid action parameters: source.id: unknown source `x`"},
    {"rotate_source_token", R"({"id":"x"})", kUnknownSource},
    {"get_source_token", R"({"id":"x"})", kUnknownSource},
    {"delete_source", R"({"id":"x"})", kUnknownSource},
    {"submit_speech", R"({"text":"hi"})", ""},  // a new job: the handler tests
    {"create_reminder", R"({"text":"  ","at":1})", "err 请输入 1 到 1000 字的提醒内容"},
    {"get_reminders", "", "ok []"},
    {"get_reminder_plans", R"("anything")", "ok []"},
    {"preview_reminder_batch", R"({"batch":1})",
     "err INVALID_PARAMS: Invalid reminder batch: batch: invalid type: integer `1`, expected struct Batch"},
    {"preview_reminders_from_text", R"({"text":"t","timezone":"Asia/Shanghai","batch_id":"b"})",
     "err AI 暂时无法整理提醒，尚未创建任何计划，请稍后重试"},
    {"create_reminder_batch", R"({"batch":1})",
     "err INVALID_PARAMS: Invalid reminder batch: batch: invalid type: integer `1`, expected struct Batch"},
    {"reminder_plan_action", R"({"id":"p","action":"pause"})", "err Query returned no rows"},
    {"update_reminder_plan", R"({"id":"p","plan":{}})", "err INVALID_PARAMS: Invalid reminder edit: plan: missing field `key`"},
    {"job_action", R"({"id":"j","action":"replay"})", "err INVALID_PARAMS: Invalid action parameters: id: unknown job `j`"},
    {"player_action", R"({"action":"pause"})", "ok null"},
    {"presence_action", R"({"action":"request_camera"})", R"(ok {"outcome":"requested"})"},
    {"test_connection", R"({"kind":"nope"})", "err 未知连接类型"},
    {"save_automation", R"({"rule":1})",
     "err INVALID_PARAMS: Invalid action parameters: rule: invalid type: integer `1`, expected struct AutomationRule"},
    {"delete_automation", R"({"id":"r"})", "ok null"},
    {"clear_history", "", "ok null"},
    {"get_output_devices", "", ""},  // the machine's sound server: desktop_actions_test
    {"get_available_voices", "", "err 请先为当前 MiniMax 服务地址保存 API Key"},
    {"get_camera_devices", "", ""},  // the machine's cameras: camera_actions_test
    {"start_camera_preview", "", ""},
    {"get_camera_frame", R"({"session_id":"s"})", ""},
    {"stop_camera_preview", R"({"session_id":"s"})", ""},
    {"get_notification_apps", "", "ok []"},
    {"submit_sample", R"({"text":"hi"})", ""},  // a new job: the handler tests
    {"authorize_secret", R"({"name":"openai"})", kUnknownOpenAi},
    {"clear_environment_override", R"({"variable":"TOVU_API_PORT"})",
     "err CONFIGURATION_CONFLICT: Read settings before changing an override"},
    {"adopt_legacy_theme", R"({"theme":"dark"})",
     "err CONFIGURATION_CONFLICT: Read settings before adopting a legacy theme"},
    {"migrate_legacy_credentials", "", "ok null"},
    {"save_notification_apps", R"({"bundle_ids":["a.b"]})", "err 所选应用已不在系统列表中，请重新读取列表"},
    {"recheck_notifications", "", "ok null"},
    {"get_automation_runs", "", R"(ok {"items":[],"next_cursor":null})"},
    {"mail_setup", R"({"draft":{"id":"x","name":"x","kind":"mail","enabled":true,"sensitivity":"normal","summary_enabled":true,"config":{},"created_at":1},"password":"p","save":false})", "err INVALID_PARAMS: Invalid action parameters: draft.id: a new mailbox's id must be a UUID"},
    {"mail.drafts.discard", R"({"id":"not-a-uuid"})", "err Invalid mail setup identity"},
    {"plan_mail_review", R"({"source_id":"m","from":"2026-01-01","through":"2026-01-02"})",
     "err INVALID_PARAMS: Invalid action parameters: source_id: unknown source `m`"},
    {"start_mail_review", R"({"id":"r"})", "err 请先在AI摘要设置中填写有效服务地址、模型与可用密钥"},
    {"get_mail_reviews", "", "ok []"},
    {"get_mail_review_items", R"({"id":"r"})", R"(ok {"items":[],"next":null})"},
    {"cancel_mail_review", R"({"id":"r"})", "err Query returned no rows"},
    {"get_mail_review_body", R"({"id":"r","uid":4294967295})", "err Query returned no rows"},
    {"enqueue_mail_review_summary", R"({"id":"r"})", "err Query returned no rows"},
    {"replay_mail_review_summary", R"({"id":"r","request_id":"q"})", "err Query returned no rows"},
    {"reuse_mail_review_results", R"({"id":"r"})", "err Query returned no rows"},
    {"recheck_sms", "", "ok null"},
    {"save_sms_topics", R"({"source_id":"x","topics":[]})",
     "err INVALID_PARAMS: Invalid action parameters: source_id: unknown source `x`"},
    {"get_mail_original", R"({"job_id":"j","event_id":"e"})", "err 任务不存在"},
    {"recover_mail_summary", R"({"job_id":"j","event_id":"e"})", "err 任务不存在"},
    {"retry_full_translation", R"({"id":"missing"})", "err 任务不存在"},
    {"get_summary_evidence", R"({"id":"missing","event_id":"e"})", "err 任务不存在"},
    {"prepare_reading_points", R"({"id":"j","retry":false})", "err 任务不存在"},
};

// The action names, the rows above and the server's own list must hold the same names at the same
// positions. A new action therefore needs an entry at the same place in all three.
TEST(ActionTable, ListsTheSixtySevenNamesOnceInTableOrder) {
  // The loop uses one index for the tables, so a difference in length has to end the test before
  // anything is read past an end.
  ASSERT_EQ(std::size(kRows), kActionNames.size());
  std::set<std::string_view> seen;
  for (std::size_t row = 0; row < kActionNames.size(); ++row) {
    EXPECT_EQ(kActionNames[row], kRows[row].method);
    EXPECT_EQ(action_row(kActionNames[row]), row);
    EXPECT_TRUE(seen.insert(kActionNames[row]).second) << kActionNames[row];
    EXPECT_EQ(server::kActions[row], kActionNames[row]);
  }
  // Names are matched exactly: another case, a trailing space or an underscore in place of the dot
  // is unknown. actions.list is a method the command line can call, but it is not an action of
  // this table.
  for (std::string_view name : {"Set_muted", "set_muted ", "secrets_set", "", "actions.list"}) {
    EXPECT_FALSE(action_row(name)) << name;
    EXPECT_EQ(answer(name, ""), "err Unknown action");
  }
}

// The rows run in table order against one core, so an answer can depend on what came before.
// Answers such as ok [] for get_reminders hold only while no earlier row or test has left a
// reminder in the store.
TEST(ActionTable, EveryNameReachesItsRow) {
  // With an empty application list, get_notification_apps answers [] and save_notification_apps
  // refuses a.b as not listed, whatever is installed on the machine.
  tovu::native::testing::set_applications_answer("[]");
  for (const Row& row : kRows) {
    if (row.answer.empty()) continue;
    EXPECT_EQ(answer(row.method, row.params), row.answer) << row.method;
  }
  // Takes the prepared answer away again, so that it doesn't reach later tests.
  tovu::native::testing::set_applications_answer(std::nullopt);
}

TEST(ActionTable, PermissionsAnswerTheBridgeFailure) {
  // Makes the bridge's reads fail. The action still answers ok, with a report that carries the
  // failure inside it.
  tovu::native::testing::use_fake().set([](auto& r) { r.fail_reads = true; });
  // substr(3) drops the leading "ok " and leaves the JSON. An err answer would leave plain text
  // here, which the unchecked parse can't take.
  auto report = *json::parse(answer("get_permissions", "").substr(3));
  tovu::native::testing::use_linux();
  // The camera state has a word for not knowing, while the two yes-or-no permissions below fall
  // back to false.
  EXPECT_EQ(*report.find("camera")->as_string(), "unknown");
  EXPECT_EQ(json::write_compact(*report.find("accessibility")), "false");
  EXPECT_EQ(json::write_compact(*report.find("input_monitoring")), "false");
  // The reason for the failure is added at the end of the full disk text, so only the ending is
  // compared.
  EXPECT_TRUE(report.find("full_disk_detail")->as_string()->ends_with(
      " 原生权限检查失败：Native bridge returned no data"));
}

// Parameters may be an object or an array by position: [false] fills muted. An action without
// parameters takes null, {} or [], but not [1], an unknown field or a string. Values are not
// converted, so "true" is no boolean and 1.5 no i64. get_reminder_plans is the exception and
// ignores what it is given.
TEST(Dispatch, ReadsParametersStrictly) {
  const Row cases[] = {
      {"set_muted", "{}", "err INVALID_PARAMS: Invalid action parameters: missing field `muted`"},
      {"set_muted", R"({"muted":true,"x":1})", "err INVALID_PARAMS: Invalid action parameters: unknown field `x`, expected `muted`"},
      {"set_muted", R"({"muted":"true"})",
       "err INVALID_PARAMS: Invalid action parameters: muted: invalid type: string \"true\", expected a boolean"},
      {"set_muted", "[false]", "ok null"},
      {"lock_history", "[]", "ok null"},
      {"lock_history", "{}", "ok null"},
      {"check_and_speak", "[1]", "err INVALID_PARAMS: Invalid action parameters: invalid length 1, expected fewer elements in array"},
      {"check_and_speak", R"({"x":1})", "err INVALID_PARAMS: Invalid action parameters: unknown field `x`, there are no fields"},
      {"check_and_speak", R"("x")", "err INVALID_PARAMS: Invalid action parameters: invalid type: string \"x\", expected struct Params"},
      {"get_reminder_plans", R"({"x":1})", "ok []"},
      {"save_secret", R"({"name":"summary","value":null})", "err INVALID_PARAMS: Invalid action parameters: value: invalid type, expected a string"},
      {"create_reminder", R"({"text":"t","at":1.5})",
       "err INVALID_PARAMS: Invalid action parameters: at: invalid type: floating point `1.5`, expected i64"},
      {"player_action", R"({"action":"rewind"})", "err INVALID_PARAMS: Invalid action parameters: action: unknown player action `rewind`"},
      {"presence_action", R"({"action":"dance"})", "err INVALID_PARAMS: Invalid action parameters: action: unknown presence action `dance`"},
      {"mail.drafts.discard", "{}", "err INVALID_PARAMS: Invalid mail draft identity: missing field `id`"},
      {"mail.drafts.discard", R"({"id":"0b6f3a43-5a3e-4c55-9e68-7f0b3c2d1e0f"})", "ok null"},
  };
  for (const Row& c : cases) EXPECT_EQ(answer(c.method, c.params), c.answer) << c.method << " " << c.params;
}

// Over the control socket a caller's error in the parameters is answered
// invalid_params, naming the field and what was wrong with it; the
// action's operation is then recorded failed, as for any refusal.
TEST(Dispatch, ACallerErrorOfTheParametersNamesTheFieldOverTheSocket) {
  auto& server = ControlServer::get();
  static int runs = 0;  // keys of their own in every run of the test
  ++runs;
  struct Told {
    std::string_view method;
    std::string_view params;
    std::string_view told;
  };
  // The texts are those of a direct call with another prefix. A blank name gives "INVALID_PARAMS:
  // Invalid action parameters: name: must not be blank" there and "invalid_params: " with the same
  // rest here. The message for a numeric password leaves out the value, unlike the one for kind,
  // which repeats the 5.
  const Told cases[] = {
      {"create_source", R"({"name":"x","kind":"bogus"})",
       "Invalid action parameters: kind: unknown source kind `bogus`, expected one of `sms`, `mail`, `webhook`, "
       "`notification`"},
      {"create_source", R"({"name":" ","kind":"webhook"})", "Invalid action parameters: name: must not be blank"},
      {"create_source", R"({"name":"x"})", "Invalid action parameters: missing field `kind`"},
      {"create_source", R"({"name":"x","kind":5})",
       "Invalid action parameters: kind: invalid type: integer `5`, expected a string"},
      {"set_muted", R"({"muted":"yes"})",
       "Invalid action parameters: muted: invalid type: string \"yes\", expected a boolean"},
      {"unlock_history", R"({"password":20240101})",
       "Invalid action parameters: password: invalid type, expected a string"},
      {"player_action", R"({"action":"rewind"})", "Invalid action parameters: action: unknown player action `rewind`"},
      {"get_reminders", R"({"limit":500})", "Invalid reminder page size: limit: must be from 1 to 100 (500 given)"},
      {"get_reminders", R"({"limit":"5"})",
       "Invalid reminder query: limit: invalid type: string \"5\", expected u32"},
  };
  auto client = server.client("gui");
  int n = 0;
  for (const Told& c : cases) {
    // The third case has the key told-1-3 in the first run and told-2-3 when the test is repeated
    // in the same process.
    const std::string key = "told-" + std::to_string(runs) + "-" + std::to_string(++n);
    auto refused = server.run(client::call(client, std::string(c.method), *json::parse(c.params), key));
    // A call that succeeds by mistake becomes "answered" and shows up as a mismatch, without
    // reading an error that isn't there.
    EXPECT_EQ(refused ? "answered" : refused.error().message, "invalid_params: " + std::string(c.told)) << c.params;
  }
}

// Without an offset or a limit the answer is a plain array; either one switches to an object with
// items, next and totals. The limit runs from 1 to 100, so 0 and 101 are the nearest refusals. A
// null include_plans is refused and does not count as absent.
TEST(Dispatch, GetRemindersListAndPagedForms) {
  const Row cases[] = {
      {"get_reminders", "{}", "ok []"},
      {"get_reminders", R"({"include_plans":false})", "ok []"},
      {"get_reminders", "[null,null]", "ok []"},
      {"get_reminders", "[null]", "err INVALID_PARAMS: Invalid reminder query: invalid length 1, expected struct Query with 3 elements"},
      {"get_reminders", R"({"offset":0})", R"(ok {"items":[],"next":null,"plan_total":0,"plans":[],"total":0})"},
      {"get_reminders", R"({"limit":100,"include_plans":true})",
       R"(ok {"items":[],"next":null,"plan_total":0,"plans":[],"total":0})"},
      {"get_reminders", R"({"limit":0})", "err INVALID_PARAMS: Invalid reminder page size: limit: must be from 1 to 100 (0 given)"},
      {"get_reminders", R"({"limit":101})", "err INVALID_PARAMS: Invalid reminder page size: limit: must be from 1 to 100 (101 given)"},
      {"get_reminders", R"({"limit":1.5})",
       "err INVALID_PARAMS: Invalid reminder query: limit: invalid type: floating point `1.5`, expected u32"},
      {"get_reminders", R"({"offset":-1})", "err INVALID_PARAMS: Invalid reminder query: offset: invalid value: integer `-1`, expected u32"},
      {"get_reminders", R"({"include_plans":null})",
       "err INVALID_PARAMS: Invalid reminder query: include_plans: invalid type: null, expected a boolean"},
  };
  for (const Row& c : cases) EXPECT_EQ(answer(c.method, c.params), c.answer) << c.params;
}

TEST(Dispatch, HistoryGuardComesFirst) {
  // From here to the end of the test history is locked for direct calls.
  HistoryLocked locked;
  // With history open, a limit of 0 is answered with the page size error, so the lock is looked at
  // before the parameters.
  EXPECT_EQ(answer("get_reminders", R"({"limit":0})"), "err 请先解锁历史消息");
  EXPECT_EQ(answer("get_reminders", ""), "err 请先解锁历史消息");
  EXPECT_EQ(answer("job_action", R"({"id":"j","action":"replay"})"), "err 请先解锁历史消息");
  // The source x is unknown as well, but the lock is reported first.
  EXPECT_EQ(answer("save_source", R"({"source":{"id":"x","name":"x","kind":"webhook","enabled":true,"sensitivity":"normal","summary_enabled":true,"config":{},"created_at":1}})"),
            "err 请先解锁历史消息");
  // Stopping the player needs no unlocked history, while forgetting the presence does.
  EXPECT_EQ(answer("player_action", R"({"action":"stop"})"), "ok null");
  EXPECT_EQ(answer("presence_action", R"({"action":"forget"})"), "err 请先解锁历史消息");
}

TEST(Dispatch, JobActionChecksTheReminderFirst) {
  const std::string unknown = "err INVALID_PARAMS: Invalid action parameters: id: unknown job `missing`";
  // An unknown id gets the same answer with reminder_only true, false or, at the end of the test,
  // null.
  EXPECT_EQ(answer("job_action", R"({"id":"missing","action":"replay","reminder_only":true})"), unknown);
  EXPECT_EQ(answer("job_action", R"({"id":"missing","action":"replay","reminder_only":false})"), unknown);
  // A stored job of another kind is refused before anything else happens.
  auto spoken = *json::parse(answer("submit_speech", R"({"text":"not a reminder"})").substr(3));
  const std::string id = *spoken.find("id")->as_string();
  // The id exists now, so the lookup succeeds and the refusal is about the kind of job.
  EXPECT_EQ(answer("job_action", R"({"id":")" + id + R"(","action":"replay","reminder_only":true})"),
            "err Expected a reminder");
  auto job = ControlServer::get().run(core().db().job(id));
  ASSERT_TRUE(job);
  // The stored status is still the one submit_speech answered, so the refused replay has not
  // changed it.
  EXPECT_EQ(job->status, *spoken.find("status")->as_string());
  EXPECT_EQ(answer("job_action", R"({"id":"missing","action":"replay","reminder_only":null})"), unknown);
}

// A job of a mail source, as the intake stores it.
std::string mail_job() {
  auto& db = core().db();
  auto source = testing::source_record("dispatch-mail", "mail", "Mail");
  // The source's text is captured by value, so the database call holds a copy of its own. INSERT
  // OR REPLACE lets a second call of mail_job() store the same source id again.
  auto saved = ControlServer::get().run(db.call([text = source.to_text()](storage::db::Connection& connection) {
    return storage::db::execute(connection, "INSERT OR REPLACE INTO sources(id,data) VALUES('dispatch-mail',?1)",
                                {text});
  }));
  EXPECT_TRUE(saved) << saved.error().message;
  // Numbers the mails across calls, dispatch-mail-1 and then dispatch-mail-2, so each test works
  // on a job of its own and not on one an earlier test has already skipped or stopped.
  static int counter = 0;
  domain::model::jobs::Incoming item;
  item.text = "一封邮件";
  item.title = "邮件";
  auto stored = ControlServer::get().run(
      db.ingest({item, source, "event", "dispatch-mail-" + std::to_string(++counter), 0}));
  EXPECT_TRUE(stored) << stored.error().message;
  // A failed intake has been reported above; the empty id then lets the caller's own checks fail.
  return stored ? stored->job.id : "";
}

// A job that can't be read gives its error message in place of a status, so the failed comparison
// says why.
std::string job_status(const std::string& id) {
  auto job = ControlServer::get().run(core().db().job(id));
  return job ? job->status : job.error().message;
}

TEST(Dispatch, JobActionOnAMailJob) {
  const auto id = mail_job();
  // Taken before the refused skip, to show that the refusal doesn't write to the row.
  const auto before = ControlServer::get().run(core().db().job(id))->updated_at;
  const std::string skip = R"({"id":")" + id + R"(","action":"skip","reminder_only":true})";
  // The job exists but is no reminder, so reminder_only stops the skip before it takes effect; the
  // next two checks confirm that time and status are untouched.
  EXPECT_EQ(answer("job_action", skip), "err Expected a reminder");
  EXPECT_EQ(ControlServer::get().run(core().db().job(id))->updated_at, before);
  EXPECT_NE(job_status(id), "skipped");
  // "reminder" is a kind of job and no action, so it is refused as a parameter.
  EXPECT_EQ(answer("job_action", R"({"id":")" + id + R"(","action":"reminder"})"), "err INVALID_PARAMS: Invalid action parameters: action: unknown job action `reminder`");
  // The same skip without reminder_only goes through.
  EXPECT_EQ(answer("job_action", R"({"id":")" + id + R"(","action":"skip","confirm_private":true})"), "ok null");
  EXPECT_EQ(job_status(id), "skipped");
  EXPECT_EQ(answer("job_action", R"({"id":")" + id + R"(","action":"archive"})"), "ok null");
  // Archiving works on a job already skipped and is kept in a field of its own, beside the status.
  EXPECT_TRUE(ControlServer::get().run(core().db().job(id))->archived);
}

TEST(Dispatch, PlayerActionsWorkWhileHistoryIsLocked) {
  const auto id = mail_job();
  // Nothing is really playing; the job is entered as the current one by hand, because the player
  // actions carry no id and find their job here.
  core().runtime().lock_anyway()->playback.job_id = id;
  {
    HistoryLocked locked;
    // Pausing by job id is refused under the lock, while the same pause through the player is
    // allowed. The block ends the lock before the resume below.
    EXPECT_EQ(answer("job_action", R"({"id":")" + id + R"(","action":"pause"})"), "err 请先解锁历史消息");
    EXPECT_EQ(answer("player_action", R"({"action":"pause"})"), "ok null");
  }
  // A pause has two effects, the runtime's flag and the status of the current job.
  EXPECT_TRUE(core().runtime().lock_anyway()->paused);
  EXPECT_EQ(job_status(id), "paused");
  EXPECT_EQ(answer("player_action", R"({"action":"resume"})"), "ok null");
  EXPECT_FALSE(core().runtime().lock_anyway()->paused);
  EXPECT_EQ(answer("player_action", R"({"action":"stop"})"), "ok null");
  // A job stopped during playback ends as interrupted, not as skipped, and is no longer the
  // current one.
  EXPECT_EQ(job_status(id), "interrupted");
  EXPECT_FALSE(core().runtime().lock_anyway()->playback.job_id);
}

TEST(SourceActions, TokensOfAnApiSource) {
  // The answer holds the token beside the source; the source itself carries only a hint of it.
  auto made = *json::parse(answer("create_source", R"({"name":"hook","kind":"webhook"})").substr(3));
  const std::string token = *made.find("token")->as_string();
  const std::string id = *made.find("source")->find("id")->as_string();
  EXPECT_EQ(id.size(), 36u);
  // The hint is the last four characters of the token.
  EXPECT_EQ(*made.find("source")->find("token_hint")->as_string(), token.substr(token.size() - 4));
  // A new source starts disabled.
  EXPECT_EQ(json::write_compact(*made.find("source")->find("enabled")), "false");
  const std::string params = R"({"id":")" + id + R"("})";
  auto rotated = *json::parse(answer("rotate_source_token", params).substr(3));
  const std::string second = *rotated.find("token")->as_string();
  EXPECT_NE(second, token);
  // Reading the token back gives the rotated one, so the rotation replaced what was stored.
  EXPECT_EQ(answer("get_source_token", params), R"(ok {"token":")" + second + R"("})");
  auto sms = answer("create_source", R"({"name":"sms","kind":"sms"})");
  // Only the beginning is compared, because the rest of the source is not fixed by this test.
  EXPECT_TRUE(sms.starts_with(R"(ok {"source":{)")) << sms;
  // A second SMS source is refused even though the parameters are the same valid ones as before.
  EXPECT_EQ(answer("create_source", R"({"name":"sms","kind":"sms"})"), "err 短信来源已添加，请编辑现有来源");
  // The id local-sms is found, so both refusals are about the kind of source and not about an
  // unknown id.
  EXPECT_EQ(answer("get_source_token", R"({"id":"local-sms"})"), "err 此来源不使用访问令牌");
  EXPECT_EQ(answer("rotate_source_token", R"({"id":"local-sms"})"), "err 只有接口来源使用令牌");
}

}  // namespace
}  // namespace tovu::control::dispatch
