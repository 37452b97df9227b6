// Planning, starting and reading a mail review over the control socket of
// the started core: a week of mail appended to a loopback Dovecot, the AI
// service a ChatFake, the summary job played by the delivery worker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/core/core.h"
#include "app/core/playback/manual_play.h"
#include "app/core/player_output.h"
#include "app/scheduler/delivery/task.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/transport.h"
#include "platform/speech/audio_player.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "support/control_server.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/native_ui.h"
#include "support/fakes/test_ca.h"
#include "support/mail_analysis.h"
#include "support/review_mail.h"

namespace tovu::control {
namespace {

using namespace std::chrono_literals;
using testing::ControlServer;
using testing::fakes::ChatFake;
using testing::fakes::Dovecot;

// The saved mail source refers to its password by this variable name. The fixture stores the
// loopback server's password under it before any source is saved.
constexpr const char* kPasswordVariable = "TOVU_REVIEW_ACTIONS_PASSWORD";
// The fixture writes a usable key here for every test, so a test may empty it without affecting
// the next one.
constexpr const char* kKeyVariable = "TOVU_SUMMARY_API_KEY";
// All the tests use this one source id, which is why save_source() deletes the old source before
// saving. The request texts below spell the same id out and must change with it.
constexpr const char* kSource = "review-actions";

// The core speaks through the system voice into a null output.
void prepare(const std::filesystem::path&, runtime::Runtime&, app::host::CoreOptions& options) {
  // A failed ASSERT leaves only this function: the options then keep the audio and native UI they
  // came with.
  auto player = platform::speech::AudioPlayer::create(std::make_shared<platform::speech::NullBackend>());
  ASSERT_TRUE(player);
  options.audio = std::make_shared<app::core::PlayerOutput>(std::move(*player));
  options.native = std::make_shared<testing::fakes::FakeNativeUi>();
}

// The comma expression installs the hook while the program's globals are initialised and then
// yields true for the constant. It has to happen before the first ControlServer::get() starts a
// core, because the hook supplies that core's options.
const bool kPrepared = (ControlServer::prepare() = prepare, true);

// Tests and helpers reach the core through here. The cast to void only marks kPrepared as used.
app::core::Core& core() {
  (void)kPrepared;
  return *ControlServer::get().state().core;
}

// Returns the first value of the query. A failed query or an empty result gives a marker text
// instead, so a comparison fails with a readable reason and a caller can test for "<no row>".
std::string sql_value(const std::string& sql) {
  auto values = core().db().call_blocking([sql](storage::db::Connection& c) -> Result<std::vector<std::string>> {
    return testing::column(c, sql);
  });
  if (!values) return "<failed: " + values.error().message + ">";
  return values->empty() ? "<no row>" : values->front();
}

// The ASSERT returns from this helper only. A failed statement marks the test as failed, but the
// calling test carries on.
void sql(const std::string& text) {
  auto done = core().db().call_blocking([text](storage::db::Connection& c) { return c.execute_batch(text); });
  ASSERT_TRUE(done) << done.error().message;
}

// Every test gets a fresh certificate authority and ChatFake, while the core and its database are
// shared. The constructor therefore rewrites the settings each time, pointing them at this test's
// fakes. Its body can use ca and chat although they are declared last, because members are
// initialised before the body runs.
class ReviewActions : public ::testing::Test {
 protected:
  ReviewActions() : server(ControlServer::get()) {
    // The mail server and the AI service are both on loopback, and a proxy taken from the
    // environment could divert those connections.
    testing::fakes::clear_proxy_environment();
    integrations::mail::TransportSettings transport;
    transport.ca_pem = ca.ca_pem;
    // The mail transport has to trust this test's own authority, or the TLS connection to its
    // Dovecot would be rejected.
    integrations::mail::set_transport_settings(transport);
    EXPECT_TRUE(env().set_value(kPasswordVariable, Dovecot::kPassword, false));
    EXPECT_TRUE(env().set_value(kKeyVariable, "sk-actions-0123456789", false));
    // The settings stay locked until the constructor returns, so the changes below appear to other
    // threads as one.
    auto settings = core().settings().lock_anyway();
    testing::review_settings(*settings, chat.base_url());
    settings->speech.provider = "system";
    // Quiet hours and muting are off so that neither holds the summary back from being spoken,
    // whatever the time of day of the run. Presence stays enabled, and the test that needs it sets
    // the state itself.
    settings->quiet_schedule_enabled = false;
    settings->presence_enabled = true;
    settings->caption_mode = "off";
    settings->muted = false;
  }
  // The transport settings are not part of the fixture, so they are put back to their defaults.
  // Otherwise this test's authority would stay in force after it.
  ~ReviewActions() override { integrations::mail::set_transport_settings({}); }

