// The message counters: what each job counts for, the cache that is
// reused until this connection or another one writes, or the earliest
// expiry passes, and the counts by status and state that triggers keep in
// the transaction of every write, checked against a count of every job.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "domain/model/clock.h"
#include "storage/child_process.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/queries/counts.h"
#include "storage/db/schema.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/queries_fixture.h"

namespace {

namespace queries = tovu::storage::db::queries;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::compact;

// Reads the counters through message_counts() as a caller would, and clears the cache it shares
// with the database when a test needs them made from the start.
class MessageCounting : public tovu::testing::QueriesTest {
 protected:
  // A failed count throws, which GoogleTest reports as a failure of the test. Tests that expect a
  // failure await message_counts() directly instead.
  queries::MessageCounts counts() {
    auto answer = await(db().message_counts());
    if (!answer) throw std::runtime_error(answer.error().message);
    return *answer;
  }
  // This text carries neither `pending` nor `next_expiry`, so checks that need them compare those
  // fields separately.
  std::string counted() { return compact(counts().to_json()); }

  // The counts made again, as after a start: from the kept states, and
  // by projecting every job's document (a projection without the reach of
  // a count); with the states as the triggers left them, and as counted
  // from every job.
  std::pair<tovu::Result<queries::MessageCounts>, tovu::Result<queries::MessageCounts>> recounted() {
    // Both parts have to go: with the entry alone cleared, the count could still build on the kept
    // correction. Each lock is a temporary that ends with its statement, so none is held while the
    // count is awaited.
    const auto again = [&] {
      **db().counts_cache()->entry.lock() = std::nullopt;
      **db().counts_cache()->correction.lock() = std::nullopt;
      return await(db().message_counts());
    };
    // Compared before any recount, so that it shows the states just as the writes left them.
    EXPECT_EQ(rows(tovu::testing::kCountStatesKept), rows(tovu::testing::kCountStatesRead));
    // The reference is made from the connection alone, on the database's thread, and does not go
    // through message_counts().
    auto reference = on_thread([](tovu::storage::db::Connection& c) { return queries::recount_messages(c); });
    queries::set_visibility(nullptr);
    auto fields = again();
    // Starts from the ordinary mail functions and removes only project_reached, so the second
    // count differs from the first in how a job is projected and in nothing else.
    auto every = std::make_shared<queries::Visibility>(queries::mail_visibility_functions());
    every->project_reached = nullptr;
    queries::set_visibility(std::move(every));
    auto parsed = again();
    // The visibility is set by a free function, not on the database, so it would stay in force for
    // later counts. None is left installed at the end, even where a test had installed its own
    // before the call.
    queries::set_visibility(nullptr);
    // A job that cannot be read must fail both ways of counting; values are compared only when
    // both succeeded. The parsed count is not checked here: callers pass the returned pair to
    // expect_same.
    EXPECT_EQ(fields.has_value(), reference.has_value());
    if (fields && reference) {
      EXPECT_EQ(compact(fields->to_json()), compact(reference->to_json()));
      EXPECT_EQ(fields->pending, reference->pending);
      EXPECT_EQ(fields->next_expiry, reference->next_expiry);
    }
    return {std::move(fields), std::move(parsed)};
  }

