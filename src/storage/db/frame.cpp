/*
 * Guards a unit of work on a database connection. Beforehand, a diverged config index or a failed
 * replay fence refuses it; afterwards, an open transaction is rolled back and the fence is
 * checkpointed on the same connection. An empty optional means carry on, an Error names the
 * refusal. Null cells skip their step.
 */
#include "storage/db/frame.h"

#include <string>

#include "base/log.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/store_health.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db {

std::optional<Error> enter_frame(const FrameCells& cells) {
  if (cells.config && cells.config->index_diverged()) {
    return Error(std::string(config_file::kIndexDiverged));
  }
  if (!cells.fence) return std::nullopt;
  auto held = cells.fence->lock();
  if (!held) return Error(std::string(replay_fence::kStateUnavailable));
  const auto& fence = **held;
  // The lock can succeed on an empty slot, which passes like a null cell.
  if (fence && fence->failed()) return Error(std::string(replay_fence::kCheckpointUnavailable));
  return std::nullopt;
}

std::optional<Error> settle_work(Connection& connection, bool threw) {
  // Read before the rollback, which turns autocommit back on and would hide the open transaction
  // from the later check.
  const bool left_open = !connection.is_autocommit();
  if (left_open) (void)connection.execute_batch("ROLLBACK");
  // A throw takes precedence: work that threw inside a transaction is rolled back but reports
  // kWorkFailed.
  if (threw) {
    log::error("STORAGE_CALL_FAILED; detail=the work threw");
    return Error(std::string(kWorkFailed));
  }
  if (left_open) {
    log::error("STORAGE_TRANSACTION_LEFT_OPEN; detail=rolled back");
    return Error(std::string(kTransactionLeftOpen));
  }
  return std::nullopt;
}

std::optional<Error> leave_frame(const FrameCells& cells, Connection& connection) {
  if (!cells.fence) return std::nullopt;
  auto held = cells.fence->lock();
  if (!held) return Error(std::string(replay_fence::kStateUnavailable));
  const auto& fence = **held;
  if (!fence) return std::nullopt;
  try {
    if (auto checkpoint = fence->checkpoint(connection); !checkpoint) {
      return std::move(checkpoint.error());
    }
  } catch (...) {
    // Whether the fence file moved is unknown: nothing may run on it again.
    held->poison();
    log::error("REPLAY_CHECKPOINT_FAILED; detail=the checkpoint threw");
    return Error(std::string(replay_fence::kCheckpointUnavailable));
  }
  return std::nullopt;
}

std::uint64_t commits_of(const Connection& connection) { return connection.commits(); }

void note_store(const FrameCells& cells, bool committed, const Error* failure) {
  if (!cells.health) return;
  if (failure && failure->store_fault != StoreFault::none) {
    cells.health->mark(failure->store_fault);
  } else if (committed) {
    // An ordinary failure without a commit changes nothing, so an earlier mark stays until
    // something commits.
    cells.health->clear();
  }
}

}  // namespace tovu::storage::db
