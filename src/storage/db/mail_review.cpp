/*
 * Stores review runs over a ledger of mails and turns ledger rows into the entries a client gets.
 * A run is a JSON record, its members are ledger keys, and the view mail_review_localized shows
 * each member in the run's language. A member row passes through item, decoded and
 * attach_withheld_codes, and for a page also through withhold_codes, which needs the codes found
 * before it. The run's `attempt` id settles who may still write its record: queue_run issues a new
 * one and save_run compares it. The Database members wrap this in closures, with a transaction for
 * queueing a run and for storing headers or a body.
 */
#include "storage/db/mail_review.h"

#include <algorithm>
#include <array>
#include <vector>
#include <string>
#include <string_view>
#include <utility>

#include "base/uuid.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/clock.h"
#include "storage/db/rows.h"

#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/withheld_codes.h"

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

// An analysis the run must have presented in its language: done, neither
// fitting nor translated.
#define TOVU_UNPRESENTED "l.analysis_state='done' AND c.key IS NULL AND NOT " TOVU_FITS
// A cache row of the run's language made from the ledger's present analysis
// and mail.
#define TOVU_CACHE_ROW(row)                                                                     \
  row ".key=l.key AND " row ".language=COALESCE(json_extract(r.data,'$.output_language'),'zh') AND " row \
  ".base_analysis=l.analysis_json AND " row ".base_message IS COALESCE(l.message_json,l.header_json)"

// Such a mail is failed, with its text, where presenting it failed (a cache
// row with an error, f), else pending.
constexpr std::string_view kView =
    "DROP VIEW IF EXISTS mail_review_localized;"
    "CREATE VIEW mail_review_localized AS SELECT m.run_id AS run_id,l.key AS key,l.uid AS "
    "uid,l.account AS account,l.mailbox AS mailbox,l.uid_validity AS uid_validity,l.message_json "
    "AS message_json,l.header_json AS header_json,l.body_state AS body_state,l.body_error AS "
    "body_error,l.summary_owner AS summary_owner,l.claimed_run AS claimed_run,l.notification_job "
    "AS notification_job,l.reminded_at AS reminded_at,"
    "CASE WHEN f.key IS NOT NULL AND " TOVU_UNPRESENTED " THEN f.error ELSE l.error END AS error,"
    "CASE WHEN " TOVU_UNPRESENTED " THEN CASE WHEN f.key IS NULL THEN 'pending' ELSE 'failed' END "
    "ELSE l.analysis_state END AS analysis_state,"
    "CASE WHEN c.key IS NOT NULL THEN c.analysis_json WHEN " TOVU_FITS
    " THEN l.analysis_json ELSE NULL END AS analysis_json "
    "FROM mail_review_members m JOIN mail_reviews r ON r.id=m.run_id JOIN mail_ledger l ON "
    "l.key=m.key LEFT JOIN mail_language_cache c ON " TOVU_CACHE_ROW("c") " AND c.error IS NULL AND "
    "json_extract(c.analysis_json,'$.presentation') IS NOT NULL "
    "LEFT JOIN mail_language_cache f ON " TOVU_CACHE_ROW("f") " AND f.error IS NOT NULL;";
#undef TOVU_CACHE_ROW
#undef TOVU_UNPRESENTED
#undef TOVU_FITS

}  // namespace

