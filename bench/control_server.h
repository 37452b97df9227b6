// The control server of a benchmark program: a fresh data directory, the
// real core, the server state and an accept loop on a real Unix socket,
// made once per program (the environment store is process-wide).
#ifndef TOVU_BENCH_CONTROL_SERVER_H_
#define TOVU_BENCH_CONTROL_SERVER_H_

#include <stdlib.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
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
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::bench {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// Throws with the name of the step that failed, so that no benchmark runs against a half-made
// server.
inline void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// One service core and control server on a real Unix socket, for the
// whole program (the
// environment store is process-wide).
struct Server {
  fs::path dir;
  // Declared before the listener, which uses its executor: members are destroyed in reverse order,
  // so the runtime goes last of the two.
  std::unique_ptr<runtime::Runtime> runtime;
  std::shared_ptr<control::server::ServerState> state;
  std::optional<asio::local::stream_protocol::acceptor> listener;
  std::optional<app::ShutdownReceiver> shutdown;

  Server() {
    std::string pattern = "/tmp/tovu-bench-XXXXXX";
    // mkdtemp replaces the six X's in place, so afterwards the string holds the real directory
    // name.
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    dir = pattern;
    // An atexit handler cannot capture, so the path is kept in a static. It is constructed before
    // the handler is registered and is therefore still alive when the handler runs.
    static fs::path made;
    made = dir;
    std::atexit([] {
      // With an error code remove_all reports a failure instead of throwing out of the exit
      // handler.
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    check(storage::paths::set_service_data_dir(dir).has_value(), "data dir");
    auto env = storage::env_file::EnvStore::open(dir, {}, {});
    check(env && storage::env_file::set_global(*env).has_value(), "environment");
    // This directory must exist before the token is written and the socket is bound inside it.
    check(storage::private_files::directory(dir / "control").has_value(), "control dir");
    check(storage::private_files::directory(dir / "logs").has_value(), "logs dir");
    // The same text goes into the token file and into the state; client() passes on only the
    // directory, no token.
    const std::string token(48, 'k');
    check(storage::private_files::write(dir / "control/owner.token", token, std::nullopt).has_value(), "token");
    runtime = std::move(*runtime::Runtime::create());
    app::host::CoreOptions options;
    options.data_dir = dir;
    options.resources_dir = dir;
    options.log_dir = dir / "logs";
    auto core = runtime::block_on(*runtime, app::core::Core::start(std::move(options)));
    check(core.has_value(), "core");
    auto [sender, receiver] = app::make_shutdown();
    shutdown.emplace(std::move(receiver));
    state = std::make_shared<control::server::ServerState>();
    state->owner_token = token;
    state->core = *core;
    state->events = std::make_shared<app::events::Events>(128);
    state->shutdown = sender;
    state->leases = std::make_shared<control::leases::Leases>();
    // The accept loop spawns each connection through this, so it must be filled before that loop
    // starts, like the rest of the state.
    state->request_tasks.emplace(*runtime);
    // The constructor opens, binds and listens at once, so a client can connect even before the
    // accept loop first runs. The path is 41 characters, well within the limit of a Unix socket
    // address.
    listener.emplace(runtime->executor(), asio::local::stream_protocol::endpoint((dir / "control/owner.sock").string()));
    runtime->spawn(accept(*listener, state), "accept");
  }

  // Holds the listener by reference, so the Server must stay in place while this runs, but shares
  // ownership of the state. A failed accept throws and ends the loop.
  static asio::awaitable<void> accept(asio::local::stream_protocol::acceptor& listener,
                                      std::shared_ptr<control::server::ServerState> state) {
    for (;;) {
      auto socket = co_await listener.async_accept(asio::use_awaitable);
      // Each connection gets its own task, so a long one does not hold up the next accept.
      state->request_tasks->spawn(serve(std::move(socket), state), "connection");
    }
  }
  static asio::awaitable<void> serve(control::Stream socket, std::shared_ptr<control::server::ServerState> state) {
    (void)co_await control::server::connection::run(std::move(socket), state, std::nullopt);
  }

  // Opens a new connection on each call and blocks until it is ready.
  control::client::Client client() {
    auto connected = runtime::block_on(*runtime, control::client::connect(dir));
    check(connected.has_value(), "connect");
    return std::move(*connected);
  }
};

}  // namespace tovu::bench

#endif  // TOVU_BENCH_CONTROL_SERVER_H_
