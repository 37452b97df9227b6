// The rebuild of the search index for a new layout: the open that finds an
// older layout answers before a job is indexed, every search on the way
// answers what the finished index answers and never finds a masked code
// (taking its candidates among the jobs not yet indexed from the older
// rows when they cover every job, else from every job's data),
// the steps index every job once, newest first, a first page on the way
// holds the newest jobs that hold the text however many jobs stand before
// them, and a rebuild cut by a kill is finished by the next start, the
// database thread taking its steps between requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/json/write.h"
#include "domain/query/queries.h"
#include "storage/child_process.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/queries/list.h"
#include "storage/db/rows.h"
#include "storage/db/schema.h"
#include "storage/db/search.h"
#include "storage/db/store_fixture.h"
#include "support/capture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::Result;

constexpr int kMails = 60;
const char* const kCities[] = {"Lisbon", "Porto", "Bergen", "Tartu"};

// Every fifth mail is a sign-in code, kept for its event.
bool coded(int n) { return n % 5 == 2; }
std::string code_of(int n) { return std::to_string(730000 + n); }

jobs::EventRecord mail_event(int n) {
  auto event = tovu::testing::event_record("e" + std::to_string(n), 1000 + n);
  event.source = "Mail";
  event.source_kind = "webhook";
  if (coded(n)) {
    event.title = "Sign in to Example";
    event.body = "Hello Anna,\n\nYour verification code is " + code_of(n) +
                 ". It expires in 10 minutes.\n\nDo not share it with anyone.\n\nExample Security\n\n--\n"
                 "You receive this mail because you signed in.";
  } else {
    event.title = "Your order REF-" + std::to_string(n) + " has shipped";
    event.body = "Hello Anna,\n\nYour parcel left our warehouse in " + std::string(kCities[n % 4]) +
                 ". Track it with the reference REF-" + std::to_string(n) +
                 ".\n\nIf you did not expect it, reply to this mail.\n\nBest regards,\nThe Example Shop team\n\n--\n"
                 "Example Shop · Unsubscribe";
  }
  return event;
}

jobs::Job mail_job(int n) {
  auto job = tovu::testing::pending_job("job-" + std::to_string(n));
  job.source_name = "Mail";
  job.created_at = job.updated_at = 1000 + n;
  const auto event = mail_event(n);
  job.title = event.title;
  job.text = coded(n) ? "A sign-in code from Example." : "Your parcel is on its way.";
  job.original_text = event.body;
  job.event_ids = {event.id};
  return job;
}

// The history as the build before the masked index left it: its rows hold
// the codes as the mails do, its markers have no codes, its layout is "5",
// and the codes are kept for their events.
void write_older_history(const std::filesystem::path& file) {
  auto database = tovu::testing::open_database(file);
  auto written = database.call_blocking([](db::Connection& c) {
    return db::transaction(c, [&]() -> Result<void> {
      for (int n = 0; n < kMails; ++n) {
        const auto event = mail_event(n);
        if (auto put = db::execute_bound(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                         {event.id, event.source_id, event.created_at, event.to_text()});
            !put) {
          return put;
        }
        auto job = mail_job(n);
        job.deleted = n == kMails - 1;
        if (auto put = db::write_job(c, job); !put) return put;
      }
      return c.execute_batch(
          "CREATE TABLE older AS SELECT rowid AS row, job_id, digest FROM jobs_fts_indexed;"
          "DROP TABLE jobs_fts_indexed;"
          "CREATE TABLE jobs_fts_indexed(job_id TEXT PRIMARY KEY, digest TEXT);"
          "INSERT INTO jobs_fts_indexed(rowid, job_id, digest) SELECT row, job_id, digest FROM older;"
          "DROP TABLE older;"
          "UPDATE meta SET value='5' WHERE key='fts5_index_version';");
    });
  });
  ASSERT_TRUE(written) << written.error().message;
  for (int n = 0; n < kMails; ++n) {
    if (!coded(n)) continue;
    auto kept = database.call_blocking([n](db::Connection& c) {
      return db::execute(c, "INSERT INTO event_withheld_codes(event_id,codes) VALUES(?1,?2)",
                         {"e" + std::to_string(n), "[\"" + code_of(n) + "\"]"});
    });
    ASSERT_TRUE(kept) << kept.error().message;
  }
  tovu::testing::close_database(database);
}