// The order matters: tables first, then the columns an older table lacks, then the updates that
// fill those columns, and the view that reads them last. Each step can run again on a database
// that is up to date.
Result<void> migrate(Connection& connection) {
  // The unique index states what identifies a mail: account, mailbox, uid_validity and uid. A uid
  // alone is not enough, since IMAP lets a mailbox give its uids anew under another validity.
  // Members refer to their run by a foreign key and go with it, but they have no such tie to the
  // ledger.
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
  // The CREATE TABLE above lacks these three columns, so a fresh ledger gets them here just as an
  // older one does. `body_state` needs its default, as SQLite refuses to add a NOT NULL column
  // without one.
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
  // A row with an error keeps a failed presentation in its language, the
  // ledger's analysis in analysis_json.
  if (auto cache = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_language_cache(key TEXT NOT NULL REFERENCES mail_ledger(key) "
          "ON DELETE CASCADE,language TEXT NOT NULL,base_analysis TEXT NOT NULL,base_message "
          "TEXT,analysis_json TEXT NOT NULL,error TEXT,PRIMARY KEY(key,language));");
      !cache) {
    return cache;
  }
  auto cache_columns = column_names(connection, "PRAGMA table_info(mail_language_cache)");
  if (!cache_columns) return fail(std::move(cache_columns.error()));
  // A cache table made just now has the column already; this serves one that was created without
  // it.
  if (!cache_columns->contains("error")) {
    if (auto added = connection.execute_batch("ALTER TABLE mail_language_cache ADD COLUMN error TEXT"); !added) {
      return added;
    }
  }
  // Derives the header copy from the stored mail by emptying its body. Rows that have a header
  // copy are passed over, so a later run does not overwrite header texts stored since.
  if (auto headers = connection.execute_batch(
          "UPDATE mail_ledger SET header_json=json_set(message_json,'$.body',''),body_state='loaded' "
          "WHERE message_json IS NOT NULL AND header_json IS NULL");
      !headers) {
    return headers;
  }
  // An expired row without a stored mail would otherwise keep the default 'not_loaded' that the
  // added column gave it.
  if (auto expired = connection.execute_batch(
          "UPDATE mail_ledger SET body_state='expired' WHERE analysis_state='expired' AND "
          "message_json IS NULL AND body_state='not_loaded'");
      !expired) {
    return expired;
  }
  // The view is dropped and created at each run, so its definition follows the code. Example for a
  // run in "en" and a finished analysis in "zh": without a cache row the member shows as 'pending'
  // and has no analysis; with a presented one it is 'done' with the cached analysis; with an error
  // row it is 'failed' with that error.
  return connection.execute_batch(kView);
}

// The column numbers follow the order of kMemberColumns, which member_statement puts right after
// SELECT. A column added or moved there has to be moved here as well, or fields take each other's
// values.
Result<RawItem> item(const Statement& row) {
  RawItem raw;
  auto key = row.text(0);
  if (!key) return fail(std::move(key.error()));
  raw.key = std::move(*key);
  auto uid = row.u32(1);
  if (!uid) return fail(std::move(uid.error()));
  raw.uid = *uid;
  auto state = row.text(2);
  if (!state) return fail(std::move(state.error()));
  raw.analysis_state = std::move(*state);
  // These seven columns may be NULL, which leaves the field empty; the key, uid and the two states
  // are read on their own because they have to be present.
  const std::array<std::pair<int, std::optional<std::string>*>, 7> texts = {{
      {3, &raw.message_json},
      {4, &raw.analysis_json},
      {5, &raw.error},
      {6, &raw.summary_owner},
      {7, &raw.notification_job},
      {9, &raw.header_json},
      {11, &raw.body_error},
  }};
  for (const auto& [column, field] : texts) {
    auto value = row.optional_text(column);
    if (!value) return fail(std::move(value.error()));
    *field = std::move(*value);
  }
  auto reminded = row.optional_integer(8);
  if (!reminded) return fail(std::move(reminded.error()));
  raw.reminded_at = *reminded;
  auto body_state = row.text(10);
  if (!body_state) return fail(std::move(body_state.error()));
  raw.body_state = std::move(*body_state);
  return raw;
}

namespace {

// A verification-code mail as a client sees it: "low", with the fixed
// masked summary of its language.
void mask_code_mail(ReviewEntry& entry) {
  // The full mail is preferred, then the header copy; with neither, the judgement gets null and
  // rests on the analysis.
  const domain::mail_policy::MailMessage* mail =
      entry.message ? &*entry.message : (entry.header ? &*entry.header : nullptr);
  // Needs an entry with an analysis; both callers have tested for one.
  auto& analysis = *entry.analysis;
  if (!domain::mail_policy::is_verification_mail(analysis, mail)) return;
  analysis.category = "low";
  analysis.summary = std::string(analysis.output_language == "en" ? kMaskedSummaryEnglish : kMaskedSummary);
  // The evidence is copied into the new purpose, so a code quoted in it now stands in two places,
  // and withhold_codes masks both.
  analysis.purpose = domain::mail_policy::Purpose{"verification_code", analysis.evidence, false};
}

}  // namespace

