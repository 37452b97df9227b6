// The listener task and the HTTP/1.1 connections: binding the configured
// address, serving until the server settings change, one task per
// connection with keep-alive, and the body reader the handlers call.
//
// A connection reads one request header (at most 16 KiB within 15 s; an
// idle keep-alive connection closes after 30 s, and at once when serving
// stops), hands the request to the layers and writes their answer. The body
// stays on the socket until a handler reads it; an answer sent while it is
// still there closes the connection.
//
// The connections open at once are capped below the process's descriptor
// limit (Limits::connections): a connection beyond the cap closes the
// oldest one that has no request in progress, which may be itself.
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/resource.h>

#include <atomic>
#include <list>
#include <string>
#include <utility>

#include "base/runtime/change_signal.h"
#include "base/runtime/timer.h"
#include "base/sync/guarded.h"
#include "base/text/unicode.h"
#include "integrations/api/api.h"
#include "integrations/api/router.h"

namespace tovu::integrations::api {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;
using namespace asio::experimental::awaitable_operators;

constexpr std::size_t kHeaderLimit = 16 * 1024;
constexpr auto kHeaderTime = std::chrono::seconds(15);
constexpr auto kIdleTime = std::chrono::seconds(30);
constexpr auto kWriteTime = std::chrono::seconds(15);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr auto kLinger = std::chrono::seconds(1);
constexpr std::size_t kLingerBytes = 512 * 1024;

struct Connection {
  explicit Connection(tcp::socket s) : socket(std::move(s)) {}
  tcp::socket socket;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::empty_body>> header;
  bool body_pending = false;    // a declared body is still on the socket
  bool expect_continue = false;
  Clock::time_point deadline;   // of the request in progress
  runtime::ChangeSignal evict;  // raised once when the cap closes it
};

// The open connections of one serving period in the order they came, with
// what the cap needs of each.
struct Open {
  struct Entry {
    Connection* connection;
    bool busy = false;     // a request is in progress
    bool evicted = false;  // told to close
  };
  std::list<Entry> entries;
  std::size_t kept = 0;  // entries not evicted
};

// One serving period: its stop mark and the connections still open.
struct Serving {
  explicit Serving(std::size_t fixed_cap) : fixed_cap(fixed_cap) {}
  std::atomic<bool> stopping{false};
  runtime::ChangeSignal stop;
  std::atomic<std::size_t> open{0};
  runtime::ChangeSignal closed;
  // The cap the limits fixed, else the one of the descriptor limit now (it
  // may be changed while the service runs).
  const std::size_t fixed_cap;
  std::size_t cap() const { return fixed_cap ? fixed_cap : connection_cap(descriptor_limit()); }
  sync::Guarded<Open> connections;
};

// Counts one open connection for as long as it lives; its place in the
// serving period's list.
class OpenMark {
 public:
  OpenMark(std::shared_ptr<Serving> serving, Connection& connection) : serving_(std::move(serving)) {
    ++serving_->open;
    auto open = serving_->connections.lock_anyway();
    entry_ = open->entries.insert(open->entries.end(), Open::Entry{&connection});
    ++open->kept;
  }
  OpenMark(OpenMark&& other) noexcept
      : serving_(std::move(other.serving_)), entry_(other.entry_) {}
  OpenMark& operator=(OpenMark&&) = delete;
  ~OpenMark() {
    if (!serving_) return;
    {
      auto open = serving_->connections.lock_anyway();
      if (!entry_->evicted) --open->kept;
      open->entries.erase(entry_);
    }
    if (--serving_->open == 0) serving_->closed.notify();
  }

  // Over the cap: the oldest connections without a request in progress are
  // told to close (this one too, when no older one is idle).
  void make_room() const {
    const std::size_t cap = serving_->cap();
    auto open = serving_->connections.lock_anyway();
    for (Open::Entry& entry : open->entries) {
      if (open->kept <= cap) return;
      if (entry.busy || entry.evicted) continue;
      entry.evicted = true;
      --open->kept;
      entry.connection->evict.notify();
    }
  }
  // A request starts; false when the connection was told to close.
  bool begin_request() const {
    auto open = serving_->connections.lock_anyway();
    if (entry_->evicted) return false;
    entry_->busy = true;
    return true;
  }
  void end_request() const {
    auto open = serving_->connections.lock_anyway();
    entry_->busy = false;
  }
  bool evicted() const {
    auto open = serving_->connections.lock_anyway();
    return entry_->evicted;
  }

