// A database of the job store's tests: a fresh file per test, opened
// through its thread, with helpers that seed and read rows on that thread.
#ifndef TOVU_TESTS_STORAGE_DB_PLAYBACK_STORE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_PLAYBACK_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::testing {

// A job with the fields every stored job has.
inline domain::model::jobs::Job make_job(const std::string& id, const std::string& kind,
                                         const std::string& status,
                                         const std::string& text = "Text") {
  // Created, updated and ready times are one fixed 1000, and text and original_text are the same,
  // so two jobs made here differ only in the arguments. A test that depends on order in time sets
  // the times itself.
  domain::model::jobs::Job job;
  job.id = id;
  job.source_id = "src";
  job.kind = kind;
  job.status = status;
  job.title = "Title";
  job.text = text;
  job.original_text = text;
  job.priority = "normal";
  job.sensitivity = "normal";
  job.output_language = "zh";
  job.created_at = 1000;
  job.updated_at = 1000;
  job.ready_at = 1000;
  return job;
}

// Wraps text as an SQL string, doubling each quote inside: it's becomes 'it''s'. Without the
// doubling the quote would end the literal early and break the statement.
inline std::string sql_literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

// Holds one open database from SetUp to TearDown. The helpers dereference handle_ unchecked, so
// they may run only while it is set.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  // The check covers a SetUp that threw before handle_ was filled; GoogleTest still calls TearDown
  // then.
  void TearDown() override {
    if (handle_) close_database(*handle_);
  }

  // The path stays the same for the whole test, so a test can close the database and open the same
  // file again, or reach it by a second connection.
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  storage::db::Database& db() { return *handle_; }

  // Hands the work to the database's thread and returns its result. The helpers below capture
  // their arguments by value, so the work never refers to a caller's locals.
  template <class F>
  auto on_thread(F work) {
    return handle_->call_blocking(std::move(work));
  }

  // The text may hold several statements. A failed ASSERT here returns from this helper only: the
  // test is marked failed but goes on with its next line.
  void sql(const std::string& text) {
    ASSERT_EQ(
        outcome(on_thread([text](storage::db::Connection& c) { return c.execute_batch(text); })),
        "ok")
        << text;
  }

  // Column 0 of every row ("NULL" for null, integers in decimal).
  std::vector<std::string> rows(const std::string& query) {
    // An exception from column() is turned into a failed result inside the work, so it comes back
    // to the test as a message.
    auto read = on_thread([query](storage::db::Connection& c) -> Result<std::vector<std::string>> {
      try {
        return column(c, query);
      } catch (const std::exception& e) {
        return fail(e.what());
      }
    });
    // A failed read yields an empty list after recording the failure. Two failed reads would
    // compare equal, but the test has failed already.
    if (!read) ADD_FAILURE() << read.error().message;
    return read ? *read : std::vector<std::string>{};
  }
  // Takes the first row only. "<no row>" keeps an empty answer apart from a null, which reads
  // "NULL", and from a count of 0.
  std::string value(const std::string& query) {
    auto all = rows(query);
    return all.empty() ? "<no row>" : all.front();
  }

  void put(const domain::model::jobs::Job& job) {
    ASSERT_EQ(outcome(on_thread(
                  [job](storage::db::Connection& c) { return storage::db::write_job(c, job); })),
              "ok");
  }
  // On failure returns a default Job once the failure is recorded, so checks on its fields that
  // follow may fail too.
  domain::model::jobs::Job stored(const std::string& id) {
    auto job = on_thread([id](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    if (!job) {
      ADD_FAILURE() << id << ": " << job.error().message;
      return {};
    }
    return *job;
  }

  void put_event(const std::string& id, const std::string& source_id, std::int64_t created_at,
                 const std::string& source_kind = "webhook") {
    // The id, source and time go both into the columns and into the document in data; the two must
    // stay equal for the row to be consistent.
    domain::model::jobs::EventRecord event;
    event.id = id;
    event.source_id = source_id;
    event.source_kind = source_kind;
    event.source = "Source";
    event.title = "Event " + id;
    event.body = "Body " + id;
    event.priority = "normal";
    event.sensitivity = "normal";
    event.created_at = created_at;
    sql("INSERT INTO events(id,source_id,created_at,data) VALUES(" + sql_literal(id) + "," +
        sql_literal(source_id) + "," + std::to_string(created_at) + "," +
        sql_literal(event.to_text()) + ")");
  }

  // A source row; `sender_only` makes it a notification source that
  // announces senders only.
  void put_source(const std::string& id, const std::string& kind, bool sender_only = false) {
    domain::model::jobs::Source source;
    source.id = id;
    source.name = "Source " + id;
    source.kind = kind;
    source.enabled = true;
    source.sensitivity = "normal";
    // The config is made an object first, because as_object() is dereferenced without a check on
    // the next line.
    source.config = json::Value::object();
    if (sender_only) (*source.config.as_object())["sender_only"] = json::Value(true);
    sql("INSERT INTO sources(id,data) VALUES(" + sql_literal(id) + "," +
        sql_literal(source.to_text()) + ")");
  }

  // The insert names no columns, so the values must match the order and number of the columns of
  // playback_runs. An empty optional becomes the bare word NULL, not a quoted text.
  void put_run(const std::string& run_id, const std::string& owner, const std::string& executor,
               std::int64_t requested_at, std::optional<std::int64_t> completed_at,
               std::optional<std::int64_t> finished_at = std::nullopt) {
    auto number = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : "NULL"; };
    sql("INSERT INTO playback_runs VALUES(" + sql_literal(run_id) + "," + sql_literal(owner) + "," +
        sql_literal(executor) + ",'key'," + std::to_string(requested_at) + "," +
        number(completed_at) + "," + number(finished_at) + ")");
  }

  // Declared before handle_, so it is destroyed after it: the directory object outlives the
  // database that has its file there.
  TempDir dir_;
  std::optional<storage::db::Database> handle_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_PLAYBACK_STORE_FIXTURE_H_