// Stored texts are not treated alike: a message or header that cannot be decoded fails the whole
// entry, while an analysis that cannot be decoded is dropped.
Result<ReviewEntry> decoded(RawItem raw) {
  using domain::mail_policy::analysis_table;
  using domain::mail_policy::mail_message_table;
  ReviewEntry entry;
  if (raw.message_json) {
    auto message = domain::record::from_text(*raw.message_json, mail_message_table());
    if (!message) return fail(std::move(message.error()));
    entry.message = std::move(*message);
  }
  if (raw.analysis_json) {
    // Without a readable analysis the entry keeps its state, so 'done' does not prove that
    // `analysis` is set; later steps test for it.
    if (auto analysis = domain::record::from_text(*raw.analysis_json, analysis_table())) {
      entry.analysis = std::move(*analysis);
    }
  }
  if (raw.header_json) {
    auto header = domain::record::from_text(*raw.header_json, mail_message_table());
    if (!header) return fail(std::move(header.error()));
    entry.header = std::move(*header);
  }
  // Has to wait until message and header are decoded, since the check reads whichever of them
  // there is.
  if (entry.analysis) mask_code_mail(entry);
  entry.key = std::move(raw.key);
  entry.uid = raw.uid;
  entry.state = std::move(raw.analysis_state);
  entry.body_state = std::move(raw.body_state);
  entry.body_error = std::move(raw.body_error);
  entry.error = std::move(raw.error);
  entry.summary_owner = std::move(raw.summary_owner);
  entry.notification_job = std::move(raw.notification_job);
  entry.reminded_at = raw.reminded_at;
  return entry;
}

// Has to run before withhold_codes, which uses `named_codes` when the entry has no mail text. An
// entry without an analysis passes unchanged.
Result<void> attach_withheld_codes(Connection& connection, ReviewEntry& entry) {
  if (!entry.analysis) return {};
  const domain::mail_policy::MailMessage* mail =
      entry.message ? &*entry.message : (entry.header ? &*entry.header : nullptr);
  // With neither message nor header there is no text to judge, so the codes stored for this mail's
  // key are taken.
  if (mail == nullptr) {
    auto codes = withheld_codes::of_mail(connection, entry.key);
    if (!codes) return fail(std::move(codes.error()));
    entry.analysis->named_codes = std::move(*codes);
    return {};
  }
  if (auto judged = withheld_codes::judge_for_review(connection, entry.key, *mail, *entry.analysis); !judged) {
    return judged;
  }
  // Checked again because decoded made its check before the codes of this mail were judged.
  mask_code_mail(entry);
  return {};
}

// Replaces the codes in place, in the mail and in the analysis, so it has to come after each step
// that still needs the real texts.
void withhold_codes(ReviewEntry& entry) {
  namespace mail_policy = domain::mail_policy;
  if (!entry.analysis) return;
  const mail_policy::MailMessage* mail = entry.message ? &*entry.message : (entry.header ? &*entry.header : nullptr);
  // With a mail the codes are worked out from the analysis and that mail; without one they are
  // those attach_withheld_codes left in `named_codes`.
  const std::vector<std::string> codes =
      mail != nullptr ? domain::mail_review::held_codes(*entry.analysis, *mail) : entry.analysis->named_codes;
  if (codes.empty()) return;
  const auto mask = [&codes](std::string& text) { text = mail_policy::mask_codes(text, codes); };
  // Goes over both copies: the header copy has a subject of its own, and masking just the full
  // mail would leave a code readable there.
  for (auto* message : {&entry.message, &entry.header}) {
    if (!*message) continue;
    mask((*message)->subject);
    mask((*message)->body);
  }
  // Each text of the analysis that may quote the mail is masked separately, so a new text field of
  // that kind needs its own line here.
  mail_policy::Analysis& analysis = *entry.analysis;
  mask(analysis.summary);
  mask(analysis.reason);
  mask(analysis.evidence);
  if (analysis.purpose) mask(analysis.purpose->evidence);
  if (analysis.deadline) mask(*analysis.deadline);
  if (analysis.presentation) {
    mask(analysis.presentation->title);
    mask(analysis.presentation->sender);
    mask(analysis.presentation->body);
  }
}

// Compares just the beginning, so what follows the first sentence of such a placeholder may vary.
// An empty body matches neither and counts as loaded.
std::string body_state(const domain::mail_policy::MailMessage& message) {
  const std::string_view body = message.body;
  if (body.starts_with("[No readable text body.")) return std::string(domain::mail_review::body_state::no_text);
  if (body.starts_with("[Text body could not be decoded.")) {
    return std::string(domain::mail_review::body_state::unreadable);
  }
  return std::string(domain::mail_review::body_state::loaded);
}

