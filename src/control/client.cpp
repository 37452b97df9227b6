#include "control/client.h"

#include <boost/asio/this_coro.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/unix_socket.h"

namespace tovu::control::client {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// The whole handshake: the connection, asked again while the socket's queue
// is full, and the authentication.
constexpr auto kAuthenticationLimit = 3s;
// How long a connection refused for a full queue waits before it asks again.
constexpr auto kFullQueueRetry = 25ms;
constexpr std::size_t kMaxTokenFile = 512;
// A service that refused the connection wrote its answer before it closed,
// so after a failed write the answer is there already or never comes.
constexpr auto kLeftAnswerWait = 1s;

constexpr std::string_view kTimedOut = "Control request timed out; query the operation before repeating";
constexpr std::string_view kLost = "Service connection failed; outcome may require operation lookup";
constexpr std::string_view kClosed = "Service connection closed";
constexpr std::string_view kNotSent = "Service closed the connection before the request was sent; nothing was sent";
constexpr std::string_view kNotSentInTime = "Control request could not be sent in time; nothing was sent";
constexpr std::string_view kNotAuthenticated =
    "Service closed the connection before authenticating it; nothing was sent; try again shortly";
constexpr std::string_view kHandshakeTimedOut =
    "Owner authentication handshake timed out; Service readiness is not confirmed";
constexpr std::string_view kUnavailable = "Service is stopped or unavailable; no automatic start was attempted";
constexpr std::string_view kBusy =
    "Service is busy: its control socket takes no more connections for now; nothing was sent; try again shortly";

// How the exchange of one request and its answer ended.
enum class End {
  answered,        // a whole answer came back
  unsent,          // the request did not go out whole and nothing answered it
  unsent_in_time,  // the time ran out before the request went out whole
  late,            // it went out whole; no whole answer within the time
  lost,            // it went out whole; the stream failed before a whole answer
  closed,          // it went out whole; the stream ended before a whole answer
};

struct Exchange {
  End end = End::answered;
  std::string answer;  // the response's JSON text, when answered
};

// Writes the request and reads its answer, both by `deadline`. A write or
// read cut off at the deadline may still answer with its own failure: past
// the deadline a failure counts as the time running out.
asio::awaitable<Exchange> exchange(Stream& stream, std::string_view request, runtime::Clock::time_point deadline) {
  auto written = co_await runtime::with_deadline(write_frame_text(stream, request), deadline);
  const bool sent = written && written->has_value();
  Exchange exchanged;
  if (!sent && (!written || runtime::Clock::now() >= deadline)) {
    exchanged.end = End::unsent_in_time;
    co_return exchanged;
  }
  const auto read_by = sent ? deadline : std::min(deadline, runtime::Clock::now() + kLeftAnswerWait);
  auto answer = co_await runtime::with_deadline(read_response(stream), read_by);
  if (answer && *answer && **answer) {
    exchanged.answer = std::move(***answer);
  } else if (!sent) {
    exchanged.end = End::unsent;
  } else if (!answer || runtime::Clock::now() >= deadline) {
    exchanged.end = End::late;
  } else if (!*answer) {
    exchanged.end = End::lost;
  } else {
    exchanged.end = End::closed;
  }
  co_return exchanged;
}

std::string_view end_text(End end) {
  switch (end) {
    case End::unsent:
      return kNotSent;
    case End::unsent_in_time:
      return kNotSentInTime;
    case End::late:
      return kTimedOut;
    case End::lost:
      return kLost;
    case End::closed:
    case End::answered:
      break;
  }
  return kClosed;
}

bool private_to_me(const struct stat& info) {
  return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The owner token, read under the checks of a private credential file.
Result<std::string> read_token(const std::filesystem::path& control) {
  const std::string path = (control / "owner.token").string();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("Local connection credential unavailable", errno);
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail("Cannot inspect local credential", errno);
  if (!S_ISREG(info.st_mode) || !private_to_me(info) || info.st_size > static_cast<off_t>(kMaxTokenFile)) {
    return fail("Unsafe local connection credential");
  }
  std::string token(kMaxTokenFile + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    const ssize_t n = ::read(fd, token.data() + filled, token.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("Cannot read local credential", errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    if (filled == token.size()) break;
  }
  token.resize(filled);
  if (!text::is_valid_utf8(token)) return fail("Cannot read local credential");
  return token;
}

bool valid_token(std::string_view token) {
  return token.size() >= 32 && token.size() <= 256 && !text::has_control(token);
}

// Connects `stream` to the socket by `deadline`. A service whose queue of
// connections not yet accepted is full is asked again until then, and is
// then busy; any other refusal means nothing serves the socket.
asio::awaitable<Result<void>> connect_socket(Stream& stream, const std::filesystem::path& socket,
                                             runtime::Clock::time_point deadline) {
  for (;;) {
    auto connected = unix_socket::try_connect(socket);
    if (connected) {
      boost::system::error_code error;
      stream.assign(asio::local::stream_protocol(), *connected, error);
      if (!error) co_return Result<void>{};
      ::close(*connected);
      co_return fail(std::string(kUnavailable), error.value());
    }
    if (connected.error() != EAGAIN) co_return fail(std::string(kUnavailable), connected.error());
    if (runtime::Clock::now() + kFullQueueRetry >= deadline) co_return fail(std::string(kBusy), EAGAIN);
    co_await runtime::sleep_for(kFullQueueRetry);
  }
}

}  // namespace

json::Value request_object(std::uint64_t id, std::string method, json::Value params,
                           std::optional<std::string> request_key, std::optional<std::uint64_t> expected_revision) {
  json::Object request;
  request.emplace("expected_revision", expected_revision ? json::Value(*expected_revision) : json::Value());
  request.emplace("id", id);
  request.emplace("jsonrpc", "2.0");
  request.emplace("method", std::move(method));
  request.emplace("params", std::move(params));
  request.emplace("request_key", request_key ? json::Value(std::move(*request_key)) : json::Value());
  return json::Value(std::move(request));
}

Result<json::Value> answer_outcome(json::Value& response, std::string_view no_result) {
  if (const json::Value* error = response.find("error")) {
    const json::Value* code = error->find("code");
    const json::Value* message = error->find("message");
    std::string text = code && code->as_string() ? *code->as_string() : std::string("unknown");
    text += ": ";
    text += message && message->as_string() ? *message->as_string() : std::string("Request failed");
    return fail(std::move(text));
  }
  if (json::Value* result = response.find("result")) return std::move(*result);
  return fail(std::string(no_result));
}

asio::awaitable<Result<std::optional<std::string>>> read_response(Stream& stream) {
  ResponseDecoder decoder;
  for (;;) {
    auto frame = co_await read_frame(stream);
    if (!frame) co_return fail(std::move(frame.error()));
    if (!*frame) co_return std::optional<std::string>();
    auto value = json::parse(**frame, kReadOptions);
    if (!value) co_return fail(std::move(value.error().message), EINVAL);
    auto step = decoder.accept(std::move(*value));
    if (!step) co_return fail(std::move(step.error().message), EINVAL);
    if (*step) co_return std::optional<std::string>(json::write_compact(**step));
  }
}

namespace {

// One call answered by `deadline`, and how its exchange ended.
asio::awaitable<Result<json::Value>> call_ending(Client& client, std::string method, json::Value params,
                                                 std::optional<std::string> request_key,
                                                 std::optional<std::uint64_t> expected_revision,
                                                 runtime::Clock::time_point deadline, End& end) {
  const std::uint64_t id = ++client.last_id;
  const std::string request = json::write_compact(
      request_object(id, std::move(method), std::move(params), std::move(request_key), expected_revision));
  // Refused before anything is written: the service never saw it.
  if (request.size() > kMaxFrame) co_return fail(request_too_large(request.size()));
  Exchange exchanged = co_await exchange(client.stream, request, deadline);
  end = exchanged.end;
  if (end != End::answered) co_return fail(std::string(end_text(end)));
  auto response = json::parse(exchanged.answer, kReadOptions);
  if (!response) co_return fail("Invalid service response");
  const json::Value* tag = response->find("jsonrpc");
  const json::Value* response_id = response->find("id");
  // An error with id null is the service's refusal of a request it could
  // not read: with one call at a time, of this one.
  const bool unread = response_id && response_id->is_null() && response->find("error");
  if (!tag || !tag->as_string() || *tag->as_string() != "2.0" || !response_id ||
      (!unread && (!response_id->is_u64() || *response_id->as_u64() != id))) {
    co_return fail("Mismatched service response");
  }
  co_return answer_outcome(*response, "Service response has no result");
}

}  // namespace

asio::awaitable<Result<json::Value>> call(Client& client, std::string method, json::Value params,
                                          std::optional<std::string> request_key,
                                          std::optional<std::uint64_t> expected_revision) {
  End end = End::answered;
  const auto deadline = runtime::Clock::now() + client.call_limit;
  co_return co_await call_ending(client, std::move(method), std::move(params), std::move(request_key),
                                 expected_revision, deadline, end);
}

asio::awaitable<Result<Client>> connect(std::filesystem::path data_dir, std::optional<std::string> client_kind) {
  const std::filesystem::path control = data_dir / "control";
  struct stat info {};
  if (::lstat(control.c_str(), &info) != 0) {
    co_return fail("Service connection directory unavailable; start the service explicitly", errno);
  }
  if (!S_ISDIR(info.st_mode) || !private_to_me(info)) co_return fail("Unsafe service connection directory");
  auto token = read_token(control);
  if (!token) co_return fail(std::move(token.error()));

  auto executor = co_await asio::this_coro::executor;
  Client client{Stream(executor)};
  const auto deadline = runtime::Clock::now() + kAuthenticationLimit;
  auto connected = co_await connect_socket(client.stream, control / "owner.sock", deadline);
  if (!connected) co_return fail(std::move(connected.error()));
  if (!valid_token(*token)) co_return fail("Invalid owner connection credential");

  json::Object params;
  params.emplace("token", *token);
  if (client_kind) params.emplace("client", *client_kind);
  // The exchange itself ends at the handshake's deadline, so that a service
  // that never answers is told from one that closed the connection.
  End end = End::answered;
  auto authenticated = co_await call_ending(client, "session.authenticate", json::Value(std::move(params)),
                                            std::nullopt, std::nullopt, deadline, end);
  if (end == End::late || end == End::unsent_in_time) co_return fail(std::string(kHandshakeTimedOut));
  // A connection dropped before its answer carried nothing of the caller's.
  if (!authenticated && end != End::answered) co_return fail(std::string(kNotAuthenticated));
  if (!authenticated) co_return fail(std::move(authenticated.error()));
  co_return std::move(client);
}

}  // namespace tovu::control::client
