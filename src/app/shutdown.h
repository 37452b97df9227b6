// The service's shutdown signal: senders (the control server state, the
// session host) raise it; the run task waits on its receiving side. Any
// raise, or the loss of every sender, tells the run task to stop.
#ifndef TOVU_APP_SHUTDOWN_H_
#define TOVU_APP_SHUTDOWN_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <utility>

#include "base/runtime/change_signal.h"

namespace tovu::app {

class ShutdownSender;

class ShutdownReceiver {
 public:
  // Returns once a sender raised the signal or the last sender was dropped.
  boost::asio::awaitable<void> changed() const {
    co_await signal_->wait_changed(0);
  }
  bool raised() const { return signal_->version() != 0; }

 private:
  friend std::pair<ShutdownSender, ShutdownReceiver> make_shutdown();
  explicit ShutdownReceiver(std::shared_ptr<runtime::ChangeSignal> signal) : signal_(std::move(signal)) {}
  std::shared_ptr<runtime::ChangeSignal> signal_;
};

// Copies share one sending side.
class ShutdownSender {
 public:
  void raise() const { senders_->signal->notify(); }

 private:
  friend std::pair<ShutdownSender, ShutdownReceiver> make_shutdown();
  struct Senders {
    std::shared_ptr<runtime::ChangeSignal> signal;
    ~Senders() {
      if (signal) signal->notify();  // every sender is gone
    }
  };
  explicit ShutdownSender(std::shared_ptr<Senders> senders) : senders_(std::move(senders)) {}
  std::shared_ptr<Senders> senders_;
};

inline std::pair<ShutdownSender, ShutdownReceiver> make_shutdown() {
  auto signal = std::make_shared<runtime::ChangeSignal>();
  auto senders = std::make_shared<ShutdownSender::Senders>();
  senders->signal = signal;
  return {ShutdownSender(std::move(senders)), ShutdownReceiver(std::move(signal))};
}

}  // namespace tovu::app

#endif  // TOVU_APP_SHUTDOWN_H_