// A run that does not exist is the error kNoRows and not an empty record, so callers can use the
// result without another test.
Result<domain::mail_review::ReviewRun> read_run(Connection& connection, std::string_view id) {
  auto text = query_text(connection, "SELECT data FROM mail_reviews WHERE id=?1", {id});
  if (!text) return fail(std::move(text.error()));
  if (!*text) return fail(std::string(kNoRows));
  return domain::record::from_text(**text, domain::mail_review::review_run_table());
}

// Replaces the JSON record alone; the columns `source_id` and `created_at` keep what they were
// created with. An id without a row changes nothing and still succeeds.
Result<void> write_run(Connection& connection, const domain::mail_review::ReviewRun& run) {
  return execute(connection, "UPDATE mail_reviews SET data=?2 WHERE id=?1",
                 {run.id, domain::record::to_text(run, domain::mail_review::review_run_table())});
}

// A mail that is not in the ledger is the error kNoRows.
Result<LedgerPlace> ledger_place(Connection& connection, std::string_view key) {
  auto statement =
      Statement::prepare(connection, "SELECT account,uid_validity,uid FROM mail_ledger WHERE key=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({key}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto account = statement->text(0);
  if (!account) return fail(std::move(account.error()));
  auto uid_validity = statement->u32(1);
  if (!uid_validity) return fail(std::move(uid_validity.error()));
  auto uid = statement->u32(2);
  if (!uid) return fail(std::move(uid.error()));
  return LedgerPlace{std::move(*account), *uid_validity, *uid};
}

// A comparison is 0 or 1 in SQLite, so SUM counts the rows where it holds; over no rows SUM is
// NULL, hence the COALESCE to 0. The states come from the view, so a finished analysis that still
// waits for the run's language is 'pending' here and not counted as analysed. A member without a
// ledger row is missing from the total too, as the view joins the ledger.
Result<AnalysedCount> analysed_count(Connection& connection, std::string_view run_id) {
  auto statement = connection.cached(
      "SELECT COUNT(*),COALESCE(SUM(l.analysis_state='done' AND l.analysis_json IS NOT NULL),0),"
      "COALESCE(SUM(l.analysis_state='unreadable'),0) FROM mail_review_members m JOIN mail_review_localized l ON "
      "l.key=m.key AND "
      "l.run_id=m.run_id WHERE m.run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto members = (*statement)->u64(0);
  if (!members) return fail(std::move(members.error()));
  auto analysed = (*statement)->u64(1);
  if (!analysed) return fail(std::move(analysed.error()));
  auto unreadable = (*statement)->u64(2);
  if (!unreadable) return fail(std::move(unreadable.error()));
  return AnalysedCount{*members, *analysed, *unreadable};
}

Result<std::vector<domain::mail_review::ReviewRun>> all_runs(Connection& connection) {
  return json_rows(connection, "SELECT data FROM mail_reviews", [](std::string_view data) {
    return domain::record::from_text(data, domain::mail_review::review_run_table());
  });
}

namespace {

// The member statement: "SELECT " + the member columns + `rest`.
std::string member_statement(std::string_view rest) {
  std::string sql = "SELECT ";
  sql.append(kMemberColumns).append(rest);
  return sql;
}

// Whether the member page leaves the entry out.
Result<bool> left_out(Connection& connection, const ReviewEntry& entry,
                      const std::optional<std::string>& category) {
  // The category is compared after masking, so a verification mail is found under "low" whatever
  // its analysis said. With a category asked for, a member without an analysis is left out;
  // without one it may stay.
  if (category && (!entry.analysis || entry.analysis->category != *category)) return true;
  // Asked by ledger key, so this also hides a promotion whose entry has no analysis; the test at
  // the end judges the analysis itself.
  auto promotion = mail_visibility::promotion_key(connection, entry.key);
  if (!promotion) return fail(std::move(promotion.error()));
  if (*promotion) return true;
  if (!entry.analysis) return false;
  const domain::mail_policy::MailMessage* mail =
      entry.message ? &*entry.message : (entry.header ? &*entry.header : nullptr);
  return domain::mail_policy::is_promotion(*entry.analysis, mail);
}

// 'expired' and 'unreadable' count as finished because no analysis is to come for them. Ten
// members with 6 done, 1 expired, 1 failed and 2 pending give total 10, finished 7 and failed 1;
// the 2 open ones are the remainder.
Result<ReviewCounts> progress_of(Connection& connection, const std::string& run_id) {
  auto statement = connection.cached(
      "SELECT COUNT(*),COALESCE(SUM(l.analysis_state IN ('done','expired','unreadable')),0),"
      "COALESCE(SUM(l.analysis_state='failed'),0) FROM mail_review_members m JOIN "
      "mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id WHERE m.run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  ReviewCounts counts;
  for (auto [column, field] : {std::pair{0, &counts.total}, std::pair{1, &counts.finished},
                               std::pair{2, &counts.failed}}) {
    auto value = (*statement)->integer(column);
    if (!value) return fail(std::move(value.error()));
    *field = *value;
  }
  return counts;
}

}  // namespace

// Takes six counts from one pass over the members, so they agree with each other: total is
// finished plus failed plus unsettled. An analysis without a `basis` makes its term NULL, which
// SUM ignores, so it does not count as header-only.
Result<MemberTally> member_tally(Connection& connection, const std::string& run_id) {
  auto statement = connection.cached(
      "SELECT COUNT(*),COALESCE(SUM(l.analysis_state IN ('done','expired','unreadable')),0),"
      "COALESCE(SUM(l.analysis_state='failed'),0),COALESCE(SUM(l.analysis_state='done' AND "
      "json_extract(l.analysis_json,'$.basis')='headers'),0),COALESCE(SUM(l.analysis_state='done' AND "
      "l.analysis_json IS NOT NULL),0),COALESCE(SUM(l.analysis_state NOT IN ('done','expired','unreadable','failed')),0) "
      "FROM mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id "
      "WHERE m.run_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  MemberTally tally;
  // The first three counts go into signed fields and the next three into unsigned ones, which is
  // why there are two loops; the numbers are the positions in the SELECT list.
  for (auto [column, field] : {std::pair{0, &tally.counts.total}, std::pair{1, &tally.counts.finished},
                               std::pair{2, &tally.counts.failed}}) {
    auto value = (*statement)->integer(column);
    if (!value) return fail(std::move(value.error()));
    *field = *value;
  }
  for (auto [column, field] : {std::pair{3, &tally.header_only}, std::pair{4, &tally.analysed},
                               std::pair{5, &tally.unsettled}}) {
    auto value = (*statement)->u64(column);
    if (!value) return fail(std::move(value.error()));
    *field = *value;
  }
  (*statement)->reset();
  return tally;
}

namespace {

Result<std::vector<ReviewEntry>> member_page(Connection& connection, const std::string& run_id,
                                             const std::optional<std::string>& category,
                                             std::optional<std::uint32_t> before) {
  // Highest uid first. `before` is an exclusive upper bound: to go on, a caller passes the uid of
  // the last entry it got. A bound NULL switches the limit off and starts at the top.
  auto statement = Statement::prepare(
      connection,
      member_statement(" FROM mail_review_members m JOIN mail_review_localized l ON l.key=m.key "
                       "AND l.run_id=m.run_id WHERE m.run_id=?1 AND (?2 IS NULL OR l.uid<?2) "
                       "ORDER BY l.uid DESC"));
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_text(1, run_id); !bound) return fail(std::move(bound.error()));
  auto bound = before ? statement->bind_int(2, *before) : statement->bind_null(2);
  if (!bound) return fail(std::move(bound.error()));
  std::vector<ReviewEntry> page;
  // There is no LIMIT in the SQL because left_out drops rows after they are read, and a limit
  // would then give short pages in the middle. Stepping goes on until enough entries are kept or
  // the rows run out, so a page with fewer than kMemberPageRows entries is the last one.
  while (page.size() < kMemberPageRows) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto raw = item(*statement);
    if (!raw) return fail(std::move(raw.error()));
    auto entry = decoded(std::move(*raw));
    if (!entry) return fail(std::move(entry.error()));
    // The order is fixed: the codes are attached first because that may turn the mail into a
    // masked "low" one, which the category test has to see. The masking comes last and is spared
    // for rows left out.
    if (auto attached = attach_withheld_codes(connection, *entry); !attached) return fail(std::move(attached.error()));
    auto out = left_out(connection, *entry, category);
    if (!out) return fail(std::move(out.error()));
    if (*out) continue;
    withhold_codes(*entry);
    page.push_back(std::move(*entry));
  }
  return page;
}

// Reads one member through the same view and steps as the page, but without its filter and without
// withhold_codes: a promotion is found here too, and the mail's texts are as stored.
Result<ReviewEntry> member(Connection& connection, const std::string& key,
                           const std::string& run_id) {
  auto statement = Statement::prepare(
      connection, member_statement(" FROM mail_review_localized l WHERE l.key=?1 AND l.run_id=?2"));
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({key, run_id}); !bound) {
    return fail(std::move(bound.error()));
  }
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto raw = item(*statement);
  if (!raw) return fail(std::move(raw.error()));
  auto entry = decoded(std::move(*raw));
  if (!entry) return fail(std::move(entry.error()));
  if (auto attached = attach_withheld_codes(connection, *entry); !attached) return fail(std::move(attached.error()));
  return entry;
}

// The caller's record may be older than the stored one, so the stored run is read first and
// decides what may be written.
Result<void> save_run(Connection& connection, domain::mail_review::ReviewRun run) {
  auto stored = read_run(connection, run.id);
  if (!stored) return fail(std::move(stored.error()));
  // Another start of the run owns the record now.
  if (stored->attempt != run.attempt) return {};
  // A cancellation stored in the meantime wins over the state the caller brings: a worker that
  // reports its run as finished leaves it cancelled, while its other fields are still saved.
  if (stored->state == domain::mail_review::run_state::cancelled) {
    run.state = std::string(domain::mail_review::run_state::cancelled);
  }
  return write_run(connection, run);
}

std::string message_text(const domain::mail_policy::MailMessage& message) {
  return domain::record::to_text(message, domain::mail_policy::mail_message_table());
}

Result<void> record_message(Connection& connection, const std::string& account,
                            const std::string& mailbox, std::uint32_t uid_validity,
                            const domain::mail_policy::MailMessage& message) {
  // The key is derived from the same four values as the unique index, so the same mail read twice
  // meets its own row and goes the ON CONFLICT way.
  const std::string key =
      domain::mail_review::identity(account, mailbox, uid_validity, message.uid);
  // Reading a mail again replaces its texts and body state and clears the body error. The analysis
  // columns are not named, so an analysis made before stays; a new row starts as 'pending' by the
  // column's default.
  return execute_bound(
      connection,
      "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
      "body_state,synced_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9) ON CONFLICT(key) DO UPDATE SET "
      "message_json=excluded.message_json,header_json=excluded.header_json,body_state=excluded."
      "body_state,body_error=NULL,synced_at=excluded.synced_at",
      {std::string_view(key), std::string_view(account), std::string_view(mailbox),
       std::int64_t{uid_validity}, std::int64_t{message.uid}, message_text(message),
       message_text(domain::mail_review::header_copy(message)), body_state(message),
       domain::model::now_ms()});
}

Result<void> store_headers(Connection& connection, const std::string& run_id,
                           const std::string& account, const std::string& mailbox,
                           std::uint32_t uid_validity, const std::vector<std::uint32_t>& uids,
                           const std::vector<domain::mail_policy::MailMessage>& headers) {
  // Goes by the uids that were asked for and not by the headers that came back, as a mail that is
  // gone shows just by its absence.
  for (std::uint32_t uid : uids) {
    const std::string key = domain::mail_review::identity(account, mailbox, uid_validity, uid);
    auto found = std::find_if(headers.begin(), headers.end(),
                              [uid](const auto& header) { return header.uid == uid; });
    // A uid without a header is taken as removed from the server. A row that holds the full mail
    // is left as it is, since it can still be shown. The EXISTS test makes this a no-op for a mail
    // that is no member of the run, for instance after the run was deleted.
    if (found == headers.end()) {
      auto missing = execute(
          connection,
          "UPDATE mail_ledger SET body_state='missing',body_error='邮件已从服务器移除' WHERE "
          "key=?1 AND message_json IS NULL AND EXISTS(SELECT 1 FROM mail_review_members WHERE "
          "run_id=?2 AND key=?1)",
          {key, run_id});
      if (!missing) return missing;
      continue;
    }
    // Headers that arrive settle an earlier failure to read them, known by the prefix of its text;
    // any other body error stays. SQLite evaluates each right side with the old row, so the first
    // CASE still sees the error that the second one clears.
    auto stored = execute_bound(
        connection,
        "UPDATE mail_ledger SET header_json=?3,body_state=CASE WHEN body_error LIKE '标题读取失败：%' "
        "AND message_json IS NULL THEN 'not_loaded' ELSE body_state END,body_error=CASE WHEN "
        "body_error LIKE '标题读取失败：%' THEN NULL ELSE body_error END,synced_at=?4 WHERE key=?1 "
        "AND EXISTS(SELECT 1 FROM mail_review_members WHERE run_id=?2 AND key=?1)",
        {std::string_view(key), std::string_view(run_id), message_text(*found),
         domain::model::now_ms()});
    if (!stored) return stored;
  }
  return {};
}

Result<bool> is_member(Connection& connection, std::string_view run_id, std::string_view key) {
  auto member = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM mail_review_members WHERE run_id=?1 AND key=?2)",
      {run_id, key});
  if (!member) return fail(std::move(member.error()));
  return member->value_or(false);
}

