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
#ifndef TOVU_APP_SCHEDULER_PASS_READS_H_
#define TOVU_APP_SCHEDULER_PASS_READS_H_

#include <boost/asio/awaitable.hpp>

#include <any>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "storage/db/database.h"
#include "storage/db/store_stamp.h"

namespace tovu::app::scheduler {

class PassReads {
 public:
  boost::asio::awaitable<void> begin(const storage::db::Database& database);
  boost::asio::awaitable<void> end(const storage::db::Database& database);
  void writing() { replaying_ = false; }

  // Whether this pass reuses the answers of the last one, and how many it
  // reused since it began (for tests).
  bool replaying() const { return replaying_; }
  std::size_t reused() const { return reused_; }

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
    if (answer) reading_.insert_or_assign(std::move(key), std::any(*answer));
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
    if (answer) reading_.insert_or_assign(std::move(key), std::any(*answer));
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
    reading_.insert_or_assign(std::move(key), std::any());
  }

 private:
  std::optional<storage::db::StoreStamp> kept_at_;  // the stamp `kept_` was read at
  std::optional<storage::db::StoreStamp> begun_at_;
  bool replaying_ = false;
  std::size_t reused_ = 0;
  std::unordered_map<std::string, std::any> kept_;
  std::unordered_map<std::string, std::any> reading_;  // read by this pass itself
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
