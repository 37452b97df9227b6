// A database of its own for each test of the job stores, with jobs, events,
// sources and mail rows seeded through the database thread, and the stored
// job read back.
#ifndef TOVU_TESTS_STORAGE_DB_STORE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::testing {

// A pending job of kind "event" of source "src", not yet summarised.
inline domain::model::jobs::Job pending_job(const std::string& id) {
  // Fields not set here keep the defaults of Job, so a test sets only what its case depends on.
  // The expiry test, for one, counts on updated_at starting at 0.
  domain::model::jobs::Job job;
  job.id = id;
  job.source_id = "src";
  job.source_name = "Source";
  job.kind = "event";
  job.status = "pending_summary";
  job.priority = "normal";
  job.sensitivity = "normal";
  job.title = "title";
  return job;
}

// The id is worked into title and body, so "e1" gives "title e1" and "body e1" and a check can
// tell whose text it got. mail_identity and mail_date are left to the tests about mail.
inline domain::model::jobs::EventRecord event_record(const std::string& id, std::int64_t created_at) {
  domain::model::jobs::EventRecord event;
  event.id = id;
  event.source_id = "src";
  event.source = "Source";
  event.source_kind = "mail";
  event.title = "title " + id;
  event.body = "body " + id;
  event.priority = "normal";
  event.sensitivity = "normal";
  event.created_at = created_at;
  return event;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  // Runs before the fixture's members are destroyed, so the database is closed while dir_ still
  // exists.
  void TearDown() override { close_database(*handle_); }

  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  storage::db::Database& db() { return *handle_; }

  // Blocks until the work has run on the database thread and hands back its result. The helpers
  // below capture their arguments by value.
  template <class F>
  auto on_thread(F work) {
    return handle_->call_blocking(std::move(work));
  }

  void sql(const std::string& text) {
    auto done = on_thread([text](storage::db::Connection& c) { return c.execute_batch(text); });
    // A fatal assertion inside a helper returns from the helper alone; the test itself runs on
    // with the failure recorded.
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }

  // Column 0 of every row.
  std::vector<std::string> rows(const std::string& text) {
    auto values = on_thread([text](storage::db::Connection& c) -> Result<std::vector<std::string>> {
      try {
        return column(c, text);
      } catch (const std::exception& error) {  // never unwind into the database thread
        return fail(error.what());
      }
    });
    // A failed query comes back as a single row holding the message, so the caller's comparison
    // fails and prints the cause.
    return values ? *values : std::vector<std::string>{"<failed: " + values.error().message + ">"};
  }
  std::string value(const std::string& text) {
    auto all = rows(text);
    // The marker keeps "no row" apart from a row whose text is empty.
    return all.empty() ? "<no row>" : all.front();
  }

  void put(const domain::model::jobs::Job& job) {
    auto written =
        on_thread([job](storage::db::Connection& c) { return storage::db::write_job(c, job); });
    ASSERT_TRUE(written) << written.error().message;
  }
  domain::model::jobs::Job stored(const std::string& id) {
    auto job = on_thread([id](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    // Throws because ASSERT macros work only in functions that return void; GoogleTest reports the
    // exception as a failure of the test.
    if (!job) throw std::runtime_error(job.error().message);
    return *job;
  }

  void put_event(const domain::model::jobs::EventRecord& event) {
    auto written = on_thread([event](storage::db::Connection& c) {
      return storage::db::execute_bound(
          c, "INSERT OR REPLACE INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
          {event.id, event.source_id, event.created_at, event.to_text()});
    });
    ASSERT_TRUE(written) << written.error().message;
  }

  // Declared before handle_, and so destroyed after it.
  TempDir dir_;
  std::optional<storage::db::Database> handle_;
};

// SQL text literal.
inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // SQL escapes a quote by doubling it: it's becomes 'it''s'.
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_STORE_FIXTURE_H_