  storage::env_file::EnvStore& env() { return *core().db().config_files()->env(); }

  // Each Dovecot has its own port, so the source is saved anew for each server. Deleting first
  // lets the save go through as a new source without a revision. The delete must also succeed when
  // there is no such source yet, as in the first test to run.
  void save_source(std::uint16_t port) {
    ASSERT_TRUE(server.run(core().db().delete_source(kSource)));
    auto saved = server.run(core().db().save_source(testing::review_source(kSource, port, kPasswordVariable), std::nullopt));
    ASSERT_TRUE(saved) << saved.error().message;
  }
  void append(Dovecot& dovecot, const std::vector<std::pair<int, std::string>>& days) {
    testing::deliver_review_mail(dovecot, days);
  }

  // Over the socket: the answer, the operation's value for a keyed request.
  Result<json::Value> call(const std::string& method, const std::string& params,
                           std::optional<std::string> key = std::nullopt) {
    auto client = server.client("gui");
    auto answer = server.run(client::call(client, method, *json::parse(params), key));
    // Errors and unkeyed answers pass through as they are. The answer to a keyed request is
    // unwrapped from "value", and one without it becomes a failure that quotes the answer.
    if (!answer || !key) return answer;
    const json::Value* value = answer->find("value");
    if (value == nullptr) return fail("no value: " + json::write_compact(*answer));
    return *value;
  }
  // The handler's own answer (its failure text unredacted).
  dispatch::Answer direct(const std::string& method, const std::string& params) {
    return server.run(dispatch::dispatch(core(), method, *json::parse(params)));
  }
  // One mail of 2024-04-02 on `dovecot`, its week planned: the run's id,
  // empty when the plan failed.
  std::string plan_one_mail(Dovecot& dovecot) {
    append(dovecot, {{1, "2024-04-02"}});
    save_source(dovecot.port());
    auto planned = direct("plan_mail_review", R"({"source_id":"review-actions","from":"2024-04-01","through":"2024-04-07"})");
    EXPECT_TRUE(planned) << planned.error().message;
    return planned ? *planned->find("id")->as_string() : std::string();
  }
  std::string state_of(const std::string& id) { return server.run(core().db().load_review(id))->state; }
  // Polls up to 500 times at 20 ms, about ten seconds, and returns without a word when the time is
  // up. Callers must therefore check the state themselves afterwards.
  void wait_until_ended(const std::string& id) {
    for (int i = 0; i < 500; ++i) {
      const std::string state = state_of(id);
      if (state != "queued" && state != "running") return;
      std::this_thread::sleep_for(20ms);
    }
  }