  // The database is closed before `meanwhile` runs, so those statements are written while this
  // handle is not at work, and the opening after them has to cope with what they left. A reference
  // taken from db() earlier no longer holds afterwards.
  void reopen(const std::string& meanwhile = "") {
    tovu::testing::close_database(*handle_);
    if (!meanwhile.empty()) tovu::testing::exec_file(file(), meanwhile);
    handle_.emplace(tovu::testing::open_database(file()));
  }
};

// The counts agree, or both fail.
void expect_same(const tovu::Result<queries::MessageCounts>& fields,
                 const tovu::Result<queries::MessageCounts>& parsed, const std::string& after) {
  // The message comes from the side that failed: when `fields` has a value, the error is in
  // `parsed`. The ASSERT leaves this function, so the lines below see two successes or two
  // failures.
  ASSERT_EQ(fields.has_value(), parsed.has_value())
      << after << ": " << (fields ? parsed.error().message : fields.error().message);
  if (!fields) return;
  EXPECT_EQ(compact(fields->to_json()), compact(parsed->to_json())) << after;
  EXPECT_EQ(fields->pending, parsed->pending) << after;
  EXPECT_EQ(fields->next_expiry, parsed->next_expiry) << after;
}

// Each row gives the five counters as one text: an interrupted job reads "1 0 0 1 1", being
// pending, interrupted and unspoken. A status the counters do not know, such as "mystery", is
// pending but not unspoken.
TEST_F(MessageCounting, EachJobCountsByItsFlagsExpiryAndStatus) {
  // The time is passed to record() rather than taken from the clock, which makes the edge exact:
  // an expiry at 1000000 is already over, one at 1000001 still counts.
  const std::int64_t now = 1'000'000;
  const struct {
    const char* status;
    bool handled;
    bool archived;
    std::optional<std::int64_t> expires_at;
    const char* counted;  // pending queued failed interrupted unspoken
  } cases[] = {
      {"pending_summary", false, false, std::nullopt, "1 1 0 0 1"},
      {"queued", false, false, std::nullopt, "1 1 0 0 1"},
      {"synthesizing", false, false, std::nullopt, "1 1 0 0 1"},
      {"failed", false, false, std::nullopt, "1 0 1 0 1"},
      {"interrupted", false, false, std::nullopt, "1 0 0 1 1"},
      {"paused", false, false, std::nullopt, "1 0 0 0 1"},
      {"playing", false, false, std::nullopt, "1 0 0 0 1"},
      {"mystery", false, false, std::nullopt, "1 0 0 0 0"},
      {"completed", false, false, std::nullopt, "0 0 0 0 0"},
      {"skipped", false, false, std::nullopt, "0 0 0 0 0"},
      {"expired", false, false, std::nullopt, "0 0 0 0 0"},
      {"cancelled", false, false, std::nullopt, "0 0 0 0 0"},
      {"queued", true, false, std::nullopt, "0 0 0 0 0"},
      {"queued", false, true, std::nullopt, "0 0 0 0 0"},
      {"queued", false, false, now, "0 0 0 0 0"},  // expiring this millisecond
      {"queued", false, false, now + 1, "1 1 0 0 1"},
  };
  for (const auto& c : cases) {
    Job job = message("j", 1);
    job.status = c.status;
    job.handled = c.handled;
    job.archived = c.archived;
    job.expires_at = c.expires_at;
    // Counters start afresh for each case, so the total is 1 even for a job that is completed,
    // handled or expired: the total takes in what the other counters leave out.
    queries::MessageCounts one;
    one.record(job, now);
    EXPECT_EQ(one.total, 1u);
    EXPECT_EQ(std::to_string(one.pending) + " " + std::to_string(one.queued) + " " +
                  std::to_string(one.failed) + " " + std::to_string(one.interrupted) + " " +
                  std::to_string(one.unspoken),
              c.counted)
        << c.status << c.handled << c.archived;
    // Only an expiry still ahead is remembered, as it is the next moment at which the counters
    // change without a write. For the case expiring at `now` nothing is kept.
    EXPECT_EQ(one.next_expiry, c.expires_at && *c.expires_at > now ? c.expires_at : std::nullopt);
  }
}

// Of the seven jobs, three count: failed, interrupted and queued. The replay copy, the deleted
// job, the briefing member and the hidden job drop out of the total as well, not only out of the
// pending ones.
TEST_F(MessageCounting, OnlyMessagesAreCountedAndTheZeroCountersAreLeftOut) {
  // On an empty store three counters are still present at zero; failed, interrupted and
  // agent_pending appear only once they are above it.
  EXPECT_EQ(counted(), R"({"queued":0,"total":0,"unspoken":0})");
  Job failed = message("failed", 1);
  failed.status = "failed";
  Job interrupted = message("interrupted", 1);
  interrupted.status = "interrupted";
  Job replay = message("replay", 1);
  replay.replay_of = "failed";
  Job deleted = message("deleted", 1);
  deleted.deleted = true;
  put_all({failed, interrupted, replay, deleted, message("member", 1), message("hidden", 1),
           message("queued", 1)});
  sql("INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
      "VALUES('failed','member','episode',0)");
  // Two activities are written but only 'a' has its pending column set, hence agent_pending is 1
  // below.
  sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,data,fingerprint) "
      "VALUES('a','s',1,1,0,0,'{}','f'),('b','s',2,0,0,0,'{}','f')");
  // The job "hidden" has no field that sets it apart; only this visibility keeps it from the
  // count.
  install_visibility({"hidden"});
  EXPECT_EQ(counted(),
            R"({"agent_pending":1,"failed":1,"interrupted":1,"queued":1,"total":3,"unspoken":3})");
}

