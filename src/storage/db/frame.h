// The storage call frame: the fixed sequence around the work of every
// storage call on the database thread.
//
//   1. the configuration-index latch of the attached configuration files;
//   2-4. the replay-fence state (a broken lock, a failed Fence), lock released;
//   5. the work, with at most one "BEGIN DEFERRED" transaction of its own;
//   6-7. the replay-fence state again and, when a Fence is held,
//        Fence::checkpoint under the lock, also after a failed work;
//   8. exactly one reply.
//
// A checkpoint that fails replaces the work's outcome, even when the work
// committed: the change stays in the database, the caller hears the
// checkpoint's message, and the Fence's failed latch refuses every later
// call until the service starts again.
#ifndef TOVU_STORAGE_DB_FRAME_H_
#define TOVU_STORAGE_DB_FRAME_H_

#include <memory>
#include <optional>

#include "base/error.h"
#include "base/sync/guarded.h"
#include "storage/config_file/handle.h"

namespace tovu::storage::replay_fence {
class Fence;
}  // namespace tovu::storage::replay_fence

namespace tovu::storage::db {

class Connection;

// The handle's replay-fence state: a lock around the Fence of this run,
// empty until the start-up fence call stores one.
using FenceState = sync::Guarded<std::shared_ptr<replay_fence::Fence>>;

// What a request captures of the handle for its frame.
struct FrameCells {
  std::shared_ptr<FenceState> fence;
  config_file::SharedConfigFiles config;  // absent until the core attaches it
};

// Steps 1 to 4: the refusal, or nothing when the work may run.
std::optional<Error> enter_frame(const FrameCells& cells);

// Steps 6 and 7: the message that replaces the work's outcome, or nothing.
std::optional<Error> leave_frame(const FrameCells& cells, Connection& connection);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_FRAME_H_