  ControlServer& server;
  const testing::fakes::TestCa ca = testing::fakes::TestCa::create();
  ChatFake chat;
};

TEST_F(ReviewActions, AWeekIsPlannedStartedListedAndItsSummarySpoken) {
  Dovecot dovecot(ca);
  // Each pair is a number of mails and their day: four and three make the total of 7 expected
  // below, with uids 1 to 7 in the new mailbox.
  append(dovecot, {{4, "2024-04-01"}, {3, "2024-04-06"}});
  save_source(dovecot.port());
  chat.answer_when(testing::kClassifyPrompt, "", ChatFake::completion(testing::review_answer()), true);

  auto planned = call("plan_mail_review", R"({"source_id":"review-actions","from":"2024-04-01","through":"2024-04-07"})",
                      "plan-week-1");
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(*planned->find("state")->as_string(), "ready");
  EXPECT_EQ(planned->find("total")->as_u64(), 7u);
  EXPECT_EQ(json::write_compact(*planned->find("reused")), "false");
  const std::string id = *planned->find("id")->as_string();
  // The keyed request is recorded together with the run it created, and exactly one such record
  // may exist.
  EXPECT_EQ(sql_value("SELECT COUNT(*) FROM operation_resources WHERE resource_id='" + id + "'"), "1");

  auto started = call("start_mail_review", R"({"id":")" + id + "\"}", "start-week-1");
  ASSERT_TRUE(started) << started.error().message;
  // Starting answers with null and does not hand back the outcome, so the run's state has to be
  // polled until it ends.
  EXPECT_TRUE(started->is_null());
  wait_until_ended(id);
  EXPECT_EQ(state_of(id), "completed");

  auto items = call("get_mail_review_items", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(items) << items.error().message;
  const auto& listed = *items->find("items")->as_array();
  ASSERT_EQ(listed.size(), 7u);
  // The list begins with the newest mail, so uid 7 of the seven comes first. Its "message" is null
  // because the list leaves bodies out: they are asked for one at a time with
  // get_mail_review_body.
  EXPECT_EQ(listed.front().find("uid")->as_u64(), 7u);
  EXPECT_TRUE(listed.front().find("message")->is_null());
  EXPECT_EQ(*listed.front().find("analysis")->find("summary")->as_string(), "希望周五前确认合同");
  EXPECT_EQ(*listed.front().find("state")->as_string(), "done");
  EXPECT_TRUE(items->find("next")->is_null());

  auto body = direct("get_mail_review_body", R"({"id":")" + id + R"(","uid":3})");
  ASSERT_TRUE(body) << body.error().message;
  EXPECT_EQ(*body->find("body_state")->as_string(), "loaded");
  EXPECT_NE(body->find("message")->find("body")->as_string()->find("Please confirm"), std::string::npos);
  // The mailbox holds uids 1 to 7 only, so 99 cannot belong to the run.
  auto outside = direct("get_mail_review_body", R"({"id":")" + id + R"(","uid":99})");
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message, "邮件不在本次回顾范围中");

  const std::string job_id =
      sql_value("SELECT job_id FROM mail_review_delivery WHERE run_id='" + id + "'");
  // Without a delivery row the marker text would be used as a job id, and the wait below would run
  // to its end for nothing.
  ASSERT_NE(job_id, "<no row>");
  {
    // Presence and the grant are set under one lock, and the block releases it before the worker
    // is spawned, so the worker finds both in place from its first look.
    auto state = core().runtime().lock_anyway();
    state->presence.state = "present";
    state->presence.locked = false;
    // Played next, before the summaries other tests left queued.
    app::core::playback::grant(*state, job_id);
  }
  runtime::TaskHandle worker = server.runtime().spawn(app::scheduler::delivery::task(server.state().core), "delivery");
  std::string status;
  // Waits up to 600 times 50 ms, about thirty seconds. Either status will do, since into a null
  // output a job may go from playing to completed between two polls.
  for (int i = 0; i < 600; ++i) {
    status = sql_value("SELECT status FROM jobs WHERE id='" + job_id + "'");
    if (status == "playing" || status == "completed") break;
    std::this_thread::sleep_for(50ms);
  }
  // The worker belongs to this test alone. Left running, it would go on delivering jobs on the
  // shared core during later tests.
  worker.abort();
  EXPECT_TRUE(status == "playing" || status == "completed")
      << status << " " << sql_value("SELECT group_concat(id||':'||status) FROM jobs");