 private:
  std::shared_ptr<Serving> serving_;
  std::list<Open::Entry>::iterator entry_;
};

// The helpers raced against a socket step end quietly when they are
// cancelled, so that a cancelled race ends with the runtime's own
// cancellation at the next wait rather than with both arms' errors.

// Cancels the socket's operations at the deadline.
asio::awaitable<void> cancel_at(tcp::socket& socket, Clock::time_point deadline) {
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  error_code cancelled;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
  if (!cancelled) socket.cancel();
}

// Runs `step` to its end; a cancellation ends it without an error.
asio::awaitable<void> quiet(asio::awaitable<void> step) {
  try {
    co_await std::move(step);
  } catch (const boost::system::system_error& failure) {
    if (failure.code() != asio::error::operation_aborted) throw;
  }
}

// Cancels the socket's operations once the signal moves past `seen`
// (serving stops, or the cap closes the connection).
asio::awaitable<void> cancel_on(tcp::socket& socket, const runtime::ChangeSignal& signal, std::uint64_t seen) {
  bool moved = false;
  auto wait = [&]() -> asio::awaitable<void> {
    co_await signal.wait_changed(seen);
    moved = true;
  };
  auto waiting = wait();
  co_await quiet(std::move(waiting));
  if (moved) socket.cancel();
}

asio::awaitable<error_code> read_some(Connection& connection) {
  error_code error;
  const std::size_t n = co_await connection.socket.async_read_some(
      connection.buffer.prepare(4096), asio::redirect_error(asio::use_awaitable, error));
  connection.buffer.commit(n);
  co_return error;
}

asio::awaitable<error_code> read_header(Connection& connection) {
  error_code error;
  co_await http::async_read_header(connection.socket, connection.buffer, *connection.header,
                                   asio::redirect_error(asio::use_awaitable, error));
  co_return error;
}

template <class Parser>
asio::awaitable<error_code> read_rest(Connection& connection, Parser& parser) {
  error_code error;
  co_await http::async_read(connection.socket, connection.buffer, parser,
                            asio::redirect_error(asio::use_awaitable, error));
  co_return error;
}

asio::awaitable<error_code> write_text(tcp::socket& socket, std::string_view text) {
  error_code error;
  co_await asio::async_write(socket, asio::buffer(text.data(), text.size()),
                             asio::redirect_error(asio::use_awaitable, error));
  co_return error;
}

// Runs a socket step until it ends or the deadline cancels it. The step
// that the deadline's cancel ended can finish before the timer's own side
// (on another thread of the pool): past the deadline its abort is the
// timeout too.
asio::awaitable<error_code> bounded(tcp::socket& socket, asio::awaitable<error_code> step,
                                    Clock::time_point deadline) {
  auto outcome = co_await (std::move(step) || cancel_at(socket, deadline));
  if (outcome.index() == 1) co_return asio::error::timed_out;
  const error_code ended = std::get<0>(outcome);
  if (ended == asio::error::operation_aborted && Clock::now() >= deadline) co_return asio::error::timed_out;
  co_return ended;
}

asio::awaitable<std::expected<std::string, Answer>> read_body(std::shared_ptr<Connection> connection,
                                                             std::size_t limit) {
  if (!connection->body_pending || !connection->header) co_return std::string();
  auto& header = *connection->header;
  if (header.content_length() && *header.content_length() > limit) {
    co_return std::unexpected(error(413, "Request body too large"));
  }
  if (connection->expect_continue) {
    connection->expect_continue = false;
    auto sent = write_text(connection->socket, "HTTP/1.1 100 Continue\r\n\r\n");
    if (co_await bounded(connection->socket, std::move(sent), connection->deadline)) {
      co_return std::unexpected(error(400, "Request body could not be read"));
    }
  }
  http::request_parser<http::string_body> parser(std::move(header));
  connection->header.reset();
  parser.body_limit(limit);
  auto read = read_rest(*connection, parser);
  const error_code failed = co_await bounded(connection->socket, std::move(read), connection->deadline);
  if (failed == http::error::body_limit) co_return std::unexpected(error(413, "Request body too large"));
  if (failed == asio::error::timed_out) co_return std::unexpected(error(408, "Request timed out"));
  if (failed) co_return std::unexpected(error(400, "Request body could not be read"));
  connection->body_pending = false;
  co_return parser.release().body();
}

Request request_of(const std::shared_ptr<Connection>& connection, const std::optional<std::string>& peer) {
  const auto& message = connection->header->get();
  Request request;
  request.method = std::string(message.method_string());
  std::string_view target = message.target();
  request.path = std::string(target.substr(0, target.find('?')));
  for (const auto& field : message) {
    request.headers.emplace_back(text::to_lower(field.name_string()), std::string(field.value()));
  }
  request.peer = peer;
  request.body = [connection](std::size_t limit) { return read_body(connection, limit); };
  return request;
}

asio::awaitable<error_code> write_answer(Connection& connection, const Answer& answer, bool keep_alive) {
  http::response<http::string_body> response;
  response.version(11);
  response.result(answer.status);
  response.set(http::field::content_type, "application/json");
  if (answer.retry_after != 0) response.set(http::field::retry_after, std::to_string(answer.retry_after));
  response.keep_alive(keep_alive);
  response.body() = answer.body;
  response.prepare_payload();
  error_code error;
  auto write = [&]() -> asio::awaitable<error_code> {
    co_await http::async_write(connection.socket, response, asio::redirect_error(asio::use_awaitable, error));
    co_return error;
  };
  auto step = write();
  co_return co_await bounded(connection.socket, std::move(step), Clock::now() + kWriteTime);
}

// A header that could not be read: the answer, or none to just close.
std::optional<Answer> header_refusal(const error_code& failed) {
  if (failed == http::error::header_limit) return error(431, "Request header fields too large");
  if (failed.category() == http::make_error_code(http::error::bad_method).category() &&
      failed != http::error::end_of_stream && failed != http::error::partial_message) {
    return error(400, "Bad request");
  }
  return std::nullopt;
}

asio::awaitable<void> serve_connection(std::shared_ptr<Connection> connection, std::shared_ptr<ApiState> state,
                                       std::shared_ptr<Serving> serving, OpenMark mark) {
  std::optional<std::string> peer;
  {
    error_code ignored;
    const auto endpoint = connection->socket.remote_endpoint(ignored);
    if (!ignored) peer = endpoint.address().to_string();
  }
  // Raised at most once, by the cap: any version past 0 means "close".
  constexpr std::uint64_t kNotEvicted = 0;
  bool first = true;
  for (;;) {
    const std::uint64_t seen = serving->stop.version();
    if (serving->stopping.load() || mark.evicted()) break;
    Clock::time_point deadline = Clock::now() + (first ? kHeaderTime : kIdleTime);
    if (connection->buffer.size() == 0) {
      auto wait = read_some(*connection);
      auto outcome = co_await (bounded(connection->socket, std::move(wait), deadline) ||
                               cancel_on(connection->socket, serving->stop, seen) ||
                               cancel_on(connection->socket, connection->evict, kNotEvicted));
      if (outcome.index() != 0 || std::get<0>(outcome)) break;
    }
    if (!first) deadline = Clock::now() + kHeaderTime;
    first = false;
    connection->header.emplace();
    connection->header->header_limit(kHeaderLimit);
    connection->header->body_limit(boost::none);
    auto reading = read_header(*connection);
    auto header = co_await (bounded(connection->socket, std::move(reading), deadline) ||
                            cancel_on(connection->socket, connection->evict, kNotEvicted));
    if (header.index() != 0) break;
    if (const error_code failed = std::get<0>(header)) {
      if (auto refusal = header_refusal(failed)) (void)co_await write_answer(*connection, *refusal, false);
      break;
    }
    if (!mark.begin_request()) break;
    const auto& message = connection->header->get();
    const bool keep_alive = message.keep_alive();
    connection->body_pending = !connection->header->is_done();
    const auto expect = message[http::field::expect];
    connection->expect_continue = text::to_lower(expect) == "100-continue";
    connection->deadline = Clock::now() + state->limits.request_time;
    Request request = request_of(connection, peer);
    Answer answer = co_await capacity(state, std::move(request));
    const bool keep = keep_alive && !connection->body_pending && !serving->stopping.load();
    if (co_await write_answer(*connection, answer, keep) || !keep) break;
    mark.end_request();
  }
  error_code ignored;
  // Closed by the cap: its descriptor is wanted at once.
  if (mark.evicted()) {
    connection->socket.close(ignored);
    co_return;
  }
  // A lingering close: what the client still sends is read and dropped
  // for a moment, so that the answer is not lost to a reset.
  connection->socket.shutdown(tcp::socket::shutdown_send, ignored);
  const auto linger_until = Clock::now() + kLinger;
  for (std::size_t dropped = 0; dropped < kLingerBytes && Clock::now() < linger_until;) {
    connection->buffer.clear();
    auto drain = read_some(*connection);
    if (co_await bounded(connection->socket, std::move(drain), linger_until)) break;
    dropped += connection->buffer.size();
  }
  connection->socket.close(ignored);
}

// Completes once the server settings no longer match the bound ones.
asio::awaitable<void> shutdown_signal(const Host& host, domain::model::settings::ServerSettings bound,
                                      Clock::duration poll) {
  for (;;) {
    co_await runtime::sleep_for(poll);
    const auto now = host.server();
    if (now.enabled && now.host == bound.host && now.port == bound.port) continue;
    ListenerState state = host.listener();
    state.running = false;
    host.set_listener(state);
    host.changed();
    co_return;
  }
}

struct Accepted {
  error_code error;
  tcp::socket socket;
};

asio::awaitable<Accepted> accept_one(tcp::acceptor& acceptor) {
  error_code error;
  tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
  co_return Accepted{error, std::move(socket)};
}

// Accepts connections and gives each its task, until cancelled.
asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, const Host& host, std::shared_ptr<ApiState> state,
                                  std::shared_ptr<Serving> serving) {
  for (;;) {
    Accepted accepted = co_await accept_one(acceptor);
    if (accepted.error) {
      co_await runtime::sleep_for(kAcceptPause);
      continue;
    }
    auto connection = std::make_shared<Connection>(std::move(accepted.socket));
    OpenMark mark(serving, *connection);
    mark.make_room();
    host.tasks->spawn(serve_connection(std::move(connection), state, serving, std::move(mark)), "local-api-connection");
  }
}

