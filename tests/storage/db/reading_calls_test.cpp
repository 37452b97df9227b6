// The start of a reading-points request on a real database: when the
// current reading is kept, when a new token replaces it, and the refusals.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json/value.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/reading.h"
#include "domain/model/jobs/source.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::now_ms;
using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::Reading;
using tovu::domain::model::jobs::Source;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::TempDir;

// A job with plain text and no events, replay or reading; each test sets just the fields that its
// case is about.
Job job(const std::string& id) {
  Job j;
  j.id = id;
  j.source_id = "src";
  j.kind = "event";
  j.status = "queued";
  j.title = "Title";
  j.text = "Text";
  j.priority = "normal";
  j.sensitivity = "normal";
  j.created_at = 100;
  j.ready_at = 100;
  return j;
}

// The language "zh" and the token "old-token" mark the reading as the earlier one, so a test can
// tell whether begin_points replaced it. Only a failed reading carries an error.
Reading reading(const std::string& key, const std::string& state, std::optional<std::int64_t> started_at) {
  Reading r;
  r.version = "reading-v1";
  r.key = key;
  r.language = "zh";
  r.state = state;
  r.token = "old-token";
  r.started_at = started_at;
  r.error = state == "failed" ? std::optional<std::string>("boom") : std::nullopt;
  return r;
}

// sender_only is left out of the config when false, so an ordinary source is one without the key.
Source source(const std::string& id, const std::string& kind, bool sender_only) {
  Source s;
  s.id = id;
  s.name = id;
  s.kind = kind;
  s.enabled = true;
  s.sensitivity = "normal";
  s.config = tovu::json::Value::object();
  if (sender_only) s.config["sender_only"] = true;
  return s;
}

