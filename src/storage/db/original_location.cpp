/*
 * Looks up one ledger row by its key and returns the account, mailbox, UID validity and UID stored
 * there; the lookup itself is handed to Database::read as a closure.
 */
#include "storage/db/original_location.h"

#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db {

namespace {

Result<mail_ledger::LedgerLocation> location_of(Connection& connection, const std::string& key) {
  auto statement =
      prepare_bound(connection, "SELECT account,mailbox,uid_validity,uid FROM mail_ledger WHERE key=?1", {key});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  // An unknown key ends as the error kNoRows, so the caller does not receive a default location
  // with zero UIDs in its place.
  if (!*row) return fail(std::string(kNoRows));
  auto account = statement->text(0);
  if (!account) return fail(std::move(account.error()));
  auto mailbox = statement->text(1);
  if (!mailbox) return fail(std::move(mailbox.error()));
  auto uid_validity = statement->u32(2);
  if (!uid_validity) return fail(std::move(uid_validity.error()));
  auto uid = statement->u32(3);
  if (!uid) return fail(std::move(uid.error()));
  return mail_ledger::LedgerLocation{std::move(*account), std::move(*mailbox), *uid_validity, *uid};
}

}  // namespace

boost::asio::awaitable<Result<mail_ledger::LedgerLocation>> Database::original_location(std::string key) const {
  // The closure owns the key, so the work does not depend on the coroutine's own parameter.
  auto work = [key = std::move(key)](Connection& connection) { return location_of(connection, key); };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
