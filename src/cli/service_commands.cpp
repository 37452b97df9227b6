/*
 * Carries out the `service` actions: package inspection, lifecycle, installation and offline
 * maintenance. A caller picks the family with the `is_..._command` predicates, and the matching
 * function then selects the action by name again. Apart from package inspection, each family
 * creates a runtime with one worker, blocks on a coroutine where the work is asynchronous, and
 * prints a single JSON document. A name added to a predicate therefore needs its own branch in the
 * function behind it, or it ends in that function's last case.
 */
#include "cli/service_commands.h"

#include <array>
#include <memory>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "base/text/utf8.h"
#include "cli/watch.h"
#include "control/install_reconcile.h"
#include "control/install_run.h"
#include "platform/deployment/deployment.h"
#include "platform/install/archive.h"
#include "platform/install/status.h"
#include "platform/package/package.h"
#include "storage/paths.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/ledgers.h"
#include "storage/recovery/offline.h"

namespace tovu::cli {
namespace asio = boost::asio;

namespace {

// An installation action without a carrier in this build stops here.
constexpr const char* kUnavailable = "Service maintenance command unavailable in this build";
// Shared by backup, recovery-status and prepare; migration passes its own text.
constexpr const char* kCannotEncodeRecovery = "Cannot encode recovery result";

bool one_of(std::string_view action, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (name == action) return true;
  }
  return false;
}

// By now the action has taken effect, so a failed write makes the command fail although, for
// instance, the installation was carried out.
Result<void> print_result(const json::Value& value) { return write_stdout(json::write_pretty(value) + "\n"); }

// The underlying cause is replaced by the caller's text. The caller owns the runtime and has to
// keep it alive until `block_on` returns.
Result<std::unique_ptr<runtime::Runtime>> command_runtime(std::string_view failure) {
  auto created = runtime::Runtime::create({.worker_threads = 1});
  if (!created) return fail(std::string(failure));
  return std::move(*created);
}

// Paths that were not given keep the defaults of the lifecycle options, while the two flags are
// overwritten in every case.
control::lifecycle::Options start_options(const std::filesystem::path& data_dir, const Options& options) {
  control::lifecycle::Options start;
  start.data_dir = data_dir;
  if (options.resources) start.resources = *options.resources;
  if (options.service_binary) start.service_binary = *options.service_binary;
  if (options.gui_app) start.gui_app = *options.gui_app;
  start.no_workers = options.no_workers;
  start.platform_ui = options.platform_ui;
  return start;
}

// The parameters are taken by value so that the coroutine owns them while it is suspended.
asio::awaitable<Result<json::Value>> lifecycle(std::string action, control::lifecycle::Options start,
                                               control::lifecycle::StopOptions stop_options) {
  // Both stop and restart begin by stopping. A failed stop is returned as it is, so restart goes
  // on to `ensure_running` only after a successful one, and its printed result is then that of the
  // start alone.
  if (action != "start") {
    auto stopped = co_await control::lifecycle::stop(start.data_dir, stop_options);
    if (!stopped || action == "stop") co_return stopped;
  }
  co_return co_await control::lifecycle::ensure_running(std::move(start));
}

// The offline commands' operations, their results as printed.
asio::awaitable<Result<json::Value>> offline(std::string action, std::filesystem::path data_dir,
                                             std::optional<std::string> legacy_dir) {
  namespace recovery = storage::recovery;
  // Backup and recovery-status are plain calls that finish without suspending; migrate and prepare
  // are awaited.
  if (action == "backup") {
    auto made = recovery::backup(data_dir);
    if (!made) co_return fail(made.error());
    // A path may hold bytes that are not UTF-8, which a JSON string cannot carry. The backup has
    // already been made when this fails.
    if (!text::is_valid_utf8(made->native())) co_return fail(kCannotEncodeRecovery);
    json::Value result = json::Value::object();
    result["backup"] = made->native();
    co_return result;
  }
  if (action == "recovery-status") {
    auto validated = recovery::status(data_dir);
    if (!validated) co_return fail(validated.error());
    auto value = validated->to_json_value();
    if (!value) co_return fail(kCannotEncodeRecovery);
    co_return std::move(*value);
  }
  if (action == "migrate") {
    // Dereferenced without a test: `offline_command` has refused a migration that lacks the legacy
    // directory.
    std::filesystem::path legacy = std::move(*legacy_dir);
    auto migrated = co_await recovery::migrate(std::move(legacy), std::move(data_dir));
    if (!migrated) co_return fail(migrated.error());
    co_return migrated->to_json_value("Cannot encode migration result");
  }
  // Reached by both `prepare` and `reconcile`, which share this operation. Any further name added
  // to the offline list would also run it unless it gets a branch above.
  auto prepared = co_await recovery::prepare(std::move(data_dir));
  if (!prepared) co_return fail(prepared.error());
  co_return prepared->to_json_value(kCannotEncodeRecovery);
}

}  // namespace

