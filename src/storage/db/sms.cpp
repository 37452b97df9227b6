/*
 * Keeps track of which SMS messages are dealt with and counts their outcomes per source. `claim`
 * inserts or finds a message's row, `finish_claim` moves it from "claimed" to its outcome and
 * updates the counters, and `save_watermark` stores the read position together with a batch's
 * counts. The counters are one text in `meta` that is read, changed and written back, so both
 * steps belong in one transaction; the helpers that take a Connection open none themselves and
 * rely on their caller for it.
 */
#include "storage/db/sms.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::sms {

namespace {

using domain::model::sms::SmsCounts;

// Ends without a semicolon or a WHERE, because `save_watermark` appends a condition to it.
constexpr std::string_view kUpsertMeta =
    "INSERT INTO meta(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value";

// Replaces the whole stored record, so `counts` must come from `read_counts` in the same
// transaction or earlier additions are lost.
Result<void> write_counts(Connection& connection, std::string_view source_id, const SmsCounts& counts) {
  const std::string key = domain::model::sms::counts_key(source_id);
  const std::string text = domain::record::to_text(counts, domain::model::sms::sms_counts_table());
  return execute(connection, kUpsertMeta, {key, text});
}

// What an outcome adds to the counters.
void count(SmsCounts& counts, std::string_view state, const std::optional<std::string>& failure) {
  // "ignored" raises two counters, so classified and skipped overlap and their sum is not a number
  // of messages. A word that matches no branch leaves the counters as they are.
  if (state == "code" || state == "notice") {
    ++counts.classified;
  } else if (state == "ignored") {
    ++counts.classified;
    ++counts.skipped;
  } else if (state == "excluded") {
    ++counts.excluded;
  } else if (state == "private_or_other") {
    ++counts.skipped;
  } else if (state == "classification_failed") {
    ++counts.failed;
    counts.last_failure = failure;
  }
}

// Receipts carry the "sms:" prefix while claims use the bare key: message "42" is claim "42" and
// receipt "sms:42".
std::string receipt_key(std::string_view key) { return std::string("sms:").append(key); }

}  // namespace

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS sms_claims(key TEXT PRIMARY KEY,state TEXT NOT NULL,created_at "
      "INTEGER NOT NULL);");
}

Result<SmsCounts> read_counts(Connection& connection, std::string_view source_id) {
  auto stored = meta_row(connection, domain::model::sms::counts_key(source_id));
  if (!stored) return fail(std::move(stored.error()));
  // No row yet means a source that has counted nothing; a row that does not decode is an error
  // instead, so it is not overwritten with zeros.
  if (!*stored) return SmsCounts{};
  return domain::record::from_text(**stored, domain::model::sms::sms_counts_table());
}

Result<void> finish_claim(Connection& connection, std::string_view source_id, std::string_view key,
                          std::string_view state, const std::optional<std::string>& failure) {
  // The condition on 'claimed' is what makes an outcome count once: a second finish, or one for an
  // unknown key, changes 0 rows and returns before the counters are touched.
  auto changed = execute_changes(connection, "UPDATE sms_claims SET state=?2 WHERE key=?1 AND state='claimed'",
                                 {key, state});
  if (!changed) return fail(std::move(changed.error()));
  if (*changed == 0) return {};
  auto counts = read_counts(connection, source_id);
  if (!counts) return fail(std::move(counts.error()));
  count(*counts, state, failure);
  return write_counts(connection, source_id, *counts);
}

Result<void> record_counts(Connection& connection, std::string_view source_id, std::uint64_t skipped,
                           std::uint64_t unsupported) {
  auto counts = read_counts(connection, source_id);
  if (!counts) return fail(std::move(counts.error()));
  counts->skipped += skipped;
  counts->unsupported += unsupported;
  return write_counts(connection, source_id, *counts);
}

