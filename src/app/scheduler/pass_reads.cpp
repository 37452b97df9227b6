#include "app/scheduler/pass_reads.h"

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
  auto stamp = co_await storage::db::store_stamp(database);
  begun_at_.reset();
  if (stamp) begun_at_ = *stamp;
  replaying_ = begun_at_ && kept_at_ == begun_at_;
  if (!replaying_) {
    kept_.clear();
    kept_at_.reset();
  }
}

boost::asio::awaitable<void> PassReads::end(const storage::db::Database& database) {
  auto stamp = co_await storage::db::store_stamp(database);
  replaying_ = false;
  if (stamp && begun_at_ == *stamp) {
    // Answers kept at this stamp still hold; this pass's own join them.
    if (kept_at_ != begun_at_) kept_.clear();
    kept_.merge(reading_);
    kept_at_ = begun_at_;
  } else {
    kept_.clear();
    kept_at_.reset();
  }
  reading_.clear();
}

}  // namespace tovu::app::scheduler
