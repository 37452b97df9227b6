// The notification store's calls of the service start, the source saves and
// playback control: whether a stored job may still be announced under the
// notification policy, and the merging of notification batches.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_
#define TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// notification_policy::allowed for the job, in one read call.
boost::asio::awaitable<Result<bool>> job_allowed(const Database& db, domain::model::jobs::Job job);

// Merges notification batches in one transaction: without a source id
// those of every notification source (the start); with one, after that
// source's open briefings are dissolved, its own, and the backlog is
// pending again. An id without a source fails and changes nothing.
boost::asio::awaitable<Result<void>> consolidate_notifications(const Database& db,
                                                               std::optional<std::string> source_id = std::nullopt);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_STARTUP_H_
