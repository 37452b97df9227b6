/*
 * Checks what opening a database file does to its schema: which stored versions are accepted, how
 * older files are upgraded to version 6, and what a new file contains. Most tests write a file
 * into a temporary directory, open and close it through the database, and then read it back by
 * path with small queries. Expected values are compared as text, so a check pins the exact stored
 * form and not just an equivalent one. The parsing and settings cases call the migration functions
 * directly and need no file.
 */
#include "storage/db/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "storage/db/migrations.h"
#include "storage/db_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using tovu::testing::close_database;
using tovu::testing::column_of;
using tovu::testing::exec_file;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;
using tovu::testing::write_old_database;

// Looks only at the directory itself, not below it, and returns bare file names, so a caller has
// to join a name with the directory before opening it. Directory iteration has no fixed order; the
// tests rely on the count, or on the one name there is.
std::vector<std::string> backups(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name.find(".before-v") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Each entry is the object's type, a space and its name, as in "table meta". Comparing two such
// sets shows objects added or dropped, but not one whose definition changed under the same name.
std::set<std::string> schema_objects(const fs::path& file) {
  auto names = column_of(file, "SELECT type || ' ' || name FROM sqlite_master");
  return {names.begin(), names.end()};
}

TEST(SchemaVersion, ParsesAnUnsignedDecimalWithAnOptionalPlus) {
  struct Case {
    const char* text;
    // Empty means that the text must be refused, which keeps a refusal apart from a valid version
    // 0.
    std::optional<std::uint64_t> version;
  };
  // The last two numbers stand on either side of the 64-bit limit: 18446744073709551615 is still a
  // version, while one more must be refused and not wrap round to 0. Signs and zeros in front are
  // tolerated, but spaces are not, on either side.
  const Case cases[] = {
      {"6", 6},      {"+6", 6},   {"06", 6},           {"0", 0},
      {"-1", {}},    {"6.0", {}}, {" 6", {}},          {"6 ", {}},
      {"", {}},      {"+", {}},   {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", {}}, {"six", {}},
  };
  for (const auto& c : cases) {
    // The quotes make an empty text or a stray space visible in a failure message.
    EXPECT_EQ(db::migrations::parse_schema_version(c.text), c.version) << '"' << c.text << '"';
  }
}

TEST(SchemaVersion, DecidesWhetherTheFileOpens) {
  struct Case {
    const char* stored;
    const char* answer;
  };
  // An answer is "ok" or the exact error message. Malformed text and a well-formed but too high
  // version such as 7 are told apart by their messages.
  const Case cases[] = {
      {"+6", "ok"},
      {"06", "ok"},
      {"-1", "Invalid database schema version"},
      {"6.0", "Invalid database schema version"},
      {" 6", "Invalid database schema version"},
      {"", "Invalid database schema version"},
      {"7", "This database was created by a newer TOVU version"},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps a file or backup of one case from being counted in the
    // next.
    TempDir dir;
    const fs::path file = dir / "tovu.sqlite";
    write_old_database(file, c.stored);
    auto opened = db::Database::open(file);
    EXPECT_EQ(outcome(opened), c.answer) << c.stored;
    // Only a successful open yields a database to close; on a refusal the result holds an error
    // and must not be dereferenced.
    if (opened) close_database(*opened);
    if (std::string(c.answer) != "ok") {
      // A refused file is left as it was, without a backup.
      EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), c.stored);
      EXPECT_TRUE(backups(dir.path()).empty());
    }
  }
}

TEST(SchemaVersion, AnOldFileWithoutAVersionRowReadsAsVersionOne) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  write_old_database(file, "3");
  // The fixture has stored a version row, so it is taken out afterwards to get an old file without
  // one.
  exec_file(file, "DELETE FROM meta WHERE key='schema_version'");
  // The base batch stores "1" only when the row is missing, so an old file
  // without one reads as version 1 and is upgraded.
  auto opened = db::Database::open(file);
  ASSERT_EQ(outcome(opened), "ok");
  close_database(*opened);
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "6");
}