Result<void> store_body(Connection& connection, const std::string& run_id, const std::string& key,
                        const BodyLoad& load) {
  // Unlike store_headers, which passes over a mail outside the run, this reports kRunCleared, so
  // the caller learns that its body was not stored.
  auto member = is_member(connection, run_id, key);
  if (!member) return fail(std::move(member.error()));
  if (!*member) return fail(std::string(kRunCleared));
  if (const auto* message = std::get_if<domain::mail_policy::MailMessage>(&load.outcome)) {
    // Mail and header copy are written together from one message, so the two cannot disagree.
    return execute_bound(
        connection,
        "UPDATE mail_ledger SET message_json=?2,header_json=?3,body_state=?4,body_error=NULL,"
        "synced_at=?5 WHERE key=?1",
        {std::string_view(key), message_text(*message),
         message_text(domain::mail_review::header_copy(*message)), body_state(*message),
         domain::model::now_ms()});
  }
  // A stored mail is kept here as well; just the state and its text change. What is neither a mail
  // nor Missing is read below as Failed, and std::get throws on another alternative, so a new kind
  // of outcome needs a branch before that.
  if (std::holds_alternative<BodyLoad::Missing>(load.outcome)) {
    return execute(connection,
                   "UPDATE mail_ledger SET body_state='missing',body_error='邮件已从服务器移除' "
                   "WHERE key=?1",
                   {key});
  }
  // A stored mail stays and the failure still shows: a stored mail is read
  // again only when it cannot be shown as it is.
  return execute(connection, "UPDATE mail_ledger SET body_state='failed',body_error=?2 WHERE key=?1",
                 {key, std::get<BodyLoad::Failed>(load.outcome).text});
}