Result<void> package_check(const Options& options) {
  // Options that only make sense for an installation are refused, not ignored, and this is tested
  // before the package is looked at.
  if (options.target_app || options.no_start || options.no_supervisor) {
    return fail("Installation options do not apply to package inspection");
  }
  if (!options.package) return fail("Package check requires --package");
  auto manifest = platform::package::inspect(*options.package, options.allow_development_package);
  if (!manifest) return fail(manifest.error());
  json::Value result = json::Value::object();
  // Fixed values: this path inspects the package and neither installs it nor starts anything.
  result["installed"] = false;
  result["package"] = manifest->to_json_value();
  result["workers_started"] = false;
  return print_result(result);
}

// The list has a second use in the choice of the data directory: names in it default to `.tovu`
// under the home directory and may carry the package and install options.
bool is_installation_command(std::string_view action) {
  static constexpr std::array<std::string_view, 5> kNames = {"install", "rollback", "archive-previous",
                                                             "reconcile-install", "installation-status"};
  return one_of(action, kNames);
}

Result<void> installation_command(std::string_view action, const std::filesystem::path& data_dir,
                                  const Options& options) {
  auto created = command_runtime("Cannot initialize installation tool");
  if (!created) return fail(created.error());
  // Rollback needs an existing binding. The outer result is a failed read, the inner one is empty
  // when nothing is installed for this directory.
  if (action == "rollback") {
    auto binding = platform::deployment::read(data_dir);
    if (!binding) return fail(binding.error());
    if (!*binding) return fail("No installed owner to roll back");
  }
  // From here rollback is handled exactly like install: the package named on the command line is
  // what gets installed, so it must be given explicitly in both cases.
  if (action == "install" || action == "rollback") {
    if (!options.package) return fail("Installation requires --package");
    if (!options.target_app) return fail("Installation requires explicit --target-app");
    auto home = storage::paths::home_dir();
    if (!home) return fail(home.error());
    std::error_code error;
    // `canonical` resolves links and requires the path to exist; the overload with an error code
    // turns a missing home into a failure instead of an exception.
    auto canonical_home = std::filesystem::canonical(*home, error);
    if (error) return fail("Installation home must exist");
    // The command line speaks in negatives and the request in positives: with none of the --no-...
    // flags, `supervised`, `workers` and `start` are all true, and --no-start makes just `start`
    // false.
    platform::install::Request request{.home = canonical_home,
                                       .data_dir = data_dir,
                                       .package = *options.package,
                                       .target = *options.target_app,
                                       .development = options.allow_development_package,
                                       .supervised = !options.no_supervisor,
                                       .workers = !options.no_workers,
                                       .start = !options.no_start};
    auto installed = runtime::block_on(**created, control::install::run(std::move(request)));
    if (!installed) return fail(installed.error());
    return print_result(*installed);
  }
  if (action == "installation-status") {
    auto status = platform::install::installation_status(data_dir);
    if (!status) return fail(status.error());
    return print_result(*status);
  }
  if (action == "reconcile-install") {
    // The second argument says whether to start the service afterwards, hence the negation of
    // --no-start.
    auto reconciled = runtime::block_on(**created, control::install::reconcile(data_dir, !options.no_start));
    if (!reconciled) return fail(reconciled.error());
    return print_result(*reconciled);
  }
  if (action == "archive-previous") {
    auto report = platform::install::archive_previous(data_dir);
    if (!report) return fail(report.error());
    return print_result(*report);
  }
  // Each of the five listed names has returned above, so this catches a name that was added to the
  // list without a branch.
  return fail(kUnavailable);
}

bool is_lifecycle_command(std::string_view action) {
  return action == "start" || action == "stop" || action == "restart";
}

// The start options are built for every action, but a plain stop reads just their data directory.
// `run` passes no `stop_options`, so the command line gets the default bounds.
Result<void> service_lifecycle(std::string_view action, const std::filesystem::path& data_dir,
                               const Options& options, control::lifecycle::StopOptions stop_options) {
  auto created = command_runtime("Cannot initialize lifecycle client");
  if (!created) return fail(created.error());
  auto outcome = runtime::block_on(**created, lifecycle(std::string(action), start_options(data_dir, options),
                                                        stop_options));
  if (!outcome) return fail(outcome.error());
  return print_result(*outcome);
}

bool is_offline_command(std::string_view action) {
  static constexpr std::array<std::string_view, 5> kNames = {"backup", "prepare", "reconcile", "migrate",
                                                             "recovery-status"};
  return one_of(action, kNames);
}

// The blocking call returns only once the whole operation has ended, so the runtime outlives the
// coroutine that runs on it.
Result<void> offline_command(std::string_view action, const std::filesystem::path& data_dir,
                             const Options& options) {
  auto created = command_runtime("Cannot initialize recovery tool");
  if (!created) return fail(created.error());
  // This test is what allows `offline` to dereference the directory for a migration; the other
  // actions ignore the value.
  if (action == "migrate" && !options.legacy_data_dir) return fail("Migration requires --legacy-data-dir");
  auto outcome = runtime::block_on(**created, offline(std::string(action), data_dir, options.legacy_data_dir));
  if (!outcome) return fail(outcome.error());
  return print_result(*outcome);
}

}  // namespace tovu::cli
