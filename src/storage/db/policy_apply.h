// A due job of a sender-only notification source rewritten into that
// source's sender announcement, before it is summarised or spoken.
#ifndef TOVU_STORAGE_DB_POLICY_APPLY_H_
#define TOVU_STORAGE_DB_POLICY_APPLY_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// True when the job was rewritten (queued, in `language`, cached audio
// dropped); false, changing nothing, when its source is gone, is not an
// enabled sender-only source, or the job is not open, due and visible with
// events. Its own transaction.
Result<bool> apply_to_job_in(Connection& connection, std::string_view job_id, std::string_view language);
boost::asio::awaitable<Result<bool>> apply_to_job(const Database& db, std::string job_id, std::string language);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_POLICY_APPLY_H_
