// Durability beside the database thread: a commit that did not wait for
// the disk is made durable by syncing the write-ahead log on the runtime's
// blocking threads, while the database thread goes on serving.
#ifndef TOVU_APP_CORE_LOG_SYNC_H_
#define TOVU_APP_CORE_LOG_SYNC_H_

#include <boost/asio/awaitable.hpp>

#include "base/error.h"

namespace tovu::app::core {

class Core;

// Makes every commit so far durable (storage::db::Database::sync_log).
boost::asio::awaitable<Result<void>> sync_log(const Core& core);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_LOG_SYNC_H_
