// Internal to the fakes: a loopback listener that runs each accepted
// connection on a thread of its own, and the TLS set-up of the HTTPS and
// WSS fakes.
#ifndef TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_
#define TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "http_server.h"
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

// The request as the fakes record it (header names in lower case).
RecordedRequest recorded(const boost::beast::http::request<boost::beast::http::string_body>& request);

// What both servers keep to accept connections, with or without TLS.
struct Serving {
  std::shared_ptr<asio::ssl::context> tls;  // null: plain
  std::unique_ptr<Listener> listener;

  // Starts listening; each connection goes to `serve` with the plain
  // socket or, after the TLS handshake, the TLS stream over it.
  template <class Serve>
  void start(const ServerOptions& options, Serve serve) {
    if (options.tls) tls = server_tls_context(*options.tls);
    listener = std::make_unique<Listener>([this, serve](tcp::socket socket) mutable {
      if (!tls) {
        serve(socket, socket);
        return;
      }
      asio::ssl::stream<tcp::socket&> stream(socket, *tls);
      boost::system::error_code ec;
      stream.handshake(asio::ssl::stream_base::server, ec);
      if (!ec) serve(stream, socket);
    });
  }
  std::string scheme(const char* plain, const char* secure) const { return tls ? secure : plain; }
};

}  // namespace tovu::testing::fakes::detail

#endif  // TOVU_TESTS_SUPPORT_FAKES_LISTENER_H_
