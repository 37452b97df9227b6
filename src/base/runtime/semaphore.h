// A fair, closable counting semaphore.
//
//   runtime::Semaphore slots(2);
//   auto permit = co_await slots.acquire();
//   if (!permit) return busy();     // the semaphore was closed
//   ... the permit goes back when `permit` goes out of scope
//
// Waiters are served strictly in the order they arrived: a permit that comes
// back goes to the longest waiter, never to a newcomer. `close` ends every
// wait (and every later one) with nothing; permits already held stay valid
// and still come back. A waiter that is cancelled leaves the queue and takes
// no permit (one granted just before the cancellation is passed on). Safe
// across threads; `Permit` may be released on any thread.
#ifndef TOVU_BASE_RUNTIME_SEMAPHORE_H_
#define TOVU_BASE_RUNTIME_SEMAPHORE_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace tovu::runtime {

class Semaphore {
 public:
  struct State;

  // One held permit; gives it back when destroyed.
  class Permit {
   public:
    explicit Permit(std::shared_ptr<State> state);
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&&) noexcept;
    ~Permit();

   private:
    std::shared_ptr<State> state_;
  };

  explicit Semaphore(std::size_t permits);

  // Nothing when the semaphore is closed; otherwise waits its turn.
  boost::asio::awaitable<std::optional<Permit>> acquire() const;
  // A permit only when one is free and nobody waits.
  std::optional<Permit> try_acquire() const;

  void close() const;
  bool is_closed() const;
  std::size_t available() const;
  std::size_t waiting() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_SEMAPHORE_H_
