// The note of storage work that held its thread for 5 ms or longer:
// "STORAGE_CALL_SLOW held_ms=<longest> calls=<count> call=<its work>", at
// most one line a second, naming the longest hold, the number of such
// holds since the previous line and the function the longest one's work
// came from; what is left is written when the record ends.
//
//   SlowCalls slow;
//   const auto start = SlowCalls::Clock::now();
//   ... the work ...
//   slow.held(start, SlowCalls::Clock::now(), running_work);
//
// One record per thread: the database thread keeps one for its calls, the
// log copier one for its copies.
#ifndef TOVU_STORAGE_DB_SLOW_CALLS_H_
#define TOVU_STORAGE_DB_SLOW_CALLS_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace tovu::storage::db {

// The function a storage call's work was written in, from the work's type
// name ("tovu::storage::db::Database::recover_jobs(long) const::{lambda..."
// gives "storage::db::Database::recover_jobs"); a plain name stays as it
// is; "?" for work sent bare.
std::string work_name(const char* type_name);

class SlowCalls {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kSlow = std::chrono::milliseconds(5);
  static constexpr auto kLinePause = std::chrono::seconds(1);

  SlowCalls() = default;
  SlowCalls(const SlowCalls&) = delete;
  SlowCalls& operator=(const SlowCalls&) = delete;
  ~SlowCalls();

  // The work named `work` (a type name or a plain name, kept by the
  // caller for the record's life) ran from `start` to `end`.
  void held(Clock::time_point start, Clock::time_point end, const char* work);

 private:
  void write(Clock::time_point now);

  Clock::time_point last_line_{};
  Clock::duration longest_{};
  const char* longest_work_ = nullptr;
  std::uint64_t calls_ = 0;
};

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_SLOW_CALLS_H_
