#include "app/events.h"

#include <deque>
#include <mutex>

#include "app/core/core.h"
#include "app/shutdown.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/timer.h"

namespace tovu::app::events {

struct State {
  std::mutex mutex;
  uuid::Uuid boot_id;
  std::size_t capacity = 128;
  std::uint64_t seq = 0;
  std::deque<Position> held;  // the latest events, oldest first
  bool closed = false;        // the stream is gone
  runtime::ChangeSignal published;
};

json::Value serialize_position(const Position& position) {
  json::Object object;
  object.emplace("boot_id", uuid::hyphenated(position.boot_id));
  object.emplace("resource", position.resource);
  object.emplace("seq", position.seq);
  return json::Value(std::move(object));
}

Events::Events(std::size_t capacity) : state_(std::make_shared<State>()) {
  state_->capacity = capacity < 1 ? 1 : capacity;
  // A failing entropy source leaves the zero id; the sequence still orders.
  if (auto id = uuid::generate_v4()) state_->boot_id = *id;
}

Events::~Events() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->published.notify();  // waiters find the stream gone
}

const uuid::Uuid& Events::boot_id() const { return state_->boot_id; }

void Events::invalidate(std::string_view resource) {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->seq;
    state_->held.push_back(Position{state_->boot_id, state_->seq, std::string(resource)});
    if (state_->held.size() > state_->capacity) state_->held.pop_front();
  }
  state_->published.notify();
}

std::pair<Subscription, Position> Events::subscribe() {
  std::lock_guard lock(state_->mutex);
  Position watermark{state_->boot_id, state_->seq, "watermark"};
  return {Subscription(state_, state_->seq + 1), std::move(watermark)};
}

boost::asio::awaitable<Next> Subscription::next(std::chrono::steady_clock::duration limit) {
  const auto deadline = runtime::Clock::now() + limit;
  if (!state_) co_return Closed{};
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(state_->mutex);
      if (next_seq_ <= state_->seq && !state_->held.empty()) {
        const std::uint64_t oldest = state_->held.front().seq;
        if (next_seq_ < oldest) {
          next_seq_ = oldest;
          co_return Lagged{};
        }
        Position event = state_->held[next_seq_ - oldest];
        ++next_seq_;
        co_return event;
      }
      if (state_->closed) co_return Closed{};
      seen = state_->published.version();
    }
    auto waited = co_await runtime::with_deadline(state_->published.wait_changed(seen), deadline);
    if (!waited) co_return TimedOut{};
  }
}

boost::asio::awaitable<void> quit_task(std::shared_ptr<Events> events, std::shared_ptr<app::core::Core> core,
                                       app::ShutdownSender shutdown, int code) {
  if (code == 9 && events) {
    events->invalidate("app.quit");
    co_await runtime::sleep_for(std::chrono::seconds(2));
  }
  if (core) co_await core->stop();
  shutdown.raise();
}

}  // namespace tovu::app::events
