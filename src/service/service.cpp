/*
 * Starts the service in a fixed order, gives the calling thread to the native session loop and
 * takes everything down once that loop returns. The data directory is locked and checked against
 * its installed binding before logs, environment, launch metadata and token are touched; the
 * runtime, the control socket and the core follow. The run task then works on the runtime beside
 * the loop, and ends it through tovu_session_stop. Core, host and server state are held by shared
 * pointers in several places, so the teardown releases them one by one before it waits for the
 * database to close.
 */
#include "service/service.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "TovuNative/session.h"
#include "app/host/native_ui.h"
#include "app/diagnostics.h"
#include "app/core/core.h"
#include "app/core/workers.h"
#include "app/core/player_output.h"
#include "app/events.h"
#include "app/host/session_host.h"
#include "app/host/session_task.h"
#include "base/log.h"
#include "base/process/scheduling.h"
#include "base/text/utf8.h"
#include "instance.h"
#include "integrations/mail/tasks.h"
#include "platform/deployment/deployment.h"
#include "platform/launch/launch.h"
#include "platform/runtime_identity.h"
#include "service/entry.h"
#include "storage/config/environment.h"
#include "storage/db/tokens.h"
#include "control/leases.h"
#include "control/preview.h"
#include "platform/camera/preview.h"
#include "control/server/connection.h"
#include "control/server/state.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/recovery/recovery.h"
#include "storage/service_log.h"
#include "app/local_api.h"
#include "integrations/api/api.h"