TEST(SchemaUpgrade, ConvertsEveryOlderVersionAfterABackup) {
  for (int version = 0; version <= 5; ++version) {
    SCOPED_TRACE(version);
    TempDir dir;
    const fs::path file = dir / "tovu.sqlite";
    write_old_database(file, std::to_string(version));
    auto database = open_database(file);
    close_database(database);

    EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "6");
    const auto names = backups(dir.path());
    // Stops the test here when there is no backup, since names[0] is read below.
    ASSERT_EQ(names.size(), 1u);
    // The whole name must match. The number after "before-v" is the version upgraded to, so it is
    // 6 whichever version the file had. The rest is a random UUID in lower case: the fixed 4 is
    // its version digit and [89ab] its variant digit.
    EXPECT_TRUE(std::regex_match(
        names[0], std::regex("tovu\\.sqlite\\.before-v6-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                             "[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.sqlite")))
        << names[0];
    // The backup holds the file as it was.
    EXPECT_EQ(scalar(dir / names[0], "SELECT value FROM meta WHERE key='schema_version'"),
              std::to_string(version));

    // UNION drops duplicates within and across the three tables, so the single entry "normal"
    // means that no source, event or job is left with another value. A row lacking the field would
    // add a NULL entry and fail too.
    EXPECT_EQ(column_of(file, "SELECT DISTINCT json_extract(data,'$.sensitivity') FROM sources "
                              "UNION SELECT DISTINCT json_extract(data,'$.sensitivity') FROM events "
                              "UNION SELECT DISTINCT json_extract(data,'$.sensitivity') FROM jobs"),
              std::vector<std::string>{"normal"});
    // json_extract gives JSON booleans as 1 and 0. The result depends on the starting version: a
    // file at 3 ends with summaries on for mail-1, a file at 4 or 5 with them off.
    EXPECT_EQ(scalar(file, "SELECT json_extract(data,'$.summary_enabled') FROM sources WHERE "
                           "id='mail-1'"),
              version < 4 ? "1" : "0");
    // This source ends with summaries off from every starting version, so the value mail-1 gets
    // must not be applied to all sources.
    EXPECT_EQ(scalar(file, "SELECT json_extract(data,'$.summary_enabled') FROM sources WHERE id='hook'"),
              "0");
    // Exactly one job gets a baseline, marked 1 for earlier_unknown; a row for any other job would
    // lengthen the list and fail.
    EXPECT_EQ(column_of(file, "SELECT job_id || ':' || earlier_unknown FROM playback_baselines"),
              std::vector<std::string>{"done:1"});
    // The comparison is of the raw text, so the alphabetical key order and the absence of spaces
    // are part of what is checked.
    EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='settings'"),
              R"({"camera_assist_enabled":false,"muted":true,"paused":false,"presence_enabled":false,)"
              R"("quiet":false,"shortcuts":{"check_and_speak":null,"toggle_mute":null},"theme":"dark"})");
  }
}

TEST(SchemaUpgrade, RewritesTheSettingsObject) {
  struct Case {
    const char* stored;
    const char* rewritten;
  };
  // In the first case a stored quiet becomes muted, quiet itself turns false, and absent settings
  // are filled in, presence_enabled with true. In the second, "yes" and 1 are not booleans, so
  // muted and paused become false, while a real true is kept. Its shortcuts object is present and
  // so stays as it is, without the two null entries that an absent one receives.
  const Case cases[] = {
      {R"({"quiet":true})",
       R"({"camera_assist_enabled":false,"muted":true,"paused":false,"presence_enabled":true,"quiet":false,"shortcuts":{"check_and_speak":null,"toggle_mute":null}})"},
      {R"({"muted":"yes","paused":1,"camera_assist_enabled":true,"shortcuts":{"enabled":false}})",
       R"({"camera_assist_enabled":true,"muted":false,"paused":false,"presence_enabled":true,"quiet":false,"shortcuts":{"enabled":false}})"},
  };
  for (const auto& c : cases) {
    auto rewritten = db::migrations::rewrite_settings(c.stored);
    ASSERT_EQ(outcome(rewritten), "ok");
    EXPECT_EQ(*rewritten, c.rewritten);
  }
  // An array is valid JSON but not an object, and has its own message. For text that does not
  // parse, only the failure is pinned, not the parser's wording.
  EXPECT_EQ(outcome(db::migrations::rewrite_settings("[1]")), "Saved settings must be an object");
  EXPECT_NE(outcome(db::migrations::rewrite_settings("{")), "ok");
}

TEST(SchemaUpgrade, BadSettingsRollTheUpgradeBack) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  // The third argument replaces the stored settings with an array, which the upgrade from version
  // 5 refuses.
  write_old_database(file, "5", "[true]");
  EXPECT_EQ(outcome(db::Database::open(file)), "Saved settings must be an object");
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "5");
  // A completed upgrade would leave "normal" here, as the test of every older version shows.
  // Finding "private" along with version 5 means that neither the rows nor the version were
  // changed by the failed attempt.
  EXPECT_EQ(scalar(file, "SELECT json_extract(data,'$.sensitivity') FROM sources WHERE id='hook'"),
            "private");
  EXPECT_EQ(backups(dir.path()).size(), 1u);  // the backup stays
}

