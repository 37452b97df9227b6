// The store answers a periodic pass read, kept for its next pass: a pass
// over a store that nobody wrote since the last pass finished uses the
// answers of that pass instead of asking the database thread again, and
// still makes every decision of its own anew (the clock, the settings and
// the runtime state are read as before). Only answers that depend on
// nothing but the stored rows and the key are kept.
//
//   PassReads reads;                                  // lives with the worker
//   co_await reads.begin(core.db());                  // the pass starts
//   auto source = co_await reads.get(pass_key("source", id), core.db().source(id));
//   reads.writing();                                  // a step that may write comes
//   co_await reads.end(core.db());                    // the pass is over
//
// The answers of a pass are kept when the store's stamp (store_stamp.h)
// was the same at its end as at its start, so that no write of anyone fell
// between them; the next pass uses them when its start finds that stamp
// again. From the first step that may write (`writing`, or any step the
// last pass did not take) to its end, a pass reads the store itself. A
// failed read is never kept.
//
// A pass may also be skipped whole: one that names what else it decides
// on (`settled`: its inputs and the clock) is settled when it ended over
// the store it began with, took no step that may write and decided
// nothing on more than its answers, its inputs and a clock before its
// first turn (`turns_at`; anything else: `unsettled`). The next pass that
// begins over that store with the same inputs before that turn would do
// what it did, which was nothing: `settled` answers true and it ends. A
// backlog gate the walk asked is kept (`rechecks`) and asked again then.
//
//   co_await reads.begin(core.db());
//   if (!reads.settled(language, now)) walk();   // walk() calls turns_at, unsettled
//   co_await reads.end(core.db());
#ifndef TOVU_APP_SCHEDULER_PASS_READS_H_
#define TOVU_APP_SCHEDULER_PASS_READS_H_

#include <boost/asio/awaitable.hpp>

#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/scheduler/gate_rechecks.h"
#include "base/error.h"
#include "storage/db/database.h"
#include "storage/db/store_stamp.h"

namespace tovu::app::scheduler {

class PassReads {
 public:
  boost::asio::awaitable<void> begin(const storage::db::Database& database);
  boost::asio::awaitable<void> end(const storage::db::Database& database);
  void writing() {
    replaying_ = false;
    settling_ = false;
  }

  // After `begin`: names this pass's inputs and clock, and answers whether
  // the last pass over this store left this one nothing to do (see above);
  // `rechecked`: the gates that pass asked (`rechecks`) answer as they did.
  bool settled(std::string inputs, std::int64_t now, bool rechecked = true);
  // The gates the last walked pass asked, over the jobs of its kept list.
  GateRechecks& rechecks() { return rechecks_; }
  // A decision of this pass turns when the clock reaches `at` (ms), or
  // held only since the clock reached `at`.
  void turns_at(std::int64_t at) {
    if (at < turn_) turn_ = at;
  }
  void holds_from(std::int64_t at) {
    if (at > from_) from_ = at;
  }
  // A decision of this pass rested on more than its answers, its inputs
  // and the clock.
  void unsettled() { settling_ = false; }
  // From here on the pass keeps none of its answers, so that a long walk
  // does not hold the whole of what it read: the next pass over the same
  // store reads them from the store again. A pass skipped as settled reads
  // nothing either way.
  void keep_no_more() { keeping_ = false; }

  // Whether this pass reuses the answers of the last one, and how many it
  // reused since it began (for tests).
  bool replaying() const { return replaying_; }
  std::size_t reused() const { return reused_; }
  // How many passes `settled` let end without their walk (for tests).
  std::size_t skipped() const { return skipped_passes_; }

  // The answer of `read` for `key`: the last pass's while replaying,
  // else `read`'s own (which runs only then).
  template <class T>
  boost::asio::awaitable<Result<T>> get(std::string key, boost::asio::awaitable<Result<T>> read) {
    if (replaying_) {
      if (auto found = kept_.find(key); found != kept_.end()) {
        ++reused_;
        co_return std::any_cast<const T&>(found->second);
      }
      replaying_ = false;  // a step the last pass did not take may write
    }
    Result<T> answer = co_await std::move(read);
    if (answer && keeping_) reading_.insert_or_assign(std::move(key), std::any(*answer));
    co_return answer;
  }

  // The same with the read made by `make` only when it is needed (for a
  // read whose call copies what it is given).
  template <class Make, class R = typename std::invoke_result_t<Make&>::value_type>
  boost::asio::awaitable<R> get(std::string key, Make make) {
    using T = typename R::value_type;
    if (replaying_) {
      if (auto found = kept_.find(key); found != kept_.end()) {
        ++reused_;
        co_return R(std::any_cast<const T&>(found->second));
      }
      replaying_ = false;
    }
    R answer = co_await make();
    if (answer && keeping_) reading_.insert_or_assign(std::move(key), std::any(*answer));
    co_return answer;
  }

  // A step that writes only when the store asks for it (a wait reason
  // set to what it may already be): skipped while replaying a pass in
  // which it ran, since it then found nothing to write.
  boost::asio::awaitable<void> run(std::string key, boost::asio::awaitable<void> step) {
    if (replaying_) {
      if (kept_.contains(key)) {
        ++reused_;
        co_return;
      }
      replaying_ = false;
    }
    co_await std::move(step);
    if (keeping_) reading_.insert_or_assign(std::move(key), std::any());
  }

 private:
  std::optional<storage::db::StoreStamp> kept_at_;  // the stamp `kept_` was read at
  std::optional<storage::db::StoreStamp> begun_at_;
  bool replaying_ = false;
  bool keeping_ = true;
  std::size_t reused_ = 0;
  std::unordered_map<std::string, std::any> kept_;
  std::unordered_map<std::string, std::any> reading_;  // read by this pass itself

  // The last settled pass over the kept answers: its inputs and the times
  // between which its decisions hold.
  struct Settled {
    std::string inputs;
    std::int64_t from = 0;
    std::int64_t turn = 0;
  };
  std::optional<Settled> settled_;
  GateRechecks rechecks_;
  // This pass: whether it named its inputs and may still be settled, and
  // whether it was skipped as settled.
  bool open_ = false;  // begun and not ended
  bool settling_ = false;
  bool skipped_ = false;
  std::size_t skipped_passes_ = 0;
  std::string inputs_;
  std::int64_t from_ = 0;
  std::int64_t turn_ = 0;
};

// The key of a kept answer: the step and what it was asked.
std::string pass_key(std::string_view step, std::string_view id = {}, std::string_view more = {});

// The answer of a list read as one shared value, so that a kept list is
// not copied when it is used again.
template <class T>
boost::asio::awaitable<Result<std::shared_ptr<const T>>> shared_answer(boost::asio::awaitable<Result<T>> read) {
  auto answer = co_await std::move(read);
  if (!answer) co_return fail(std::move(answer.error()));
  co_return std::make_shared<const T>(std::move(*answer));
}

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_PASS_READS_H_