  // Nothing left to analyse.
  auto again = direct("start_mail_review", R"({"id":")" + id + "\"}");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "没有新增邮件，已复用上次结果");
}

TEST_F(ReviewActions, AStartNeedsAUsableSummaryKey) {
  Dovecot dovecot(ca);
  const std::string id = plan_one_mail(dovecot);
  ASSERT_FALSE(id.empty());
  // The key is emptied only after the plan exists, so the refusal comes from the start. The run
  // must still be "ready" afterwards, which shows that a refused start leaves it as it was.
  ASSERT_TRUE(env().set_value(kKeyVariable, "", false));
  auto refused = direct("start_mail_review", R"({"id":")" + id + "\"}");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "请先在AI摘要设置中填写有效服务地址、模型与可用密钥");
  EXPECT_EQ(state_of(id), "ready");
}

TEST_F(ReviewActions, MissingHeadersAreReadOnceOrTheFailureIsShown) {
  // The id outlives the inner block on purpose: the Dovecot is destroyed at the block's end, and
  // the same run is then read without a server.
  std::string id;
  {
    Dovecot dovecot(ca);
    append(dovecot, {{3, "2024-04-03"}});
    save_source(dovecot.port());
    auto planned = direct("plan_mail_review", R"({"source_id":"review-actions","from":"2024-04-01","through":"2024-04-07"})");
    ASSERT_TRUE(planned) << planned.error().message;
    id = *planned->find("id")->as_string();
    // With the stored headers gone, the list can only show them by reading them from the mail
    // server again.
    sql("UPDATE mail_ledger SET header_json=NULL WHERE key IN (SELECT key FROM mail_review_members WHERE run_id='" +
        id + "')");
    auto items = direct("get_mail_review_items", R"({"id":")" + id + "\"}");
    ASSERT_TRUE(items) << items.error().message;
    for (const auto& item : *items->find("items")->as_array()) {
      EXPECT_FALSE(item.find("header")->is_null());
    }
    // Counting the ledger rows shows that the headers were stored again, all three of them, and
    // not merely put into the answer.
    EXPECT_EQ(sql_value("SELECT COUNT(*) FROM mail_review_members m JOIN mail_ledger l USING(key) WHERE m.run_id='" +
                        id + "' AND l.header_json IS NOT NULL"),
              "3");
  }
  // The server is gone now.
  sql("UPDATE mail_ledger SET header_json=NULL WHERE key IN (SELECT key FROM mail_review_members WHERE run_id='" + id +
      "')");
  auto items = direct("get_mail_review_items", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(items) << items.error().message;
  // An unreachable server does not fail the request or drop rows: the three mails are still
  // listed, each with the reason in its "body_error".
  ASSERT_EQ(items->find("items")->as_array()->size(), 3u);
  for (const auto& item : *items->find("items")->as_array()) {
    ASSERT_TRUE(item.find("body_error")->is_string());
    EXPECT_TRUE(item.find("body_error")->as_string()->starts_with("标题读取失败：")) << *item.find("body_error")->as_string();
  }
}