TEST_F(MessageCounting, TheCacheLastsUntilAWriteOrTheFirstExpiry) {
  install_visibility({});
  put_all({message("a", 1)});
  EXPECT_EQ(counts().pending, 1u);
  // The baseline is taken after the first count, so each difference below is the work of a single
  // later count.
  const int first = projections();
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), first);  // nothing read

  // This connection writes.
  put_all({message("b", 2)});
  EXPECT_EQ(counts().pending, 2u);
  EXPECT_EQ(projections(), first + 1);  // only the job written

  // Another connection writes the same file.
  const int second = projections();
  {
    // The inner block ends the other connection before the count is asked for. Its write marks b
    // as handled, which takes pending from 2 back to 1.
    auto other = tovu::testing::raw_connection(file());
    tovu::testing::exec(other, "UPDATE jobs SET data=json_set(data,'$.handled',json('true')) WHERE id='b'");
  }
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), second + 1);

  // The earliest expiry passes without any write.
  Job soon = message("soon", 3);
  // The margin must outlast the two counts that follow: they have to see a and soon as pending, 2
  // in all, before the expiry passes.
  soon.expires_at = tovu::domain::model::now_ms() + 150;
  put_all({soon});
  EXPECT_EQ(counts().pending, 2u);
  EXPECT_EQ(counts().next_expiry, soon.expires_at);
  // Waits until the clock is beyond the expiry, one step more than needed, since a job is already
  // out in the very millisecond it expires.
  while (tovu::domain::model::now_ms() <= *soon.expires_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The counters are summed again from the projected jobs; no job changed,
  // so none is projected again.
  const int third = projections();
  EXPECT_EQ(counts().pending, 1u);
  EXPECT_EQ(projections(), third);
}

// A count that fails must not overwrite the last good one, and must not hand it out in place of
// the error either.
TEST_F(MessageCounting, AnUnreadableJobFailsTheCallAndKeepsTheCache) {
  put_all({message("a", 1)});
  const auto before = counts();
  // Written as plain SQL because the document is malformed on purpose: its id is a number and the
  // other fields are absent.
  sql(R"(INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES('broken','src','queued',1,1,'{"id":1}'))");
  EXPECT_FALSE(await(db().message_counts()));
  {
    // The lock is held for this block only, long enough to compare the entry and clear it. It must
    // be released before the next count, which uses the same cache.
    auto held = db().counts_cache()->entry.lock();
    ASSERT_TRUE(held && **held);
    // The entry still holds the counts from before the broken row, unchanged by the failed call.
    EXPECT_EQ((**held)->counts, before);
    **held = std::nullopt;
  }
  // Also when every job is counted again, as after a start.
  **db().counts_cache()->correction.lock() = std::nullopt;
  EXPECT_FALSE(await(db().message_counts()));
}

