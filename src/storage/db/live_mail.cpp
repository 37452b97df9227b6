/*
 * Derives a first decision for a mail from its mail_ledger row, stores it in live_mail_decisions,
 * and later writes a classification's outcome to both tables. A claim answers from the stored
 * decision if there is one; otherwise it reads the ledger, picks a state and inserts it. A finish
 * settles the decision and, when given an analysis, goes on to the withheld codes, the ledger row
 * and the mail's visibility. The two Database methods at the end run the claim and the finish,
 * each inside one transaction on the connection they are handed.
 */
#include "storage/db/live_mail.h"

#include <optional>
#include <string>
#include <utility>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::live_mail {

Result<void> migrate(Connection& connection) {
  // The column order matters: claim inserts by position, without naming the columns.
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS live_mail_decisions(key TEXT PRIMARY KEY,state TEXT NOT "
      "NULL,created_at INTEGER NOT NULL,updated_at INTEGER NOT NULL);");
}

namespace {

namespace mail_policy = domain::mail_policy;

// What the ledger row tells a claim.
struct LedgerState {
  // summary_owner, or claimed_run when that is NULL.
  std::optional<std::string> owner;
  std::optional<std::string> notification_job;
  std::optional<std::string> analysis;
  std::string analysis_state;
};

// A key without a ledger row fails with kNoRows, so claim stores no decision for it.
Result<LedgerState> ledger_state(Connection& connection, std::string_view key) {
  auto statement = prepare_bound(connection,
                                 "SELECT COALESCE(summary_owner,claimed_run),notification_job,"
                                 "analysis_json,analysis_state FROM mail_ledger WHERE key=?1",
                                 {key});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  LedgerState state;
  auto owner = statement->optional_text(0);
  if (!owner) return fail(std::move(owner.error()));
  auto job = statement->optional_text(1);
  if (!job) return fail(std::move(job.error()));
  auto analysis = statement->optional_text(2);
  if (!analysis) return fail(std::move(analysis.error()));
  auto analysis_state = statement->text(3);
  if (!analysis_state) return fail(std::move(analysis_state.error()));
  return LedgerState{std::move(*owner), std::move(*job), std::move(*analysis),
                     std::move(*analysis_state)};
}

// The first state of a mail nobody decided yet.
std::string first_state(const LedgerState& ledger) {
  // An untouched row whose analysis_state is "pending" gives "processing"; the same row in
  // "working" gives "uncertain", so the claimer does not classify a mail whose analysis is already
  // under way.
  const bool working = ledger.analysis_state == "working";
  if (!ledger.owner && !ledger.notification_job && !ledger.analysis) {
    return working ? "uncertain" : "processing";
  }
  // Here an owner, a notification job or an analysis exists. With an owner, no analysis and
  // "pending" the state is "ordinary".
  if (!ledger.analysis) return working ? "uncertain" : "ordinary";
  // Stored text that does not parse becomes "uncertain" instead of failing the claim.
  auto analysis = domain::record::from_text(*ledger.analysis, mail_policy::analysis_table());
  if (!analysis) return "uncertain";
  // Tested before promotion, so an analysis that meets both tests is "verification".
  if (analysis->purpose && analysis->purpose->kind == "verification_code") return "verification";
  if (mail_policy::is_promotion(*analysis, nullptr)) return "promotion";
  return "ordinary";
}

Result<Claim> claim(Connection& connection, const std::string& key) {
  // A stored decision wins whatever its state. A second claim of a key still in "processing" gets
  // that state with claimed false, so only the claim that inserted the row goes on to classify.
  auto decided = query_text(connection, "SELECT state FROM live_mail_decisions WHERE key=?1", {key});
  if (!decided) return fail(std::move(decided.error()));
  if (*decided) return Claim{std::move(**decided), false};
  auto ledger = ledger_state(connection, key);
  if (!ledger) return fail(std::move(ledger.error()));
  std::string state = first_state(*ledger);
  // ?3 is bound once and used twice, so created_at and updated_at start equal.
  if (auto inserted = execute_bound(connection, "INSERT INTO live_mail_decisions VALUES(?1,?2,?3,?3)",
                                    {key, state, domain::model::now_ms()});
      !inserted) {
    return fail(std::move(inserted.error()));
  }
  // Must be computed before the next line moves state away.
  const bool claimed = state == "processing";
  return Claim{std::move(state), claimed};
}

// The ledger row's mail, none when it holds neither message nor header; a
// missing row is the no-row failure.
Result<std::optional<mail_policy::MailMessage>> ledger_message(Connection& connection,
                                                               std::string_view key) {
  // The full message is preferred; the header stands in when message_json is NULL.
  auto statement = prepare_bound(
      connection, "SELECT COALESCE(message_json,header_json) FROM mail_ledger WHERE key=?1", {key});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto text = statement->optional_text(0);
  if (!text) return fail(std::move(text.error()));
  if (!*text) return std::optional<mail_policy::MailMessage>();
  auto message = domain::record::from_text(**text, mail_policy::mail_message_table());
  if (!message) return fail(std::move(message.error()));
  return std::optional<mail_policy::MailMessage>(std::move(*message));
}

Result<void> finish(Connection& connection, const std::string& key, const std::string& state,
                    const std::optional<mail_policy::Analysis>& analysis) {
  // The state test keeps a decision that was settled earlier. Matching no row is not an error, so
  // the steps below still run for such a key.
  if (auto settled = execute_bound(connection,
                                   "UPDATE live_mail_decisions SET state=?2,updated_at=?3 WHERE "
                                   "key=?1 AND state='processing'",
                                   {key, state, domain::model::now_ms()});
      !settled) {
    return settled;
  }
  if (!analysis) return {};
  // Runs before the ledger's state is looked at, so the codes are handed over even when the ledger
  // keeps an analysis of its own.
  if (auto kept = withheld_codes::add_for_mail(connection, key, analysis->named_codes); !kept) return kept;
  // A missing ledger row fails here with kNoRows. A change count of zero below therefore means
  // that the row was in another state, not that it was absent.
  auto message = ledger_message(connection, key);
  if (!message) return fail(std::move(message.error()));
  const std::string analysis_json = domain::record::to_text(*analysis, mail_policy::analysis_table());
  // An existing summary_owner stays; a NULL one becomes 'live', even if claimed_run is set.
  // Success also clears the error left by a failed attempt.
  auto stored = execute_changes(
      connection,
      "UPDATE mail_ledger SET analysis_state='done',analysis_json=?2,error=NULL,summary_owner="
      "COALESCE(summary_owner,'live') WHERE key=?1 AND analysis_state IN ('pending','failed')",
      {key, analysis_json});
  if (!stored) return fail(std::move(stored.error()));
  // A row a review analyses, or analysed already, keeps its analysis.
  if (*stored == 0) return {};
  // The pointer is null when the ledger row holds neither message nor header.
  return mail_visibility::remember(connection, key, *analysis, *message ? &**message : nullptr);
}

}  // namespace

}  // namespace tovu::storage::db::live_mail

namespace tovu::storage::db {

boost::asio::awaitable<Result<live_mail::Claim>> Database::begin_live_mail_decision(
    std::string key) const {
  // The work owns the key, and the inner lambda may borrow it because the transaction runs within
  // this call.
  auto work = [key = std::move(key)](Connection& connection) {
    return transaction(connection, [&] { return live_mail::claim(connection, key); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::finish_live_mail_decision(
    std::string key, std::string state, std::optional<domain::mail_policy::Analysis> analysis) const {
  auto work = [key = std::move(key), state = std::move(state),
               analysis = std::move(analysis)](Connection& connection) {
    return transaction(connection, [&] { return live_mail::finish(connection, key, state, analysis); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
