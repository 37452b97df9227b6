// Recovery ledgers on real database files: which rows they digest, how,
// and what conservation accepts.
#include "storage/recovery/ledgers.h"

#include <gtest/gtest.h>

#include <string>

#include "base/digest.h"
#include "storage/db/connection.h"
#include "storage/db_fixture.h"
#include "storage/recovery/ledger_rows.h"

namespace {

namespace fs = std::filesystem;
namespace recovery = tovu::storage::recovery;
using recovery::RecoveryLedgers;
using tovu::testing::exec;
using tovu::testing::make_ledger_directory;
using tovu::testing::outcome;
using tovu::testing::raw_connection;
using tovu::testing::TempDir;
using tovu::testing::write_old_database;

// For files whose ledgers must be readable: a failure throws with its message and ends the test.
// The ledgers are returned by value and the connection closes on return, so a caller can change
// the file afterwards and still hold the earlier state.
RecoveryLedgers read(const fs::path& file) {
  auto connection = raw_connection(file);
  auto read = recovery::ledgers(connection);
  if (!read) throw std::runtime_error(read.error().message);
  return *read;
}

// The lowest byte comes first: 42 gives 2A followed by seven zero bytes. Shifting makes the result
// independent of the machine's own byte order.
std::string le64(std::uint64_t value) {
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(RecoveryLedgers, DigestEveryLedgerRowByItsIdentity) {
  TempDir dir;
  make_ledger_directory(dir / "data");
  const RecoveryLedgers ledgers = read(dir / "data/tovu.sqlite");
  EXPECT_EQ(ledgers.size(), 12u);
  // Eleven tables with one row each and four keys of meta make the 15 rows.
  std::uint64_t rows = 0;
  for (const auto& [name, ledger] : ledgers) rows += ledger.size();
  EXPECT_EQ(rows, tovu::testing::kLedgerRows);
  // An identity made of two columns is joined with a colon: source hook and key key-1 become
  // hook:key-1.
  EXPECT_TRUE(ledgers.at("receipts").contains("hook:key-1"));
  EXPECT_TRUE(ledgers.at("briefing_members").contains("brief:done"));
  // Only the cursor and watermark keys of meta.
  const auto& meta = ledgers.at("meta");
  EXPECT_EQ(meta.size(), 4u);
  EXPECT_FALSE(meta.contains("other_setting"));
  EXPECT_FALSE(meta.contains("schema_version"));
  // Text as tag 3, its length and its bytes; integers as tag 1 and eight
  // little-endian bytes.
  EXPECT_EQ(ledgers.at("sms_claims").at("sms-1"),
            tovu::digest::sha256_hex(std::string("\x03", 1) + le64(7) + "claimed" + "\x01" + le64(5)));
  // The row's key, mail-key, is the map key and is not digested. The length before each text marks
  // where it ends, so bytes cannot move between neighbouring columns unnoticed. The closing zero
  // bytes are built with a count because a string literal would end at the first of them.
  EXPECT_EQ(ledgers.at("mail_ledger").at("mail-key"),
            tovu::digest::sha256_hex(std::string("\x03", 1) + le64(4) + "acct" + "\x03" + le64(5) + "INBOX" + "\x01" +
                                     le64(7) + "\x01" + le64(42) + std::string(2, '\0')));
  // Only the job id is digested here, 13 bytes in all: one for the tag, eight for the length and
  // four for the text.
  EXPECT_EQ(ledgers.at("mail_review_scope_delivery").at("scope"),
            tovu::digest::sha256_hex(std::string("\x03", 1) + le64(4) + "done"));
}

TEST(RecoveryLedgers, ReadOnlyTheTablesThatExist) {
  TempDir dir;
  write_old_database(dir / "tovu.sqlite", "3");
  auto connection = raw_connection(dir / "tovu.sqlite");
  exec(connection, "INSERT INTO meta VALUES('mail_cursor:a','1')");
  const RecoveryLedgers ledgers = *recovery::ledgers(connection);
  // A table that does not exist gets no entry at all, not an empty one, so meta stands alone. Its
  // single row is the cursor just inserted.
  ASSERT_EQ(ledgers.size(), 1u);
  EXPECT_EQ(ledgers.at("meta").size(), 1u);
}

TEST(RecoveryLedgers, RefuseTablesTheyCannotRead) {
  struct Case {
    const char* name;
    const char* sql;
    const char* answer;
  };
  // The first table is refused for its missing column although it holds no row. The other two have
  // their columns and fail on a row; in the last, one NULL part is enough even though the other
  // part is present. Columns without a type or constraint let SQLite store those NULLs.
  const Case cases[] = {
      {"a selected column missing", "CREATE TABLE sms_claims(key TEXT,state TEXT)",
       "Recovery ledger schema requires forward repair"},
      {"a NULL identity", "CREATE TABLE sms_claims(key,state,created_at);INSERT INTO sms_claims VALUES(NULL,'a',1)",
       "Invalid recovery ledger identity"},
      {"a NULL part of a joined identity",
       "CREATE TABLE receipts(source_id,key,fingerprint,job_id,created_at);"
       "INSERT INTO receipts VALUES('s',NULL,'f','j',1)",
       "Invalid recovery ledger identity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The database holds nothing but the case's own table, so the answer can come from no other
    // ledger.
    auto connection = raw_connection(dir / "tovu.sqlite");
    exec(connection, c.sql);
    EXPECT_EQ(outcome(recovery::ledgers(connection)), c.answer);
  }
}

TEST(RecoveryLedgers, TellTheStorageClassOfAValueApart) {
  TempDir dir;
  auto connection = raw_connection(dir / "tovu.sqlite");
  // No declared types: the values keep the class they were written with.
  exec(connection, "CREATE TABLE sms_claims(key,state,created_at);"
                   "INSERT INTO sms_claims VALUES('int','s',5),('text','s','5'),('blob','s',x'35'),"
                   "('real','s',5.0),('null','s',NULL)");
  // The map is copied, not bound by reference, because the result it sits in is a temporary that
  // dies at the end of this statement.
  const auto rows = recovery::ledgers(connection)->at("sms_claims");
  // The integer 5 is tag 1 and eight bytes, the text '5' is tag 3, a length and one byte. The blob
  // x'35' below holds that same byte.
  EXPECT_NE(rows.at("int"), rows.at("text"));
  EXPECT_NE(rows.at("int"), rows.at("real"));
  EXPECT_NE(rows.at("text"), rows.at("null"));
  // Text and blob are digested alike.
  EXPECT_EQ(rows.at("text"), rows.at("blob"));
}

TEST(RecoveryConservation, EveryEarlierRowMustStayUnchanged) {
  TempDir dir;
  make_ledger_directory(dir / "data");
  const fs::path file = dir / "data/tovu.sqlite";
  // Read once, before the loop, and compared with the outcome of each case.
  const RecoveryLedgers before = read(file);
  struct Case {
    const char* name;
    const char* change;
    const char* answer;
  };
  // The state of a control operation may change because preparation itself turns a running one
  // into outcome_unknown and must still count that row as preserved.
  const Case cases[] = {
      {"nothing changed", "", "ok"},
      {"a row added", "INSERT INTO sms_claims VALUES('sms-2','claimed',6)", "ok"},
      {"another meta key changed", "UPDATE meta SET value='y' WHERE key='other_setting'", "ok"},
      {"a state that is not digested", "UPDATE control_operations SET state='outcome_unknown'", "ok"},
      {"a row deleted", "DELETE FROM receipt_tombstones", recovery::kConservationFailed.data()},
      {"a value changed", "UPDATE sms_claims SET created_at=6", recovery::kConservationFailed.data()},
      {"a cursor moved", "UPDATE meta SET value='13' WHERE key='mail_cursor:acct'",
       recovery::kConservationFailed.data()},
      {"a ledger table dropped", "DROP TABLE mail_review_scope_delivery", recovery::kConservationFailed.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = raw_connection(file);
    // The change is never committed. The ledgers are read on this same connection, which sees it,
    // and the rollback at the end hands the next case an unchanged file, even after a dropped
    // table.
    exec(connection, "BEGIN");
    if (*c.change) exec(connection, c.change);
    auto after = recovery::ledgers(connection);
    ASSERT_TRUE(after);
    auto kept = recovery::conserved(before, *after);
    EXPECT_EQ(outcome(kept), c.answer);
    if (kept) {
      // The count is of earlier rows that were kept, so it stays 15 in the case where a sixteenth
      // row was added.
      EXPECT_EQ(*kept, tovu::testing::kLedgerRows);
    }
    exec(connection, "ROLLBACK");
  }
}

TEST(RecoveryConservation, EmptyEarlierLedgersPreserveNothing) {
  // A ledger without earlier rows has nothing to lose, so it may even vanish later. The dropped
  // table above fails because it held a row. A row found only in the later ledgers is accepted and
  // not counted.
  const RecoveryLedgers empty_tables = {{"receipts", {}}, {"meta", {}}};
  const RecoveryLedgers later = {{"receipts", {{"a:b", std::string(64, '0')}}}};
  EXPECT_EQ(outcome(recovery::conserved({}, {})), "ok");
  EXPECT_EQ(*recovery::conserved({}, {}), 0u);
  EXPECT_EQ(*recovery::conserved(empty_tables, {}), 0u);
  EXPECT_EQ(*recovery::conserved(empty_tables, later), 0u);
}

}  // namespace
