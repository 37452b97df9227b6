// A notification source's changed policy brings its stored jobs in line,
// through the source save.
#include <gtest/gtest.h>

#include <string>

#include "storage/db/database.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// Stores jobs in several states and then saves a source again, since the save compares the new
// policy with the stored one and adjusts the jobs.
class Reconcile : public StoreTest {
 public:
  jobs::Source chat_ = make_source("chat", "notification", R"({"bundle_id":"org.chat"})");
  jobs::Source mail_ = make_source("mail", "mail");

  void SetUp() override {
    // Saved before any job exists, so this save has nothing to adjust and leaves the policy that
    // later saves are compared with.
    save(chat_);
    put_source(mail_);
    // The chat's own jobs: queued with a summary, playing, handled, done.
    for (const auto& [id, status] : {std::pair{"own", "queued"}, {"playing", "playing"}, {"handled", "queued"},
                                     {"done", "completed"}}) {
      // Every field that the change clears gets a value first, so a reset can be told from a field
      // that was empty all along.
      jobs::Job job = make_job(id, "chat", status);
      job.text = "summary";
      job.summary_mode = "ai";
      job.summary_retry.attempts = 2;
      job.error = "earlier";
      job.speech.key = "k";
      // The id is a character pointer here; the string_view makes this compare the text instead of
      // the address.
      job.handled = std::string_view(id) == "handled";
      put_job(job);
      sql("INSERT INTO speech_audio VALUES('" + std::string(id) + "','part',x'00')");
    }
    // A mail digest that carries one of the chat's events, and one that does not.
    jobs::EventRecord event = make_event("ev-chat", "chat", 1);
    event.source_kind = "notification";
    put_event(event);
    put_event(make_event("ev-mail", "mail", 1));
    jobs::Job carrying = make_job("carrying", "mail", "queued");
    carrying.event_ids = {"ev-mail", "ev-chat"};
    put_job(carrying);
    jobs::Job plain = make_job("plain", "mail", "queued");
    plain.event_ids = {"ev-mail"};
    put_job(plain);
  }

  void save(jobs::Source source) {
    auto saved = await(db_.save_source(std::move(source), std::nullopt));
    ASSERT_TRUE(saved) << saved.error().message;
  }
  // Packs the job into one line: status, text, summary mode, attempts, error, speech key, wait
  // reason and number of audio rows, with "-" for a value not set. A job sent back reads
  // "pending_summary//-/0/-//-/0".
  std::string state(const std::string& id) {
    const jobs::Job job = stored(id);
    return job.status + "/" + job.text + "/" + job.summary_mode.value_or("-") + "/" +
           std::to_string(job.summary_retry.attempts) + "/" + job.error.value_or("-") + "/" + job.speech.key + "/" +
           job.wait_reason.value_or("-") + "/" + one("SELECT COUNT(*) FROM speech_audio WHERE job_id='" + id + "'");
  }
  // Must match the values given in SetUp: mode ai, 2 attempts, error "earlier", key k, no wait
  // reason and one audio row.
  std::string unchanged(const std::string& status) { return status + "/summary/ai/2/earlier/k/-/1"; }
};

// The source's own open jobs are sent back for a new summary, even the one playing, while handled
// and completed ones stay. A job of another source is cancelled if it carries one of the chat's
// events.
TEST_F(Reconcile, SenderOnlySendsOwnJobsBackAndCancelsOthersCarryingItsEvents) {
  jobs::Source sender_only = chat_;
  sender_only.config["sender_only"] = true;
  save(sender_only);
  EXPECT_EQ(state("own"), "pending_summary//-/0/-//-/0");
  EXPECT_EQ(state("playing"), "pending_summary//-/0/-//-/0");
  EXPECT_EQ(state("handled"), unchanged("queued"));
  EXPECT_EQ(state("done"), unchanged("completed"));
  EXPECT_EQ(stored("carrying").status, "cancelled");
  EXPECT_EQ(stored("carrying").wait_reason, "通知已改为仅播报发件人，旧正文播报已取消");
  EXPECT_EQ(stored("plain").status, "queued");

  // Turned off again: its own jobs go back once more, nothing is cancelled.
  put_job(make_job("later", "mail", "queued"));
  // The first save has already sent this job back. It is queued again so that the check below can
  // only pass if the second save acts too.
  jobs::Job again = stored("own");
  again.status = "queued";
  put_job(again);
  save(chat_);
  EXPECT_EQ(stored("own").status, "pending_summary");
  EXPECT_EQ(stored("later").status, "queued");
}

// Three saves that must leave the jobs alone: a change of keywords, a new source that has
// sender_only from the start and so no earlier policy, and a change to a source that does not hold
// notifications.
TEST_F(Reconcile, NothingChangesWithoutAPolicyChangeOfAStoredNotificationSource) {
  // Keywords filter what comes in; they do not change what was stored.
  jobs::Source filtered = chat_;
  filtered.config["include_keywords"] = tovu::json::Array{"x"};
  save(filtered);
  jobs::Source fresh = make_source("fresh", "notification", R"({"bundle_id":"org.fresh","sender_only":true})");
  save(fresh);
  jobs::Source mail = mail_;
  mail.config["include_keywords"] = tovu::json::Array{"x"};
  save(mail);
  EXPECT_EQ(state("own"), unchanged("queued"));
  EXPECT_EQ(state("playing"), unchanged("playing"));
  EXPECT_EQ(stored("carrying").status, "queued");
}

}  // namespace
