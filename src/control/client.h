// The client side of the control socket, as the GUI, the command-line tool
// and the service's launcher use it.
//
//   auto client = co_await control::client::connect(data_dir, "gui");
//   auto status = co_await control::client::call(*client, "service.status", json::Value::object());
//
// `connect` proves the caller owns the data directory (a private control
// directory and token file of the effective user), connects to owner.sock
// and authenticates, all within 3 s; while the socket's queue of
// connections not yet accepted is full it asks again, and says that the
// service is busy when the queue stays full. An authentication that gets
// no answer in that time (a stopped or overloaded service) says that the
// handshake timed out, not that the service closed the connection. `call` makes one JSON-RPC
// call at a time (960 s at most) and answers its result; failures are the
// English sentences of this module, an error reply as "code: message"
// (also one with id null, the service's answer to a request it could not
// read). A request over the 1 MiB frame limit is refused before it is sent.
//
// A failure says whether the service may have read the request: a request
// not written whole (the stream closed, or the time ran out first) says
// "nothing was sent", as does a connection the service closes before it is
// authenticated; only a request written whole that got no whole answer
// leaves the outcome open. A service that closes a connection it refuses
// may have answered first: that answer is read even when the request could
// not be written.
#ifndef TOVU_CONTROL_CLIENT_H_
#define TOVU_CONTROL_CLIENT_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "control/protocol.h"

namespace tovu::control::client {

struct Client {
  Stream stream;
  std::uint64_t last_id = 0;
  std::chrono::steady_clock::duration call_limit = std::chrono::seconds(960);
};

boost::asio::awaitable<Result<Client>> connect(std::filesystem::path data_dir,
                                               std::optional<std::string> client_kind = std::nullopt);

boost::asio::awaitable<Result<json::Value>> call(Client& client, std::string method, json::Value params,
                                                 std::optional<std::string> request_key = std::nullopt,
                                                 std::optional<std::uint64_t> expected_revision = std::nullopt);

// Reads frames until one whole response: its JSON text, or nothing when the
// service closed the stream first.
boost::asio::awaitable<Result<std::optional<std::string>>> read_response(Stream& stream);

// The request object of one call: all six members, null where absent.
json::Value request_object(std::uint64_t id, std::string method, json::Value params,
                           std::optional<std::string> request_key, std::optional<std::uint64_t> expected_revision);

// A response's result, or "code: message" for an error reply (code
// "unknown" and message "Request failed" when they are not texts), or
// `no_result` when it has neither.
Result<json::Value> answer_outcome(json::Value& response, std::string_view no_result);

}  // namespace tovu::control::client

#endif  // TOVU_CONTROL_CLIENT_H_
