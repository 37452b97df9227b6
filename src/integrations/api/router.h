// Inside the local API: a request as the layers and handlers see it, the
// answer they give, the state one router shares, the layers in their
// order and the handlers. The HTTP connection code (server.cpp) is the
// only part that sees the wire.
//
//   capacity(state, request)   stop flag, permits, then the request task:
//   run_request(...)           time limit around
//   guard(state, request)      origin, client window, bearer token, source, source window
//   route(state, request)      the route table and its 404 / 405 answers
#ifndef TOVU_INTEGRATIONS_API_ROUTER_H_
#define TOVU_INTEGRATIONS_API_ROUTER_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "base/runtime/limit.h"
#include "base/runtime/oneshot.h"
#include "domain/model/jobs/source.h"
#include "integrations/api/api.h"
#include "integrations/api/host.h"
#include "integrations/api/windows.h"

namespace tovu::integrations::api {

inline constexpr std::size_t kBodyLimit = 262'144;

struct Answer {
  unsigned status = 200;
  std::string body;  // JSON text
  unsigned retry_after = 0;  // seconds for a Retry-After header; 0: none
};

// The answer to a failure of the service's own store: 503 with this text,
// and a Retry-After of this many seconds, as the store comes back by itself
// (space freed, the file system writable again).
inline constexpr std::string_view kStoreFailed = "TOVU could not store the item; try again later";
inline constexpr unsigned kStoreRetrySeconds = 30;

// The error answer: {"error": message}.
Answer error(unsigned status, std::string_view message);
Answer json_answer(unsigned status, const json::Value& value);

// Reads the request body up to `limit` bytes: the body, or the answer
// that refuses it (413 above the limit, 400 when the client fails to send it).
using BodyReader = std::function<boost::asio::awaitable<std::expected<std::string, Answer>>(std::size_t limit)>;

struct Request {
  std::string method;
  std::string path;  // without the query
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
  std::optional<std::string> peer;  // the client's IP address as text
  BodyReader body;
  std::optional<domain::model::jobs::Source> source;  // attached by the guard

  // The first header of the name (lower case), or null.
  const std::string* header(std::string_view name) const;
};

// Shared by every layer and handler of one router: one window table and
// one capacity gate per serving period.
struct ApiState {
  ApiState(Host host_in, Limits limits_in);
  Host host;
  Limits limits;
  RequestWindows windows;
  runtime::Limit gate;
};

boost::asio::awaitable<Answer> capacity(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<void> run_request(std::shared_ptr<ApiState> state, Request request,
                                         runtime::Limit::Permit permit, runtime::OneShotSender<Answer> reply);
boost::asio::awaitable<Answer> guard(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> route(std::shared_ptr<ApiState> state, Request request);

// A refusal of an intake or a store: the store's failure answer for a
// fault of the store itself, 409 for an idempotency conflict, `otherwise`
// for everything else, with the message unchanged.
Answer refusal(const Error& failure, unsigned otherwise);

// The JSON body of a handler that takes one: 415 without the JSON content
// type, 413 above the body limit, 400 for text that is not JSON; the body
// text otherwise. `read` then gives the record or a failure naming the
// failing value's path, answered 422 as "<path>: <message>".
boost::asio::awaitable<std::expected<std::string, Answer>> json_body(Request& request);
Answer shape_refusal(std::string_view path, std::string_view message);

// Writes the source's last accepted submission; a failure is ignored.
boost::asio::awaitable<void> mark_received(const storage::db::Database& db, std::string source_id);

// Handlers (endpoints.cpp, reminders.cpp).
boost::asio::awaitable<Answer> post_event(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> post_speak(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> get_job(std::shared_ptr<ApiState> state, Request request, std::string id);
boost::asio::awaitable<Answer> cancel_job(std::shared_ptr<ApiState> state, Request request, std::string id);
boost::asio::awaitable<Answer> health(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> list_reminders(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> post_reminder_batch(std::shared_ptr<ApiState> state, Request request);
boost::asio::awaitable<Answer> post_reminder_action(std::shared_ptr<ApiState> state, Request request,
                                                    std::string id);

}  // namespace tovu::integrations::api

#endif  // TOVU_INTEGRATIONS_API_ROUTER_H_