// The refusals come before the first write, and the run's record is written last; the caller's
// transaction takes back the rows in between when a later step fails.
Result<void> queue_run(Connection& connection, const std::string& run_id) {
  namespace run_state = domain::mail_review::run_state;
  auto run = read_run(connection, run_id);
  if (!run) return fail(std::move(run.error()));
  if (run->state == run_state::running || run->state == run_state::queued) {
    return fail(std::string(kReviewRunning));
  }
  auto counts = analysed_count(connection, run_id);
  if (!counts) return fail(std::move(counts.error()));
  // With all members settled another pass would have nothing to do, so the run keeps its state and
  // its attempt.
  if (counts->all_settled()) return fail(std::string(kNothingNew));
  // OR IGNORE lets a retry pass when the run already has a row here.
  if (auto pending = execute(connection,
                             "INSERT OR IGNORE INTO mail_review_result_pending(run_id) VALUES(?1)",
                             {run_id});
      !pending) {
    return pending;
  }
  // Keeps the time of the first start: on a retry the row exists and the new time is ignored.
  if (auto started = execute_bound(
          connection, "INSERT OR IGNORE INTO mail_review_started(run_id,started_at) VALUES(?1,?2)",
          {std::string_view(run_id), domain::model::now_ms()});
      !started) {
    return started;
  }
  auto attempt = uuid::generate_v4_hyphenated();
  if (!attempt) return fail(std::move(attempt.error()));
  run->state = std::string(run_state::queued);
  // Has to be set before `attempt` is replaced. An empty attempt means the run was not queued
  // before, so the first start gives false and a later one true.
  run->retry = !run->attempt.empty();
  // From here on, a worker that still holds the former attempt id is turned away by save_run and
  // cannot overwrite the new start.
  run->attempt = std::move(*attempt);
  run->error.reset();
  run->updated_at = domain::model::now_ms();
  return write_run(connection, *run);
}

