// The reminder store finds plans by JSON paths into their stored text; these
// are its queries, run by SQLite over plans written by the plan writer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "domain/record/record.h"
#include "domain/reminders/records.h"

namespace tovu::domain::reminders {
namespace {

// An in-memory SQLite database with the two tables the queries need. It owns the connection, so
// the data is gone when the object is destroyed and each test starts empty.
class Database {
 public:
  Database() {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    exec("CREATE TABLE sources (id TEXT PRIMARY KEY, data TEXT)");
    // The plan's JSON text goes in data; id and source_id are also kept as columns, so both can be
    // used without looking into the JSON.
    exec("CREATE TABLE reminder_plans (id TEXT PRIMARY KEY, source_id, data)");
  }
  ~Database() { sqlite3_close(db_); }
  // A copy would share the raw handle, and both destructors would close it.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // SQLite allocates the error message and the caller has to release it; on success the pointer
    // is still null and freeing it does nothing.
    sqlite3_free(message);
  }

  // Stores the plan through the same writer that the record tests check. Saving an id again
  // replaces data alone and leaves the source_id column as first inserted.
  void save(const Plan& plan) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_,
                                 "INSERT INTO reminder_plans VALUES(?1,?2,?3) ON CONFLICT(id) DO UPDATE SET "
                                 "data=excluded.data",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    const std::string data = record::to_text(plan, plan_record());
    // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the strings
    // need not outlive the bind call.
    sqlite3_bind_text(statement, 1, plan.id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, plan.source_id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 3, data.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }

  // The first column of every row, as text ("NULL" for null).
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      // The text belongs to the statement and is valid until the next step or finalize, so it is
      // copied into the row list at once.
      rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Builds a plan whose next_at is set directly and not worked out from its schedule, so tests can
// use small numbers such as 900 or 5000.
Plan make_plan(std::string id, std::string source, std::optional<std::int64_t> next_at, bool paused = false,
               bool cancelled = false) {
  Plan plan;
  plan.revision = 1;
  plan.id = std::move(id);
  plan.source_id = std::move(source);
  // Uses plan.id for the key because the parameter id has been moved from by now.
  plan.input = PlanInput{"k-" + plan.id, "标题", "内容", Schedule{Schedule::Interval{"2026-11-14T08:00:00Z", 60}}, End{}};
  plan.next_at = next_at;
  plan.paused = paused;
  plan.cancelled = cancelled;
  plan.created_at = 1;
  return plan;
}

// Runs a query that selects data and reads each row back as a plan, so the stored text is checked
// on the way. The ids keep the order of the rows.
std::vector<std::string> ids_of(Database& db, const std::string& sql) {
  std::vector<std::string> ids;
  for (const std::string& data : db.column(sql)) {
    auto plan = record::from_text(data, plan_record());
    EXPECT_TRUE(plan.has_value()) << data;
    if (plan) ids.push_back(plan->id);
  }
  return ids;
}

TEST(StoredPlanQueries, FindDueActiveAndNextPlans) {
  Database db;
  // The enabled flag is a JSON boolean, which json_extract returns as 1 or 0; the queries compare
  // with those numbers.
  db.exec(R"(INSERT INTO sources VALUES('on', '{"id":"on","enabled":true}'), ('off', '{"id":"off","enabled":false}'))");
  // The first plan meets every condition of the due query and each of the others misses exactly
  // one: paused, cancelled, no next instant, too late, or a source that is off.
  db.save(make_plan("due", "on", 1000));
  db.save(make_plan("paused", "on", 1000, true));
  db.save(make_plan("cancelled", "on", 1000, false, true));
  db.save(make_plan("finished", "on", std::nullopt));
  db.save(make_plan("later", "on", 5000));
  db.save(make_plan("source-off", "off", 900));

  // With 2000 as the current instant, 1000 is due and 5000 is not. For the finished plan next_at
  // is null, and a comparison with NULL is not true, so the row drops out without a separate test.
  EXPECT_EQ(ids_of(db,
                   "SELECT r.data FROM reminder_plans r JOIN sources s ON s.id = json_extract(r.data,'$.source_id') "
                   "WHERE json_extract(s.data,'$.enabled')=1 AND json_extract(r.data,'$.paused')=0 AND "
                   "json_extract(r.data,'$.cancelled')=0 AND json_extract(r.data,'$.next_at')<=2000 LIMIT 100"),
            (std::vector<std::string>{"due"}));

  // Looks at neither the pause flag nor the source, so both "paused" and "source-off" are listed.
  // "due" and "paused" share the instant 1000 and are ordered by id.
  EXPECT_EQ(ids_of(db,
                   "SELECT data FROM reminder_plans WHERE json_extract(data,'$.cancelled')=0 AND "
                   "json_extract(data,'$.next_at') IS NOT NULL ORDER BY json_extract(data,'$.next_at'), id"),
            (std::vector<std::string>{"source-off", "due", "paused", "later"}));

  // The minimum is 900 and comes from the plan of the disabled source, because this query does not
  // join sources.
  EXPECT_EQ(db.column("SELECT MIN(CAST(json_extract(data,'$.next_at') AS INTEGER)) FROM reminder_plans WHERE "
                      "json_extract(data,'$.next_at') IS NOT NULL AND COALESCE(json_extract(data,'$.paused'),0)=0 AND "
                      "COALESCE(json_extract(data,'$.cancelled'),0)=0"),
            (std::vector<std::string>{"900"}));

  // Cancelling a source's plans edits the stored text in place; it still reads.
  db.exec("UPDATE reminder_plans SET data=json_set(data,'$.cancelled',json('true'),'$.next_at',NULL) WHERE "
          "source_id='on'");
  // json('true') has to store a real boolean and the SQL NULL a JSON null; a string "true" would
  // not read back as a boolean field.
  const auto rows = db.column("SELECT data FROM reminder_plans WHERE id='due'");
  ASSERT_EQ(rows.size(), 1u);
  auto cancelled = record::from_text(rows[0], plan_record());
  ASSERT_TRUE(cancelled.has_value()) << cancelled.error().message;
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_EQ(cancelled->next_at, std::nullopt);
  // Everything under the plan's input has to survive the edit, so it is compared with that of a
  // freshly built plan.
  EXPECT_EQ(cancelled->input, make_plan("due", "on", 1000).input);
}

}  // namespace
}  // namespace tovu::domain::reminders