// The counted fields follow every way a job row is written, by this
// connection or another one, and a count from every job agrees with one
// that parses every job (both fail for a job whose fields have the wrong
// type, which is read whole).
TEST_F(MessageCounting, TheCountedFieldsFollowEveryWriteOfAJob) {
  // An hour ahead, so no expiry passes while the test runs; otherwise two counts made at different
  // moments could rightly differ.
  const std::int64_t later = tovu::domain::model::now_ms() + 3'600'000;
  Job expiring = message("expiring", 2);
  expiring.status = "failed";
  expiring.expires_at = later;
  put_all({message("a", 1), message("b", 1), expiring});
  // Replaces a row by an edited copy of itself under the same id. SQLite runs delete triggers for
  // the row replaced only with recursive triggers on, so the kept fields and states must come out
  // right even when just the insert is seen. `edit` is the path and value list for json_set.
  const auto rewritten = [](const char* id, const char* edit) {
    return std::string("INSERT OR REPLACE INTO jobs(id,source_id,status,created_at,ready_at,data) SELECT "
                       "id,source_id,status,created_at,ready_at,json_set(data,") +
           edit + ") FROM jobs WHERE id='" + id + "'";
  };
  // The cases run in this order on one file, each starting from what the last one left: "renamed"
  // turns b into d, and later cases edit d. A case moved or removed changes the meaning of those
  // after it.
  const struct {
    const char* change;
    std::string sql;  // on another connection; none: the job below written
    std::optional<Job> job = std::nullopt;
    bool readable = true;
  } cases[] = {
      {"a new job", "", message("c", 3)},
      {"a job written again", "", [] {
         // Status and flag change in one write: a becomes interrupted but also handled, so it
         // stays in the total and leaves the pending jobs.
         Job job = message("a", 1);
         job.status = "interrupted";
         job.handled = true;
         return job;
       }()},
      {"a field set in place", "UPDATE jobs SET data=json_set(data,'$.archived',json('true')) WHERE id='b'"},
      {"another column only", "UPDATE jobs SET status='queued',ready_at=9 WHERE id='b'"},
      {"an expiry set", "UPDATE jobs SET data=json_set(data,'$.expires_at'," + std::to_string(later + 5) +
                            ") WHERE id='c'"},
      {"deleted", "UPDATE jobs SET data=json_set(data,'$.deleted',json('true')) WHERE id='c'"},
      {"deleted no more", "UPDATE jobs SET data=json_set(data,'$.deleted',json('false')) WHERE id='c'"},
      {"made a replay copy", "UPDATE jobs SET data=json_set(data,'$.replay_of','a') WHERE id='b'"},
      {"a replay copy no more", "UPDATE jobs SET data=json_set(data,'$.replay_of',NULL) WHERE id='b'"},
      {"renamed", "UPDATE jobs SET id='d' WHERE id='b'"},
      {"replaced by a deleted job", rewritten("d", "'$.deleted',json('true')")},
      {"replaced by a live job", rewritten("d", "'$.deleted',json('false'),'$.status','paused'")},
      {"a status that is a number", "UPDATE jobs SET data=json_set(data,'$.status',5) WHERE id='c'", {}, false},
      {"a status again", "UPDATE jobs SET data=json_set(data,'$.status','queued') WHERE id='c'"},
      {"a flag that is a number", "UPDATE jobs SET data=json_set(data,'$.handled',1) WHERE id='c'", {}, false},
      {"a flag again", "UPDATE jobs SET data=json_set(data,'$.handled',json('false')) WHERE id='c'"},
      {"an expiry that is a fraction", "UPDATE jobs SET data=json_set(data,'$.expires_at',1.5) WHERE id='c'", {},
       false},
      {"an expiry that is a text", "UPDATE jobs SET data=json_set(data,'$.expires_at','1') WHERE id='c'", {},
       false},
      {"no expiry", "UPDATE jobs SET data=json_set(data,'$.expires_at',NULL) WHERE id='c'"},
      {"in a briefing", "INSERT INTO briefing_members VALUES('expiring','c','episode',0)"},
      {"a member written again", "UPDATE jobs SET data=json_set(data,'$.status','paused') WHERE id='c'"},
      {"a member's briefing written", "UPDATE jobs SET data=json_set(data,'$.status','queued') WHERE id='expiring'"},
      {"another member taken in its place", "UPDATE briefing_members SET original_job_id='d' WHERE "
                                            "original_job_id='c'"},
      {"a member replaced", "INSERT OR REPLACE INTO jobs(id,source_id,status,created_at,ready_at,data) SELECT "
                            "id,source_id,status,created_at,ready_at,json_set(data,'$.handled',json('true')) FROM "
                            "jobs WHERE id='d'"},
      {"out of the briefing", "DELETE FROM briefing_members WHERE original_job_id='d'"},
      {"in a briefing again", "INSERT INTO briefing_members VALUES('expiring','d','episode',0),"
                              "('expiring','c','episode',1)"},
      {"its briefing removed", "PRAGMA foreign_keys=ON; DELETE FROM jobs WHERE id='expiring'"},
      {"a member of another briefing", "INSERT INTO briefing_members VALUES('a','c','episode',0)"},
      // A member is not counted, whatever its fields.
      {"a member with a status that is a number", "UPDATE jobs SET data=json_set(data,'$.status',5) WHERE id='c'"},
      {"no briefings", "UPDATE jobs SET data=json_set(data,'$.status','queued') WHERE id='c'; "
                       "DELETE FROM briefing_members"},
      {"removed", "DELETE FROM jobs WHERE id='a'"},
      {"all removed", "DELETE FROM jobs"},
  };
  for (const auto& c : cases) {
    if (c.job) {
      put(*c.job);
    } else {
      // Runs on a connection of its own. SQLite keeps foreign_keys per connection, which is why
      // the case that removes the briefing switches it on in its own text.
      tovu::testing::exec_file(file(), c.sql);
    }
    // Both kept tables are checked before any recount, straight after the write, with the name of
    // the case in the message.
    EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead)) << c.change;
    EXPECT_EQ(rows(tovu::testing::kCountStatesKept), rows(tovu::testing::kCountStatesRead)) << c.change;
    auto [fields, parsed] = recounted();
    expect_same(fields, parsed, c.change);
    // Agreement alone would also hold if both counts failed, so each case states whether the count
    // succeeds. A numeric status fails it for c as a counted job, but not while c is a briefing
    // member.
    EXPECT_EQ(fields.has_value(), c.readable) << c.change;
  }
  // With all jobs gone the fields table has to be empty, while a row of the states table may
  // remain as long as its number is back at zero.
  EXPECT_EQ(value("SELECT count(*) FROM job_count_fields"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM job_count_states WHERE n<>0"), "0");
}

// A file from before the counted fields, written by the program of then,
// counts the same once reopened; so does one whose jobs table lost a
// trigger (made again without it): the table is filled anew at the opening.
// One with the update trigger of an earlier build has it replaced.
TEST_F(MessageCounting, AFileFromBeforeTheCountedFieldsCountsTheSameOnceReopened) {
  const std::int64_t later = tovu::domain::model::now_ms() + 3'600'000;
  Job failed = message("failed", 1);
  failed.status = "failed";
  failed.expires_at = later;
  Job handled = message("handled", 1);
  handled.handled = true;
  Job deleted = message("deleted", 1);
  deleted.deleted = true;
  Job replay = message("replay", 1);
  replay.replay_of = "failed";
  put_all({failed, handled, deleted, replay, message("queued", 2), message("member", 2)});
  sql("INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
      "VALUES('queued','member','episode',0)");
  // The total of 3 is failed, handled and queued; the deleted job, the replay copy and the member
  // are left out. The handled job is in the total but not unspoken, which gives 2.
  EXPECT_EQ(counted(), R"({"failed":1,"queued":1,"total":3,"unspoken":2})");
  // These edits reach the jobs table without the counted fields being kept, so only a refill at
  // the opening can know of them. The copy also gets its new id inside the document, so that
  // column and document agree.
  reopen(std::string(tovu::testing::kWithoutCountedFields) +
         "UPDATE jobs SET data=json_set(data,'$.status','interrupted') WHERE id='queued';"
         "UPDATE jobs SET data=json_set(data,'$.deleted',json('false')) WHERE id='deleted';"
         "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) SELECT 'copy',source_id,status,"
         "created_at,ready_at,json_set(data,'$.id','copy') FROM jobs WHERE id='failed';");
  EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead));
  // The failed job and its copy make 2 failed, the job named queued is now interrupted, and the
  // one no longer deleted counts as queued. With the handled job that is 5 in total, 4 of them
  // unspoken.
  EXPECT_EQ(counted(), R"({"failed":2,"interrupted":1,"queued":1,"total":5,"unspoken":4})");
  auto [fields, parsed] = recounted();
  expect_same(fields, parsed, "reopened");
  // A second opening keeps the table as the triggers left it.
  put(message("new", 3));
  // Nothing is written between closing and opening, so any difference could only come from the
  // opening itself. The new job adds one to queued, total and unspoken.
  reopen();
  EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead));
  EXPECT_EQ(counted(), R"({"failed":2,"interrupted":1,"queued":2,"total":6,"unspoken":5})");

  // The job is archived while no update trigger exists, so the kept row is out of date until the
  // opening fills the table again. Failed goes from 2 to 1 and unspoken from 5 to 4; the total
  // keeps archived jobs and stays 6.
  reopen("DROP TRIGGER job_count_fields_update;"
         "UPDATE jobs SET data=json_set(data,'$.archived',json('true')) WHERE id='failed';");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name='job_count_fields_update'"), "1");
  EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead));
  EXPECT_EQ(counted(), R"({"failed":1,"interrupted":1,"queued":2,"total":6,"unspoken":4})");

  // The update trigger of an earlier build (a delete and an insert on every
  // write) is replaced at the opening; what it wrote meanwhile stays.
  reopen("DROP TRIGGER job_count_fields_update;"
         "CREATE TRIGGER job_count_fields_update AFTER UPDATE OF id,data ON jobs BEGIN "
         "DELETE FROM job_count_fields WHERE id IN (OLD.id,NEW.id); INSERT INTO job_count_fields SELECT NEW.id,"
         "json_extract(NEW.data,'$.status'),COALESCE(json_extract(NEW.data,'$.handled'),0),"
         "COALESCE(json_extract(NEW.data,'$.archived'),0),json_extract(NEW.data,'$.expires_at'),"
         "COALESCE(json_type(NEW.data,'$.status')='text' AND COALESCE(json_type(NEW.data,'$.handled'),'false') IN "
         "('true','false') AND COALESCE(json_type(NEW.data,'$.archived'),'false') IN ('true','false') AND "
         "COALESCE(json_type(NEW.data,'$.expires_at'),'null') IN ('integer','null'),0) WHERE NEW.id IS NOT NULL "
         "AND COALESCE(json_extract(NEW.data,'$.deleted'),0)=0 AND json_extract(NEW.data,'$.replay_of') IS NULL; "
         "END;"
         "UPDATE jobs SET data=json_set(data,'$.archived',json('false')) WHERE id='failed';");
  // The two versions of the trigger share a name, so they are told apart by their text: only the
  // newer one has an ON CONFLICT clause.
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name='job_count_fields_update' AND sql LIKE "
                  "'%ON CONFLICT%'"),
            "1");
  EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead));
  EXPECT_EQ(counted(), R"({"failed":2,"interrupted":1,"queued":2,"total":6,"unspoken":5})");
  // A write after the replacement, to show that the new trigger works on rows the old one left. A
  // paused job is no longer failed but still unspoken, so failed drops to 1 and unspoken stays 5.
  sql("UPDATE jobs SET data=json_set(data,'$.status','paused') WHERE id='failed'");
  EXPECT_EQ(rows(tovu::testing::kCountedFieldsKept), rows(tovu::testing::kCountedFieldsRead));
  EXPECT_EQ(counted(), R"({"failed":1,"interrupted":1,"queued":2,"total":6,"unspoken":5})");
  // Opened again, it stays.
  reopen();
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name='job_count_fields_update' AND sql LIKE "
                  "'%ON CONFLICT%'"),
            "1");
}

