/*
 * Runs a test's script as the server end of WebSocket connections and records what clients send.
 * For each connection, run_script gets a plain or TLS stream, upgrade() reads and records the HTTP
 * request and either lets it through or answers it with a plain reply, and the script then drives
 * a Session. Connection threads share the records in Impl under one mutex and signal `changed`,
 * which the waiting methods sleep on.
 */
#include "websocket_server.h"

#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <condition_variable>
#include <mutex>

#include "base/text/unicode.h"
#include "listener.h"

namespace tovu::testing::fakes {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using detail::asio::ip::tcp;

std::optional<std::string> WebSocketSession::read_text() {
  auto frame = read();
  // A binary frame also gives nothing here, though it has been consumed and recorded, so an empty
  // result does not prove that the client closed.
  if (!frame || !frame->text) return std::nullopt;
  return std::move(frame->data);
}

struct WebSocketServer::Impl {
  WebSocketScript script;
  detail::Serving serving;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::optional<Reply> refusal;           // GUARDED_BY(mutex)
  std::vector<RecordedRequest> upgrades;  // GUARDED_BY(mutex)
  std::vector<Frame> frames;              // GUARDED_BY(mutex)
  std::size_t ended = 0;                  // GUARDED_BY(mutex)

  void record(Frame frame) {
    std::lock_guard lock(mutex);
    frames.push_back(std::move(frame));
    changed.notify_all();
  }

  // Holds only references into run_script's frame and the connection, so a script must not keep
  // the session after it returns. `Next` is itself a reference type, to the TCP socket or to the
  // TLS stream.
  template <class Next>
  class Session final : public WebSocketSession {
   public:
    Session(Impl& owner, websocket::stream<Next>& ws, tcp::socket& socket)
        : owner_(owner), ws_(ws), socket_(socket) {}
    std::optional<Frame> read() override {
      beast::flat_buffer buffer;
      boost::system::error_code ec;
      ws_.read(buffer, ec);
      // A normal close and a broken connection both end up here.
      if (ec) return std::nullopt;
      Frame frame{ws_.got_text(), beast::buffers_to_string(buffer.data())};
      // Recorded before the script sees it, so wait_for_frames can return before the script has
      // reacted to the frame.
      owner_.record(frame);
      return frame;
    }
    bool send_text(const std::string& data) override { return send(true, data); }
    bool send_binary(const std::string& data) override { return send(false, data); }
    bool ping() override {
      boost::system::error_code ec;
      ws_.ping({}, ec);
      return !ec;
    }
    void close() override {
      boost::system::error_code ec;
      ws_.close(websocket::close_code::normal, ec);
    }
    void drop() override {
      boost::system::error_code ec;
      // Acts on the TCP socket beneath the WebSocket and TLS layers, so neither a close frame nor
      // a TLS close notice is sent.
      socket_.shutdown(tcp::socket::shutdown_both, ec);
      socket_.close(ec);
    }

   private:
    bool send(bool text, const std::string& data) {
      boost::system::error_code ec;
      // The stream keeps this mode between messages, so it is set for each one.
      ws_.text(text);
      ws_.write(detail::asio::buffer(data), ec);
      return !ec;
    }
    Impl& owner_;
    websocket::stream<Next>& ws_;
    tcp::socket& socket_;
  };

  // Reads the upgrade request and answers it; true when the script runs.
  template <class Stream>
  bool upgrade(Stream& stream, beast::flat_buffer& buffer, http::request<http::string_body>& request) {
    boost::system::error_code ec;
    http::read(stream, buffer, request, ec);
    if (ec) return false;
    std::optional<Reply> refused;
    {
      std::lock_guard lock(mutex);
      upgrades.push_back(detail::recorded(request));
      // Taken in the same locked step that records the request: once a handshake is visible to the
      // test, a later refuse_with cannot change its answer. The copy also lets the reply be
      // written without holding the mutex.
      refused = refusal;
      changed.notify_all();
    }
    // A set refusal wins even over a valid upgrade. With none set, an ordinary HTTP request gets
    // the 400.
    if (!refused && websocket::is_upgrade(request)) return true;
    const Reply reply = refused.value_or(Reply::text(400, "not a WebSocket upgrade"));
    http::response<http::string_body> response{static_cast<http::status>(reply.status), 11};
    for (const auto& [name, value] : reply.headers) response.set(name, value);
    response.body() = reply.body;
    // Sets Content-Length from the body, so the body must be in place first.
    response.prepare_payload();
    response.keep_alive(false);
    http::write(stream, response, ec);
    return false;
  }

  template <class Next>
  void run_script(Next next, tcp::socket& socket) {
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    websocket::stream<Next> ws(std::forward<Next>(next));
    if (!upgrade(ws.next_layer(), buffer, request)) return;
    boost::system::error_code ec;
    // The request was already read off the stream by upgrade(), so it is passed in rather than
    // read again.
    ws.accept(request, ec);
    if (ec) return;
    Session<Next> session(*this, ws, socket);
    script(session);
    std::lock_guard lock(mutex);
    // Reached only after the script returns; refused and failed upgrades leave the count alone.
    ++ended;
    changed.notify_all();
  }

};

WebSocketServer::WebSocketServer(WebSocketScript script, ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->script = std::move(script);
  impl_->serving.start(options, [impl = impl_.get()](auto& stream, tcp::socket& socket) {
    // Adding the reference back makes the WebSocket stream borrow the connection's stream instead
    // of moving from it.
    impl->run_script<std::remove_reference_t<decltype(stream)>&>(stream, socket);
  });
}

// The connection threads use the mutex and records, which are declared after `serving` and so
// destroyed before it. Stopping first joins the threads while those members still exist.
WebSocketServer::~WebSocketServer() { impl_->serving.listener->stop(); }

std::uint16_t WebSocketServer::port() const { return impl_->serving.listener->port(); }

std::string WebSocketServer::url(const std::string& target) const {
  return impl_->serving.scheme("ws", "wss") + "://127.0.0.1:" + std::to_string(port()) + target;
}

void WebSocketServer::refuse_with(std::optional<Reply> reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->refusal = std::move(reply);
}

std::vector<RecordedRequest> WebSocketServer::handshakes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->upgrades;
}

std::vector<Frame> WebSocketServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->frames;
}

bool WebSocketServer::wait_for_handshakes(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  // Counts are totals since construction, and the condition is tested before sleeping: with two
  // handshakes recorded, waiting for 2 returns at once and waiting for 3 sleeps until another
  // arrives or the limit passes.
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->upgrades.size() >= count; });
}

bool WebSocketServer::wait_for_frames(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->frames.size() >= count; });
}

bool WebSocketServer::wait_for_sessions_ended(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->ended >= count; });
}

}  // namespace tovu::testing::fakes
