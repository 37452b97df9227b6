/*
 * Moves a mail's row in mail_ledger through its analysis and keeps translations of that analysis
 * in mail_language_cache. The Database coroutines at the end pack their arguments into a closure
 * and await call(), which hands it a Connection; most closures delegate to the helpers in the
 * unnamed namespace. The analysis_state column carries the control flow: claim turns pending or
 * failed into working and stamps claimed_run, and finish needs that same stamp to store done or
 * failed. A translation is first compared with the ledger row it was made from and is dropped when
 * that row has moved on.
 */
#include "storage/db/mail_review_steps.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::mail_review {

namespace {

using domain::mail_policy::Analysis;
using domain::mail_policy::analysis_table;
using domain::mail_policy::mail_message_table;

// Test and state change are one UPDATE, so of two runs claiming the same pending row the first
// gets true, while the second finds it working, changes nothing and gets false. A failed row can
// be claimed again, which clears its old error. False also covers an unknown key and a row with
// neither message nor header stored; an error is returned only when the statement itself fails.
Result<bool> claim(Connection& connection, const std::string& key, const std::string& run_id) {
  auto changed = execute_changes(
      connection,
      "UPDATE mail_ledger SET analysis_state='working',claimed_run=?2,error=NULL WHERE key=?1 AND "
      "(message_json IS NOT NULL OR header_json IS NOT NULL) AND analysis_state IN "
      "('pending','failed')",
      {key, run_id});
  if (!changed) return fail(std::move(changed.error()));
  return *changed == 1;
}

// Inside the caller's transaction.
Result<void> finish(Connection& connection, const AnalysisOutcome& outcome, const std::string& key,
                    const std::string& run_id) {
  // A null pointer means that the outcome holds the failure text. Exactly one of analysis_json and
  // error gets a value below, so a failed outcome also replaces an analysis already in the row
  // with NULL.
  const Analysis* analysis = std::get_if<Analysis>(&outcome);
  const std::string_view state = analysis ? "done" : "failed";
  std::optional<std::string> analysis_json;
  if (analysis) analysis_json = domain::record::to_text(*analysis, analysis_table());
  std::optional<std::string> error;
  if (!analysis) error = std::get<std::string>(outcome);
  // The match on claimed_run lets only the run holding the claim write its outcome, and clearing
  // the column makes a second finish by that run match no row. COALESCE keeps an earlier owner:
  // with summary_owner r1, a done from r2 leaves r1, while a NULL owner becomes r2. A failed
  // outcome leaves the owner as it was.
  auto statement = prepare_bound(
      connection,
      "UPDATE mail_ledger SET analysis_state=?3,analysis_json=?4,error=?5,summary_owner=CASE WHEN "
      "?3='done' THEN COALESCE(summary_owner,?2) ELSE summary_owner END,claimed_run=NULL WHERE "
      "key=?1 AND claimed_run=?2",
      {std::string_view(key), std::string_view(run_id), state, nullable(analysis_json),
       nullable(error)});
  if (!statement) return fail(std::move(statement.error()));
  if (auto ran = statement->run(); !ran) return ran;
  // Zero changes means that this run does not hold the claim, which counts as success. The codes
  // and the visibility below must then be left alone, because they would come from an outcome the
  // ledger did not take. The count has to be read before another statement runs on the connection.
  if (connection.changes() == 0 || !analysis) return {};
  if (auto kept = withheld_codes::add_for_mail(connection, key, analysis->named_codes); !kept) return kept;
  auto stored = query_nullable_text(
      connection, "SELECT COALESCE(message_json,header_json) FROM mail_ledger WHERE key=?1",
      {std::string_view(key)});
  if (!stored) return fail(std::move(stored.error()));
  std::optional<domain::mail_policy::MailMessage> mail;
  // A row with neither text leaves mail empty, and remember then gets a null pointer beside the
  // analysis. Text that is present but cannot be decoded fails the whole step instead.
  if (*stored) {
    auto decoded = domain::record::from_text(**stored, mail_message_table());
    if (!decoded) return fail(std::move(decoded.error()));
    mail = std::move(*decoded);
  }
  return mail_visibility::remember(connection, key, *analysis, mail ? &*mail : nullptr);
}

// Separates three cases: a missing row is the error kNoRows, a row without an analysis is a
// successful empty optional, and a stored analysis comes back decoded with its codes filled in.
Result<std::optional<Analysis>> stored(Connection& connection, const std::string& key) {
  auto statement = prepare_bound(connection, "SELECT analysis_json FROM mail_ledger WHERE key=?1",
                                 {std::string_view(key)});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto text = statement->optional_text(0);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::optional<Analysis>();
  auto analysis = domain::record::from_text(**text, analysis_table());
  if (!analysis) return fail(std::move(analysis.error()));
  auto codes = withheld_codes::of_mail(connection, key);
  if (!codes) return fail(std::move(codes.error()));
  // The codes kept for the mail by withheld_codes replace whatever the decoded text put in this
  // field; finish and cache add to that store through add_for_mail.
  analysis->named_codes = std::move(*codes);
  return std::optional<Analysis>(std::move(*analysis));
}

// The ledger's own texts of the analysis and the mail (message, else
// header) while they are still `base_analysis` (compared in written form,
// so that formatting differences do not count) and `base_message`; none
// when either changed.
struct LedgerBase {
  // Both texts are held as read from the ledger, not re-encoded, so a cache row made from them
  // repeats the ledger's own characters.
  std::string analysis, message;
};
// The caller's base_analysis has to be in the form that to_text writes, since the ledger's text is
// decoded and written again before the comparison. An empty optional means that the base changed;
// a missing row is an error instead.
Result<std::optional<LedgerBase>> unchanged_base(Connection& connection, const std::string& key,
                                                 const std::string& base_analysis, const std::string& base_message) {
  auto statement = prepare_bound(
      connection,
      "SELECT analysis_json,COALESCE(message_json,header_json) FROM mail_ledger WHERE key=?1",
      {std::string_view(key)});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto analysis_text = statement->text(0);
  if (!analysis_text) return fail(std::move(analysis_text.error()));
  auto message_text = statement->optional_text(1);
  if (!message_text) return fail(std::move(message_text.error()));
  auto current = domain::record::from_text(*analysis_text, analysis_table());
  if (!current) return fail(std::move(current.error()));
  if (domain::record::to_text(*current, analysis_table()) != base_analysis) return std::optional<LedgerBase>();
  // Unlike the analysis, the mail is compared as raw text, so even a difference in spacing counts
  // as a change. A row with no mail text at all counts as changed too.
  if (!*message_text || **message_text != base_message) return std::optional<LedgerBase>();
  return std::optional<LedgerBase>(LedgerBase{std::move(*analysis_text), std::move(**message_text)});
}

// The language's cache row: the translation, or the failure text with the
// ledger's analysis standing in for it.
Result<void> write_cache(Connection& connection, const std::string& key, const std::string& language,
                         const LedgerBase& base, const std::string& analysis_json,
                         const std::optional<std::string>& error) {
  // One row exists per key and language, and a conflict replaces the other four columns together.
  // A translation stored after a failure therefore clears the error, and a failure stored after a
  // translation puts the ledger's analysis back in place of the translated one.
  return execute_bound(
      connection,
      "INSERT INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json,error) "
      "VALUES(?1,?2,?3,?4,?5,?6) ON CONFLICT(key,language) DO UPDATE SET "
      "base_analysis=excluded.base_analysis,base_message=excluded.base_message,analysis_json="
      "excluded.analysis_json,error=excluded.error",
      {std::string_view(key), std::string_view(language), std::string_view(base.analysis),
       std::string_view(base.message), std::string_view(analysis_json), nullable(error)});
}

// False means that the ledger's analysis or mail is no longer the given base and nothing was
// written, so the caller can tell an outdated translation from a storage error.
Result<bool> cache(Connection& connection, const Analysis& translated, const std::string& key,
                   const std::string& base_analysis, const std::string& base_message) {
  auto base = unchanged_base(connection, key, base_analysis, base_message);
  if (!base) return fail(std::move(base.error()));
  if (!*base) return false;
  const std::string translated_text = domain::record::to_text(translated, analysis_table());
  // The row's language is taken from the translation itself, so output_language must already name
  // the language under which the row is to be found.
  if (auto written = write_cache(connection, key, translated.output_language, **base, translated_text, std::nullopt);
      !written) {
    return fail(std::move(written.error()));
  }
  if (auto kept = withheld_codes::add_for_mail(connection, key, translated.named_codes); !kept) {
    return fail(std::move(kept.error()));
  }
  return true;
}

// Makes the same base check as cache, so a late failure cannot replace a row made from a newer
// analysis. The language is a parameter here because there is no translated analysis to read it
// from.
Result<bool> cache_failure(Connection& connection, const std::string& error, const std::string& language,
                           const std::string& key, const std::string& base_analysis, const std::string& base_message) {
  auto base = unchanged_base(connection, key, base_analysis, base_message);
  if (!base) return fail(std::move(base.error()));
  if (!*base) return false;
  if (auto written = write_cache(connection, key, language, **base, (*base)->analysis, error); !written) {
    return fail(std::move(written.error()));
  }
  return true;
}

// The inner join needs a localized row with the same key and run, so a member lacking one is left
// out of the list. The state comes from that localized row, not from mail_ledger, and a run
// without members gives an empty vector.
Result<std::vector<MemberState>> members_of(Connection& connection, const std::string& run_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT l.key,l.uid,l.analysis_state,l.message_json IS NOT NULL FROM mail_review_members m "
      "JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id WHERE m.run_id=?1 ORDER "
      "BY l.uid",
      {std::string_view(run_id)});
  if (!statement) return fail(std::move(statement.error()));
  std::vector<MemberState> members;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    MemberState member;
    auto key = statement->text(0);
    if (!key) return fail(std::move(key.error()));
    auto uid = statement->u32(1);
    if (!uid) return fail(std::move(uid.error()));
    auto state = statement->text(2);
    if (!state) return fail(std::move(state.error()));
    auto full = statement->boolean(3);
    if (!full) return fail(std::move(full.error()));
    members.push_back(MemberState{std::move(*key), *uid, std::move(*state), *full});
  }
  return members;
}