// A file from before the kept states, or one that lost a trigger of
// theirs, gets them counted anew at the opening, whatever was written
// meanwhile; an opening of a file that keeps them leaves them as they are.
TEST_F(MessageCounting, AFileFromBeforeTheKeptStatesCountsTheSameOnceReopened) {
  // Far enough ahead that the expiring job counts as live in every check of this test.
  const std::int64_t later = tovu::domain::model::now_ms() + 3'600'000;
  Job expiring = message("expiring", 1);
  expiring.status = "interrupted";
  expiring.expires_at = later;
  Job handled = message("handled", 1);
  handled.handled = true;
  put_all({expiring, handled, message("queued", 2), message("member", 2), message("briefing", 3)});
  sql("INSERT INTO briefing_members VALUES('briefing','member','episode',0)");
  // The four counted jobs are expiring, handled, queued and briefing; the member is left out.
  // Queued and briefing are the two queued ones, and handled is the one not unspoken.
  EXPECT_EQ(counted(), R"({"interrupted":1,"queued":2,"total":4,"unspoken":3})");
  // Each edit changes which state a job belongs to while no states are kept. Swapping the members
  // brings `member` back into the count and takes `handled` out of it.
  reopen(std::string(tovu::testing::kWithoutCountStates) +
         "UPDATE jobs SET data=json_set(data,'$.status','failed') WHERE id='queued';"
         "DELETE FROM briefing_members; INSERT INTO briefing_members VALUES('briefing','handled','episode',0);"
         "UPDATE jobs SET data=json_set(data,'$.status',5) WHERE id='member';");
  EXPECT_EQ(rows(tovu::testing::kCountStatesKept), rows(tovu::testing::kCountStatesRead));
  // As a briefing member its numeric status would not have mattered; out of the briefing it is
  // counted, so the call fails until the next line gives it a text.
  EXPECT_FALSE(await(db().message_counts()));  // the member with a number for its status is read
  sql("UPDATE jobs SET data=json_set(data,'$.status','paused') WHERE id='member'");
  EXPECT_EQ(counted(), R"({"failed":1,"interrupted":1,"queued":1,"total":4,"unspoken":4})");
  auto [fields, parsed] = recounted();
  expect_same(fields, parsed, "reopened");

  // The one trigger dropped is that for removed members, and all members are then removed unseen.
  // `handled` counts again, so the total goes from 4 to 5, while unspoken stays 4 because the job
  // is handled.
  reopen("DROP TRIGGER job_count_states_member_delete; DELETE FROM briefing_members;");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name='job_count_states_member_delete'"), "1");
  EXPECT_EQ(rows(tovu::testing::kCountStatesKept), rows(tovu::testing::kCountStatesRead));
  EXPECT_EQ(counted(), R"({"failed":1,"interrupted":1,"queued":1,"total":5,"unspoken":4})");

  // A row for a status that no job has would be lost if the opening counted the states anew. Its
  // survival shows that a complete file is left alone; with zeros in it, it adds nothing to the
  // counters.
  reopen("INSERT INTO job_count_states VALUES('planted',0,0)");
  EXPECT_EQ(value("SELECT count(*) FROM job_count_states WHERE status='planted'"), "1");
}