TEST(SchemaUpgrade, ASecondOpenChangesNothing) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  write_old_database(file, "3");
  auto first = open_database(file);
  close_database(first);
  // The state is recorded after the first open has upgraded the file, so whatever differs later
  // comes from the second open.
  const auto objects = schema_objects(file);
  const auto settings = scalar(file, "SELECT value FROM meta WHERE key='settings'");
  const auto sources = column_of(file, "SELECT data FROM sources ORDER BY id");
  auto second = open_database(file);
  close_database(second);
  // The one backup is from the first open, which upgraded version 3; a second open that upgraded
  // again would make it two.
  EXPECT_EQ(backups(dir.path()).size(), 1u);
  EXPECT_EQ(schema_objects(file), objects);
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='settings'"), settings);
  EXPECT_EQ(column_of(file, "SELECT data FROM sources ORDER BY id"), sources);
}

TEST(Schema, ANewFileHasEveryTableOfEveryStep) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  close_database(database);
  const auto objects = schema_objects(file);
  // Entries have the form schema_objects returns. The list is a lower bound: a missing object
  // fails and is named, while an additional table or index passes unnoticed. Extra triggers are
  // caught by the count further down.
  const char* expected[] = {
      "table meta", "table sources", "table events", "table jobs", "index jobs_status_ready",
      "index jobs_created_id", "table receipts", "table automations", "table automation_runs",
      "table briefing_members", "index briefing_members_parent", "table agent_activity",
      "index agent_session", "index agent_recent", "index agent_job", "index agent_checks",
      // step 1
      "table mail_ledger", "index mail_identity", "table mail_reviews", "table mail_review_members",
      "table mail_review_started", "table mail_language_cache", "view mail_review_localized",
      // steps 2 to 8
      "table mail_summary_inputs", "table content_steps", "table speech_audio",
      "table playback_runs", "index playback_runs_owner", "table playback_baselines",
      "table reading_steps", "table control_operations", "index control_operations_state",
      "table operation_resources", "index operation_resource_lookup",
      "table operation_cancellations", "table configuration_revisions",
      "table configuration_fingerprints", "table automation_dispatches",
      // steps 9 to 20
      "table mail_review_delivery", "table mail_review_delivery_alias",
      "table mail_review_scope_delivery", "table mail_review_result_pending",
      "table mail_review_replays", "table external_batches", "index external_batch_pending",
      "table external_batch_members", "table receipt_tombstones", "table live_mail_decisions",
      "table sms_claims", "table reminder_plans", "table reminder_batches",
      "table reminder_occurrences", "table mail_visibility", "table mail_setup_attempts",
      "index mail_setup_source", "table mail_owned_credentials", "index jobs_visible_created",
      "index jobs_kind_handled", "table jobs_fts", "table jobs_fts_indexed", "table jobs_fts_pairs", "table usage_metrics",
      "index mail_ledger_notification_job", "table job_events", "index job_events_event",
      "trigger job_events_insert", "trigger job_events_update", "trigger job_events_delete",
      "index events_mail_identity",
      // step 21
      "table job_count_log", "trigger job_count_log_trim", "trigger job_count_insert",
      "trigger job_count_update", "trigger job_count_delete", "trigger job_count_events_insert",
      "trigger job_count_mail_ledger_update", "trigger job_count_mail_language_cache_delete",
      // the review members' states
      "table mail_review_member_states", "index mail_review_member_states_key", "index mail_review_members_key",
      "trigger mail_review_member_states_mail_review_members_insert",
      "trigger mail_review_member_states_mail_ledger_update",
      "trigger mail_review_member_states_mail_language_cache_delete",
      "trigger mail_review_member_states_mail_reviews_update",
      // the jobs by the job they replay
      "index jobs_replay_of",
      // the jobs the summary worker's sweeps watch
      "index jobs_recovery_watch", "index jobs_mail_reloads",
      // the return briefing's backlog
      "index jobs_backlog",
      // the counted fields of the jobs
      "table job_count_fields", "trigger job_count_fields_insert", "trigger job_count_fields_update",
      "trigger job_count_fields_delete",
      // the review runs' totals
      "table mail_review_run_states", "table mail_review_run_uids", "trigger mail_review_run_states_insert",
      "trigger mail_review_run_states_update", "trigger mail_review_run_states_delete",
      // what the retention sweep reads by: the events by time, the receipts
      // by job, the jobs that went
      "index events_created", "index receipts_job", "table gone_jobs", "trigger gone_jobs_job",
      "trigger gone_jobs_batch",
      // the jobs the start-up recovery settles
      "index jobs_start_recovery", "index jobs_reading_pending",
      // the review jobs that name no output language
      "index jobs_review_language_missing"};
  for (const char* name : expected) EXPECT_TRUE(objects.contains(name)) << name;
  // No trigger but those of job_events, of the count log, of the review
  // members' states, of the review runs' totals and of the jobs that went
  // exists without an installation receipt.
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name NOT IN "
                         "('job_events_insert','job_events_update','job_events_delete') AND name "
                         "NOT LIKE 'job\\_count\\_%' ESCAPE '\\' AND name NOT LIKE "
                         "'mail\\_review\\_member\\_states\\_%' ESCAPE '\\' AND name NOT LIKE "
                         "'mail\\_review\\_run\\_states\\_%' ESCAPE '\\' AND name NOT LIKE "
                         "'gone\\_jobs\\_%' ESCAPE '\\'"),
            "0");
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM meta WHERE key LIKE 'service_%'"), "0");
  EXPECT_EQ(column_of(file, "SELECT name FROM pragma_table_xinfo('jobs') WHERE hidden<>0 ORDER BY "
                            "cid"),
            (std::vector<std::string>{"is_deleted", "is_archived", "is_handled", "job_kind"}));
  // The search index has a layout version of its own, independent of the schema version, and a new
  // file starts at the current one.
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='fts5_index_version'"), "7");
}