// Reads the row without a run or a language, so the analysis is the ledger's own and not a
// translation. The withheld codes are attached after decoding, as they need the finished entry.
Result<ReviewEntry> raw_item(Connection& connection, const std::string& key) {
  std::string sql = "SELECT ";
  sql.append(kMemberColumns).append(" FROM mail_ledger l WHERE key=?1");
  auto statement = prepare_bound(connection, sql, {std::string_view(key)});
  if (!statement) return fail(std::move(statement.error()));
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

}  // namespace

}  // namespace tovu::storage::db::mail_review

namespace tovu::storage::db {

// The strings are taken by value, as in the other coroutines here, because an awaitable may start
// after the caller's temporaries are gone; the coroutine then owns what its closure needs.
boost::asio::awaitable<Result<bool>> Database::claim_analysis(std::string key,
                                                              std::string run_id) const {
  auto work = [key = std::move(key), run_id = std::move(run_id)](Connection& connection) {
    return mail_review::claim(connection, key, run_id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::finish_analysis(mail_review::AnalysisOutcome outcome,
                                                               std::string key,
                                                               std::string run_id) const {
  auto work = [outcome = std::move(outcome), key = std::move(key),
               run_id = std::move(run_id)](Connection& connection) {
    // State, withheld codes and visibility are written in one transaction, so a row does not
    // become done while one of the later steps has failed.
    return transaction(connection,
                       [&] { return mail_review::finish(connection, outcome, key, run_id); });
  };
  co_return co_await call(std::move(work));
}

// Meant for a mail that no run holds: a row that is working, done or unreadable keeps its state
// and error. The result carries no row count, so success does not prove that the row changed.
boost::asio::awaitable<Result<void>> Database::fail_analysis(std::string key,
                                                             std::string error) const {
  auto work = [key = std::move(key), error = std::move(error)](Connection& connection) {
    return execute(connection,
                   "UPDATE mail_ledger SET analysis_state='failed',error=?2 WHERE key=?1 AND "
                   "analysis_state IN ('pending','failed')",
                   {key, error});
  };
  co_return co_await call(std::move(work));
}

// The complement of claim: that one needs a stored message or header, this one needs both to be
// NULL, so no row fits both. The state unreadable is outside the set claim accepts, which keeps
// the row from being claimed while it lasts.
boost::asio::awaitable<Result<void>> Database::settle_unreadable(std::string key, std::string error) const {
  auto work = [key = std::move(key), error = std::move(error)](Connection& connection) {
    return execute(connection,
                   "UPDATE mail_ledger SET analysis_state='unreadable',error=?2 WHERE key=?1 AND "
                   "message_json IS NULL AND header_json IS NULL AND analysis_state IN ('pending','failed')",
                   {key, error});
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<domain::mail_policy::Analysis>>>
Database::stored_analysis(std::string key) const {
  auto work = [key = std::move(key)](Connection& connection) {
    return mail_review::stored(connection, key);
  };
  co_return co_await call(std::move(work));
}

// The two base texts must be those the translation was made from, not texts read again just before
// this call; otherwise the check for a changed ledger would prove nothing.
boost::asio::awaitable<Result<bool>> Database::cache_translation(
    domain::mail_policy::Analysis translated, std::string key, std::string base_analysis,
    std::string base_message) const {
  auto work = [translated = std::move(translated), key = std::move(key),
               base_analysis = std::move(base_analysis),
               base_message = std::move(base_message)](Connection& connection) {
    return mail_review::cache(connection, translated, key, base_analysis, base_message);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::fail_translation(std::string error, std::string language,
                                                               std::string key, std::string base_analysis,
                                                               std::string base_message) const {
  auto work = [error = std::move(error), language = std::move(language), key = std::move(key),
               base_analysis = std::move(base_analysis),
               base_message = std::move(base_message)](Connection& connection) {
    return mail_review::cache_failure(connection, error, language, key, base_analysis, base_message);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<mail_review::MemberState>>> Database::member_states(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return mail_review::members_of(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

// An unknown key is reported as the error kNoRows, not as an empty item.
boost::asio::awaitable<Result<domain::mail_review::ReviewItem>> Database::ledger_item(
    std::string key) const {
  auto work = [key = std::move(key)](Connection& connection) {
    return mail_review::raw_item(connection, key);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
