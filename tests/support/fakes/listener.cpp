/*
 * Accepts loopback connections on one thread and runs the given serve function for each on a
 * thread of its own. accept_loop records each descriptor and thread under mutex_, and stop uses
 * those records to wake and join them all. The free functions are helpers for the fakes: a TLS
 * context, a request record and a check for a client that left.
 */
#include "listener.h"

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>

#include "base/text/unicode.h"

namespace tovu::testing::fakes::detail {

// Port 0 lets the system pick a free port, read back below.
Listener::Listener(Serve serve)
    : serve_(std::move(serve)), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = acceptor_.local_endpoint().port();
  accept_thread_ = std::thread([this] { accept_loop(); });
}

Listener::~Listener() { stop(); }

void Listener::accept_loop() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    // An accept can still succeed while stop begins, so the flag is checked too.
    if (ec || stopping_) return;
    socket.set_option(tcp::no_delay(true), ec);
    ++accepted_;
    std::lock_guard lock(mutex_);
    const int fd = socket.native_handle();
    auto where = open_fds_.insert(open_fds_.end(), fd);
    threads_.emplace_back([this, where, socket = std::move(socket)]() mutable {
      serve_(std::move(socket));  // the connection's socket closes when serve_ returns
      std::lock_guard lock(mutex_);
      open_fds_.erase(where);
    });
  }
}

void Listener::stop() {
  if (stopping_.exchange(true)) return;
  // The shutdown wakes the blocked accept; the acceptor object is closed
  // only once its thread is gone, never under it.
  ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
  if (accept_thread_.joinable()) accept_thread_.join();
  boost::system::error_code ec;
  acceptor_.close(ec);
  std::list<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // No thread can be added now that the accept thread is joined. Shutdown wakes a blocked read
    // but leaves closing to the connection's own thread.
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    threads.swap(threads_);
  }
  // Joined without the lock, because each ending thread takes mutex_ to remove its descriptor.
  for (auto& thread : threads) thread.join();
}

std::shared_ptr<asio::ssl::context> server_tls_context(const TestCa& ca) {
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  context->use_certificate_chain(asio::buffer(ca.server_cert_pem));
  context->use_private_key(asio::buffer(ca.server_key_pem), asio::ssl::context::pem);
  return context;
}

RecordedRequest recorded(const boost::beast::http::request<boost::beast::http::string_body>& request) {
  RecordedRequest out;
  out.method = std::string(request.method_string());
  out.target = std::string(request.target());
  for (const auto& field : request) {
    out.headers.emplace_back(text::ascii_lower(field.name_string()), std::string(field.value()));
  }
  out.body = request.body();
  out.arrived = std::chrono::steady_clock::now();
  return out;
}

bool peer_gone(int fd) {
  pollfd entry{fd, POLLIN | POLLRDHUP, 0};
  // Asks without waiting. Unread data alone is not leaving, but a client that only closed its
  // sending side counts as gone.
  if (::poll(&entry, 1, 0) <= 0) return false;
  return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace tovu::testing::fakes::detail