TEST(Schema, RevisionsSeedEveryStoredSourceAndRuleOnce) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  // The file is already at version 6, so the seeding checked here cannot depend on an upgrade from
  // an older version. The automations table is created by hand so that a rule exists before the
  // first open.
  write_old_database(file, "6");
  exec_file(file,
            "CREATE TABLE automations(id TEXT PRIMARY KEY,data TEXT NOT NULL);"
            R"(INSERT INTO automations VALUES('r1','{"revision":4}');)"
            R"(UPDATE sources SET data=json_set(data,'$.revision',9) WHERE id='hook';)");
  auto database = open_database(file);
  close_database(database);
  // The revision is taken from each row's data: 4 for the rule and 9 for hook. For mail-1, whose
  // revision this test does not set, it is 0.
  EXPECT_EQ(column_of(file, "SELECT kind||':'||id||':'||revision FROM configuration_revisions ORDER "
                            "BY kind,id"),
            (std::vector<std::string>{"automation_rule:r1:4", "source:hook:9", "source:mail-1:0"}));
  // The source's data still says 9. If the next open seeded existing rows again, 12 would fall
  // back to 9, so seeding may only add rows that are missing.
  exec_file(file, "UPDATE configuration_revisions SET revision=12 WHERE id='hook'");
  auto again = open_database(file);
  close_database(again);
  EXPECT_EQ(scalar(file, "SELECT revision FROM configuration_revisions WHERE id='hook'"), "12");
}

}  // namespace
