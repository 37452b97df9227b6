#include "app/scheduler/pass_reads.h"

#include <limits>
#include <utility>

namespace tovu::app::scheduler {

std::string pass_key(std::string_view step, std::string_view id, std::string_view more) {
  std::string key(step);
  key += '\n';
  key += id;
  key += '\n';
  key += more;
  return key;
}

boost::asio::awaitable<void> PassReads::begin(const storage::db::Database& database) {
  reading_.clear();
  reused_ = 0;
  keeping_ = true;
  settling_ = false;
  skipped_ = false;
  // A pass that never ended may have done what the settled one did not.
  if (open_) settled_.reset();
  open_ = true;
  auto stamp = co_await storage::db::store_stamp(database);
  begun_at_.reset();
  if (stamp) begun_at_ = *stamp;
  replaying_ = begun_at_ && kept_at_ == begun_at_;
  if (!replaying_) {
    kept_.clear();
    kept_at_.reset();
    settled_.reset();
  }
}

bool PassReads::settled(std::string inputs, std::int64_t now, bool rechecked) {
  settling_ = true;
  inputs_ = std::move(inputs);
  from_ = now;
  turn_ = std::numeric_limits<std::int64_t>::max();
  skipped_ = rechecked && replaying_ && reused_ == 0 && reading_.empty() && settled_ && settled_->inputs == inputs_ &&
             now >= settled_->from && now < settled_->turn;
  skipped_passes_ += skipped_;
  return skipped_;
}

boost::asio::awaitable<void> PassReads::end(const storage::db::Database& database) {
  auto stamp = co_await storage::db::store_stamp(database);
  replaying_ = false;
  if (stamp && begun_at_ == *stamp) {
    // Answers kept at this stamp still hold; this pass's own join them.
    if (kept_at_ != begun_at_) {
      kept_.clear();
      settled_.reset();
    }
    kept_.merge(reading_);
    kept_at_ = begun_at_;
    // A skipped pass leaves the settled one as it was.
    if (!skipped_) {
      settled_.reset();
      if (settling_) settled_ = Settled{std::move(inputs_), from_, turn_};
    }
  } else {
    kept_.clear();
    kept_at_.reset();
    settled_.reset();
  }
  reading_.clear();
  settling_ = false;
  skipped_ = false;
  open_ = false;
}

}  // namespace tovu::app::scheduler
