// The claims and counters of the live SMS handling: sms_claims (key,
// state, creation time) holds one claim per message key, "claimed" until
// its one outcome; the counters of each source (SmsCounts) and its read
// positions (Watermark) are `meta` rows.
//
//   auto mine = co_await sms::claim(db, source_id, key);     // true: handle it now
//   co_await db.finish_claim(source_id, key, "notice", std::nullopt);
//   co_await sms::save_watermark(db, source_id, epoch, mark, skipped, unsupported);
//
// Outcomes that count: "code", "notice" (classified), "ignored" (classified
// and skipped), "excluded", "private_or_other" (skipped),
// "classification_failed" (failed; the text given, or none, becomes
// last_failure). Any other word is stored and counts nothing. A claim is
// finished and counted once; finishing it again changes nothing.
#ifndef TOVU_STORAGE_DB_SMS_H_
#define TOVU_STORAGE_DB_SMS_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/sms.h"

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::sms {

// Schema step: creates sms_claims when missing.
Result<void> migrate(Connection& connection);

// Inside the caller's transaction.
Result<void> finish_claim(Connection& connection, std::string_view source_id, std::string_view key,
                          std::string_view state, const std::optional<std::string>& failure);
Result<void> record_counts(Connection& connection, std::string_view source_id, std::uint64_t skipped,
                           std::uint64_t unsupported);
// The claim's state; kNoRows without a claim.
Result<std::string> claim_state(Connection& connection, std::string_view key);
Result<bool> query_receipt_exists(Connection& connection, std::string_view source_id, std::string_view key);
// The source's counters: all zero without a stored value.
Result<domain::model::sms::SmsCounts> read_counts(Connection& connection, std::string_view source_id);

// One storage call each. `claim` answers true when this call holds the
// claim (new, or left "claimed" by an earlier pass) and false when the
// message was finished before; a claim whose notice the intake already
// took in (receipt "sms:<key>") is finished as "notice" and answers false.
boost::asio::awaitable<Result<bool>> claim(const Database& db, std::string source_id, std::string key);
// Stores the read position under "sms-watermark:<id>:<epoch>" and, when
// that changed the stored text, adds the batch's counts (one transaction).
boost::asio::awaitable<Result<void>> save_watermark(const Database& db, std::string source_id, std::string epoch,
                                                    domain::model::sms::Watermark watermark, std::uint64_t skipped,
                                                    std::uint64_t unsupported);

}  // namespace tovu::storage::db::sms

#endif  // TOVU_STORAGE_DB_SMS_H_
