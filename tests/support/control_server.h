// An in-process control server on a real Unix socket: a data directory in
// a temporary folder, the real core, the server state and an accept loop,
// made once per test program (the environment store is process-wide).
#ifndef TOVU_TESTS_SUPPORT_CONTROL_SERVER_H_
#define TOVU_TESTS_SUPPORT_CONTROL_SERVER_H_

#include <gtest/gtest.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/core.h"
#include "app/events.h"
#include "app/host/core_options.h"
#include "app/shutdown.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "control/leases.h"
#include "control/server/connection.h"
#include "control/server/state.h"
#include "storage/config/environment.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::testing {

// Runs one control server inside the test program and gives tests clients, raw sockets and direct
// access to its state. The first get() builds everything in order: directory, environment store,
// token, runtime, core, server state, listening socket, accept loop. Accepted sockets are each
// served in a task of their own on the shared runtime, while run() lets a test wait for a
// coroutine there. Tests in one program share the core and the state, so what one changes the next
// can see.
class ControlServer {
 public:
  static ControlServer& get() {
    // Never deleted, so the accept loop's reference to `listener_` stays valid until the process
    // ends.
    static ControlServer* server = new ControlServer();  // lives to the end
    return *server;
  }

  // Run once, when set before the first get(), just before the core
  // starts: seeds the data directory and sets the core's options.
  using Prepare = std::function<void(const std::filesystem::path& data_dir, runtime::Runtime& runtime,
                                     app::host::CoreOptions& options)>;
  static Prepare& prepare() {
    // Held apart from the server, so assigning the hook does not construct it.
    static Prepare hook;
    return hook;
  }

  runtime::Runtime& runtime() { return *runtime_; }
  const std::filesystem::path& data_dir() const { return dir_; }
  control::server::ServerState& state() { return *state_; }
  const std::string& token() const { return token_; }
  const app::ShutdownReceiver& shutdown() const { return *shutdown_receiver_; }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }

  // A connected, authenticated client.
  control::client::Client client(std::optional<std::string> kind = std::nullopt) {
    auto connected = run(control::client::connect(dir_, std::move(kind)));
    EXPECT_TRUE(connected.has_value()) << (connected ? "" : connected.error().message);
    return std::move(*connected);
  }

  // A raw stream connected to the socket (not authenticated).
  control::Stream raw() {
    control::Stream stream(runtime_->executor());
    // Connects synchronously; this overload throws on failure instead of returning an error.
    stream.connect(boost::asio::local::stream_protocol::endpoint((dir_ / "control/owner.sock").string()));
    return stream;
  }

 private:
  ControlServer() {
    // A writable array, since mkdtemp replaces the X's in place. The short root also matters for
    // the socket: its whole path is 39 characters, and Linux allows about 108.
    char pattern[] = "/tmp/tovu-ctl-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    // The server lives to the end of the program; its directory goes then.
    static std::filesystem::path made;
    made = dir_;
    // A handler without captures can reach the path only through a static. `made` is constructed
    // before the handler is registered, so exit runs the handler before destroying it.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_TRUE(storage::paths::set_service_data_dir(dir_).has_value());
    auto env = storage::env_file::EnvStore::open(dir_, storage::env_file::Variables{},
                                                 storage::env_file::Variables{});
    EXPECT_TRUE(env.has_value());
    EXPECT_TRUE(storage::env_file::set_global(*env).has_value());
    // Must exist before the token is written and the socket is bound, as binding does not create
    // parent folders.
    EXPECT_TRUE(storage::private_files::directory(dir_ / "control").has_value());
    EXPECT_TRUE(storage::private_files::directory(dir_ / "logs").has_value());
    token_ = std::string(40, 't') + "-owner-token";
    // The file and `owner_token` in the state below get the same value; keep them equal if either
    // changes.
    EXPECT_TRUE(storage::private_files::write(dir_ / "control/owner.token", token_, std::nullopt).has_value());
    runtime_ = std::move(*runtime::Runtime::create());
    app::host::CoreOptions options;
    options.data_dir = dir_;
    options.resources_dir = dir_;
    options.log_dir = dir_ / "logs";
    // An empty std::function throws when called, hence the test. The hook must run before
    // `options` is moved into the core.
    if (prepare()) prepare()(dir_, *runtime_, options);
    auto core = runtime::block_on(*runtime_, app::core::Core::start(std::move(options)));
    EXPECT_TRUE(core.has_value()) << (core ? "" : core.error().message);
    auto [sender, receiver] = app::make_shutdown();
    // The sender goes into the state and the receiver stays here, so a test can observe a shutdown
    // requested through the server.
    shutdown_receiver_.emplace(std::move(receiver));
    state_ = std::make_shared<control::server::ServerState>();
    state_->owner_token = token_;
    state_->core = *core;
    state_->events = std::make_shared<app::events::Events>(128);
    state_->shutdown = sender;
    state_->leases = std::make_shared<control::leases::Leases>();
    // Needed before the accept loop starts, which spawns each connection through it.
    state_->request_tasks.emplace(*runtime_);
    // Constructing the acceptor with an endpoint opens, binds and listens at once, so clients can
    // connect as soon as get() returns, even if the loop has not yet run.
    listener_.emplace(runtime_->executor(),
                      boost::asio::local::stream_protocol::endpoint((dir_ / "control/owner.sock").string()));
    runtime_->spawn(accept_loop(*listener_, state_), "accept");
  }

  static boost::asio::awaitable<void> accept_loop(boost::asio::local::stream_protocol::acceptor& listener,
                                                  std::shared_ptr<control::server::ServerState> state) {
    for (;;) {
      auto socket = co_await listener.async_accept(boost::asio::use_awaitable);
      // Spawned rather than awaited, so a connection that stays open does not keep the next one
      // from being accepted.
      state->request_tasks->spawn(serve(std::move(socket), state), "connection");
    }
  }

  // Both parameters are taken by value: the coroutine frame then owns the socket and a share of
  // the state across suspensions.
  static boost::asio::awaitable<void> serve(control::Stream socket,
                                            std::shared_ptr<control::server::ServerState> state) {
    (void)co_await control::server::connection::run(std::move(socket), state, std::nullopt);
  }

  std::filesystem::path dir_;
  std::string token_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::shared_ptr<control::server::ServerState> state_;
  // Optional, like the listener, because the constructor body can fill it only after earlier
  // steps.
  std::optional<app::ShutdownReceiver> shutdown_receiver_;
  std::optional<boost::asio::local::stream_protocol::acceptor> listener_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CONTROL_SERVER_H_