Result<std::string> claim_state(Connection& connection, std::string_view key) {
  auto state = query_text(connection, "SELECT state FROM sms_claims WHERE key=?1", {key});
  if (!state) return fail(std::move(state.error()));
  // A missing row becomes the kNoRows error, so callers need not tell it from an empty state.
  if (!*state) return fail(std::string(kNoRows));
  return std::move(**state);
}

Result<bool> query_receipt_exists(Connection& connection, std::string_view source_id, std::string_view key) {
  auto exists = query_bool(connection, "SELECT EXISTS(SELECT 1 FROM receipts WHERE source_id=?1 AND key=?2)",
                           {source_id, key});
  if (!exists) return fail(std::move(exists.error()));
  return exists->value_or(false);
}

boost::asio::awaitable<Result<bool>> claim(const Database& db, std::string source_id, std::string key) {
  auto work = [source_id = std::move(source_id), key = std::move(key)](Connection& connection) -> Result<bool> {
    // A refusal (false) writes nothing, or only the "notice" finish it keeps.
    return transaction_keeping(connection, [&]() -> Result<Result<bool>> {
      // An existing claim keeps its state and creation time, since the insert is ignored for a
      // known key. The state read next therefore tells the cases apart: a new key and one left
      // over from an earlier pass both read "claimed", a finished one reads its outcome, such as
      // "code".
      if (auto inserted = execute_bound(connection, "INSERT OR IGNORE INTO sms_claims VALUES(?1,'claimed',?2)",
                                        {std::string_view(key), domain::model::now_ms()});
          !inserted) {
        return fail(std::move(inserted.error()));
      }
      auto state = claim_state(connection, key);
      if (!state) return fail(std::move(state.error()));
      if (*state != "claimed") return Result<bool>(false);
      // Covers a message whose receipt was stored but whose claim was not finished. Finishing it
      // here as "notice" adds one to classified and keeps the message from being handled again.
      auto taken_in = query_receipt_exists(connection, source_id, receipt_key(key));
      if (!taken_in) return fail(std::move(taken_in.error()));
      if (*taken_in) {
        if (auto finished = finish_claim(connection, source_id, key, "notice", std::nullopt); !finished) {
          return fail(std::move(finished.error()));
        }
        return Result<bool>(false);
      }
      return Result<bool>(true);
    });
  };
  co_return co_await db.call(std::move(work));
}

boost::asio::awaitable<Result<void>> save_watermark(const Database& db, std::string source_id, std::string epoch,
                                                    domain::model::sms::Watermark watermark, std::uint64_t skipped,
                                                    std::uint64_t unsupported) {
  auto work = [source_id = std::move(source_id), epoch = std::move(epoch), watermark = std::move(watermark), skipped,
               unsupported](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      const std::string key = domain::model::sms::watermark_key(source_id, epoch);
      const std::string text = domain::record::to_text(watermark, domain::model::sms::watermark_table());
      // The appended condition turns an upsert of identical text into a change of 0 rows, which
      // shows that this position was stored before.
      auto changed = execute_changes(connection, std::string(kUpsertMeta) + " WHERE meta.value!=excluded.value",
                                     {key, text});
      if (!changed) return fail(std::move(changed.error()));
      // Saving the same batch twice counts it once: with skipped = 3, the first save changes the
      // row and adds 3, the repeat changes 0 rows and adds nothing. A batch with nothing to count
      // moves the position without rewriting the counters.
      if (*changed == 0 || (skipped == 0 && unsupported == 0)) return {};
      return record_counts(connection, source_id, skipped, unsupported);
    });
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::sms

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::finish_claim(std::string source_id, std::string key, std::string state,
                                                           std::optional<std::string> failure) const {
  // The work owns copies of its arguments, and the transaction joins the claim's state change with
  // the counter update.
  auto work = [source_id = std::move(source_id), key = std::move(key), state = std::move(state),
               failure = std::move(failure)](Connection& connection) {
    return transaction(connection, [&] { return sms::finish_claim(connection, source_id, key, state, failure); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
