/*
 * Carries one `Request` through a single coroutine that returns the first error it meets and
 * undoes nothing itself. The instance lock is taken after the service was stopped and the data
 * directory prepared, and is then held until the cutover is done and the stage removed. What can
 * change before the lock is taken, such as the journal, is checked again under it. The `Journal`
 * gathers what the cutover needs, and its phase is saved as the run advances, so that a later
 * reconciliation can tell how far it got.
 */
#include "control/install_run.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/runtime/runtime.h"
#include "base/uuid.h"
#include "instance.h"
#include "platform/deployment/deployment.h"
#include "platform/install/journal.h"
#include "platform/supervisor_managed.h"
#include "storage/db/database.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/offline.h"
#include "storage/recovery/recovery.h"

namespace tovu::control::install {
namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace deployment = platform::deployment;
namespace recovery = storage::recovery;
using platform::install::Journal;
using platform::install::Request;

namespace {

constexpr std::string_view kLegacyReleaseData = "Library/Application Support/com.vantorq.tovu.release";
constexpr std::string_view kSavedLegacyItem = "legacy-login-item.plist";
constexpr std::string_view kStagingPrefix = ".tovu-install-";

void observe(const Tools& tools, std::string_view step) {
  if (tools.cutover.observer) tools.cutover.observer(step);
}

// Looks at the entry itself and follows no symlink, so a dangling link counts as present. A status
// that fails, on a denied search for instance, counts as absent; `error` is read only after the
// call has set it, because && evaluates from left to right.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Succeeds when there is no journal or when its phase is `kReady`. Any other phase belongs to a
// run that did not finish and has to be reconciled before a new one may start; a journal that
// cannot be read fails as well.
Result<void> no_unfinished_journal(const fs::path& data_dir) {
  auto journal = platform::install::read_journal(data_dir);
  if (!journal) return fail(journal.error());
  if (*journal && (*journal)->phase != platform::install::kReady)
    return fail(std::string(platform::install::kIncomplete));
  return {};
}

// A first installation: the private data directory and its database,
// created under the instance lock, the database thread confirmed ended.
asio::awaitable<Result<void>> create_data_dir(const Request& request) {
  // A bare relative name such as `data` has an empty parent and `/` is its own parent; neither
  // leaves a directory to create the new one in.
  const fs::path parent = request.data_dir.parent_path();
  if (parent.empty() || parent == request.data_dir)
    co_return fail(std::string(platform::install::kDataParentMissing));
  if (auto checked = recovery::path(parent, false); !checked) co_return fail(std::move(checked.error()));
  // Reached only when the data directory does not exist yet: a release installation must not start
  // with empty data while the legacy directory still exists.
  if (!request.development && present(request.home / kLegacyReleaseData))
    co_return fail(std::string(platform::install::kLegacyDataExists));
  if (auto made = storage::private_files::directory(request.data_dir); !made) co_return fail(std::move(made.error()));
  // Local to this function: it covers the creation and the shutdown of the database and is
  // released on return, so that `run` can take its own lock later.
  auto lock = instance::acquire_lock(request.data_dir);
  if (!lock) co_return fail(std::string(platform::install::kDataOwnerBusy));
  runtime::Runtime* pool = runtime::Runtime::current();
  if (pool == nullptr) co_return fail("Installation requires the task runtime");
  fs::path data_dir = request.data_dir;
  // Opening the profile blocks, so it goes to the blocking pool, and the lambda carries its own
  // copy of the path.
  auto open_database = [data_dir] { return storage::db::Database::open_profile(data_dir); };
  auto opened = co_await pool->spawn_blocking(std::move(open_database));
  if (!opened) co_return fail(std::move(opened.error()));
  auto closed = co_await storage::db::Database::shutdown(std::move(*opened));
  if (!closed) co_return fail(std::move(closed.error()));
  co_return Result<void>{};
}

// The binding already there, when it is this installation's: ready, for
// the same application, home and development flag; then loaded in full.
Result<std::optional<deployment::Binding>> old_binding(const Request& request,
                                                       const platform::package::Inspector& inspector) {
  using storage::paths::same_path;
  // Having no binding is a normal answer, an empty optional, and marks a first installation; a
  // binding that cannot be read or differs is an error. The plain fields are compared before the
  // full load is attempted.
  auto found = deployment::read(request.data_dir);
  if (!found) return fail(found.error());
  if (!*found) return std::optional<deployment::Binding>{};
  const deployment::Binding& binding = **found;
  if (binding.phase != platform::install::kReady || !same_path(binding.app, request.target) ||
      !same_path(binding.login_home, request.home) || binding.development != request.development)
    return fail(std::string(platform::install::kBindingDiffers));
  // The load verifies with the same verifier and deadline that the preflight was given.
  deployment::GateOptions gate;
  gate.verifier = inspector.verifier;
  gate.verifier_deadline = inspector.deadline;
  auto loaded = deployment::load(request.data_dir, gate);
  if (!loaded) return fail(loaded.error());
  return std::optional<deployment::Binding>(std::move(*loaded));
}

// Removes the stage once the cutover moved it into place (or left it
// holding the new package), then the staging directory when empty.
void remove_stage(const Journal& journal) {
  // Best effort: `error` is never looked at, because leftovers must not fail an installation whose
  // cutover has succeeded.
  std::error_code error;
  if (present(journal.stage) && platform::install::same_package(journal.stage, journal.new_binding))
    fs::remove_all(journal.stage, error);
  // `fs::remove` does not delete a directory that still has entries, so a stage that was kept
  // above keeps its staging directory too.
  fs::remove(journal.stage.parent_path(), error);
}

}  // namespace

asio::awaitable<Result<json::Value>> run(Request request, Tools tools) {
  namespace pi = platform::install;
  auto checked = pi::preflight(request, tools.inspector);
  if (!checked) co_return fail(std::move(checked.error()));
  // Refers into `checked`, which therefore has to stay alive and unmoved for the rest of the run.
  const pi::Preflight& pre = *checked;

  // An existing directory may have a running service, which is stopped before its journal is
  // looked at. This first journal check is made without the lock and only ends a hopeless run
  // early.
  if (present(request.data_dir)) {
    auto stopped = co_await lifecycle::stop(request.data_dir, tools.stop);
    if (!stopped) co_return fail(std::move(stopped.error()));
    if (auto journal = no_unfinished_journal(request.data_dir); !journal) co_return fail(std::move(journal.error()));
  } else {
    auto created = co_await create_data_dir(request);
    if (!created) co_return fail(std::move(created.error()));
  }
  fs::path data_dir = request.data_dir;
  auto prepared = co_await recovery::prepare(std::move(data_dir));
  if (!prepared) co_return fail(std::move(prepared.error()));

  // `stop` saw the lock free but did not keep it, so another process can have taken it since. From
  // here on it is held until after the cutover, and each failure return below releases it.
  auto lock = instance::acquire_lock(request.data_dir);
  if (!lock) co_return fail(std::string(pi::kExecutorResumed));
  auto receipt = recovery::validate(request.data_dir);
  if (!receipt) co_return fail(std::move(receipt.error()));
  auto legacy_hold = recovery::hold_legacy(request.data_dir, *receipt);
  if (!legacy_hold) co_return fail(std::move(legacy_hold.error()));
  // Checked again now that the lock is held, because a journal may have been written since the
  // first check; it also covers a directory created just above.
  if (auto journal = no_unfinished_journal(request.data_dir); !journal) co_return fail(std::move(journal.error()));
  auto old = old_binding(request, tools.inspector);
  if (!old) co_return fail(std::move(old.error()));
  auto backup = recovery::snapshot_locked(request.data_dir);
  if (!backup) co_return fail(std::move(backup.error()));
  // The legacy login item is kept twice: as the bytes the preflight read, inside the backup
  // directory, and as part of the journal below.
  if (pre.legacy_agent) {
    auto saved = storage::private_files::write(*backup / kSavedLegacyItem, pre.legacy_agent->bytes, std::nullopt);
    if (!saved) co_return fail(std::move(saved.error()));
  }
  // Validated once more after the snapshot; this later receipt supplies the database id for the
  // binding.
  auto validated = recovery::validate(request.data_dir);
  if (!validated) co_return fail(std::move(validated.error()));

  deployment::Binding binding;
  // An update keeps the installation id of the binding it replaces; only a first installation gets
  // a new one.
  if (*old) {
    binding.installation_id = (*old)->installation_id;
  } else {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) co_return fail(std::move(id.error()));
    binding.installation_id = std::move(*id);
  }
  // `old_binding` accepts nothing but `kReady`, so until the cutover completes the binding no
  // other run takes this one for a finished installation.
  binding.phase = "changing";
  binding.data_dir = request.data_dir;
  binding.app = request.target;
  binding.login_home = request.home;
  binding.database_id = validated->database_id;
  binding.build_id = pre.manifest.build_id;
  binding.version = pre.manifest.version;
  binding.team_id = pre.identity.team_id;
  binding.code_hash = pre.identity.code_hash;
  binding.development = request.development;
  binding.supervised = request.supervised;
  binding.workers = request.workers;

