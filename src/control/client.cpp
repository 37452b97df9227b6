#include "control/client.h"

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/as_tuple.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::control::client {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

constexpr auto kAuthenticationLimit = 3s;
constexpr std::size_t kMaxTokenFile = 512;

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

asio::awaitable<Result<std::optional<std::string>>> read_response(Stream& stream, std::string_view request) {
  if (auto written = co_await write_frame_text(stream, request); !written) co_return fail(std::move(written.error()));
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

asio::awaitable<Result<json::Value>> call(Client& client, std::string method, json::Value params,
                                          std::optional<std::string> request_key,
                                          std::optional<std::uint64_t> expected_revision) {
  const std::uint64_t id = ++client.last_id;
  const std::string request = json::write_compact(
      request_object(id, std::move(method), std::move(params), std::move(request_key), expected_revision));
  // Refused before anything is written: the service never saw it.
  if (request.size() > kMaxFrame) co_return fail(request_too_large(request.size()));
  auto outcome = co_await runtime::with_timeout(read_response(client.stream, request), client.call_limit);
  if (!outcome) co_return fail("Control request timed out; query the operation before repeating");
  if (!*outcome) co_return fail("Service connection failed; outcome may require operation lookup");
  if (!**outcome) co_return fail("Service connection closed");
  auto response = json::parse(***outcome, kReadOptions);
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
  auto [connect_error] = co_await client.stream.async_connect(
      asio::local::stream_protocol::endpoint((control / "owner.sock").string()),
      asio::as_tuple(asio::use_awaitable));
  if (connect_error) co_return fail("Service is stopped or unavailable; no automatic start was attempted");
  if (!valid_token(*token)) co_return fail("Invalid owner connection credential");

  json::Object params;
  params.emplace("token", *token);
  if (client_kind) params.emplace("client", *client_kind);
  auto authenticated = co_await runtime::with_timeout(
      call(client, "session.authenticate", json::Value(std::move(params))), kAuthenticationLimit);
  if (!authenticated) {
    co_return fail("Owner authentication handshake timed out; Service readiness is not confirmed");
  }
  if (!*authenticated) co_return fail(std::move(authenticated->error()));
  co_return std::move(client);
}

}  // namespace tovu::control::client
