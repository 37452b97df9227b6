// The layers every request passes before its handler, outermost first:
// capacity (stop flag, permits), the request task with its time limit, and
// the guard (browser origin, client window, bearer token, source, source
// window); then the route table. Also the answers they share.
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <utility>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "integrations/api/router.h"
#include "storage/db/tokens.h"

namespace tovu::integrations::api {

namespace {

constexpr std::size_t kTokenMax = 256;
constexpr std::string_view kBearer = "Bearer ";
constexpr std::string_view kConflict = "IDEMPOTENCY_CONFLICT:";

bool visible_or_tab(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 32 && byte <= 126);
  });
}

// The token of a usable "Bearer " header, or none.
std::optional<std::string_view> bearer_token(const Request& request) {
  const std::string* header = request.header("authorization");
  if (!header || !visible_or_tab(*header) || !header->starts_with(kBearer)) return std::nullopt;
  std::string_view token = std::string_view(*header).substr(kBearer.size());
  if (token.size() > kTokenMax) return std::nullopt;
  return token;
}

// The path split at "/", without the leading one.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  if (!path.starts_with('/')) return parts;
  path.remove_prefix(1);
  for (;;) {
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

ApiState::ApiState(Host host_in, Limits limits_in)
    : host(std::move(host_in)), limits(limits_in), gate(limits.permits) {
  windows.length = limits.window;
  windows.max_keys = limits.window_keys;
}

const std::string* Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

Answer json_answer(unsigned status, const json::Value& value) { return Answer{status, json::write_compact(value)}; }

Answer error(unsigned status, std::string_view message) {
  json::Object body;
  body.emplace("error", std::string(message));
  return json_answer(status, json::Value(std::move(body)));
}

Answer refusal(const Error& failure, unsigned otherwise) {
  if (failure.store_fault != StoreFault::none) {
    Answer answer = error(503, kStoreFailed);
    answer.retry_after = kStoreRetrySeconds;
    return answer;
  }
  return error(failure.message.starts_with(kConflict) ? 409 : otherwise, failure.message);
}

Answer shape_refusal(std::string_view path, std::string_view message) {
  return error(422, std::string(path) + ": " + std::string(message));
}

boost::asio::awaitable<std::expected<std::string, Answer>> json_body(Request& request) {
  const std::string* type = request.header("content-type");
  std::string media = type ? text::to_lower(text::trim(std::string_view(*type).substr(0, type->find(';')))) : "";
  if (media != "application/json") {
    co_return std::unexpected(error(415, ".: Expected request with `Content-Type: application/json`"));
  }
  auto body = co_await request.body(kBodyLimit);
  if (!body) co_return std::unexpected(std::move(body.error()));
  if (auto parsed = json::parse(*body); !parsed) {
    co_return std::unexpected(error(400, ".: " + parsed.error().message));
  }
  co_return std::move(*body);
}

boost::asio::awaitable<void> mark_received(const storage::db::Database& db, std::string source_id) {
  (void)co_await db.record_source_received(std::move(source_id), domain::model::now_ms());
}

boost::asio::awaitable<Answer> capacity(std::shared_ptr<ApiState> state, Request request) {
  if (state->host.stopping()) co_return error(503, "Service is stopping");
  auto permit = state->gate.try_acquire();
  if (!permit) co_return error(429, "Request capacity reached");
  auto [reply, reply_receiver] = runtime::make_oneshot<Answer>();
  state->host.tasks->spawn(run_request(state, std::move(request), std::move(*permit), std::move(reply)),
                           "local-api-request");
  auto answer = co_await reply_receiver.receive();
  if (!answer) co_return error(503, "Service is stopping");
  co_return std::move(*answer);
}

boost::asio::awaitable<void> run_request(std::shared_ptr<ApiState> state, Request request,
                                         runtime::Limit::Permit permit, runtime::OneShotSender<Answer> reply) {
  const auto limit = state->limits.request_time;
  auto chain = guard(std::move(state), std::move(request));
  auto answer = co_await runtime::with_timeout(std::move(chain), limit);
  if (answer) {
    (void)reply.send(std::move(*answer));
  } else {
    (void)reply.send(error(408, "Request timed out"));
  }
  (void)permit;  // released as the task ends
}

boost::asio::awaitable<Answer> guard(std::shared_ptr<ApiState> state, Request request) {
  if (request.header("origin")) co_return error(403, "Browser-origin requests are not enabled");
  std::string client = "ip:" + request.peer.value_or("local");
  if (!co_await allow(state->windows, std::move(client), state->limits.per_client)) {
    co_return error(429, "Request limit exceeded");
  }
  const auto token = bearer_token(request);
  if (!token) co_return error(401, "Bearer token required");
  constexpr std::string_view kInvalid = "Invalid or disabled source token";
  if (text::trim(*token).empty()) co_return error(401, kInvalid);
  auto found = co_await state->host.db->source_by_token(storage::db::token_hash(*token));
  if (!found) {
    log::warn("LOCAL_API_SOURCE_LOOKUP_FAILED; detail=redacted");
    co_return error(401, kInvalid);
  }
  if (!*found || !(*found)->enabled || (*found)->kind != "webhook") co_return error(401, kInvalid);
  std::string key = "source:" + (*found)->id;
  if (!co_await allow(state->windows, std::move(key), state->limits.per_source)) {
    co_return error(429, "Source request limit exceeded");
  }
  request.source = std::move(**found);
  co_return co_await route(std::move(state), std::move(request));
}

boost::asio::awaitable<Answer> route(std::shared_ptr<ApiState> state, Request request) {
  const auto parts = segments(request.path);
  const std::string method = request.method;
  // Which handler the path names, whatever the method: -1 none.
  auto is = [&](std::initializer_list<std::string_view> pattern) {
    if (parts.size() != pattern.size()) return false;
    std::size_t i = 0;
    for (std::string_view part : pattern) {
      if (part == "{}" ? parts[i].empty() : parts[i] != part) return false;
      ++i;
    }
    return true;
  };
  if (parts.empty() || parts[0] != "v1") co_return error(404, "Not found");
  if (is({"v1", "events"})) {
    if (method == "POST") co_return co_await post_event(std::move(state), std::move(request));
  } else if (is({"v1", "speak"})) {
    if (method == "POST") co_return co_await post_speak(std::move(state), std::move(request));
  } else if (is({"v1", "reminders", "batch"})) {
    if (method == "POST") co_return co_await post_reminder_batch(std::move(state), std::move(request));
  } else if (is({"v1", "reminders"})) {
    if (method == "GET") co_return co_await list_reminders(std::move(state), std::move(request));
  } else if (is({"v1", "reminders", "{}", "action"})) {
    std::string id(parts[2]);
    if (method == "POST") co_return co_await post_reminder_action(std::move(state), std::move(request), std::move(id));
  } else if (is({"v1", "jobs", "{}"})) {
    std::string id(parts[2]);
    if (method == "GET") co_return co_await get_job(std::move(state), std::move(request), std::move(id));
  } else if (is({"v1", "jobs", "{}", "cancel"})) {
    std::string id(parts[2]);
    if (method == "POST") co_return co_await cancel_job(std::move(state), std::move(request), std::move(id));
  } else if (is({"v1", "health"})) {
    if (method == "GET") co_return co_await health(std::move(state), std::move(request));
  } else {
    co_return error(404, "Not found");
  }
  co_return error(405, "Method not allowed");
}

}  // namespace tovu::integrations::api
