// The storage call frame: the fixed sequence around the work of every
// storage call on the database thread.
//
//   1. the configuration-index latch of the attached configuration files;
//   2-4. the replay-fence state (a broken lock, a failed Fence), lock released;
//   5. the work, with at most one "BEGIN DEFERRED" transaction of its own;
//   6-7. the replay-fence state again and, when a Fence is held,
//        Fence::checkpoint under the lock, also after a failed work;
//   8. exactly one reply, noted in the store's health first: a failure
//      of the store marks it, a call that committed clears the mark.
//
// A checkpoint that fails replaces the work's outcome, even when the work
// committed: the change stays in the database, the caller hears the
// checkpoint's message, and the Fence's failed latch refuses every later
// call until the service starts again.
//
// A work that throws, or that returns with its transaction still open, has
// the transaction rolled back and answers one error (kWorkFailed,
// kTransactionLeftOpen); a checkpoint that throws answers
// kCheckpointUnavailable and breaks the replay-fence lock, which refuses
// every later call. The database thread goes on serving either way.
#ifndef TOVU_STORAGE_DB_FRAME_H_
#define TOVU_STORAGE_DB_FRAME_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/sync/guarded.h"
#include "storage/config_file/handle.h"

namespace tovu::storage::replay_fence {
class Fence;
}  // namespace tovu::storage::replay_fence

namespace tovu::storage::db {

class Connection;
class StoreHealth;

inline constexpr std::string_view kWorkFailed = "Storage call failed";
inline constexpr std::string_view kTransactionLeftOpen =
    "Storage call left its transaction open; it was rolled back";

// The handle's replay-fence state: a lock around the Fence of this run,
// empty until the start-up fence call stores one.
using FenceState = sync::Guarded<std::shared_ptr<replay_fence::Fence>>;

// What a request captures of the handle for its frame.
struct FrameCells {
  std::shared_ptr<FenceState> fence;
  config_file::SharedConfigFiles config;  // absent until the core attaches it
  std::shared_ptr<StoreHealth> health;
};

// Steps 1 to 4: the refusal, or nothing when the work may run.
std::optional<Error> enter_frame(const FrameCells& cells);

// After step 5: rolls back a transaction the work left open (`threw`: the
// work ended by an exception) and answers the error that replaces its
// outcome then, or nothing when no transaction is open and the work did
// not throw.
std::optional<Error> settle_work(Connection& connection, bool threw);

// Steps 6 and 7: the message that replaces the work's outcome, or nothing.
std::optional<Error> leave_frame(const FrameCells& cells, Connection& connection);

// The connection's count of commits, before the work and after it.
std::uint64_t commits_of(const Connection& connection);
// Step 8's note in the store's health of a call that committed or not and
// ended with `failure` or none.
void note_store(const FrameCells& cells, bool committed, const Error* failure);

// Steps 1 to 8 around `work`, answering what the caller hears.
template <class R, class F>
R run_in_frame(const FrameCells& cells, Connection& connection, F& work) {
  if (auto refused = enter_frame(cells)) return R(std::unexpect, std::move(*refused));
  const std::uint64_t commits_before = commits_of(connection);
  std::optional<R> outcome;
  bool threw = false;
  try {
    outcome.emplace(work(connection));
  } catch (...) {
    threw = true;
  }
  if (auto settled = settle_work(connection, threw)) outcome.emplace(std::unexpect, std::move(*settled));
  if (auto replaced = leave_frame(cells, connection)) outcome.emplace(std::unexpect, std::move(*replaced));
  note_store(cells, commits_of(connection) != commits_before, outcome->has_value() ? nullptr : &outcome->error());
  return std::move(*outcome);
}

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_FRAME_H_