// Serves the bound listener until the settings change; the serving
// failure, if any.
asio::awaitable<std::optional<std::string>> serve_on(tcp::acceptor& acceptor, const Host& host, const Limits& limits,
                                                     domain::model::settings::ServerSettings bound) {
  auto state = std::make_shared<ApiState>(host, limits);
  auto serving = std::make_shared<Serving>(limits.connections);
  auto watch = quiet(shutdown_signal(host, std::move(bound), limits.settings_poll));
  auto accepting = quiet(accept_loop(acceptor, host, state, serving));
  co_await (std::move(watch) || std::move(accepting));
  // Cancelled from outside (the runtime drops the listener): end as cancelled.
  if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) {
    throw boost::system::system_error(asio::error::operation_aborted);
  }
  error_code ignored;
  acceptor.close(ignored);
  serving->stopping.store(true);
  serving->stop.notify();
  for (;;) {
    const std::uint64_t seen = serving->closed.version();
    if (serving->open.load() == 0) break;
    co_await serving->closed.wait_changed(seen);
  }
  co_return std::nullopt;
}

// A listening socket on the address, or the failure's text: for a port
// another program holds or one this account may not use, what to do about
// it; else the system's words.
std::expected<tcp::acceptor, std::string> bind(const asio::any_io_executor& executor,
                                               const domain::model::settings::ServerSettings& server) {
  error_code failed;
  const auto address = asio::ip::make_address(server.host, failed);
  if (failed) return std::unexpected(std::string("could not resolve to any address"));
  const tcp::endpoint endpoint(address, server.port);
  tcp::acceptor acceptor(executor);
  acceptor.open(endpoint.protocol(), failed);
  if (!failed) acceptor.set_option(asio::socket_base::reuse_address(true), failed);
  if (!failed) acceptor.bind(endpoint, failed);
  if (!failed) acceptor.listen(asio::socket_base::max_listen_connections, failed);
  if (failed == asio::error::address_in_use) return std::unexpected(std::string(kPortTaken));
  if (failed == asio::error::access_denied) return std::unexpected(std::string(kPortForbidden));
  if (failed) return std::unexpected(failed.message());
  return acceptor;
}

}  // namespace

