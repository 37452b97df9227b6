/*
 * Reduces each ledger table to a map from row identity to row digest, so that two readings of a
 * database can be compared without keeping the rows. ledgers walks the fixed list of tables and
 * runs each query through read_ledger, which has row_digest hash the columns after the first.
 * conserved then compares an earlier result with a later one. status stands apart: it validates a
 * stopped data directory under the offline hold.
 */
#include "storage/recovery/ledgers.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "base/digest.h"
#include "storage/db/connection.h"
#include "storage/recovery/recovery.h"

namespace tovu::storage::recovery {

namespace {

// table serves the existence check and becomes the key in RecoveryLedgers; query has to put the
// identity in its first column. Changing the selected columns or their order changes the digests,
// so readings taken before and after such a change no longer match.
struct Ledger {
  std::string_view table;
  std::string_view query;
};

// The first column is the row's identity; the others are digested.
constexpr std::array<Ledger, 12> kLedgers = {{
    {"mail_setup_attempts",
     "SELECT id,sequence,source_id,variable,operation_id,created_at FROM mail_setup_attempts ORDER BY id"},
    {"mail_owned_credentials",
     "SELECT name,variable,source_id,created_at FROM mail_owned_credentials ORDER BY name"},
    {"receipts", "SELECT source_id||':'||key,fingerprint,job_id,created_at FROM receipts ORDER BY source_id,key"},
    {"receipt_tombstones", "SELECT job_id,source_id,created_at,state FROM receipt_tombstones ORDER BY job_id"},
    {"mail_ledger",
     "SELECT key,account,mailbox,uid_validity,uid,notification_job,notification_snapshot FROM mail_ledger "
     "ORDER BY key"},
    {"sms_claims", "SELECT key,state,created_at FROM sms_claims ORDER BY key"},
    {"briefing_members",
     "SELECT briefing_job_id||':'||original_job_id,episode_id,ordinal FROM briefing_members ORDER BY "
     "briefing_job_id,original_job_id"},
    {"playback_runs",
     "SELECT run_id,job_id,executor_id,text_key,requested_at,completed_at,finished_at FROM playback_runs "
     "ORDER BY run_id"},
    {"control_operations",
     "SELECT id,principal,request_key,method,fingerprint,created_at FROM control_operations ORDER BY id"},
    {"automation_dispatches", "SELECT id,event_id,rule_id,rule_version FROM automation_dispatches ORDER BY id"},
    {"mail_review_scope_delivery", "SELECT scope_key,job_id FROM mail_review_scope_delivery ORDER BY scope_key"},
    {"meta",
     "SELECT key,value FROM meta WHERE key GLOB 'mail_cursor:*' OR key GLOB 'sms-watermark:*' OR "
     "key='notification_cursor' OR key GLOB 'notification_seen:*' ORDER BY key"},
}};

// Least significant byte first, whatever the machine's byte order: 258 is fed as 02 01 followed by
// six zero bytes.
void feed_u64(digest::Sha256Stream& stream, std::uint64_t value) {
  std::array<char, 8> bytes;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  stream.update(std::string_view(bytes.data(), bytes.size()));
}

// Each column after the identity, tagged by its storage class; text and
// blob alike.
Result<std::string> row_digest(db::Statement& statement) {
  sqlite3_stmt* row = statement.raw();
  const int count = sqlite3_column_count(row);
  digest::Sha256Stream stream;
  // Starts at 1 because column 0 is the map key, not part of the digest.
  for (int column = 1; column < count; ++column) {
    switch (sqlite3_column_type(row, column)) {
      case SQLITE_NULL:
        // The explicit length is needed: as a plain C string, "\x00" would be empty and a NULL
        // column would leave no trace in the digest.
        stream.update(std::string_view("\x00", 1));
        break;
      case SQLITE_INTEGER:
        stream.update("\x01");
        feed_u64(stream, static_cast<std::uint64_t>(sqlite3_column_int64(row, column)));
        break;
      case SQLITE_FLOAT:
        stream.update("\x02");
        // The exact bit pattern is hashed, so no decimal rounding can hide a change.
        feed_u64(stream, std::bit_cast<std::uint64_t>(sqlite3_column_double(row, column)));
        break;
      default: {
        const void* data = sqlite3_column_blob(row, column);
        const int size = sqlite3_column_bytes(row, column);
        stream.update("\x03");
        // The length keeps neighbouring columns apart: "ab","c" and "a","bc" would otherwise feed
        // nearly the same bytes.
        feed_u64(stream, static_cast<std::uint64_t>(size));
        // SQLite may give a null pointer for an empty value. Its tag and zero length are already
        // in the stream, so it still differs from NULL.
        if (size > 0) stream.update(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
        break;
      }
    }
  }
  return digest::hex_lower(stream.finish());
}

Result<std::map<std::string, std::string>> read_ledger(db::Connection& connection, std::string_view query) {
  auto statement = db::Statement::prepare(connection, query);
  // Preparing fails when the table exists but lacks a column the query names, hence the message
  // about the schema.
  if (!statement) return fail("Recovery ledger schema requires forward repair");
  if (statement->parameter_count() != 0) return fail("Cannot read recovery ledger");
  std::map<std::string, std::string> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail("Cannot read recovery ledger");
    if (!*row) return rows;
    // The type must be read before sqlite3_column_text, which may convert the value and leave its
    // type undefined.
    if (sqlite3_column_type(statement->raw(), 0) == SQLITE_NULL) return fail("Invalid recovery ledger identity");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement->raw(), 0));
    if (text == nullptr) return fail("Invalid recovery ledger identity");
    // Taken by byte count after the text conversion, so an integer identity gets its decimal form
    // and an embedded NUL does not cut the name short.
    std::string identity(text, static_cast<std::size_t>(sqlite3_column_bytes(statement->raw(), 0)));
    auto digest = row_digest(*statement);
    if (!digest) return fail(std::move(digest.error()));
    rows[std::move(identity)] = std::move(*digest);
  }
}

}  // namespace

