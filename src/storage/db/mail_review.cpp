#include "storage/db/mail_review.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "storage/db/connection.h"

namespace tovu::storage::db::mail_review {

namespace {

// The run's language L, the analysis' own language A and the summary limit
// N (500 characters in English, 180 otherwise); an analysis fits the run
// when A equals L, it has a presentation and its summary is within N.
#define TOVU_FITS                                                                              \
  "(COALESCE(json_extract(l.analysis_json,'$.output_language'),'zh')=COALESCE(json_extract(r." \
  "data,'$.output_language'),'zh') AND json_extract(l.analysis_json,'$.presentation') IS NOT "  \
  "NULL AND length(json_extract(l.analysis_json,'$.summary'))<=CASE WHEN "                     \
  "COALESCE(json_extract(r.data,'$.output_language'),'zh')='en' THEN 500 ELSE 180 END)"

constexpr std::string_view kView =
    "DROP VIEW IF EXISTS mail_review_localized;"
    "CREATE VIEW mail_review_localized AS SELECT m.run_id AS run_id,l.key AS key,l.uid AS "
    "uid,l.account AS account,l.mailbox AS mailbox,l.uid_validity AS uid_validity,l.message_json "
    "AS message_json,l.header_json AS header_json,l.body_state AS body_state,l.body_error AS "
    "body_error,l.summary_owner AS summary_owner,l.claimed_run AS claimed_run,l.notification_job "
    "AS notification_job,l.reminded_at AS reminded_at,l.error AS error,"
    "CASE WHEN l.analysis_state='done' AND c.key IS NULL AND NOT " TOVU_FITS
    " THEN 'pending' ELSE l.analysis_state END AS analysis_state,"
    "CASE WHEN c.key IS NOT NULL THEN c.analysis_json WHEN " TOVU_FITS
    " THEN l.analysis_json ELSE NULL END AS analysis_json "
    "FROM mail_review_members m JOIN mail_reviews r ON r.id=m.run_id JOIN mail_ledger l ON "
    "l.key=m.key LEFT JOIN mail_language_cache c ON c.key=l.key AND "
    "json_extract(c.analysis_json,'$.presentation') IS NOT NULL AND "
    "c.language=COALESCE(json_extract(r.data,'$.output_language'),'zh') AND "
    "c.base_analysis=l.analysis_json AND c.base_message IS COALESCE(l.message_json,l.header_json);";
#undef TOVU_FITS

}  // namespace

Result<void> migrate(Connection& connection) {
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_ledger(key TEXT PRIMARY KEY,account TEXT NOT "
          "NULL,mailbox TEXT NOT NULL,uid_validity INTEGER NOT NULL,uid INTEGER NOT "
          "NULL,message_json TEXT,analysis_state TEXT NOT NULL DEFAULT "
          "'pending',analysis_json TEXT,error TEXT,summary_owner TEXT,claimed_run "
          "TEXT,notification_job TEXT,notification_snapshot TEXT,reminded_at INTEGER,synced_at "
          "INTEGER);"
          "CREATE UNIQUE INDEX IF NOT EXISTS mail_identity ON "
          "mail_ledger(account,mailbox,uid_validity,uid);"
          "CREATE TABLE IF NOT EXISTS mail_reviews(id TEXT PRIMARY KEY,source_id TEXT NOT "
          "NULL,created_at INTEGER NOT NULL,data TEXT NOT NULL);"
          "CREATE TABLE IF NOT EXISTS mail_review_members(run_id TEXT NOT NULL,key TEXT NOT "
          "NULL,PRIMARY KEY(run_id,key),FOREIGN KEY(run_id) REFERENCES mail_reviews(id) ON DELETE "
          "CASCADE);");
      !tables) {
    return tables;
  }
  if (auto started = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_review_started(run_id TEXT PRIMARY KEY,started_at "
          "INTEGER NOT NULL,FOREIGN KEY(run_id) REFERENCES mail_reviews(id) ON DELETE CASCADE);");
      !started) {
    return started;
  }
  auto columns = column_names(connection, "PRAGMA table_info(mail_ledger)");
  if (!columns) return fail(std::move(columns.error()));
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kAdded = {{
      {"header_json", "TEXT"},
      {"body_state", "TEXT NOT NULL DEFAULT 'not_loaded'"},
      {"body_error", "TEXT"},
  }};
  for (const auto& [name, definition] : kAdded) {
    if (columns->contains(std::string(name))) continue;
    std::string alter = "ALTER TABLE mail_ledger ADD COLUMN ";
    alter.append(name).append(" ").append(definition);
    if (auto added = connection.execute_batch(alter); !added) return added;
  }
  if (auto headers = connection.execute_batch(
          "UPDATE mail_ledger SET header_json=json_set(message_json,'$.body',''),body_state='loaded' "
          "WHERE message_json IS NOT NULL AND header_json IS NULL");
      !headers) {
    return headers;
  }
  if (auto expired = connection.execute_batch(
          "UPDATE mail_ledger SET body_state='expired' WHERE analysis_state='expired' AND "
          "message_json IS NULL AND body_state='not_loaded'");
      !expired) {
    return expired;
  }
  std::string cache_and_view =
      "CREATE TABLE IF NOT EXISTS mail_language_cache(key TEXT NOT NULL REFERENCES mail_ledger(key) "
      "ON DELETE CASCADE,language TEXT NOT NULL,base_analysis TEXT NOT NULL,base_message "
      "TEXT,analysis_json TEXT NOT NULL,PRIMARY KEY(key,language));";
  cache_and_view.append(kView);
  return connection.execute_batch(cache_and_view);
}

}  // namespace tovu::storage::db::mail_review
