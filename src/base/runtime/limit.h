// A counting limit: a fixed number of permits shared by everyone who holds a
// copy of the limit.
//
//   runtime::Limit requests(64);
//   auto permit = requests.try_acquire();
//   if (!permit) return refuse("too_many_requests");
//   ... the permit is given back when `permit` goes out of scope
//
// `try_acquire` never waits; `co_await acquire()` waits for a permit and can
// be cancelled without taking one. Safe across threads.
#ifndef TOVU_BASE_RUNTIME_LIMIT_H_
#define TOVU_BASE_RUNTIME_LIMIT_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>

namespace tovu::runtime {

class Limit {
 public:
  struct State;

  // One taken permit; gives it back when destroyed.
  class Permit {
   public:
    explicit Permit(std::shared_ptr<State> state);
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&&) noexcept;
    ~Permit();

   private:
    std::shared_ptr<State> state_;
  };

  explicit Limit(std::size_t permits);

  std::optional<Permit> try_acquire() const;
  boost::asio::awaitable<Permit> acquire() const;

  std::size_t available() const;
  std::size_t capacity() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_LIMIT_H_