Result<RecoveryLedgers> ledgers(db::Connection& connection) {
  RecoveryLedgers all;
  for (const Ledger& ledger : kLedgers) {
    auto exists = db::table_exists(connection, ledger.table);
    if (!exists) return fail("Cannot inspect recovery ledger");
    // A table that does not exist is left out of the result, while an existing empty one gets an
    // empty map; conserved treats both alike.
    if (!*exists) continue;
    auto rows = read_ledger(connection, ledger.query);
    if (!rows) return fail(std::move(rows.error()));
    all.emplace(std::string(ledger.table), std::move(*rows));
  }
  return all;
}

// If before holds rows A and B and after holds A, B and C with the first two digests equal, the
// answer is 2. A missing or altered B fails the whole comparison.
Result<std::uint64_t> conserved(const RecoveryLedgers& before, const RecoveryLedgers& after) {
  std::uint64_t count = 0;
  for (const auto& [name, rows] : before) {
    // A ledger without rows has nothing to lose, so its table may be absent later.
    if (rows.empty()) continue;
    const auto later = after.find(name);
    for (const auto& [identity, digest] : rows) {
      if (later == after.end()) return fail(std::string(kConservationFailed));
      const auto row = later->second.find(identity);
      if (row == later->second.end() || row->second != digest) return fail(std::string(kConservationFailed));
      ++count;
    }
  }
  return count;
}

Result<Receipt> status(const std::filesystem::path& data_dir) {
  auto held = hold_offline(data_dir, "Executor is running; use service status for live health");
  if (!held) return fail(std::move(held.error()));
  // Runs while held is still in scope, so the directory stays offline during validation.
  return validate(data_dir);
}

}  // namespace tovu::storage::recovery