// Meant for the time before any review work begins: nothing here tells a live claim from one left
// behind, so it would also break off a run in progress.
Result<void> recover(Connection& connection) {
  namespace run_state = domain::mail_review::run_state;
  // A row left 'working' has no worker that would finish it. As 'failed', and with its claim
  // released, it can be taken up again.
  if (auto ledger = connection.execute_batch(
          "UPDATE mail_ledger SET analysis_state='failed',error='上次分析中断，可重试',claimed_run="
          "NULL WHERE analysis_state='working'");
      !ledger) {
    return ledger;
  }
  auto runs = all_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  for (auto& run : *runs) {
    // Runs in other states keep their record. An interrupted one keeps its attempt id, so queueing
    // it again counts as a retry.
    if (run.state != run_state::queued && run.state != run_state::running) continue;
    run.state = std::string(run_state::interrupted);
    run.error = std::string(kReviewInterrupted);
    if (auto written = write_run(connection, run); !written) return written;
  }
  return {};
}

}  // namespace

}  // namespace tovu::storage::db::mail_review

namespace tovu::storage::db {

boost::asio::awaitable<Result<mail_review::ReviewCounts>> Database::review_progress(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return mail_review::progress_of(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<mail_review::ReviewEntry>>>
Database::review_member_items(std::string run_id, std::optional<std::string> category,
                              std::optional<std::uint32_t> before) const {
  auto work = [run_id = std::move(run_id), category = std::move(category),
               before](Connection& connection) {
    return mail_review::member_page(connection, run_id, category, before);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<mail_review::ReviewEntry>> Database::review_original(
    std::string key, std::string run_id) const {
  auto work = [key = std::move(key), run_id = std::move(run_id)](Connection& connection) {
    return mail_review::member(connection, key, run_id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::update_review(
    domain::mail_review::ReviewRun run) const {
  // Stamped before the closure is made, so the time is that of the request and not of its turn at
  // the database.
  run.updated_at = domain::model::now_ms();
  auto work = [run = std::move(run)](Connection& connection) {
    return mail_review::save_run(connection, run);
  };
  co_return co_await call(std::move(work));
}

// Stores one message per call with a single upsert, so no transaction is opened.
boost::asio::awaitable<Result<void>> Database::record_messages(
    std::string account, std::string mailbox, std::uint32_t uid_validity,
    domain::mail_policy::MailMessage message) const {
  auto work = [account = std::move(account), mailbox = std::move(mailbox), uid_validity,
               message = std::move(message)](Connection& connection) {
    return mail_review::record_message(connection, account, mailbox, uid_validity, message);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::store_mail_headers(
    std::string run_id, std::string account, std::string mailbox, std::uint32_t uid_validity,
    std::vector<std::uint32_t> uids, std::vector<domain::mail_policy::MailMessage> headers) const {
  auto work = [run_id = std::move(run_id), account = std::move(account),
               mailbox = std::move(mailbox), uid_validity, uids = std::move(uids),
               headers = std::move(headers)](Connection& connection) {
    // One transaction for the whole list: a failure at any uid leaves the headers of the earlier
    // ones unstored too.
    return transaction(connection, [&] {
      return mail_review::store_headers(connection, run_id, account, mailbox, uid_validity, uids,
                                        headers);
    });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::store_mail_body(std::string run_id, std::string key,
                                                               mail_review::BodyLoad load) const {
  auto work = [run_id = std::move(run_id), key = std::move(key),
               load = std::move(load)](Connection& connection) {
    // Keeps the membership test and the write together, so the run cannot be cleared between the
    // two.
    return transaction(connection,
                       [&] { return mail_review::store_body(connection, run_id, key, load); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<domain::mail_review::ReviewRun>> Database::load_review(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return mail_review::read_run(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::queue_review_run(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    // The test for a running run and the write of the new state belong in one transaction;
    // otherwise two requests could both find the run idle and both start it.
    return transaction(connection, [&] { return mail_review::queue_run(connection, run_id); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::is_review_member(std::string run_id,
                                                                std::string key) const {
  auto work = [run_id = std::move(run_id), key = std::move(key)](Connection& connection) {
    return mail_review::is_member(connection, run_id, key);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::recover_interrupted() const {
  // Goes over the ledger and all runs, so it takes no run id.
  co_return co_await call([](Connection& connection) { return mail_review::recover(connection); });
}

}  // namespace tovu::storage::db
