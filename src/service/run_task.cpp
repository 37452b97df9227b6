#include "service/run_task.h"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <variant>

#include "TovuNative/session.h"
#include "app/core/core.h"
#include "app/host/session_host.h"
#include "control/leases.h"
#include "control/preview.h"
#include "control/server/connection.h"
#include "platform/camera/preview.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "platform/launch/launch.h"
#include "platform/native/session_state.h"
#include "storage/service_log.h"

namespace tovu::service {
namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;

constexpr auto kAcceptPause = std::chrono::milliseconds(100);

asio::awaitable<void> wait_until(Clock::time_point when) {
  asio::steady_timer timer(co_await asio::this_coro::executor, when);
  co_await timer.async_wait(asio::use_awaitable);
}

bool peer_is_owner(Socket& socket) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::geteuid();
}

// The owned mail credential clean-up, when the configuration files are
// attached.
asio::awaitable<void> minute_tick(const app::core::Core& core) {
  auto collected = co_await core.db().collect_mail_credentials();
  if (!collected) log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
}

void second_tick(RunTask& task) {
  storage::service_log::log_files(*task.log);
  if (!task.leases) return;
  auto expired = task.leases->expire(control::leases::Clock::now());
  bool revoked = false;
  {
    auto runtime = task.core->runtime().lock_anyway();
    for (const auto& session : expired.sessions) revoked |= runtime->history.revoke_connection(session);
    if (runtime->presence.locked && !runtime->stopping) {
      if (auto preview = task.leases->revoke_preview()) expired.preview = preview;
    }
  }
  if (expired.preview) app::core::runtime::camera_preview_stopped(*task.core->runtime().lock_anyway());
  if (revoked || expired.preview) task.core->changed();
  if (expired.preview) platform::camera::stop_preview(*expired.preview);
}

// Accepts connections until cancelled, as a task of its own beside the
// ticks: an accept raced against a tick could be cancelled after it had
// already taken its connection, which the peer would see closed.
asio::awaitable<void> accept_loop(RunTask& task, runtime::Limit& connection_limit,
                                  app::tasks::BackgroundTasks connections) {
  // A connection past the limit is told that the service is busy, in
  // answer to its first request by at most as many refusals at once; past
  // those it is told so at once, before its request is read.
  runtime::Limit refusals(kConnectionLimit);
  for (;;) {
    boost::system::error_code error;
    Socket socket = co_await task.listener.async_accept(asio::redirect_error(asio::use_awaitable, error));
    if (error == asio::error::operation_aborted) co_return;
    if (error) {
      // EMFILE and the like would otherwise spin.
      co_await wait_until(Clock::now() + kAcceptPause);
      continue;
    }
    if (!peer_is_owner(socket)) continue;  // closed without a reply
    auto permit = connection_limit.try_acquire();
    if (!permit) {
      if (auto refusal = refusals.try_acquire()) {
        connections.spawn(control::server::connection::refuse_busy(std::move(socket), std::move(*refusal)),
                          "control-busy");
      } else {
        control::server::connection::refuse_busy_now(socket);
      }
      continue;
    }
    connections.spawn(task.handler(std::move(socket), std::move(*permit)), "control-connection");
  }
}

}  // namespace

asio::awaitable<void> hold_connection(Socket socket, runtime::Limit::Permit permit) {
  (void)permit;
  char buffer[4096];
  boost::system::error_code error;
  while (!error) co_await socket.async_read_some(asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
}

asio::awaitable<void> run_task(RunTask task) {
  // The socket listens once the session's termination handling is
  // registered, so a SIGTERM right after the socket answers stops the
  // service in order.
  if (task.host) co_await task.host->ready();
  boost::system::error_code listen_error;
  task.listener.listen(Listener::max_listen_connections, listen_error);
  // Ready only once a client that connects now is accepted: the socket file
  // exists from the bind on, but connections are refused until the listen.
  // A socket that cannot listen serves nobody, so the service stops.
  const bool listening = !listen_error;
  if (listening) {
    log::info(std::string("SERVICE_CONTROL_READY workers=") + (task.workers_enabled ? "true" : "false"));
  } else {
    log::error("SERVICE_CONTROL_LISTEN_FAILED; detail=redacted");
    task.listen_failed->store(true);
  }

  runtime::Limit connection_limit(kConnectionLimit);
  app::tasks::BackgroundTasks connections(task.core->runtime_handle());
  app::tasks::BackgroundTasks accepting(task.core->runtime_handle());
  if (listening) accepting.spawn(accept_loop(task, connection_limit, connections), "control-accept");
  Clock::time_point next_second = Clock::now();
  Clock::time_point next_minute = next_second;

  while (listening) {
    const Clock::time_point next_tick = std::min(next_second, next_minute);
    auto event = co_await (task.shutdown.changed() || wait_until(next_tick));
    if (event.index() == 0) break;
    const auto now = Clock::now();
    if (now >= next_minute) {
      co_await minute_tick(*task.core);
      next_minute = now + std::chrono::minutes(1);
    }
    if (now >= next_second) {
      second_tick(task);
      next_second = now + std::chrono::seconds(1);
    }
  }
  // No connection is accepted once the stop begins.
  accepting.stop();
  co_await accepting.wait_until_empty();

  // The stop, in order.
  co_await task.core->stop();
  for (const auto& worker : task.workers) worker.abort();
  connections.stop();
  co_await connections.wait_until_empty();
  task.request_tasks.stop();
  if (!co_await app::tasks::join_with_deadline(task.request_tasks, Clock::now() + task.drain_deadline))
    log::warn("CONTROL_DRAIN_DEADLINE; effect=unknown");
  if (!co_await app::tasks::join_with_deadline(task.core->tasks(), Clock::now() + task.drain_deadline))
    log::warn("WORKER_DRAIN_DEADLINE; effect=unknown");
  // Every storage call queued before this one has finished once it answers.
  auto last = [](storage::db::Connection&) -> Result<void> { return {}; };
  (void)co_await task.core->db().call(std::move(last));
  // The audio output comes with its subsystem. Any camera preview stops, on
  // the blocking pool, within 2 s.
  app::core::Core* core = task.core.get();
  auto stop_camera = [core] { control::preview::stop(*core, std::string()); };
  (void)co_await runtime::with_timeout(task.core->runtime_handle().spawn_blocking(std::move(stop_camera)),
                                       std::chrono::seconds(2));
  if (task.host) task.host->shutdown_native_ui();
  tovu_session_stop();
}

asio::awaitable<void> launch_gui_task(std::shared_ptr<app::host::SessionHost> host) {
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (runtime == nullptr || !host) co_return;
  auto open = [spec = host->spec()] { return platform::launch::open_gui(spec, platform::native::gui_opener()); };
  try {
    (void)co_await runtime->spawn_blocking(std::move(open));
  } catch (const boost::system::system_error& error) {
    if (error.code() == asio::error::operation_aborted) throw;
    log::warn("GUI_LAUNCH_FAILED; detail=redacted");
  } catch (...) {
    log::warn("GUI_LAUNCH_FAILED; detail=redacted");
  }
}

}  // namespace tovu::service
