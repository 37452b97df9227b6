/*
 * Answers each HTTP request from a queue of scripted replies, then from a handler, then with a
 * plain 500. Each connection runs Impl::serve on its own thread: it parses a request, next_reply
 * records it and picks the answer, wait_for holds or stalls it, and answered takes it off the
 * count once it is written or given up. The test adds replies and reads the log and counts under
 * the same Impl::mutex. The listener has to stop before Impl is destroyed, because its threads use
 * Impl through a plain pointer.
 */
#include "http_server.h"

#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "base/text/unicode.h"
#include "listener.h"

namespace tovu::testing::fakes {

namespace beast = boost::beast;
namespace http = beast::http;
using detail::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (text::equals_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

// Copies of a Gate share this state, so opening the test's copy releases a Reply that holds
// another.
struct Gate::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
};

Gate::Gate() : state(std::make_shared<State>()) {}

void Gate::open() {
  {
    std::lock_guard lock(state->mutex);
    state->open = true;
  }
  state->changed.notify_all();
}

bool Gate::is_open() const {
  std::lock_guard lock(state->mutex);
  return state->open;
}

Reply Reply::json(std::string body, unsigned status) {
  Reply reply;
  reply.status = status;
  reply.headers = {{"Content-Type", "application/json"}};
  reply.body = std::move(body);
  return reply;
}

Reply Reply::text(unsigned status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

struct HttpServer::Impl {
  detail::Serving serving;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<Reply> script;             // GUARDED_BY(mutex)
  Handler handler;                      // GUARDED_BY(mutex)
  std::vector<RecordedRequest> log;     // GUARDED_BY(mutex)
  std::size_t in_flight = 0;            // GUARDED_BY(mutex)
  std::size_t max_in_flight = 0;        // GUARDED_BY(mutex)
  // Requests read and not answered, with their connection: a client that
  // left stops counting as soon as anyone looks.
  struct Pending {
    int fd = -1;
    // Cleared by whichever of reap_gone and answered comes first, so that a request lowers
    // in_flight only once.
    bool counted = true;
  };
  std::vector<std::shared_ptr<Pending>> pending;  // GUARDED_BY(mutex)

  // Under `mutex`: stops counting requests whose client has gone.
  void reap_gone() {
    std::erase_if(pending, [&](const std::shared_ptr<Pending>& entry) {
      if (!detail::peer_gone(entry->fd)) return false;
      entry->counted = false;
      --in_flight;
      return true;
    });
  }

  Reply next_reply(const RecordedRequest& request, const std::shared_ptr<Pending>& token) {
    Handler use;
    {
      std::unique_lock lock(mutex);
      // Clients that have left are dropped first, or they would raise max_in_flight although they
      // no longer wait.
      reap_gone();
      log.push_back(request);
      pending.push_back(token);
      ++in_flight;
      max_in_flight = std::max(max_in_flight, in_flight);
      changed.notify_all();
      if (!script.empty()) {
        Reply reply = std::move(script.front());
        script.pop_front();
        return reply;
      }
      // The handler is copied here and called after the lock is released, so it may itself call
      // push or requests, which take the mutex.
      use = handler;
    }
    if (use) return use(request);
    return Reply::text(500, "no scripted reply");
  }

  void answered(const std::shared_ptr<Pending>& token) {
    std::lock_guard lock(mutex);
    if (token->counted) {
      token->counted = false;
      --in_flight;
      std::erase(pending, token);
    }
    changed.notify_all();
  }

  // Waits until the gate opens; false when the client left or the server
  // stops first.
  bool wait_for(const std::optional<Gate>& gate, int fd) {
    // A client leaving signals nothing, so either wait lasts about 5 ms before the socket and the
    // stop flag are looked at again. Without a gate (a stall) only the false return ends the loop.
    for (;;) {
      if (gate && gate->is_open()) return true;
      if (serving.listener->stopping() || detail::peer_gone(fd)) return false;
      if (gate) {
        std::unique_lock lock(gate->state->mutex);
        gate->state->changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return gate->state->open; });
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  template <class Stream>
  void serve(Stream& stream, int fd) {
    // Kept across requests: a read may take in the start of the next pipelined request, which
    // would be lost with a buffer per request.
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      // 64u << 20 is 67,108,864 bytes (64 MiB) of body; the header limit is 1 MiB. A larger
      // request fails the read and ends the connection unrecorded.
      parser.body_limit(64u << 20);
      parser.header_limit(1u << 20);
      boost::system::error_code ec;
      http::read(stream, buffer, parser, ec);
      if (ec) return;
      const auto& message = parser.get();
      const RecordedRequest request = detail::recorded(message);
      const bool keep_alive = message.keep_alive();
      auto token = std::make_shared<Pending>(Pending{fd});
      Reply reply = next_reply(request, token);
      if (reply.stall || reply.hold) {
        if (!wait_for(reply.stall ? std::nullopt : reply.hold, fd)) {
          // Counted off before the callback, so on_left already sees in_flight without this
          // request.
          answered(token);
          if (reply.on_left && detail::peer_gone(fd)) reply.on_left();
          return;
        }
      }
      if (reply.drop) {
        answered(token);
        return;
      }
      if (reply.raw) {
        detail::asio::write(stream, detail::asio::buffer(*reply.raw), ec);
        answered(token);
        return;  // raw bytes end the connection
      }
      // 11 is Beast's number for HTTP/1.1.
      http::response<http::string_body> response{static_cast<http::status>(reply.status), 11};
      // set replaces a field of the same name, so of two equal names in a reply only the last is
      // sent.
      for (const auto& [name, value] : reply.headers) response.set(name, value);
      response.body() = reply.body;
      if (reply.chunked) {
        response.chunked(true);
      } else {
        response.prepare_payload();
      }
      response.keep_alive(keep_alive);
      http::write(stream, response, ec);
      // The count falls only after the write, so a client may hold the whole reply while in_flight
      // still includes it; wait_for_in_flight covers that gap.
      answered(token);
      if (ec || !keep_alive) return;
    }
  }

};

HttpServer::HttpServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->serving.start(options, [impl = impl_.get()](auto& stream, tcp::socket& socket) {
    impl->serve(stream, socket.native_handle());
  });
}

HttpServer::~HttpServer() { impl_->serving.listener->stop(); }

std::uint16_t HttpServer::port() const { return impl_->serving.listener->port(); }

std::string HttpServer::base_url() const {
  return impl_->serving.scheme("http", "https") + "://127.0.0.1:" + std::to_string(port());
}

void HttpServer::push(Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->script.push_back(std::move(reply));
}

void HttpServer::set_handler(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

std::vector<RecordedRequest> HttpServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::size_t HttpServer::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log.size();
}

std::size_t HttpServer::in_flight() const {
  std::lock_guard lock(impl_->mutex);
  impl_->reap_gone();
  return impl_->in_flight;
}

std::size_t HttpServer::max_in_flight() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->max_in_flight;
}

std::size_t HttpServer::connections_accepted() const { return impl_->serving.listener->accepted(); }

bool HttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  // The log never shrinks, so a count once reached stays reached.
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->log.size() >= count; });
}

bool HttpServer::wait_for_in_flight(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  const auto deadline = Clock::now() + limit;
  for (;;) {
    impl_->reap_gone();
    // The count must match exactly, so a higher one keeps waiting. It is tested before the
    // deadline, so a limit of zero still gets one look.
    if (impl_->in_flight == count) return true;
    if (Clock::now() >= deadline) return false;
    impl_->changed.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void clear_proxy_environment() {
  // Changes the environment of the whole process; both spellings go because clients differ in
  // which they read.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"}) {
    ::unsetenv(name);
  }
}

}  // namespace tovu::testing::fakes
