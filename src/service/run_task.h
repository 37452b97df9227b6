// The service's run task: starts listening on the bound control socket and
// then logs SERVICE_CONTROL_READY, accepts control connections (the service's own
// user only, at most 16 at once; one more is answered that the service is
// busy), ticks every second (process log bound)
// and every minute (the owned mail credential clean-up), and on the
// shutdown signal stops the service's work in order and ends the native
// loop.
#ifndef TOVU_SERVICE_RUN_TASK_H_
#define TOVU_SERVICE_RUN_TASK_H_

#include <boost/asio/awaitable.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/tasks.h"
#include "app/shutdown.h"
#include "base/runtime/limit.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::app::host {
class SessionHost;
}  // namespace tovu::app::host
namespace tovu::control::leases {
class Leases;
}  // namespace tovu::control::leases
namespace tovu::storage::service_log {
class ServiceLog;
}  // namespace tovu::storage::service_log

namespace tovu::service {

using Socket = boost::asio::local::stream_protocol::socket;
using Listener = boost::asio::local::stream_protocol::acceptor;

// Serves one accepted connection; the permit is held until it returns.
using ConnectionHandler = std::function<boost::asio::awaitable<void>(Socket, runtime::Limit::Permit)>;

inline constexpr std::size_t kConnectionLimit = 16;

struct RunTask {
  Listener listener;
  app::ShutdownReceiver shutdown;
  std::shared_ptr<app::core::Core> core;
  std::shared_ptr<storage::service_log::ServiceLog> log;
  std::shared_ptr<app::host::SessionHost> host;
  std::vector<runtime::TaskHandle> workers;
  app::tasks::BackgroundTasks request_tasks;  // the control server's request tasks
  ConnectionHandler handler;
  std::shared_ptr<control::leases::Leases> leases;  // expired every second
  std::chrono::milliseconds drain_deadline = std::chrono::seconds(3);
  bool workers_enabled = false;  // reported with SERVICE_CONTROL_READY
  // Set when the socket could not listen; the service then stops at once.
  std::shared_ptr<std::atomic<bool>> listen_failed = std::make_shared<std::atomic<bool>>(false);
};

boost::asio::awaitable<void> run_task(RunTask task);

// Holds a connection open, reading and dropping what it sends, until the
// peer closes it.
boost::asio::awaitable<void> hold_connection(Socket socket, runtime::Limit::Permit permit);

// Opens the GUI once, on the blocking pool; a failed opening is dropped.
boost::asio::awaitable<void> launch_gui_task(std::shared_ptr<app::host::SessionHost> host);

}  // namespace tovu::service

#endif  // TOVU_SERVICE_RUN_TASK_H_
