// The fixture of the message query tests: a database of its own per test,
// jobs written in one transaction, and a mail-visibility projection that
// hides chosen job ids and marks chosen events as mixed (put back after
// each test).
#ifndef TOVU_TESTS_STORAGE_DB_QUERIES_QUERIES_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_QUERIES_QUERIES_FIXTURE_H_

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/json/write.h"
#include "storage/db/queries/visibility.h"
#include "storage/db/store_fixture.h"

namespace tovu::testing {

class QueriesTest : public StoreTest {
 protected:
  void TearDown() override {
    storage::db::queries::set_visibility(nullptr);
    StoreTest::TearDown();
  }

  // A job of source "src" made at `created_at` (ms).
  static domain::model::jobs::Job message(const std::string& id, std::int64_t created_at,
                                          const std::string& text = "") {
    auto job = pending_job(id);
    job.created_at = created_at;
    job.updated_at = created_at;
    job.text = text;
    return job;
  }

  void put_all(const std::vector<domain::model::jobs::Job>& jobs) {
    auto written = on_thread([jobs](storage::db::Connection& c) {
      return storage::db::transaction(c, [&]() -> Result<void> {
        for (const auto& job : jobs) {
          if (auto one = storage::db::write_job(c, job); !one) return one;
        }
        return {};
      });
    });
    ASSERT_TRUE(written) << written.error().message;
  }

  // The projection of the store, except that the jobs named in `hidden`
  // are hidden and the events named in `mixed` are mixed; every projection
  // is counted in `projected`.
  void install_visibility(std::set<std::string> hidden, std::set<std::string> mixed = {}) {
    auto set = std::make_shared<storage::db::queries::Visibility>(
        storage::db::queries::mail_visibility_functions());
    auto projected = projected_;
    auto store_project = set->project;
    set->project = [hidden, projected, store_project](storage::db::Connection& c,
                                                      const domain::model::jobs::Job& job)
        -> Result<std::optional<domain::model::jobs::Job>> {
      ++*projected;
      if (hidden.count(job.id)) return std::optional<domain::model::jobs::Job>();
      return store_project(c, job);
    };
    set->project_many = nullptr;  // every pass through `project` above
    set->project_reached = nullptr;
    set->mixed_unknown = [mixed](storage::db::Connection&,
                                 const domain::model::jobs::EventRecord& event) -> Result<bool> {
      return mixed.count(event.id) > 0;
    };
    storage::db::queries::set_visibility(std::move(set));
  }
  int projections() const { return projected_->load(); }

  std::shared_ptr<std::atomic<int>> projected_ = std::make_shared<std::atomic<int>>(0);
};

inline std::string compact(const json::Value& value) { return json::write_compact(value); }

// Each message row's counted fields as job_count_fields keeps them, and as
// they read from the jobs' documents, one row a job in id order, each value
// quoted with its type: the two agree while the triggers keep the table.
inline constexpr const char* kCountedFieldsKept =
    "SELECT quote(id)||' '||quote(status)||' '||quote(handled)||' '||quote(archived)||' '||"
    "quote(expires_at)||' '||quote(typed) FROM job_count_fields ORDER BY id";
inline constexpr const char* kCountedFieldsRead =
    "SELECT quote(id)||' '||quote(json_extract(data,'$.status'))||' '||quote(is_handled)||' '||"
    "quote(is_archived)||' '||quote(json_extract(data,'$.expires_at'))||' '||"
    "quote(COALESCE(json_type(data,'$.status')='text' AND COALESCE(json_type(data,'$.handled'),'false') IN "
    "('true','false') AND COALESCE(json_type(data,'$.archived'),'false') IN ('true','false') AND "
    "COALESCE(json_type(data,'$.expires_at'),'null') IN ('integer','null'),0)) FROM jobs WHERE "
    "COALESCE(json_extract(data,'$.deleted'),0)=0 AND json_extract(data,'$.replay_of') IS NULL ORDER BY id";

// The counted rows by status and state as job_count_states keeps them, and
// as they are counted from job_count_fields (typed, in no briefing; state
// 0 counted in total only, 1 open, 2 open with an expiry), one row each
// in order: the two agree while the triggers keep the table.
inline constexpr const char* kCountStatesKept =
    "SELECT status||' '||state||' '||n FROM job_count_states WHERE n<>0 ORDER BY status,state";
inline constexpr const char* kCountStatesRead =
    "SELECT status||' '||state||' '||count(*) FROM (SELECT status,CASE WHEN handled OR archived OR status IN "
    "('skipped','expired','completed','cancelled') THEN 0 WHEN expires_at IS NULL THEN 1 ELSE 2 END AS state FROM "
    "job_count_fields f WHERE typed=1 AND NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE "
    "bm.original_job_id=f.id)) GROUP BY status,state ORDER BY status,state";

// The SQL that makes the database file look as one from before the kept
// states: no table, no triggers, no indexes.
inline constexpr const char* kWithoutCountStates =
    "DROP TABLE job_count_states; DROP TRIGGER job_count_states_insert; DROP TRIGGER job_count_states_update; "
    "DROP TRIGGER job_count_states_delete; DROP TRIGGER job_count_states_member_insert; "
    "DROP TRIGGER job_count_states_member_update; DROP TRIGGER job_count_states_member_delete; "
    "DROP INDEX job_count_expiring; DROP INDEX job_count_untyped;";

// The SQL that makes the database file look as one from before the counted
// fields: no table, no triggers.
inline constexpr const char* kWithoutCountedFields =
    "DROP TRIGGER job_count_fields_insert; DROP TRIGGER job_count_fields_update; "
    "DROP TRIGGER job_count_fields_delete; DROP TABLE job_count_fields;";

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_QUERIES_QUERIES_FIXTURE_H_