// The terms a user may search for and the jobs each finds: the codes, whole
// or in part, are found nowhere.
std::map<std::string, std::string> expected_answers() {
  std::map<std::string, std::string> answers;
  const auto add = [&](const std::string& term, auto found) {
    std::string ids;
    for (int n = kMails - 2; n >= 0; --n) {  // newest first; the last mail is deleted
      if (found(n)) ids += "job-" + std::to_string(n) + " ";
    }
    answers[term] = ids;
  };
  add(code_of(7), [](int) { return false; });
  add("3001", [](int) { return false; });
  add("73", [](int) { return false; });
  add("verification code is", [](int n) { return coded(n); });
  add("parcel", [](int n) { return !coded(n); });
  add("ref-18", [](int n) { return n == 18; });
  add("bergen", [](int n) { return !coded(n) && n % 4 == 2; });
  add("best regards", [](int n) { return !coded(n); });
  return answers;
}

// The page's job ids for the term, as messages.list answers it.
std::string found(db::Connection& connection, const std::string& term, std::uint64_t limit = 100) {
  tovu::domain::query::MessageQuery query;
  query.search = term;
  query.limit = limit;
  auto page = db::queries::list_page(connection, query, 1'000'000);
  if (!page) return "<failed: " + page.error().message + ">";
  std::string ids;
  for (const auto& item : page->items) {
    ids += item.id + " ";
    if (tovu::json::write_compact(item.to_json()).find("7300") != std::string::npos) ids += "<code shown> ";
  }
  return ids;
}

std::string scalar(db::Connection& connection, const std::string& sql) {
  auto value = db::query_text(connection, "SELECT CAST((" + sql + ") AS TEXT)");
  if (!value) return "<failed: " + value.error().message + ">";
  return value->value_or("<none>");
}

// The parts of a job's text are found through their index on the current
// table (not the retired one, which took the index's name with it), so
// that replacing a job's row reads no other row of jobs_fts.
void expect_parts_index(db::Connection& connection) {
  EXPECT_EQ(scalar(connection, "SELECT tbl_name FROM sqlite_master WHERE type='index' AND name='jobs_fts_parts_job'"),
            "jobs_fts_parts");
}

// Every job that is not deleted has one marker and one row, which holds its
// indexed text; FTS5 finds both indexes sound.
void expect_whole_index(db::Connection& connection) {
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts_indexed"), std::to_string(kMails - 1));
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts"), std::to_string(kMails - 1));
  for (int n = 0; n < kMails - 1; ++n) {
    auto job = db::job_from(connection, "job-" + std::to_string(n));
    ASSERT_TRUE(job) << job.error().message;
    auto content = db::search::indexed_content(connection, *job);
    ASSERT_TRUE(content) << content.error().message;
    auto stored = db::query_nullable_text(
        connection, "SELECT f.content FROM jobs_fts f JOIN jobs_fts_indexed i ON i.rowid=f.rowid WHERE i.job_id=?1",
        {std::string_view(job->id)});
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ(stored->value_or("<no row>"), *content) << job->id;
  }
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts WHERE content LIKE '%7300%'"), "0");
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'retired%'"), "0");
  expect_parts_index(connection);
  EXPECT_TRUE(connection.execute_batch("INSERT INTO jobs_fts(jobs_fts) VALUES('integrity-check');"
                                       "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check');"));
}

db::Connection open_raw(const std::filesystem::path& file) {
  auto connection = db::Connection::open(file, db::OpenMode::read_write_create);
  if (!connection) throw std::runtime_error(connection.error().message);
  return std::move(*connection);
}

