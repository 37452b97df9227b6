#include "storage/db/review_delivery.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/review_reuse.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::review_delivery {

namespace {

Result<std::vector<domain::mail_review::ReviewRun>> all_runs(Connection& connection) {
  return json_rows(connection, "SELECT data FROM mail_reviews", [](std::string_view data) {
    return domain::record::from_text(data, domain::mail_review::review_run_table());
  });
}

}  // namespace

Result<void> migrate(Connection& connection) {
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_review_delivery(run_id TEXT PRIMARY KEY,job_id TEXT NOT "
          "NULL UNIQUE,revision INTEGER NOT NULL DEFAULT 1,FOREIGN KEY(run_id) REFERENCES "
          "mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_delivery_alias(run_id TEXT PRIMARY KEY,job_id "
          "TEXT NOT NULL,FOREIGN KEY(run_id) REFERENCES mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_scope_delivery(scope_key TEXT PRIMARY KEY,job_id "
          "TEXT NOT NULL);"
          "CREATE TABLE IF NOT EXISTS mail_review_result_pending(run_id TEXT PRIMARY KEY,FOREIGN "
          "KEY(run_id) REFERENCES mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_replays(run_id TEXT NOT NULL,request_id TEXT NOT "
          "NULL,job_id TEXT NOT NULL,PRIMARY KEY(run_id,request_id),FOREIGN KEY(run_id) REFERENCES "
          "mail_reviews(id) ON DELETE CASCADE);");
      !tables) {
    return tables;
  }
  auto columns = column_names(connection, "PRAGMA table_info(mail_review_scope_delivery)");
  if (!columns) return fail(std::move(columns.error()));
  static constexpr std::array<std::string_view, 4> kAdded = {"result_version", "summary_text",
                                                             "detail_text", "last_replay_job"};
  for (std::string_view name : kAdded) {
    if (columns->contains(std::string(name))) continue;
    std::string alter = "ALTER TABLE mail_review_scope_delivery ADD COLUMN ";
    alter.append(name).append(" TEXT");
    if (auto added = connection.execute_batch(alter); !added) return added;
  }
  if (auto languages = connection.execute_batch(
          "UPDATE jobs SET data=json_set(data,'$.output_language','zh') WHERE "
          "json_extract(data,'$.kind') IN ('mail_notice','mail_review') AND "
          "COALESCE(json_extract(data,'$.output_language'),'')=''");
      !languages) {
    return languages;
  }
  auto runs = all_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  for (const auto& run : *runs) {
    if (run.output_language != "zh") continue;
    auto uids = review_reuse::members(connection, run.id);
    if (!uids) return fail(std::move(uids.error()));
    const std::string current = review_reuse::scope_key(run, *uids);
    const std::string legacy = review_reuse::legacy_scope_key(run, *uids);
    if (auto carried = execute(
            connection,
            "INSERT OR IGNORE INTO "
            "mail_review_scope_delivery(scope_key,job_id,result_version,summary_text,detail_text,"
            "last_replay_job) SELECT "
            "?1,job_id,result_version,summary_text,detail_text,last_replay_job FROM "
            "mail_review_scope_delivery WHERE scope_key=?2",
            {current, legacy});
        !carried) {
      return carried;
    }
  }
  return {};
}

Result<void> migrate_replay_jobs(Connection& connection) {
  auto exists = table_exists(connection, "mail_review_scope_delivery");
  if (!exists) return fail(std::move(exists.error()));
  if (!*exists) return {};
  std::vector<std::pair<std::string, std::string>> pairs;
  {
    auto statement = Statement::prepare(
        connection,
        "SELECT job_id,last_replay_job FROM mail_review_scope_delivery WHERE last_replay_job IS NOT "
        "NULL AND job_id<>last_replay_job");
    if (!statement) return fail(std::move(statement.error()));
    for (;;) {
      auto row = statement->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      auto delivery = statement->text(0);
      if (!delivery) return fail(std::move(delivery.error()));
      auto replay = statement->text(1);
      if (!replay) return fail(std::move(replay.error()));
      pairs.emplace_back(std::move(*delivery), std::move(*replay));
    }
  }
  for (const auto& [delivery_id, replay_id] : pairs) {
    auto delivery = job_from(connection, delivery_id);
    auto replay = job_from(connection, replay_id);
    if (!delivery || !replay) continue;
    if (delivery->deleted || replay->deleted || replay->replay_of ||
        replay->text != delivery->text || replay->original_text != delivery->original_text) {
      continue;
    }
    replay->replay_of = delivery_id;
    replay->kind = "speak";
    replay->source_id = "local-ui";
    replay->content.translation_state = domain::model::jobs::translation_state::not_needed;
    replay->content.reading = domain::model::jobs::Reading{};
    if (auto written = write_job(connection, *replay); !written) return written;
    if (auto moved = execute(connection, "UPDATE jobs SET source_id='local-ui' WHERE id=?1",
                             {replay_id});
        !moved) {
      return moved;
    }
  }
  return {};
}

}  // namespace tovu::storage::db::review_delivery
