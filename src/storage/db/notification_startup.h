// The notification store's calls of the service start and of playback
// control: whether a stored job may still be announced under the
// notification policy, and the start-up sweep that finishes notification
// merges a stop interrupted.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_
#define TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// notification_policy::allowed for the job, in one read call.
boost::asio::awaitable<Result<bool>> job_allowed(const Database& db, domain::model::jobs::Job job);

// Completed by the notification store work: until then it does what it
// does while no notification merge is open, nothing.
boost::asio::awaitable<Result<void>> consolidate_notifications(const Database& db);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_