// Callers that await a count at once, its correction made anew in steps
// (one job a step), share the one walk: each job is projected once, and
// each caller gets the counts of every job.
TEST_F(MessageCounting, CallersAwaitingACountAtOnceShareOneWalk) {
  const std::int64_t later = tovu::domain::model::now_ms() + 3'600'000;
  const char* statuses[] = {"queued", "failed", "interrupted", "completed", "paused"};
  std::vector<Job> jobs;
  // Gives six jobs of each status. Jobs 0, 7, 14, 21 and 28 expire, job-0 first at `later` itself,
  // so the walk has an earliest expiry to find among several.
  for (int i = 0; i < 30; ++i) {
    Job job = message("job-" + std::to_string(i), i);
    job.status = statuses[i % 5];
    if (i % 7 == 0) job.expires_at = later + i;
    jobs.push_back(std::move(job));
  }
  put_all(jobs);
  install_visibility({"job-3", "job-11", "job-12"});
  // Taken before the cache is cleared and before the baseline of projections, so its own reading
  // of the jobs is not held against the walk.
  auto reference = on_thread([](tovu::storage::db::Connection& c) { return queries::recount_messages(c); });
  ASSERT_TRUE(reference) << reference.error().message;
  **db().counts_cache()->entry.lock() = std::nullopt;
  **db().counts_cache()->correction.lock() = std::nullopt;
  // With no time allowed for a step, the walk is cut up as finely as it can be and the other
  // callers get a chance to arrive in the middle of it. Must be set before they start.
  db().counts_cache()->step_budget_us = 0;
  const int before = projections();
  // Sized in full before any thread starts: each thread keeps a reference to its element, which
  // would dangle if the vector grew. Each writes only its own element, so no lock is needed before
  // the joins.
  std::vector<tovu::Result<queries::MessageCounts>> answers(4);
  {
    std::vector<std::thread> callers;
    for (auto& answer : answers) {
      callers.emplace_back([this, &answer] { answer = await(db().message_counts()); });
    }
    for (auto& caller : callers) caller.join();
  }
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(compact(answer->to_json()), compact(reference->to_json()));
    EXPECT_EQ(answer->pending, reference->pending);
    EXPECT_EQ(answer->next_expiry, reference->next_expiry);
  }
  // Four separate walks would project up to 120 times. Jobs that the visibility hides are
  // projected too, since that is how they are found to be hidden, so the number is 30 and not 27.
  EXPECT_EQ(projections() - before, 30);
}

