/*
 * Stops and starts the service of a data directory by two separate signs: whether its control
 * connection answers and whether the instance lock can be taken. A silent connection alone proves
 * nothing, so `stop` waits for the lock to come free and `ensure_running` refuses to start while
 * an existing directory's lock is held. A start turns a recorded or assembled `LaunchSpec` into a
 * supervisor start or a child process, then polls `ready_status` until it answers or the limit
 * passes. The members of the JSON answer tell which way was taken.
 */
#include "control/lifecycle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "control/client.h"
#include "instance.h"
#include "platform/deployment/deployment.h"
#include "platform/launch/launch.h"
#include "platform/launch/launch_spec.h"
#include "platform/supervisor_managed.h"
#include "storage/config/environment.h"
#include "storage/private_files.h"

namespace tovu::control::lifecycle {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using platform::launch::LaunchSpec;

namespace {

// Both ways of starting share this limit and pause, which allow about 900 probes at most. The
// limit is tested after a probe, so one probe is made in any case and a slow one can overrun the
// limit.
constexpr auto kReadinessLimit = 90s;
constexpr auto kPause = 100ms;

// Compares the spelling only and never asks the file system: `/a/b` and `/a/./b` differ, and so do
// a symlink and its target.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }
// One readiness probe: the status when the service answers and is not
// stopping.
asio::awaitable<std::optional<json::Value>> ready_status(const std::filesystem::path& data_dir) {
  // Each probe opens a new connection, and a failure to connect or to answer just means "not yet";
  // the caller's loop decides when to give up.
  auto connected = co_await client::connect(data_dir);
  if (!connected) co_return std::nullopt;
  auto status = co_await client::call(*connected, "service.status", json::Value::object());
  if (!status) co_return std::nullopt;
  // Only the text "stopping" rules a service out; a status without a `state` string counts as
  // ready.
  const json::Value* state = status->find("state");
  if (state && state->as_string() && *state->as_string() == "stopping") co_return std::nullopt;
  co_return std::move(*status);
}

std::string exit_text(const process::Exit& exit) {
  const std::string code = exit.code ? std::to_string(*exit.code) : std::string("none");
  return "Service exited before ready (code " + code + "); inspect its private logs";
}

// Whether the status call can examine the path at all: a missing entry, a
// file where a directory should be, or a path the system refuses (a NUL
// byte, too long) cannot be; any other failure (a denied search, say) still
// leaves the lock to decide.
bool cannot_examine(const std::filesystem::path& path) {
  // Tested first because `c_str()` would end at the NUL and `stat` would examine a different,
  // shorter path.
  if (path.native().find('\0') != std::string::npos) return true;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
}

// The member `already_stopped` is left out rather than set to false when this call did the
// stopping.
json::Value stopped(bool already) {
  json::Object answer;
  if (already) answer.emplace("already_stopped", true);
  answer.emplace("state", "stopped");
  return json::Value(std::move(answer));
}

// Takes the lock and lets it go at once: true when nobody else holds it.
bool lock_free(const std::filesystem::path& data_dir) { return instance::acquire_lock(data_dir).has_value(); }

}  // namespace

asio::awaitable<Result<json::Value>> stop(std::filesystem::path data_dir, StopOptions options) {
  bool answered = false;
  {
    auto connected = co_await client::connect(data_dir);
    if (!connected) {
      // This has to come before the lock test: `lock_free` is false for any failure to take the
      // lock, so a missing directory could otherwise be reported as a busy executor.
      if (cannot_examine(data_dir)) co_return stopped(true);
      if (!lock_free(data_dir)) co_return fail("Executor exists but control is unavailable; stop is not confirmed");
      co_return stopped(true);
    }
    connected->call_limit = options.answer_limit;
    auto reply = co_await client::call(*connected, "service.stop", json::Value::object());
    // A failed or late reply does not end the stop, since the request may still have arrived. The
    // lock decides below, and `answered` only picks the wording of the failure.
    answered = reply.has_value();
  }  // the connection closes here
  // Counted from the end of the call, so a full stop may take `answer_limit` and `confirm_limit`
  // together.
  const auto deadline = runtime::Clock::now() + options.confirm_limit;
  for (;;) {
    // Tried before the deadline is looked at, so even a `confirm_limit` of zero gets one attempt.
    if (lock_free(data_dir)) co_return stopped(false);
    if (runtime::Clock::now() >= deadline) {
      if (answered) {
        co_return fail("Stop requested but executor has not released storage; do not start another executor");
      }
      co_return fail("Stop outcome is unconfirmed and storage is still owned; inspect logs before another start");
    }
    co_await runtime::sleep_for(options.poll);
  }
}

bool same_spec(const LaunchSpec& a, const LaunchSpec& b) {
  if (a.installed != b.installed) return false;
  if (!same_path(a.data_dir, b.data_dir) || !same_path(a.resources, b.resources) ||
      !same_path(a.service_binary, b.service_binary)) {
    return false;
  }
  // Two specs without a GUI application agree; one with and one without do not. Past this line,
  // testing one side is enough.
  if (a.gui_app.has_value() != b.gui_app.has_value()) return false;
  return !a.gui_app || same_path(*a.gui_app, *b.gui_app);
}

Result<process::Child> start_configured_service(Result<process::Child> started) {
  if (!started) return fail("Cannot start configured Service executable: " + started.error().message);
  return started;
}

asio::awaitable<Result<json::Value>> ensure_running(Options options) {
  // Refers into the by-value parameter, which lives in the coroutine's frame, so it holds across
  // each `co_await`.
  const std::filesystem::path& data_dir = options.data_dir;
  // 1. A service that answers.
  if (auto connected = co_await client::connect(data_dir)) {
    auto status = co_await client::call(*connected, "service.status", json::Value::object());
    // A service that accepts the connection but fails the status call is reported as an error; a
    // second one is not started beside it.
    if (!status) co_return fail(std::move(status.error()));
    json::Object outcome;
    outcome.emplace("already_running", true);
    outcome.emplace("service", std::move(*status));
    co_return json::Value(std::move(outcome));
  }
  // 2. Nothing else may own the storage.
  std::error_code exists_error;
  if (std::filesystem::exists(data_dir, exists_error)) {
    // Taken only as a test: the lock is dropped at the end of this block, before the service that
    // will own the storage is started. A directory that does not exist yet skips the test.
    auto lock = instance::acquire_lock(data_dir);
    if (!lock) {
      co_return fail(
          "An executor owns storage but control is unavailable; inspect startup/recovery state before starting "
          "again");
    }
  }
  // 3.-4. How this directory's service starts.
  LaunchSpec spec;
  // Without `resources` the recorded spec applies, with the binary and GUI application replaced if
  // given. With `resources` a new spec is built that counts as not installed, so the binding check
  // below does not apply to it.
  if (!options.resources) {
    auto recorded = platform::launch::read_spec(data_dir);
    if (!recorded) co_return fail(std::move(recorded.error()));
    spec = std::move(*recorded);
    if (options.service_binary) spec.service_binary = *options.service_binary;
    if (options.gui_app) spec.gui_app = *options.gui_app;
  } else {
    auto sibling = platform::launch::sibling_service();
    if (!sibling) co_return fail(std::move(sibling.error()));
    spec = LaunchSpec{.data_dir = data_dir,
                      .resources = *options.resources,
                      .service_binary = options.service_binary.value_or(*sibling),
                      .gui_app = options.gui_app,
                      .installed = false};
  }
  if (auto valid = spec.validate(); !valid) co_return fail(std::move(valid.error()));
  // 5. An installed service starts only as its binding says.
  std::optional<bool> bound_workers;
  if (spec.installed) {
    auto binding = platform::deployment::load(data_dir);
    if (!binding) co_return fail(std::move(binding.error()));
    // Options that disagree with the binding are refused, not ignored. Asking for no workers
    // passes only when the binding has none either, and `platform_ui` is refused for any installed
    // service.
    if (!same_spec(spec, binding->spec()) || (options.no_workers && binding->workers) || options.platform_ui) {
      co_return fail("Installed lifecycle options differ from its binding");
    }
    // Stays empty for a service that is not installed, which lets the child's arguments below tell
    // "no binding" from "bound without workers".
    bound_workers = binding->workers;
    if (binding->supervised) {
      // 6. Through the supervisor.
      runtime::Runtime* runtime = runtime::Runtime::current();
      if (!runtime) co_return fail("Supervisor startup task failed");
      // Copies the spec, so the blocking task does not depend on this coroutine's frame.
      auto start = [spec] { return platform::supervisor_managed::start(spec); };
      Result<void> started = fail("Supervisor startup task failed");
      try {
        started = co_await runtime->spawn_blocking(std::move(start));
      } catch (const boost::system::system_error& error) {
        // A cancelled operation has to go on as an exception; only other system errors become an
        // ordinary failure.
        if (error.code() == asio::error::operation_aborted) throw;
        co_return fail("Supervisor startup task failed");
      }
      if (!started) co_return fail(std::move(started.error()));
      // There is no child to watch on this path, so a service that dies early shows only as a
      // missed deadline.
      const auto deadline = runtime::Clock::now() + kReadinessLimit;
      for (;;) {
        if (auto status = co_await ready_status(data_dir)) {
          json::Object outcome;
          outcome.emplace("service", std::move(*status));
          outcome.emplace("started", true);
          outcome.emplace("supervised", true);
          co_return json::Value(std::move(outcome));
        }
        if (runtime::Clock::now() >= deadline) {
          co_return fail("Managed Service did not become ready; inspect its logs before repeating");
        }
        co_await runtime::sleep_for(kPause);
      }
    }
  }
  // 7. As a child with a private process log.
  if (auto logs = storage::private_files::directory(data_dir / "logs"); !logs) co_return fail(std::move(logs.error()));
  const std::filesystem::path log_path = data_dir / "logs/service-process.log";
  // Creates the log or checks that it can be opened before anything is spawned. `O_NOFOLLOW`
  // refuses a symlink as the last component, `O_APPEND` leaves earlier entries in place, and the
  // mode 0600 applies only when the file is created.
  const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (log_fd < 0) co_return fail("Cannot open private Service process log", errno);
  ::close(log_fd);  // the child opens it again for its output and errors
  auto command = spec.command();
  if (!command) co_return fail(std::move(command.error()));
  if (options.capture_overrides) {
    for (const auto& [name, value] : storage::config::capture_process_overrides()) {
      command->environment.emplace_back(name, value);
    }
  }
  // Workers are switched off by the caller or by a binding that has none; an empty `bound_workers`
  // adds nothing.
  if (options.no_workers || (bound_workers && !*bound_workers)) command->arguments.push_back("--no-workers");
  if (options.platform_ui) command->arguments.push_back("--platform-ui");
  command->input = process::NoInput{};
  command->output = process::AppendToFile{log_path};
  command->error = process::AppendToFile{log_path};
  auto child = start_configured_service(process::spawn(*command));
  if (!child) co_return fail(std::move(child.error()));
  const pid_t pid = child->pid();
  // Declared after `child` and so destroyed before it, while the pointer is still valid. Being a
  // destructor, it also runs on the failure returns and when an exception passes through.
  struct Release {
    process::Child* child;
    ~Release() { child->release(); }  // it runs on, whatever this call answers
  } release{&*child};
  const auto deadline = runtime::Clock::now() + kReadinessLimit;
  for (;;) {
    // Looked at before each probe, so a child that has exited is reported at once with its code
    // instead of after the full 90 s.
    auto exited = child->try_wait();
    if (!exited) co_return fail("Cannot inspect starting Service");
    if (*exited) co_return fail(exit_text(**exited));
    if (auto status = co_await ready_status(data_dir)) {
      json::Object outcome;
      outcome.emplace("pid", static_cast<std::uint64_t>(pid));
      outcome.emplace("service", std::move(*status));
      outcome.emplace("started", true);
      co_return json::Value(std::move(outcome));
    }
    if (runtime::Clock::now() >= deadline) {
      co_return fail("Service startup deadline reached; inspect status/logs before requesting another start");
    }
    co_await runtime::sleep_for(kPause);
  }
}

}  // namespace tovu::control::lifecycle
