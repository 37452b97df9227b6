// A loopback TCP forwarder to another local port that holds each new
// connection until the test opens its gate: the client's connect succeeds,
// but nothing reaches the server, so the client waits (in its TLS
// handshake) for as long as the test wants. Then bytes pass both ways
// unchanged.
//
//   fakes::HeldProxy proxy(dovecot.port());
//   ... start the client against proxy.port(); wait for proxy.held() == 1 ...
//   proxy.open();
#ifndef TOVU_TESTS_SUPPORT_FAKES_HELD_PROXY_H_
#define TOVU_TESTS_SUPPORT_FAKES_HELD_PROXY_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tovu::testing::fakes {

namespace detail {
class Listener;
}  // namespace detail

class HeldProxy {
 public:
  explicit HeldProxy(std::uint16_t upstream_port);
  ~HeldProxy();

  std::uint16_t port() const;
  // Connections accepted so far (held or passed on).
  std::size_t held() const;
  // Waits until `count` connections arrived; false after `limit`.
  bool wait_held(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Lets every held and later connection through.
  void open();

  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool stopping = false;
    std::size_t arrived = 0;
  };

 private:
  std::shared_ptr<Gate> gate_;
  std::unique_ptr<detail::Listener> listener_;
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_HELD_PROXY_H_
