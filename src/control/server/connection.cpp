#include "control/server/connection.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <unistd.h>

#include <chrono>
#include <string>
#include <variant>

#include "app/core/core.h"
#include "app/tasks.h"
#include "base/context/context.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "base/uuid.h"
#include "control/framed_writer.h"
#include "control/leases.h"
#include "control/secure_compare.h"
#include "control/server/errors.h"
#include "control/server/requests.h"
#include "control/preview.h"
#include "platform/camera/preview.h"

namespace tovu::control::server::connection {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

constexpr auto kAuthenticationLimit = 3s;
constexpr auto kIdleLimit = 1800s;
constexpr auto kRequestDeadline = 950s;

enum class Class { ordinary, priority, preview };

Class class_of(std::string_view method) {
  static constexpr std::string_view kPriority[] = {
      "set_muted",         "lock_history",      "service.stop",       "player_action",
      "gui.heartbeat",     "operations.cancel", "stop_camera_preview"};
  if (method == "preview.frame") return Class::preview;
  for (std::string_view name : kPriority) {
    if (method == name) return Class::priority;
  }
  return Class::ordinary;
}

bool is_settings_write(std::string_view method) {
  return method == "update_settings" || method == "clear_environment_override" ||
         method == "adopt_legacy_theme";
}

// The owner-token check of the first request.
bool authenticates(const Request& request, const std::string& owner_token) {
  if (request.method != "session.authenticate") return false;
  const json::Object* params = request.params.as_object();
  if (!params) return false;
  const json::Value* token = request.params.find("token");
  if (!token || !token->is_string()) return false;
  for (const auto& [key, value] : *params) {
    if (key != "token" && key != "client") return false;
  }
  return secure_equal(owner_token, *token->as_string());
}

// What a connection holds for its request tasks.
struct Shared {
  std::shared_ptr<ServerState> state;
  context::Session session;
  std::shared_ptr<FramedWriter> writer;
  std::shared_ptr<requests::SubscriptionSlot> slot;
  runtime::Limit ordinary{8};
  runtime::Limit priority{2};
  runtime::Limit preview{1};
};

// The connection's history grants and leases go; a preview it held stops.
void release(const ServerState& state, const uuid::Uuid& id) {
  if (state.core) {
    auto runtime = state.core->runtime().lock_anyway();
    runtime->history.revoke_connection(id);
  }
  if (state.leases) {
    if (auto preview = state.leases->disconnect(id)) {
      if (state.core) {
        preview::stop(*state.core, *preview);
      } else {
        (void)platform::camera::stop_preview(*preview);
      }
    }
  }
}

void raise_shutdown(const ServerState& state) {
  if (state.shutdown) state.shutdown->raise();
}

asio::awaitable<void> request_task(Request request, runtime::Limit::Permit connection_permit,
                                   runtime::Limit::Permit service_permit,
                                   std::shared_ptr<Shared> shared) {
  // Both are held until the answer is ready (see below).
  const ServerState& state = *shared->state;
  if (!shared->session.is_live()) co_return;
  const bool stop_request = request.method == "service.stop";
  // A stop whose reply cannot be written still stops the service.
  struct StopGuard {
    const ServerState* state;
    bool armed;
    ~StopGuard() {
      if (armed) raise_shutdown(*state);
    }
  } stop_guard{&state, false};

  auto handled = co_await runtime::with_timeout(requests::handle(shared->state, request, shared->slot),
                                                kRequestDeadline);
  if (stop_request) stop_guard.armed = true;
  json::Value reply;
  if (!handled) {
    reply = error(request.id, errors::kDeadline);
  } else if (*handled) {
    reply = success(request.id, std::move(**handled));
  } else {
    reply = error(request.id, handled->error());
  }
  // The permits go back before the first byte of the reply is written: a
  // client that sends its next request on reading this reply must find
  // them free.
  {
    auto given_back = std::move(connection_permit);
    auto given_back_too = std::move(service_permit);
  }
  if (!shared->session.is_live()) {
    // The request may have taken a grant or lease after the connection
    // released its own.
    release(state, shared->session.id);
    co_return;
  }
  auto frames = ResponseFrames::create(reply);
  if (!frames) frames = ResponseFrames::create(error(request.id, errors::kTooLarge));
  const bool chunked = frames->chunked();
  while (auto frame = frames->next()) {
    if (chunked && !requests::history_unlocked(state)) {
      auto refused = co_await shared->writer->send(error(request.id, errors::kTransferLocked));
      (void)refused;
      co_return;
    }
    auto sent = co_await shared->writer->send_text(*frame);
    if (!sent) co_return;
  }
}

// When the connection last delivered a frame, and whether it went idle.
struct Idle {
  runtime::Clock::time_point last_frame = runtime::Clock::now();
  bool expired = false;
};

asio::awaitable<void> watchdog(Stream& stream, std::shared_ptr<FramedWriter> writer, std::shared_ptr<Idle> idle) {
  for (;;) {
    const std::uint64_t seen = writer->closed().version();
    if (writer->is_closed()) break;
    const auto deadline = idle->last_frame + kIdleLimit;
    if (runtime::Clock::now() >= deadline) {
      idle->expired = true;
      break;
    }
    if (co_await runtime::with_deadline(writer->closed().wait_changed(seen), deadline)) break;
  }
  boost::system::error_code ignored;
  stream.cancel(ignored);
}

asio::awaitable<Result<void>> read_loop(Stream& stream, std::shared_ptr<ServerState> state,
                                        std::shared_ptr<Shared> shared, context::Session session,
                                        std::shared_ptr<Idle> idle);

asio::awaitable<Result<void>> serve(Stream& stream, std::shared_ptr<ServerState> state,
                                    context::Session session) {
  // Authentication: one valid request within 3 s.
  auto first = co_await runtime::with_timeout(read_frame(stream), kAuthenticationLimit);
  if (!first) co_return fail("Authentication timeout");
  if (!*first) co_return fail(std::move(first->error()));
  if (!first->value()) co_return Result<void>{};
  auto request = Request::from_frame(*first->value());
  if (!request || !request->validate()) co_return Result<void>{};
  if (!authenticates(*request, state->owner_token)) {
    auto refused = co_await write_frame(stream, error(request->id, errors::kLocalCredentials));
    (void)refused;
    co_return Result<void>{};
  }
  const json::Value* client = request->params.find("client");
  session.gui = client && client->as_string() && *client->as_string() == "gui";
  json::Object accepted;
  accepted.emplace("authenticated", true);
  accepted.emplace("protocol", 1);
  if (auto written = co_await write_frame(stream, success(request->id, json::Value(std::move(accepted))));
      !written) {
    co_return fail(std::move(written.error()));
  }

  // The write half is a second descriptor of the same socket, so that
  // replies and reads never share one socket object.
  const int write_fd = ::dup(stream.native_handle());
  if (write_fd < 0) co_return fail("Cannot share control connection", errno);
  Stream write_half(stream.get_executor());
  boost::system::error_code assign_error;
  write_half.assign(asio::local::stream_protocol(), write_fd, assign_error);
  if (assign_error) {
    ::close(write_fd);
    co_return fail(assign_error.message(), assign_error.value());
  }
  auto shared = std::make_shared<Shared>();
  shared->state = state;
  shared->session = session;
  shared->writer = std::make_shared<FramedWriter>(std::move(write_half));
  shared->slot = std::make_shared<requests::SubscriptionSlot>();
  // A watchdog on the connection's own strand ends the read when the
  // writer closes or no frame came for 1800 s, so that each frame costs
  // one read only.
  auto idle = std::make_shared<Idle>();
  using namespace asio::experimental::awaitable_operators;
  co_return co_await (read_loop(stream, state, shared, session, idle) && watchdog(stream, shared->writer, idle));
}

asio::awaitable<Result<void>> read_loop(Stream& stream, std::shared_ptr<ServerState> state,
                                        std::shared_ptr<Shared> shared, context::Session session,
                                        std::shared_ptr<Idle> idle) {
  // However the loop ends, the watchdog ends with it.
  struct CloseWriter {
    FramedWriter* writer;
    ~CloseWriter() { writer->close(); }
  } close_writer{shared->writer.get()};
  for (;;) {
    auto frame = co_await read_frame(stream);
    if (idle->expired) co_return fail("Connection expired");
    if (shared->writer->is_closed()) co_return Result<void>{};
    if (!frame) co_return fail(std::move(frame.error()));
    if (!*frame) co_return Result<void>{};
    idle->last_frame = runtime::Clock::now();
    auto parsed = Request::from_frame(**frame);
    Result<void> valid = parsed ? parsed->validate() : Result<void>(fail(std::move(parsed.error())));
    if (!valid) {
      const json::Value answer = error(json::Value(), Refusal(kInvalidRequest, valid.error().message));
      auto refused = co_await shared->writer->send(answer);
      (void)refused;
      co_return Result<void>{};
    }
    const Class kind = class_of(parsed->method);
    const runtime::Limit& own = kind == Class::priority  ? shared->priority
                                : kind == Class::preview ? shared->preview
                                                         : shared->ordinary;
    const runtime::Limit& service = kind == Class::priority  ? state->priority
                                    : kind == Class::preview ? state->preview
                                                             : state->ordinary;
    auto connection_permit = own.try_acquire();
    std::optional<runtime::Limit::Permit> service_permit;
    if (connection_permit) service_permit = service.try_acquire();
    if (!connection_permit || !service_permit) {
      connection_permit.reset();
      auto refused = co_await shared->writer->send(error(parsed->id, errors::kCapacity));
      (void)refused;
      continue;
    }
    context::Call call;
    if (is_settings_write(parsed->method)) call.expected_revision = parsed->expected_revision;
    call.session = session;
    auto task = request_task(std::move(*parsed), std::move(*connection_permit),
                             std::move(*service_permit), shared);
    state->request_tasks->spawn(std::move(task), "control-request",
                                context::resume_hook(std::make_shared<const context::Call>(std::move(call))));
  }
}

}  // namespace