// Gives each test a database file in its own temporary directory. store, sql and stored_reading
// run blocking work on the database's connection to set up and inspect rows, while the calls under
// test go through await. outcome turns a result into "ok" or its error message, which lets the
// tests compare both in one string.
class BeginPoints : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(dir_ / "tovu.sqlite")); }
  void TearDown() override { close_database(*handle_); }
  // Writing a job under an id already stored replaces it; the case loop of the first test counts
  // on this to reset "job" each time.
  void store(const Job& j) {
    auto done = handle_->call_blocking([j](db::Connection& c) { return db::write_job(c, j); });
    ASSERT_EQ(outcome(done), "ok");
  }
  void store(const Source& s) {
    auto done = handle_->call_blocking([s](db::Connection& c) {
      return db::execute(c, "INSERT OR REPLACE INTO sources(id,data) VALUES(?1,?2)", {s.id, s.to_text()});
    });
    ASSERT_EQ(outcome(done), "ok");
  }
  void sql(const std::string& text) {
    auto done = handle_->call_blocking([text](db::Connection& c) { return c.execute_batch(text); });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns one. After a failed read the test goes on with an empty reading.
  Reading stored_reading(const std::string& id) {
    auto stored = handle_->call_blocking([id](db::Connection& c) { return db::job_from(c, id); });
    EXPECT_EQ(outcome(stored), "ok");
    return stored ? stored->content.reading : Reading{};
  }

  // Declared before handle_, so the directory outlives the database handle when the members are
  // destroyed in reverse order.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

// A ready reading of the same key and version is kept even with retry; retry matters for a failed
// one. A pending reading is kept while its start is recent: at 80 seconds it still is, at 90 it is
// given up, and without a start it counts as given up.
TEST_F(BeginPoints, KeepsTheCurrentReadingOrStartsANewOne) {
  struct Case {
    const char* name;
    std::optional<Reading> current;
    const char* key;
    bool retry;
    bool starts;
  };
  const std::int64_t now = now_ms();
  // Matches the request in all but the version, so the version alone must cause the new start.
  Reading old_version = reading("k", "ready", now);
  old_version.version = "reading-v0";
  const Case cases[] = {
      {"no reading", std::nullopt, "k", false, true},
      {"ready", reading("k", "ready", now), "k", false, false},
      {"ready with retry", reading("k", "ready", now), "k", true, false},
      {"failed", reading("k", "failed", now), "k", false, false},
      {"failed with retry", reading("k", "failed", now), "k", true, true},
      {"pending 80 s", reading("k", "pending", now - 80'000), "k", false, false},
      {"pending 90 s", reading("k", "pending", now - 90'000), "k", false, true},
      {"pending without a start", reading("k", "pending", std::nullopt), "k", false, true},
      {"another key", reading("k", "ready", now), "other", false, true},
      {"another version", old_version, "k", false, true},
  };
  for (const Case& c : cases) {
    Job j = job("job");
    if (c.current) j.content.reading = *c.current;
    store(j);
    const std::int64_t before = now_ms();
    auto token = await(handle_->begin_points("job", c.key, "en", c.retry));
    // Keeping the reading is a success too: the result is ok and the optional inside it is empty.
    ASSERT_EQ(outcome(token), "ok") << c.name;
    EXPECT_EQ(token->has_value(), c.starts) << c.name;
    const Reading after = stored_reading("job");
    // The kept reading is compared whole, so a changed token, start or language would show. Each
    // case that does not start has a current reading, which makes the dereference valid.
    if (!c.starts) {
      EXPECT_EQ(after, *c.current) << c.name;
      continue;
    }
    ASSERT_TRUE(*token);
    EXPECT_EQ((*token)->size(), 36u) << c.name;
    EXPECT_NE(**token, "old-token");
    EXPECT_EQ(after.version, "reading-v1");
    EXPECT_EQ(after.key, c.key);
    EXPECT_EQ(after.language, "en");
    EXPECT_EQ(after.state, "pending");
    // The token handed out must be the stored one, since save_points and save_reading_step accept
    // only the token the job holds.
    EXPECT_EQ(after.token, *token);
    ASSERT_TRUE(after.started_at);
    EXPECT_GE(*after.started_at, before);
    // An error left by the failed attempt, "boom" here, must not survive into the new pending
    // reading.
    EXPECT_FALSE(after.error);
    EXPECT_TRUE(after.points.empty());
  }
}

// Refusal follows the text to where it came from: the job's own source, the job it replays and the
// events it names. One sender-only origin is enough, even when the job's own source "src" is an
// ordinary webhook.
TEST_F(BeginPoints, RefusesJobsWhoseBodyMayNotReachTheService) {
  const std::string kSenderOnly = "此应用仅播报发件人，不对正文使用 AI";
  store(source("src", "webhook", false));
  store(source("quiet", "notification", true));
  store(source("loud", "notification", false));
  Job deleted = job("deleted");
  deleted.deleted = true;
  // Its original is not stored, so the answer is that the record is unavailable. replays-private
  // names a stored original and is refused for that job's source instead.
  Job replay = job("replay");
  replay.replay_of = "original";
  Job own = job("own");
  own.source_id = "quiet";
  Job replays_private = job("replays-private");
  replays_private.replay_of = "own";
  Job with_event = job("with-event");
  with_event.event_ids = {"e-quiet"};
  // Its event comes from a notification source that is not stored. With no setting left to read,
  // the job is refused as if the source were sender-only.
  Job orphan = job("orphan");
  orphan.event_ids = {"e-gone"};
  // The counterexample: its source and its event are both notifications, but without sender_only,
  // so the kind alone does not refuse a job.
  Job loud = job("loud-job");
  loud.source_id = "loud";
  loud.event_ids = {"e-loud"};
  for (const Job& j : {deleted, replay, own, replays_private, with_event, orphan, loud}) store(j);
  sql("INSERT INTO events VALUES('e-quiet','quiet',1,'{\"source_kind\":\"notification\"}');"
      "INSERT INTO events VALUES('e-gone','removed',1,'{\"source_kind\":\"notification\"}');"
      "INSERT INTO events VALUES('e-loud','loud',1,'{\"source_kind\":\"notification\"}');");
  struct Case {
    const char* id;
    std::string answer;
  };
  const Case cases[] = {
      {"missing", "任务不存在"},
      {"deleted", "原记录不可用"},
      {"replay", "原记录不可用"},
      {"own", kSenderOnly},
      {"replays-private", kSenderOnly},
      {"with-event", kSenderOnly},
      {"orphan", kSenderOnly},
      {"loud-job", "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(await(handle_->begin_points(c.id, "k", "zh", false))), c.answer) << c.id;
  }
  // A sender-only source that no longer reads fails the question itself.
  sql("UPDATE sources SET data='{\"kind\":\"notification\",\"config\":{\"sender_only\":true}}' WHERE id='quiet'");
  EXPECT_EQ(outcome(await(handle_->begin_points("own", "k", "zh", false))).substr(0, 14), "missing field ");
}

// A task holds the job while key and token both match the stored reading. Losing the hold answers
// false without an error, and so do a deleted job and a sender-only source, which begin_points
// refuses with a message.
TEST_F(BeginPoints, TheHeartbeatAndStepsNeedTheTaskThatHoldsTheJob) {
  store(source("src", "webhook", false));
  store(source("quiet", "notification", true));
  Job j = job("job");
  j.content.reading = reading("k", "pending", 5);
  store(j);
  Job quiet = job("quiet-job");
  quiet.source_id = "quiet";
  quiet.content.reading = reading("k", "pending", 5);
  Job deleted = job("deleted");
  deleted.deleted = true;
  deleted.content.reading = reading("k", "pending", 5);
  store(quiet);
  store(deleted);
  struct Case {
    const char* id;
    const char* key;
    const char* token;
    bool holds;
  };
  const Case cases[] = {
      {"job", "k", "old-token", true},   {"job", "other", "old-token", false},
      {"job", "k", "other", false},
      {"quiet-job", "k", "old-token", false}, {"deleted", "k", "old-token", false},
  };
  // The heartbeat must leave the token as it was, because the step saved right after it uses the
  // same one. Only the first case stores a step: number 0 with the text {}, 2 bytes that count
  // towards the budget below.
  for (const Case& c : cases) {
    auto beat = await(handle_->save_points(c.id, c.key, c.token));
    ASSERT_EQ(outcome(beat), "ok") << c.id;
    EXPECT_EQ(*beat, c.holds) << c.id << " " << c.key << " " << c.token;
    auto saved = await(handle_->save_reading_step(c.id, c.key, c.token, 0, tovu::json::Value::object()));
    ASSERT_EQ(outcome(saved), "ok") << c.id;
    EXPECT_EQ(*saved, c.holds) << c.id << " " << c.key << " " << c.token;
  }
  // The start was stored as 5, so a greater value shows that the held calls moved it forward,
  // which keeps a long-running reading from looking given up.
  EXPECT_GT(*stored_reading("job").started_at, 5);
  // A job that is gone is no reading to hold.
  EXPECT_EQ(outcome(await(handle_->save_points("missing", "k", "old-token"))), "任务不存在");
  EXPECT_EQ(outcome(await(handle_->save_reading_step("missing", "k", "old-token", 0,
                                                     tovu::json::Value::object()))),
            "任务不存在");

  tovu::json::Value points = tovu::json::Value::object();
  points["points"] = tovu::json::Value::array({"first"});
  // Stored as {"points":["first"]}, 20 bytes; with the 2 bytes of step 0 this makes the 22 used
  // below.
  ASSERT_TRUE(*await(handle_->save_reading_step("job", "k", "old-token", 3, points)));
  tovu::json::Value other = tovu::json::Value::object();
  other["points"] = tovu::json::Value::array();
  // Saving a step again answers true but does not overwrite it, as the next read shows.
  ASSERT_TRUE(*await(handle_->save_reading_step("job", "k", "old-token", 3, other)));  // the first stays
  EXPECT_EQ(*await(handle_->reading_step("job", "k", 3)), std::optional<tovu::json::Value>(points));
  // A step is found only under the key it was saved with; another key or an unsaved number gives
  // an empty optional, not an error.
  EXPECT_FALSE(*await(handle_->reading_step("job", "other", 3)));
  EXPECT_FALSE(*await(handle_->reading_step("job", "k", 4)));

  // The job's steps hold at most 2 MiB of JSON text: 22 bytes are stored,
  // and {"points":"..."} adds 13 bytes to its text.
  tovu::json::Value big = tovu::json::Value::object();
  // One byte too many: 2,097,118 characters and 13 bytes around them make 2,097,131, and with the
  // 22 stored the sum is 2,097,153. One character fewer lands exactly on the limit, which is still
  // accepted.
  big["points"] = std::string(2'097'152 - 22 - 13 + 1, 'x');
  EXPECT_EQ(outcome(await(handle_->save_reading_step("job", "k", "old-token", 5, big))),
            "要点缓存达到预算，原文证据保留");
  big["points"] = std::string(2'097'152 - 22 - 13, 'x');
  EXPECT_EQ(outcome(await(handle_->save_reading_step("job", "k", "old-token", 5, big))), "ok");
}

TEST_F(BeginPoints, TheStepBudgetCountsBytesNotCharacters) {
  store(source("src", "webhook", false));
  Job j = job("job");
  j.content.reading = reading("k", "pending", 5);
  store(j);
  // 666,666 three-byte characters in quotes: 2,000,000 bytes stored, far
  // fewer characters.
  std::string chinese;
  // Each character takes 3 bytes in UTF-8: 666,666 * 3 + 2 quotes = 2,000,000, which leaves 97,152
  // bytes of the 2,097,152.
  for (int i = 0; i < 666'666; ++i) chinese += "中";
  ASSERT_EQ(outcome(await(handle_->save_reading_step("job", "k", "old-token", 0, tovu::json::Value(chinese)))),
            "ok");
  // Builds a step whose JSON text is exactly `bytes` long, the two quotes included; bytes must be
  // at least 2, or the subtraction wraps around.
  const auto step_of = [](std::size_t bytes) { return tovu::json::Value(std::string(bytes - 2, 'x')); };
  // Over by one byte. Counted in characters the sum would be only 666,668 + 97,153 = 763,821 and
  // would pass, so the refusal proves that bytes are counted.
  EXPECT_EQ(outcome(await(handle_->save_reading_step("job", "k", "old-token", 1, step_of(97'153)))),
            "要点缓存达到预算，原文证据保留");
  EXPECT_EQ(outcome(await(handle_->save_reading_step("job", "k", "old-token", 1, step_of(97'152)))), "ok");
  EXPECT_EQ(outcome(await(handle_->reading_step("job", "k", 1))), "ok");
}

}  // namespace
