// Internal to the fakes: a loopback listener that runs each accepted
// connection on a thread of its own, and the TLS set-up of the HTTPS and
// WSS fakes.
#ifndef TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_
#define TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "test_ca.h"

namespace tovu::testing::fakes::detail {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

class Listener {
 public:
  using Serve = std::function<void(tcp::socket)>;
  explicit Listener(Serve serve);
  ~Listener();  // calls stop()

  std::uint16_t port() const { return port_; }
  std::size_t accepted() const { return accepted_.load(); }
  bool stopping() const { return stopping_.load(); }
  // Refuses new connections, shuts every open socket down and joins.
  void stop();

 private:
  void accept_loop();

  Serve serve_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};
  std::mutex mutex_;
  std::list<int> open_fds_;          // GUARDED_BY(mutex_)
  std::list<std::thread> threads_;   // GUARDED_BY(mutex_)
  std::thread accept_thread_;
};

std::shared_ptr<asio::ssl::context> server_tls_context(const TestCa& ca);

// True once the peer closed its side (or the socket failed).
bool peer_gone(int fd);

}  // namespace tovu::testing::fakes::detail

#endif  // TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_