// A mail whose header is over the read limit (a 1 MB subject) is planned
// with the range and settled as unreadable, with why: no retry can read it,
// so it is neither failed nor left to analyse. The others keep their
// results and are analysed from their bodies, and the run is complete. A
// run of a store that left such a mail failed settles it the same way.
TEST_F(ReviewActions, AMailWhoseHeaderIsOverTheReadLimitIsPlannedAsUnreadable) {
  Dovecot dovecot(ca);
  append(dovecot, {{15, "2024-04-02"}});
  save_source(dovecot.port());
  chat.answer_when(testing::kClassifyPrompt, "", ChatFake::completion(testing::review_answer()), true);
  const std::string range = R"({"source_id":"review-actions","from":"2024-04-01","through":"2024-04-07"})";
  // This first run leaves uids 1 to 15 analysed, so the second plan of the same range has results
  // to reuse.
  auto first = direct("plan_mail_review", range);
  ASSERT_TRUE(first) << first.error().message;
  const std::string first_id = *first->find("id")->as_string();
  ASSERT_TRUE(direct("start_mail_review", R"({"id":")" + first_id + "\"}"));
  wait_until_ended(first_id);
  ASSERT_EQ(state_of(first_id), "completed");

  // Each piece starts with a space and ends with a line break, which makes it a folded
  // continuation line. The result is one valid Subject header of over a million bytes, not many
  // broken ones.
  std::string subject;
  while (subject.size() < 1000000) subject += " word of a very long subject\r\n";
  std::vector<std::string> more;
  // Four ordinary mails become uids 16 to 19, and the one with the long subject is added last to
  // become uid 20, the number the queries below rely on.
  for (int n = 16; n <= 19; ++n) more.push_back(testing::review_message(n, "2024-04-03"));
  more.push_back("From: " + std::string(testing::kReviewSender) + "\r\nSubject:" + subject +
                 "Date: Wed, 3 Apr 2024 10:00:00 +0000\r\nContent-Type: text/plain\r\n\r\nLong.\r\n");
  dovecot.deliver(Dovecot::kUser, more, std::vector<std::int64_t>(more.size(), testing::noon_of("2024-04-03")));

  const std::string reason = "标题读取失败：邮件头超过读取上限，无法完整读取标题";
  auto planned = call("plan_mail_review", range, "plan-big-header");
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(planned->find("total")->as_u64(), 20u);
  // 15 reused results and the unreadable mail make 16 completed of 20, which leaves the four new
  // ordinary mails to analyse.
  EXPECT_EQ(planned->find("completed")->as_u64(), 16u);
  EXPECT_EQ(planned->find("failed")->as_u64(), 0u);
  const std::string id = *planned->find("id")->as_string();
  // The ledger is shared with other tests' runs, so the uid alone could match another mailbox's
  // mail. The lookup is limited to members of this run.
  const std::string big = "(SELECT key FROM mail_ledger WHERE uid=20 AND key IN (SELECT key FROM mail_review_members "
                          "WHERE run_id='" + id + "'))";
  // In SQL, joining text with a NULL gives NULL, so this row compares equal only if every column
  // named is set. The last part is 1 when no header is stored.
  const std::string row = "SELECT analysis_state||' '||error||' '||body_state||' '||body_error||' '||(header_json IS "
                          "NULL) FROM mail_ledger WHERE key=" + big;
  EXPECT_EQ(sql_value(row), "unreadable " + reason + " failed " + reason + " 1");

  // As a store of the earlier build left it: failed, offered for a retry.
  sql("UPDATE mail_ledger SET analysis_state='failed',error='邮件已移除或暂时无法读取，可重试' WHERE key=" + big);
  ASSERT_TRUE(call("start_mail_review", R"({"id":")" + id + "\"}", "start-big-header"));
  wait_until_ended(id);
  EXPECT_EQ(state_of(id), "completed");
  // The inner query sorts by uid before the values are joined, so the text has a fixed order. A
  // mail without an analysis has no basis and shows "-", as uid 20 does.
  EXPECT_EQ(sql_value("SELECT group_concat(uid||':'||analysis_state||':'||COALESCE(json_extract(analysis_json,"
                      "'$.basis'),'-'),' ') FROM (SELECT l.uid,l.analysis_state,l.analysis_json FROM mail_review_members "
                      "m JOIN mail_ledger l USING(key) WHERE m.run_id='" + id + "' AND l.uid>15 ORDER BY l.uid)"),
            "16:done:body 17:done:body 18:done:body 19:done:body 20:unreadable:-");
  // After the start, "error" has the same text as after planning, while "body_error" now gives the
  // reason without its leading “标题读取失败：”.
  EXPECT_EQ(sql_value(row), "unreadable " + reason + " failed 邮件头超过读取上限，无法完整读取标题 1");

  // The page is told it is settled: every mail counted, none to retry.
  auto runs = direct("get_mail_reviews", "{}");
  ASSERT_TRUE(runs) << runs.error().message;
  // Points into the array held by runs, so it stays valid while runs is left unchanged. It remains
  // null if the run is not listed, which the ASSERT catches before it is used.
  const json::Value* shown = nullptr;
  for (const auto& entry : *runs->as_array()) {
    if (*entry.find("id")->as_string() == id) shown = &entry;
  }
  ASSERT_NE(shown, nullptr) << json::write_compact(*runs);
  // 19 analysed mails and the unreadable one add up to 20.
  EXPECT_EQ(shown->find("completed")->as_u64(), 20u);
  EXPECT_EQ(shown->find("failed")->as_u64(), 0u);
  auto items = direct("get_mail_review_items", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(items) << items.error().message;
  const json::Value& newest = items->find("items")->as_array()->front();
  EXPECT_EQ(newest.find("uid")->as_u64(), 20u);
  EXPECT_EQ(*newest.find("state")->as_string(), "unreadable");
  EXPECT_EQ(*newest.find("error")->as_string(), reason);
  auto again = direct("start_mail_review", R"({"id":")" + id + "\"}");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "没有新增邮件，已复用上次结果");
}

