// The event stream: changes announced to subscribed clients, each naming
// one resource and carrying the run's boot id and a sequence number.
//
//   auto events = std::make_shared<app::events::Events>(128);
//   events->invalidate("workspace");
//   auto [subscription, watermark] = events->subscribe();
//   auto next = co_await subscription.next(std::chrono::seconds(1));
//
// The stream keeps the latest `capacity` events. A subscription starts
// after its watermark (the last event published before it) and reads in
// sequence order; one that fell more than `capacity` behind reads `lagged`
// once and then goes on from the oldest event still held. When the stream
// is gone a read answers `closed`.
#ifndef TOVU_APP_EVENTS_H_
#define TOVU_APP_EVENTS_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json/value.h"
#include "base/uuid.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::app {
class ShutdownSender;
}  // namespace tovu::app

namespace tovu::app::events {

// An event, and the form of a position in the stream.
struct Position {
  uuid::Uuid boot_id;
  std::uint64_t seq = 0;
  std::string resource;
  bool operator==(const Position&) const = default;
};

// {"boot_id": hyphenated text, "resource": ..., "seq": ...}.
json::Value serialize_position(const Position& position);

struct Lagged {};
struct Closed {};
struct TimedOut {};
using Next = std::variant<Position, Lagged, Closed, TimedOut>;

struct State;

class Subscription {
 public:
  Subscription() = default;
  Subscription(std::shared_ptr<State> state, std::uint64_t next_seq)
      : state_(std::move(state)), next_seq_(next_seq) {}

  // The next event, waiting at most `limit` (TimedOut then).
  boost::asio::awaitable<Next> next(std::chrono::steady_clock::duration limit);

 private:
  std::shared_ptr<State> state_;
  std::uint64_t next_seq_ = 1;
};

class Events {
 public:
  explicit Events(std::size_t capacity = 128);  // below 1 counts as 1
  ~Events();                                   // subscribers then read Closed
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;

  const uuid::Uuid& boot_id() const;

  // Publishes the next event for `resource`; never waits for subscribers.
  void invalidate(std::string_view resource);

  // A new subscription and its watermark {boot_id, last seq, "watermark"}.
  std::pair<Subscription, Position> subscribe();

 private:
  std::shared_ptr<State> state_;
};

// A quit of the session with native action `code`: the status-menu quit
// (9) first publishes "app.quit" and gives clients 2 s to read it; then the
// core stops and the shutdown signal is raised. A termination request (10)
// publishes nothing.
boost::asio::awaitable<void> quit_task(std::shared_ptr<Events> events, std::shared_ptr<app::core::Core> core,
                                       app::ShutdownSender shutdown, int code);

}  // namespace tovu::app::events

#endif  // TOVU_APP_EVENTS_H_
