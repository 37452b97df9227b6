// Filing away, bringing back and deleting a stopped job's record (the job
// actions "archive", "restore" and "delete"), in one transaction: a delete
// also dismisses the job's agent activity and its remaining playback state.
#ifndef TOVU_STORAGE_DB_RECORD_ACTION_H_
#define TOVU_STORAGE_DB_RECORD_ACTION_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::jobs_store {

inline constexpr std::string_view kStopBeforeFiling = "请先停止播报，再归档或删除记录";
inline constexpr std::string_view kRecordDeleted = "记录已删除";
inline constexpr std::string_view kUnknownRecordAction = "未知记录操作";

// Inside the caller's transaction.
Result<void> record_action_in(Connection& connection, std::string_view job_id, std::string_view action);
// Its own transaction, rolled back on any failure.
boost::asio::awaitable<Result<void>> record_action(const Database& db, std::string job_id, std::string action);

}  // namespace tovu::storage::db::jobs_store

#endif  // TOVU_STORAGE_DB_RECORD_ACTION_H_