std::uint64_t descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxConnections * 2;
  return limit.rlim_cur;
}

std::size_t connection_cap(std::uint64_t descriptors) {
  if (descriptors <= kDescriptorReserve + kMinConnections) return kMinConnections;
  return static_cast<std::size_t>(std::min<std::uint64_t>(descriptors - kDescriptorReserve, kMaxConnections));
}

asio::awaitable<void> serve(Host host, Limits limits) {
  const auto executor = co_await asio::this_coro::executor;
  for (;;) {
    const domain::model::settings::ServerSettings server = host.server();
    if (!server.enabled) {
      if (host.listener() != ListenerState{}) {
        host.set_listener(ListenerState{});
        host.changed();
      }
      co_await runtime::sleep_for(limits.settings_poll);
      continue;
    }
    const std::string address = server.host + ":" + std::to_string(server.port);
    auto acceptor = bind(executor, server);
    if (!acceptor) {
      ListenerState failed;
      failed.error = "无法监听 " + address + "：" + acceptor.error();
      host.set_listener(failed);
      host.changed();
      co_await runtime::sleep_for(limits.bind_retry);
      continue;
    }
    ListenerState serving;
    serving.running = true;
    serving.bound = std::make_pair(server.host, server.port);
    host.set_listener(serving);
    host.changed();
    ListenerState ended;
    ended.error = co_await serve_on(*acceptor, host, limits, server);
    host.set_listener(ended);
    host.changed();
  }
}

}  // namespace tovu::integrations::api