asio::awaitable<Result<void>> run(Stream stream, std::shared_ptr<ServerState> state,
                                  std::optional<runtime::Limit::Permit> permit) {
  context::Session session;
  if (auto id = uuid::generate_v4()) {
    session.id = *id;
  } else {
    co_return fail(std::move(id.error()));
  }
  // Every way out ends the session and releases what it held.
  struct End {
    ServerState* state;
    context::Session session;
    Stream* stream;
    std::optional<runtime::Limit::Permit> permit;
    ~End() {
      session.end();
      release(*state, session.id);
      boost::system::error_code ignored;
      stream->close(ignored);
      permit.reset();
    }
  } end{state.get(), session, &stream, std::move(permit)};
  co_return co_await serve(stream, state, session);
}

asio::awaitable<void> refuse_busy(Stream stream, runtime::Limit::Permit permit) {
  (void)permit;  // held until the refusal is written
  auto first = co_await runtime::with_timeout(read_frame(stream), kAuthenticationLimit);
  json::Value id;
  if (first && *first && first->value()) {
    if (auto request = Request::from_frame(*first->value())) id = std::move(request->id);
  }
  const json::Value answer = error(std::move(id), errors::kBusy);
  auto written = co_await write_frame(stream, answer);
  (void)written;
  boost::system::error_code ignored;
  stream.close(ignored);
}

void refuse_busy_now(Stream& stream) {
  const std::string frame = frame_bytes(json::write_compact(error(json::Value(), errors::kBusy)));
  boost::system::error_code failed;
  stream.non_blocking(true, failed);
  if (!failed) (void)stream.write_some(asio::buffer(frame), failed);
  stream.close(failed);
}

}  // namespace tovu::control::server::connection
