// The fixture of the job store's tests: a fresh database per test, with
// helpers that seed sources, jobs and events and read rows back.
#ifndef TOVU_TESTS_STORAGE_DB_JOBS_STORE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_JOBS_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::testing {

namespace jobs = domain::model::jobs;

// Gives each test its own database file and the helpers to fill and read it. A make_ function
// builds a source, job or event with plain defaults, the test adjusts the fields it cares about,
// and a put_ method of StoreTest stores the result through db_. stored reads a job back the same
// way, while rows and one query the file by its path. json_of and stored throw on failure; the
// void helpers use gtest assertions.
inline json::Value json_of(std::string_view text) {
  auto value = json::parse(text);
  if (!value) throw std::runtime_error(value.error().message);
  return std::move(*value);
}

// An enabled source with summaries and a config object.
inline jobs::Source make_source(std::string id, std::string kind,
                                std::string_view config = "{}") {
  jobs::Source source;
  source.id = std::move(id);
  // Read from source.id because the parameter was just moved from. The source "s" is named "Source
  // s".
  source.name = "Source " + source.id;
  source.kind = std::move(kind);
  source.enabled = true;
  source.sensitivity = "normal";
  source.summary_enabled = true;
  source.config = json_of(config);
  return source;
}

inline jobs::Job make_job(std::string id, std::string source_id, std::string status) {
  jobs::Job job;
  job.id = std::move(id);
  job.source_id = std::move(source_id);
  job.kind = "event";
  job.status = std::move(status);
  job.priority = "normal";
  job.sensitivity = "normal";
  return job;
}

inline jobs::EventRecord make_event(std::string id, std::string source_id, std::int64_t at) {
  jobs::EventRecord event;
  event.id = std::move(id);
  event.source_id = std::move(source_id);
  // Fixed whatever the kind of the source; a test that needs another sets it afterwards.
  event.source_kind = "webhook";
  event.source = "Source";
  event.title = "title " + event.id;
  event.body = "body " + event.id;
  event.priority = "normal";
  event.sensitivity = "normal";
  event.created_at = at;
  return event;
}

// The order of the members matters: file_ is built from dir_ and db_ from file_. The destructor
// closes db_ in its body, before dir_ is destroyed.
class StoreTest : public ::testing::Test {
 public:
  TempDir dir_;
  std::filesystem::path file_ = dir_ / "tovu.sqlite";
  storage::db::Database db_ = open_database(file_);

  ~StoreTest() override { close_database(db_); }

  template <class F>
  auto on_db(F work) {
    // The result comes back to the caller once the work has run, which is why the lambdas here can
    // capture locals by reference.
    return db_.call_blocking(std::move(work));
  }

  // A failed ASSERT returns from this helper alone; the test goes on with the failure recorded.
  // The same holds for the put_ methods.
  void sql(const std::string& text) {
    auto done = on_db([&](storage::db::Connection& c) { return c.execute_batch(text); });
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }

  void put_source(const jobs::Source& source) {
    auto done = on_db([&](storage::db::Connection& c) {
      // Storing an id again replaces its data, so a test can switch a source's settings midway.
      return storage::db::execute(c,
                                  "INSERT INTO sources(id,data) VALUES(?1,?2) ON CONFLICT(id) DO "
                                  "UPDATE SET data=excluded.data",
                                  {source.id, source.to_text()});
    });
    ASSERT_TRUE(done) << done.error().message;
  }

  void put_job(const jobs::Job& job) {
    auto done = on_db([&](storage::db::Connection& c) { return storage::db::write_job(c, job); });
    ASSERT_TRUE(done) << done.error().message;
  }

  void put_event(const jobs::EventRecord& event) {
    auto done = on_db([&](storage::db::Connection& c) {
      // A plain INSERT, unlike the one for sources: it does not replace an event already stored.
      return storage::db::execute_bound(
          c, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
          {event.id, event.source_id, event.created_at, event.to_text()});
    });
    ASSERT_TRUE(done) << done.error().message;
  }

  jobs::Job stored(const std::string& id) {
    auto job = on_db([&](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    if (!job) throw std::runtime_error(job.error().message);
    return std::move(*job);
  }

  std::vector<std::string> rows(const std::string& query) { return column_of(file_, query); }
  std::string one(const std::string& query) { return scalar(file_, query); }
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_JOBS_STORE_FIXTURE_H_