  auto staging_id = uuid::generate_v4_hyphenated();
  if (!staging_id) co_return fail(std::move(staging_id.error()));
  auto previous_id = uuid::generate_v4_hyphenated();
  if (!previous_id) co_return fail(std::move(previous_id.error()));
  // The stage and the replaced application both sit in the target's parent, so moving them
  // normally stays within one file system. For `/Applications/TOVU.app` the stage lies in
  // `/Applications/.tovu-install-<id>` and the old application becomes
  // `/Applications/TOVU.previous-<id>.app`. Fresh ids keep repeated runs from meeting each other's
  // leftovers.
  const fs::path parent = request.target.parent_path();
  const fs::path staging = parent / (std::string(kStagingPrefix) + *staging_id);
  if (auto made = storage::private_files::directory(staging); !made) co_return fail(std::move(made.error()));
  auto login = pi::login_preference(request.data_dir);
  if (!login) co_return fail(std::move(login.error()));

  Journal journal;
  journal.phase = std::string(pi::kStaging);
  journal.source = request.package;
  journal.stage = staging / pi::kAppName;
  journal.previous = parent / ("TOVU.previous-" + *previous_id + ".app");
  journal.backup = *backup;
  journal.old_binding = *old;
  journal.old_identity = pre.old_identity;
  journal.new_binding = std::move(binding);
  journal.legacy_agent = pre.legacy_agent;
  journal.login_enabled = *login;
  // The journal grows with its phase name: one that could not be written
  // in a later phase must stop the run before anything changes.
  if (auto fits = pi::fits_every_phase(journal); !fits) co_return fail(std::move(fits.error()));
  // The journal has to be stored before the binding says "changing"; in the other order an
  // interruption between the two would leave a changing binding with no record of how to finish
  // it.
  if (auto saved = pi::save(journal); !saved) co_return fail(std::move(saved.error()));
  observe(tools, pi::kStaging);
  if (auto stored = deployment::store(request.data_dir, journal.new_binding); !stored)
    co_return fail(std::move(stored.error()));
  observe(tools, "binding_changing");
  // Only a supervised earlier installation has something to unload, and that happens before any of
  // the new package is copied.
  if (*old && (*old)->supervised) {
    // The fallback when no controller was handed in. It is declared beside the reference so that
    // it outlives the unload.
    platform::supervisor_managed::System system;
    platform::supervisor_managed::Controller& controller =
        tools.cutover.controller ? *tools.cutover.controller : system;
    if (auto unloaded = platform::supervisor_managed::unload(**old, controller); !unloaded)
      co_return fail(std::move(unloaded.error()));
    observe(tools, "unloaded");
  }
  journal.phase = std::string(pi::kCopying);
  if (auto saved = pi::save(journal); !saved) co_return fail(std::move(saved.error()));
  observe(tools, pi::kCopying);
  if (auto copied = tools.copier.copy_app(request.package, journal.stage); !copied)
    co_return fail(std::move(copied.error()));
  observe(tools, "copied");
  // A copy that does not match the new binding stops the run here, before the journal can say
  // `kStaged`.
  if (auto same = pi::same_package(journal.stage, journal.new_binding); !same) co_return fail(std::move(same.error()));
  journal.phase = std::string(pi::kStaged);
  if (auto saved = pi::save(journal); !saved) co_return fail(std::move(saved.error()));
  observe(tools, pi::kStaged);

  auto result = pi::finish(journal, request.start, tools.cutover);
  if (!result) co_return fail(std::move(result.error()));
  remove_stage(journal);
  observe(tools, "stage_removed");
  // Both holds are let go before the start: `ensure_running` takes the instance lock itself and
  // would report that an executor owns the storage if this run still had it.
  legacy_hold->reset();
  *lock = instance::Lock{};

  // The installation is already complete here, so a failed start returns its own error in place of
  // the cutover's result. With no `resources` set, the start uses the launch spec recorded in the
  // data directory.
  if (request.start) {
    lifecycle::Options start;
    start.data_dir = request.data_dir;
    auto started = co_await lifecycle::ensure_running(std::move(start));
    if (!started) co_return fail(std::move(started.error()));
    (*result)["service"] = std::move(*started);
  }
  co_return std::move(*result);
}

}  // namespace tovu::control::install