class LayoutRebuild : public ::testing::Test {
 protected:
  void SetUp() override { write_older_history(file()); }
  std::filesystem::path file() const { return dir_.path() / "tovu.sqlite"; }
  tovu::testing::TempDir dir_;
};

TEST_F(LayoutRebuild, SearchesOnTheWayAnswerAsTheFinishedIndex) {
  tovu::testing::LogCapture log;
  db::Connection connection = open_raw(file());
  ASSERT_TRUE(db::apply_schema(connection, file(), true, {}));
  // The open retires the older rows and indexes nothing itself; the
  // older rows, which cover every job, tell the searches on the way which
  // jobs not yet indexed to test.
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts_indexed"), "0");
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts"), "0");
  EXPECT_EQ(scalar(connection, "SELECT value FROM meta WHERE key='fts5_index_version'"), "7");
  EXPECT_EQ(scalar(connection, "SELECT value FROM meta WHERE key='fts5_index_retired'"), "5");
  expect_parts_index(connection);
  const auto answers = expected_answers();
  db::search::RebuildCursor cursor;
  int steps = 0;
  for (;;) {
    // One job a step: states all along the way are searched, and a text
    // that few jobs hold reads the data of none of the jobs not yet indexed.
    if (steps < 3 || steps % 7 == 0) {
      for (const auto& [term, ids] : answers) EXPECT_EQ(found(connection, term), ids) << term << " after " << steps;
      for (const char* term : {"bergen", "73", "ref-18"}) {
        auto filter = db::search::text_filter(connection, term, 8);
        ASSERT_TRUE(filter && *filter);
        EXPECT_TRUE((*filter)->unindexed);
        EXPECT_FALSE((*filter)->reads_data) << term;
      }
    }
    auto more = db::search::rebuild_step(connection, cursor, std::chrono::milliseconds(0));
    ASSERT_TRUE(more) << more.error().message;
    ++steps;
    if (!*more) break;
    // A job written on the way is indexed by its write, and not again by
    // the rebuild (which goes newest first); one edited on the way without
    // a change of what is indexed is left to the rebuild, and found by the
    // searches on the way as before.
    if (steps == 20) {
      ASSERT_TRUE(db::write_job(connection, mail_job(5)));
      const jobs::Job before = mail_job(2);
      jobs::Job edited = before;
      edited.status = "queued";
      edited.wait_reason = "waiting";
      ASSERT_TRUE(db::write_job_edit(connection, before, edited));
      EXPECT_EQ(scalar(connection, "SELECT count(*) FROM jobs_fts_indexed WHERE job_id='job-2'"), "0");
    }
  }
  EXPECT_EQ(steps, kMails - 1);  // the other jobs that are not deleted, then the step that ends it
  for (const auto& [term, ids] : answers) EXPECT_EQ(found(connection, term), ids) << term << " at the end";
  expect_whole_index(connection);
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM meta WHERE key='fts5_index_retired'"), "0");
  auto pending = db::search::rebuild_pending(connection);
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
  // The line counts the jobs the rebuild itself indexed; the retired
  // tables' removal, which comes after it, is told once, when they are gone.
  const auto lines = log.lines();
  const auto rebuilt =
      std::find(lines.begin(), lines.end(), "SEARCH_INDEX_REBUILT reason=layout jobs=" + std::to_string(kMails - 2));
  ASSERT_NE(rebuilt, lines.end());
  EXPECT_EQ(std::count(rebuilt, lines.end(), *rebuilt), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEARCH_INDEX_RETIRED_REMOVED"), 1);
  EXPECT_NE(std::find(rebuilt, lines.end(), "SEARCH_INDEX_RETIRED_REMOVED"), lines.end());
  // The next open rebuilds nothing.
  connection.close();
  connection = open_raw(file());
  ASSERT_TRUE(db::apply_schema(connection, file(), true, {}));
  pending = db::search::rebuild_pending(connection);
  ASSERT_TRUE(pending);
  EXPECT_FALSE(*pending);
  EXPECT_EQ(log.lines().size(), lines.size());
}

// A child that opens the history and takes the rebuild's steps, one job a
// step, telling the parent after the open and after each step; it waits
// once the rebuild is done.
pid_t start_rebuilding_child(const std::filesystem::path& file, int& progress) {
  int tell = -1;
  if (const pid_t pid = tovu::testing::fork_telling(progress, tell); pid != 0) return pid;
  auto connection = db::Connection::open(file, db::OpenMode::read_write_create);
  if (!connection || !db::apply_schema(*connection, file, true, {})) ::_exit(1);
  db::search::RebuildCursor cursor;
  for (;;) {
    (void)!::write(tell, "s", 1);
    auto more = db::search::rebuild_step(*connection, cursor, std::chrono::milliseconds(0));
    if (!more) ::_exit(1);
    if (!*more) break;
  }
  for (;;) ::pause();
}

TEST_F(LayoutRebuild, AStartAfterAKillFinishesTheRebuild) {
  // Killed right after the open's transaction, after some steps, and
  // close to the end.
  for (const int steps : {1, 9, kMails - 3}) {
    SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
    std::filesystem::remove(file());
    std::filesystem::remove(file().native() + "-wal");
    std::filesystem::remove(file().native() + "-shm");
    write_older_history(file());
    int progress = -1;
    const pid_t child = start_rebuilding_child(file(), progress);
    ASSERT_GT(child, 0);
    char byte = 0;
    for (int i = 0; i < steps; ++i) ASSERT_EQ(::read(progress, &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(progress);
    {
      db::Connection look = open_raw(file());
      EXPECT_NE(scalar(look, "SELECT value FROM meta WHERE key='fts5_index_rebuild'"), "<none>");
      EXPECT_LT(std::stoi(scalar(look, "SELECT count(*) FROM jobs_fts_indexed")), kMails - 1);
    }

    tovu::testing::LogCapture log;
    auto database = tovu::testing::open_database(file());
    // The open answers with the rebuild under way; the thread finishes it
    // between requests, while searches answer as the finished index does.
    EXPECT_TRUE(database.search_index_rebuilding());
    for (const auto& [term, ids] : expected_answers()) {
      auto page = database.call_blocking(
          [term = term](db::Connection& c) -> Result<std::string> { return found(c, term); });
      ASSERT_TRUE(page);
      EXPECT_EQ(*page, ids) << term;
    }
    ASSERT_TRUE(tovu::testing::wait_for_search_index(database));
    auto checked = database.call_blocking([](db::Connection& c) -> Result<void> {
      expect_whole_index(c);
      return {};
    });
    ASSERT_TRUE(checked);
    tovu::testing::close_database(database);
    const auto lines = log.lines();
    // The count goes on across the kill.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "SEARCH_INDEX_REBUILT reason=layout jobs=" + std::to_string(kMails - 1)),
              1);
  }
}

// Many jobs as an older build left them, none of them indexed in this
// layout: the job n is created at 1000 + n, and the jobs in `holding` hold
// "Zeppelin" (every third in its mail, the others in their title) and 1200
// holds "Σοφία".
constexpr int kMany = 6000;
const std::vector<int> kHolding = {100, 900, 1700};

void write_many_older_jobs(const std::filesystem::path& file) {
  auto database = tovu::testing::open_database(file);
  auto written = database.call_blocking([](db::Connection& c) {
    return db::transaction(c, [&]() -> Result<void> {
      for (int n = 0; n < kMany; ++n) {
        auto job = tovu::testing::pending_job("many-" + std::to_string(n));
        job.status = "completed";
        job.created_at = job.updated_at = 1000 + n;
        job.title = n == 1200 ? "Σοφία says hello" : "Message " + std::to_string(n);
        job.text = "Nothing to see in message " + std::to_string(n) + ".";
        const auto holding = std::find(kHolding.begin(), kHolding.end(), n);
        if (holding != kHolding.end()) {
          if ((holding - kHolding.begin()) % 3 == 0) {
            auto event = tovu::testing::event_record("many-e" + std::to_string(n), job.created_at);
            event.body = "The Zeppelin lands at noon.";
            if (auto put = db::execute_bound(c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                             {event.id, event.source_id, event.created_at, event.to_text()});
                !put) {
              return put;
            }
            job.event_ids = {event.id};
          } else {
            job.title = "Zeppelin over the bay";
          }
        }
        // As the older build's rows stand: without this layout's index.
        if (auto put = db::execute_bound(
                c, "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES(?1,?2,?3,?4,?5,?6)",
                {job.id, job.source_id, job.status, job.created_at, job.ready_at, job.to_text()});
            !put) {
          return put;
        }
      }
      return db::execute(c, "UPDATE meta SET value='5' WHERE key='fts5_index_version'");
    });
  });
  ASSERT_TRUE(written) << written.error().message;
  tovu::testing::close_database(database);
}

TEST(LayoutRebuildOfMany, AFirstPageOnTheWayHoldsTheNewestJobsThatHoldTheText) {
  tovu::testing::TempDir dir;
  const auto file = dir.path() / "tovu.sqlite";
  write_many_older_jobs(file);
  db::Connection connection = open_raw(file);
  ASSERT_TRUE(db::apply_schema(connection, file, true, {}));
  // The older layout left no rows for these jobs, so its rows tell nothing:
  // a search on the way tests the jobs by their data.
  EXPECT_EQ(scalar(connection, "SELECT count(*) FROM meta WHERE key='fts5_index_retired'"), "0");
  auto filter = db::search::text_filter(connection, "zeppelin", 8);
  ASSERT_TRUE(filter && *filter);
  EXPECT_TRUE((*filter)->reads_data);
  // The rebuild goes newest first: after ten steps the ten newest jobs
  // are indexed, and no other.
  db::search::RebuildCursor cursor;
  for (int step = 0; step < 10; ++step) ASSERT_TRUE(db::search::rebuild_step(connection, cursor, std::chrono::milliseconds(0)));
  EXPECT_EQ(scalar(connection, "SELECT group_concat(job_id, ' ') FROM (SELECT job_id FROM jobs_fts_indexed ORDER BY job_id)"),
            "many-5990 many-5991 many-5992 many-5993 many-5994 many-5995 many-5996 many-5997 many-5998 many-5999");
  // Thousands of jobs that do not hold the text stand before those that do:
  // the first page holds the newest of them all the same, and the next
  // page begins after its last one.
  EXPECT_EQ(found(connection, "zeppelin", 2), "many-1700 many-900 ");
  EXPECT_EQ(found(connection, "zeppelin"), "many-1700 many-900 many-100 ");
  // Also a text that only the indexed text can tell (its sigma is lowered
  // by the letters beside it), and a text that no job holds.
  EXPECT_EQ(found(connection, "σοφία"), "many-1200 ");
  EXPECT_EQ(found(connection, "zeppelin over the bay at noon"), "");
  tovu::domain::query::MessageQuery query;
  query.search = "zeppelin";
  query.limit = 2;
  auto page = db::queries::list_page(connection, query, 1'000'000);
  ASSERT_TRUE(page) << page.error().message;
  ASSERT_TRUE(page->next);
  EXPECT_EQ(page->next->second, "many-900");
  connection.close();

  // The same through the database thread, which answers a search in
  // several calls and goes on rebuilding between them.
  auto database = tovu::testing::open_database(file);
  for (int round = 0; round < 3; ++round) {
    tovu::domain::query::MessageQuery asked;
    asked.search = "zeppelin";
    asked.limit = 2;
    auto listed = tovu::testing::await(database.list_messages(asked));
    ASSERT_TRUE(listed) << listed.error().message;
    std::string ids;
    for (const auto& item : listed->items) ids += item.id + " ";
    EXPECT_EQ(ids, "many-1700 many-900 ");
  }
  tovu::testing::close_database(database);
}

}  // namespace