// A child that writes jobs and briefing members in transactions of a few
// writes each, telling the parent after each commit, until it is killed.
pid_t start_writing_child(const std::filesystem::path& file, int& progress) {
  // Returns in the parent only, with the child's pid, or a negative one if the fork failed. The
  // child goes on below and never returns into the test: it leaves by _exit or by being killed.
  int tell = -1;
  if (const pid_t pid = tovu::testing::fork_telling(progress, tell); pid != 0) return pid;
  namespace db = tovu::storage::db;
  // The child opens a connection of its own, as an SQLite connection must not be carried across a
  // fork.
  auto connection = db::Connection::open(file, db::OpenMode::read_write_create);
  // Uses _exit so that the child ends without running the exit handlers it inherited from the test
  // program.
  if (!connection || !db::apply_schema(*connection, file, true, {})) ::_exit(1);
  // A fixed seed gives the same sequence of choices on every run; what varies is the point at
  // which the parent stops it.
  std::mt19937 random(5);
  // Gives a number from 0 to n-1, so n must be above zero.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* statuses[] = {"pending_summary", "queued", "failed", "interrupted", "completed", "paused"};
  const std::int64_t now = tovu::domain::model::now_ms();
  for (;;) {
    // The four writes are committed together or not at all, so a kill in the middle must leave
    // neither the jobs nor their kept states half changed.
    auto written = db::transaction(*connection, [&]() -> tovu::Result<void> {
      for (int n = 0; n < 4; ++n) {
        const std::string id = "job-" + std::to_string(pick(40));
        // One choice in five adds a briefing member, one deletes a job, and the other three write
        // a job, so the table tends to fill despite the deletions.
        switch (pick(5)) {
          case 0:
            // Adds the member only when both jobs exist at that moment, and passes over a
            // duplicate, so a random pair does not end the child with an error.
            if (auto done = db::execute(*connection,
                                        "INSERT OR IGNORE INTO briefing_members SELECT ?1,?2,'episode',0 WHERE "
                                        "EXISTS(SELECT 1 FROM jobs WHERE id=?1) AND EXISTS(SELECT 1 FROM jobs "
                                        "WHERE id=?2)",
                                        {"job-" + std::to_string(pick(40)), id});
                !done) {
              return done;
            }
            break;
          case 1:
            if (auto done = db::execute(*connection, "DELETE FROM jobs WHERE id=?1", {id}); !done) return done;
            break;
          default: {
            Job job = tovu::testing::pending_job(id);
            job.status = statuses[pick(6)];
            job.handled = pick(4) == 0;
            // A third of the jobs get an expiry, either a minute ago or an hour ahead, so both
            // expired and live ones are among the rows.
            if (pick(3) == 0) job.expires_at = now + (pick(2) ? -60'000 : 3'600'000);
            if (auto done = db::write_job(*connection, job); !done) return done;
          }
        }
      }
      return {};
    });
    // The byte is sent only after the transaction has succeeded, so the parent knows of at least
    // as many commits as it has read bytes.
    if (!written) ::_exit(1);
    (void)!::write(tell, "c", 1);
  }
}

TEST_F(MessageCounting, AWriterKilledAtAnyPointLeavesTheKeptStatesRight) {
  // One commit stops the child on a nearly empty file; 23 and 140 let rows be replaced, deleted
  // and taken into briefings many times first.
  for (const int commits : {1, 23, 140}) {
    SCOPED_TRACE("killed after " + std::to_string(commits) + " commits");
    tovu::testing::close_database(*handle_);
    // The -wal and -shm files belong to the database file and have to go with it, or SQLite could
    // find the log of the last round beside a new file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file().native() + suffix);
    // Opened once to create the file with its schema, then closed again so that this database is
    // not in use when the process forks.
    handle_.emplace(tovu::testing::open_database(file()));
    tovu::testing::close_database(*handle_);
    int progress = -1;
    const pid_t child = start_writing_child(file(), progress);
    ASSERT_GT(child, 0);
    char byte = 0;
    // Each read waits for one commit, so the kill cannot come before the given number of them.
    for (int i = 0; i < commits; ++i) ASSERT_EQ(::read(progress, &byte, 1), 1);
    // The product is taken before the remainder, giving waits of 300, 918 and 126 microseconds for
    // 1, 23 and 140 commits. The kill thus falls at different points of the transactions that
    // follow.
    std::this_thread::sleep_for(std::chrono::microseconds(300 * commits % 997));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(progress);
    // Comes after waitpid, when the child is gone and its file locks with it. Opening the file
    // lets SQLite recover what was committed and drop the transaction that was cut off.
    handle_.emplace(tovu::testing::open_database(file()));
    EXPECT_EQ(rows(tovu::testing::kCountStatesKept), rows(tovu::testing::kCountStatesRead));
    // Two empty lists would agree as well, so the comparison above means something only if jobs
    // are left in the file.
    EXPECT_NE(value("SELECT count(*) FROM jobs"), "0");
    auto [fields, parsed] = recounted();
    expect_same(fields, parsed, "after the kill");
  }
}

}  // namespace