// What the page is sent of a verification mail, in the list and with its
// body, never holds its code.
TEST_F(ReviewActions, AVerificationMailsCodeIsMaskedInTheListAndTheBody) {
  Dovecot dovecot(ca);
  const std::string id = plan_one_mail(dovecot);
  ASSERT_FALSE(id.empty());
  // The code stands in both the subject and the body, and the presentation set below repeats it,
  // so each place that could reach the page has something to mask.
  const domain::mail_policy::MailMessage mail{1, "Your code is 640319", "Bank <bank@example.com>",
                                              "Tue, 2 Apr 2024 09:00:00 +0000", "Your verification code is 640319."};
  domain::mail_policy::Analysis analysis = testing::verification();
  analysis.presentation = domain::model::jobs::MailPresentation{"", "Your code is 640319", "Bank", ""};
  // Turns a record into a quoted SQL literal. Single quotes inside the JSON are doubled, so it's
  // becomes it''s and does not end the literal early.
  const auto text = [](const auto& value, const auto& table) {
    std::string out = domain::record::to_text(value, table);
    std::string quoted;
    for (char c : out) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return "'" + quoted + "'";
  };
  // Writing the finished state straight into the ledger needs neither the AI service nor another
  // mailbox read. The header is the same message with its body emptied, and "loaded" marks the
  // body as already stored.
  sql("UPDATE mail_ledger SET message_json=" + text(mail, domain::mail_policy::mail_message_table()) +
      ",header_json=json_set(" + text(mail, domain::mail_policy::mail_message_table()) +
      ",'$.body',''),analysis_state='done',analysis_json=" + text(analysis, domain::mail_policy::analysis_table()) +
      ",body_state='loaded' WHERE key IN (SELECT key FROM mail_review_members WHERE run_id='" + id + "')");

  auto items = direct("get_mail_review_items", R"({"id":")" + id + "\"}");
  ASSERT_TRUE(items) << items.error().message;
  const std::string listed = json::write_compact(*items);
  // Both checks are needed: the masked text shows that the subject was really sent, since the
  // absence of the code alone would also hold for an empty list.
  EXPECT_NE(listed.find("Your code is ••••••"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("640319"), std::string::npos) << listed;
  auto body = direct("get_mail_review_body", R"({"id":")" + id + R"(","uid":1})");
  ASSERT_TRUE(body) << body.error().message;
  const std::string shown = json::write_compact(*body);
  // Only the digits are replaced: the words around them and the full stop stay as they were.
  EXPECT_NE(shown.find("Your verification code is ••••••."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("640319"), std::string::npos) << shown;
}

}  // namespace
}  // namespace tovu::control