namespace tovu::service {
namespace {

namespace launch = platform::launch;
namespace deployment = platform::deployment;

// Follows the /proc link of the parent process. The kernel refuses that link when this process may
// not inspect the parent, and check_binding treats the failure like a wrong parent.
Result<std::filesystem::path> parent_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/" + std::to_string(::getppid()) + "/exe", error);
  if (error) return fail("Parent executable unavailable");
  return path;
}

// The installed binding's launch specification, once the command line and
// the way the process was started match it.
Result<launch::LaunchSpec> check_binding(const deployment::Binding& binding, const ServiceOptions& options,
                                         const std::filesystem::path& executable, const ServiceTools& tools) {
  const launch::LaunchSpec spec = binding.spec();
  // The GUI must agree both ways: a binding with a GUI needs the same --gui-app, and a binding
  // without one refuses the option.
  const bool gui_matches = spec.gui_app ? options.gui_app && storage::paths::same_path(*options.gui_app, *spec.gui_app)
                                        : !options.gui_app;
  // --no-workers passes only when the binding has its workers off too, and --platform-ui is
  // refused under every binding.
  if (!storage::paths::same_path(executable, spec.service_binary) || !storage::paths::same_path(options.resources, spec.resources) ||
      !gui_matches || options.workers != binding.workers || options.platform_ui)
    return fail(std::string(kDiffersFromBinding));
  if (binding.supervised) {
    // The parent must be the bound supervisor itself; being an orphan of
    // process 1 proves nothing.
    auto parent = parent_executable();
    std::error_code error;
    // equivalent compares the files themselves, so another spelling of the supervisor's path
    // passes and a copy of the binary does not. A lookup that fails also refuses the start.
    if (!parent || !std::filesystem::equivalent(*parent, tools.supervisor, error) || error)
      return fail(std::string(kStartThroughSupervisor));
  }
  return spec;
}

// A failure on one of the service's own files: names the file and the
// system's reason when a system call failed (a full disk, a read-only file
// system), else the failure as it is.
Error file_failure(std::string_view doing, const std::filesystem::path& path, Error error) {
  if (error.os_error == 0) return error;
  const int os_error = error.os_error;
  // For example, error 28 while writing gives "Cannot write", the path and "No space left on
  // device"; the number stays in the new error.
  return Error(std::string(doing) + " " + path.string() + ": " + std::system_category().message(os_error), os_error);
}

// Returns the stored token, or makes and stores one when the read succeeds without a value, so the
// token stays the same across restarts. A failed read or an invalid stored token ends the start
// and leaves the file as it is.
Result<std::string> owner_token(const std::filesystem::path& path) {
  auto read = storage::private_files::read(path, kTokenFileLimit);
  if (!read) return fail(file_failure("Cannot read", path, std::move(read.error())));
  std::string token;
  if (*read) {
    token = std::move(**read);
  } else {
    auto made = storage::db::new_token();
    if (!made) return fail(made.error());
    token = std::move(*made);
    if (auto written = storage::private_files::write(path, token, std::nullopt); !written)
      return fail(file_failure("Cannot write", path, std::move(written.error())));
  }
  // New and stored tokens pass the same check, so no token reaches the server state without it.
  if (!valid_owner_token(token)) return fail(std::string(kInvalidCredential));
  return token;
}

// The soft descriptor limit raised to the hard one, so that the local API's
// connections (capped below it) and the rest of the service have room; a
// refusal leaves the limit as it was.
void raise_descriptor_limit() {
  rlimit limit{};
  // A soft limit of 1024 under a hard limit of 4096 becomes 4096; with both at 4096 there is
  // nothing to raise.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

// Clears the socket file an earlier run left behind, because bind fails on a path that exists. The
// instance lock must be held first: without it this could unlink the socket of a running service.
Result<void> remove_stale_socket(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at the path itself, so a symbolic link is refused below instead of followed. Any
  // lstat failure counts as nothing to remove; an obstacle that remains shows up at the bind.
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (!S_ISSOCK(info.st_mode)) return fail(std::string(kNonSocketControlPath));
  if (::unlink(path.c_str()) != 0) return fail(std::string(kCannotRemoveStaleEndpoint));
  return {};
}

}  // namespace

// Counts bytes, not characters: sixteen two-byte characters make 32 bytes and are long enough. The
// UTF-8 check comes before the loop, so only valid text is split into scalars.
bool valid_owner_token(std::string_view token) {
  if (token.size() < 32 || token.size() > 256 || !text::is_valid_utf8(token)) return false;
  // Refuses code points 0 to 31 and 127 to 159. A stored token that ends in a newline (10) fails
  // here, since owner_token does not trim what it reads.
  for (text::Scalar scalar : text::scalars(token))
    if (scalar.value < 32 || (scalar.value >= 127 && scalar.value <= 159)) return false;
  return true;
}

// Blocks until the service has stopped. A start-up step that fails returns at once and leaves the
// clean-up to the destructors of the locals; a socket file already bound then stays on disk until
// remove_stale_socket clears it at the next start.
Result<void> run_service(const ServiceOptions& options, const ServiceTools& tools) {
  // The umask comes before the first file is made and holds for the whole process: a file
  // requested with mode 0666 gets 0600, and the control socket loses group and other access too.
  const std::filesystem::path& data_dir = options.data_dir;
  ::umask(077);
  raise_descriptor_limit();
  // Set before any thread starts: an item on its way to the speaker crosses
  // several of them, and none should wait long for a core.
  process::set_thread_urgency(process::Urgency::prompt);
  if (auto made = storage::private_files::directory(data_dir); !made)
    return fail(file_failure("Cannot create", data_dir, std::move(made.error())));
  // Kept in a local until the function returns. It is declared before the runtime, the listener
  // and the core, so on every early return it is released after them.
  auto lock = instance::acquire_lock(data_dir);
  if (!lock) return fail(std::string(kAnotherExecutor));
  // Files a looser mask or another program left readable (the database and
  // its journals, the token, the logs, ...) are made private before any of
  // them is opened; the directories get the same below.
  const std::size_t loose = storage::private_files::tighten_below(data_dir);
  auto executable = launch::current_executable();
  if (!executable) return fail(std::string(kExecutableUnavailable));

  // Stays empty for a directory without a binding, and is then filled from the command line
  // further down.
  std::optional<launch::LaunchSpec> spec;
  bool legacy_migration = false;
  auto binding = deployment::read(data_dir);
  if (!binding) return fail(binding.error());
  if (!*binding) {
    // Without a binding the service starts only on a directory that does not count as production
    // data.
    auto production = deployment::production_data(data_dir);
    if (!production) return fail(production.error());
    if (*production) return fail(std::string(kProductionNeedsBinding));
  } else {
    // What read returned only shows that a binding exists. The checks below use the result of
    // load, which also gets the verifier.
    deployment::GateOptions gate;
    gate.verifier = tools.verifier;
    auto loaded = deployment::load(data_dir, gate);
    if (!loaded) return fail(loaded.error());
    auto checked = check_binding(*loaded, options, *executable, tools);
    if (!checked) return fail(checked.error());
    spec = std::move(*checked);
    // All four conditions must hold: a development binding, or one with its workers off, leaves
    // the migration off even in phase "ready".
    legacy_migration = loaded->phase == "ready" && !loaded->development && loaded->supervised && loaded->workers;
  }

  auto receipt = storage::recovery::receipt(data_dir);
  if (!receipt) return fail(receipt.error());
  // Taken only when a recovery receipt exists, and declared out here so that it is held until the
  // function returns, not just to the end of the block.
  std::optional<storage::recovery::LegacyLock> legacy_lock;
  if (*receipt) {
    auto held = storage::recovery::legacy_lock(data_dir);
    if (!held) return fail(held.error());
    legacy_lock = std::move(*held);
  }

  const std::filesystem::path logs_dir = data_dir / "logs";
  auto service_log = storage::service_log::init(logs_dir);
  if (!service_log) return fail(service_log.error());
  log::info("SERVICE_STORAGE_START version=" + std::string(platform::kPackageVersion));
  if (loose != 0) log::warn("DATA_FILE_MODE_UNCHANGED count=" + std::to_string(loose));
  if (auto hooked = app::diagnostics::install_panic_hook(logs_dir / "tovu-service.log"); !hooked) {
    log::warn("PANIC_HOOK_UNAVAILABLE; detail=redacted");
  }

  if (auto set = storage::paths::set_service_data_dir(data_dir); !set) return fail(set.error());
  auto env = storage::env_file::EnvStore::open(data_dir, storage::config::capture_process_overrides(),
                                               storage::env_file::launch_environment());
  if (!env) return fail(env.error());
  // Installed before the runtime is created, so the tasks started on it find the process-wide
  // store in place.
  if (auto installed = storage::env_file::set_global(*env); !installed) return fail(installed.error());

  // The token file and the control socket both live in this directory, so it must exist before
  // either is made.
  if (auto made = storage::private_files::directory(data_dir / "control"); !made)
    return fail(file_failure("Cannot create", data_dir / "control", std::move(made.error())));
  if (!spec) {
    spec = launch::LaunchSpec{.data_dir = data_dir,
                              .resources = options.resources,
                              .service_binary = *executable,
                              .gui_app = options.gui_app,
                              .installed = false};
  }
  // Both kinds of specification, bound and built from the options, are validated before the write,
  // so an invalid one leaves the previous launch metadata untouched.
  if (auto valid = spec->validate(); !valid) return fail(valid.error());
  auto encoded = spec->encode();
  if (!encoded) return fail(std::string(launch::kCannotEncodeLaunchMetadata));
  if (auto written = storage::private_files::put(data_dir / launch::kLaunchPath, *encoded); !written)
    return fail(file_failure("Cannot write", data_dir / launch::kLaunchPath, std::move(written.error())));

  auto token = owner_token(data_dir / kTokenPath);
  if (!token) return fail(token.error());
  const std::filesystem::path socket_path = data_dir / kSocketPath;
  if (auto removed = remove_stale_socket(socket_path); !removed) return fail(removed.error());

  auto created = runtime::Runtime::create();
  if (!created) return fail(std::string(kCannotCreateRuntime));
  std::unique_ptr<runtime::Runtime> runtime = std::move(*created);

  // Empty until the runtime can supply an executor; filled inside the try block because opening
  // and binding report failure by throwing. It later moves into the run task.
  std::optional<Listener> listener;
  try {
    // Bound now, listening once the session's termination handling is in
    // place (run_task).
    listener.emplace(runtime->executor());
    listener->open();
    // The endpoint constructor throws as well when the path does not fit the 108 bytes Linux has
    // for a socket name, so a deeply nested data directory ends in the same error.
    listener->bind(boost::asio::local::stream_protocol::endpoint(socket_path.string()));
  } catch (const boost::system::system_error&) {
    return fail(std::string(kCannotBindEndpoint));
  }

  // The host and the server state each get the sender, so either can ask for the stop; the one
  // receiver goes to the run task, whose loop ends on it.
  auto [shutdown_sender, shutdown_receiver] = app::make_shutdown();
  // False only for --no-workers without --platform-ui; no session task is spawned then.
  const bool native_shell_enabled = options.platform_ui || options.workers;
  auto host = std::make_shared<app::host::SessionHost>(*spec, shutdown_sender, native_shell_enabled);

  app::host::CoreOptions core_options{.data_dir = data_dir,
                                      .resources_dir = options.resources,
                                      .log_dir = logs_dir,
                                      .env_path = data_dir / storage::env_file::kFileName,
                                      .host = host,
                                      .legacy_credential_migration = legacy_migration};
  core_options.native = std::make_shared<app::host::DesktopUi>();
  // The audio thread of spoken delivery; without a sound server it plays
  // into the null output.
  if (auto player = platform::speech::AudioPlayer::create(); player) {
    core_options.audio = std::make_shared<app::core::PlayerOutput>(std::move(*player));
  } else {
    log::warn("SERVICE_AUDIO_UNAVAILABLE category=" + std::string(app::diagnostics::category(player.error().message)));
  }
  // Starts out as a failure because the catch below swallows exceptions: if the start throws, this
  // message is what the caller gets. The sweep further down uses the same pattern.
  Result<std::shared_ptr<app::core::Core>> core = fail("Core start did not finish");
  try {
    core = runtime::block_on(*runtime, app::core::Core::start(std::move(core_options)));
  } catch (...) {
  }
  if (!core) return fail(core.error());
  // The mail connection test checks the source read-only over IMAP.
  {
    app::core::connection_tests::Clients clients;
    clients.mail_test = integrations::mail::test_connection;
    (*core)->set_connection_clients(std::move(clients));
  }
  // Every control operation a previous run left running ends outcome_unknown.
  Result<void> swept = fail("Start-up sweep did not finish");
  try {
    // Must finish before the run task accepts connections, or operations begun in this run could
    // be swept up with the old ones.
    swept = runtime::block_on(*runtime, (*core)->db().abandon_running());
  } catch (...) {
  }
  if (!swept) return fail(swept.error());
  // A new camera choice stops every camera activity, then forgets the saved
  // default camera.
  {
    // The current hooks are fetched, one field is replaced and the whole set is stored again, so
    // hooks set earlier survive. The next block does the same.
    app::core::SettingsHooks hooks = (*core)->settings_hooks();
    // The core stores this hook, so a shared pointer in it would make the core own itself and the
    // reset at the end could not free it.
    std::weak_ptr<app::core::Core> weak = *core;
    hooks.reset_default_binding = [weak]() -> Result<void> {
      // With the core gone there is no preview to stop through it, but the saved default is still
      // forgotten.
      if (auto held = weak.lock()) control::preview::stop(*held, std::string());
      return platform::camera::reset_default_binding();
    };
    (*core)->set_settings_hooks(std::move(hooks));
  }

  // Shortcut and login-item changes of a settings save reach the desktop
  // through the session host.
  {
    app::core::SettingsHooks hooks = (*core)->settings_hooks();
    hooks.replace_shortcuts = [weak = std::weak_ptr<app::host::SessionHost>(host)](
                                  const app::core::SettingsHooks::Shortcuts&,
                                  const app::core::SettingsHooks::Shortcuts& to) -> Result<void> {
      auto session = weak.lock();
      // A host that is already gone counts as success, so a settings save during the stop does not
      // fail for want of a desktop.
      if (!session) return {};
      return session->replace_shortcuts(to);
    };
    hooks.set_autostart = [weak = std::weak_ptr<app::host::SessionHost>(host)](bool enabled) -> Result<void> {
      auto session = weak.lock();
      if (!session) return {};
      return session->set_autostart(enabled);
    };
    (*core)->set_settings_hooks(std::move(hooks));
  }
  // The core options needed the host, so the host was made first and gets its core only now.
  host->attach_core(*core);
  auto events = std::make_shared<app::events::Events>(128);
  host->attach_events(events);
  app::tasks::BackgroundTasks request_tasks(*runtime);
  auto server_state = std::make_shared<control::server::ServerState>();
  server_state->owner_token = *token;
  server_state->core = *core;
  server_state->events = events;
  server_state->shutdown = shutdown_sender;
  server_state->leases = std::make_shared<control::leases::Leases>();
  // Captures the leases alone, so the host does not keep the server state, and the core inside it,
  // alive.
  host->set_focus_probe([leases = server_state->leases] { return leases->focused(); });
  // The run task receives this group too, which lets its stop drain the requests that the server
  // started.
  server_state->request_tasks = request_tasks;
  server_state->workers_enabled = options.workers;
  // The handler holds a reference to the server state for as long as any copy of it exists, which
  // matters for the teardown below.
  ConnectionHandler serve_connection = [server_state](Socket socket, runtime::Limit::Permit permit)
      -> boost::asio::awaitable<void> {
    (void)co_await control::server::connection::run(std::move(socket), server_state, std::move(permit));
  };
  host->start(*runtime);
  if (native_shell_enabled) {
    app::tasks::BackgroundTasks core_tasks = (*core)->tasks();
    (void)core_tasks.spawn(app::host::session_task(*core, host), "session");
  }

  std::vector<runtime::TaskHandle> workers;
  if (options.workers) {
    // Native initialisation and callbacks come before the workers are spawned, since a worker may
    // run at once on another thread.
    tovu_native_initialize();
    app::core::install_native_callbacks(*core);
    workers = app::core::spawn_workers(*core);
    // Listed with the workers, so the run task aborts the local API along with them, and
    // --no-workers leaves it out as well.
    workers.push_back(runtime->spawn(integrations::api::serve(app::local_api::host(*core)), "local-api"));
  }
  if (spec->gui_app && !options.background) runtime->spawn(launch_gui_task(host), "launch-gui");

  // The run task returns no value, so a failed listen travels back through this shared flag, read
  // only after the task has been joined.
  auto listen_failed = std::make_shared<std::atomic<bool>>(false);
  runtime::TaskHandle run = runtime->spawn(
      run_task(RunTask{.listener = std::move(*listener),
                       .shutdown = std::move(shutdown_receiver),
                       .core = *core,
                       .log = *service_log,
                       .host = host,
                       .workers = std::move(workers),
                       .request_tasks = std::move(request_tasks),
                       .handler = tools.handler ? tools.handler : serve_connection,
                       .leases = server_state->leases,
                       .workers_enabled = options.workers,
                       .listen_failed = listen_failed}),
      "run");
  // Holds this thread until the loop ends. In the ordinary stop the run task ends it as its last
  // act, after connections and workers have been drained or their deadlines have passed.
  tovu_session_run();

  // The loop can return a moment before the run task does, so the task is joined before the
  // runtime under it is shut down.
  run.join_blocking();
  run = {};  // task handles hold the runtime's executors: dropped before it
  runtime->shutdown(std::chrono::seconds(5));
  ::unlink(socket_path.c_str());
  // The database thread closes the file after its last handle is gone; the
  // instance lock, which tells a stop that storage is free, waits for it.
  std::shared_ptr<storage::db::WorkerExit> database_exit = (*core)->db().worker_exit();
  // The handler and server_state both own the state, and the state owns the core, so all three
  // must be let go before the database handle can close. The exit handle above is taken first
  // because the core is gone afterwards.
  serve_connection = nullptr;
  server_state.reset();
  core->reset();
  host.reset();
  runtime.reset();
  // Waits at most ten seconds; running over is logged and does not turn the stop into a failure.
  if (auto ended = storage::db::await_worker_exit(*database_exit, std::chrono::seconds(10)); !ended)
    log::warn("SERVICE_DATABASE_STILL_OPEN; detail=" + ended.error().message);
  log::info("SERVICE_STOP_COMPLETE");
  // A failed listen takes the whole ordinary stop first and is reported only here, with the same
  // message as a failed bind.
  if (listen_failed->load()) return fail(std::string(kCannotBindEndpoint));
  return {};
}

// Any argument at all selects the service mode: "--background" alone does not open the launcher
// but fails in parse_options for want of a data directory.
Result<void> run(std::span<const std::string> args) {
  if (args.empty()) return run_launcher();
  auto options = parse_options(args);
  if (!options) return fail(options.error());
  return run_service(*options);
}

}  // namespace tovu::service
