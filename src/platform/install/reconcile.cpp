/*
 * Finishes an interrupted installation from its journal, or confirms one that is complete.
 * `reconcile` reads and checks the journal, takes the application, instance and legacy locks in
 * that order, and compares the stored binding with the journal before it changes anything.
 * `complete` serves the case where both are ready; otherwise `forward` resumes at the recorded
 * phase, refills the stage if needed and leaves the rest to `finish`. Each phase is saved once its
 * work is done, so a further interruption repeats a step but does not skip one.
 */
#include "platform/install/reconcile.h"

#include <optional>
#include <string>
#include <utility>

#include "base/text/utf8.h"
#include "base/uuid.h"
#include "instance.h"
#include "platform/deployment/deployment.h"
#include "platform/install/archive.h"
#include "platform/install/journal.h"
#include "platform/supervisor_managed.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/recovery/recovery.h"

namespace tovu::platform::install {
namespace {

using storage::paths::same_path;

// Must equal the prefix that `journal_paths` expects, or the next run would refuse a journal whose
// stage was refilled here.
constexpr std::string_view kStagingPrefix = ".tovu-install-";

void observe(const ReconcileTools& tools, std::string_view step) {
  if (tools.cutover.observer) tools.cutover.observer(step);
}

Result<void> advance(Journal& journal, std::string_view phase, const ReconcileTools& tools) {
  // The phase changes in memory before the save. If that fails, the disk still has the earlier
  // phase, and callers stop so that the next run starts from there.
  journal.phase = std::string(phase);
  if (auto saved = save(journal); !saved) return saved;
  observe(tools, phase);
  return {};
}

// A journal of this data directory that can be finished here; the reader
// leaves the phase to us.
bool accepted(const Journal& journal, const std::filesystem::path& data_dir) {
  // `save` writes to the directory named inside the journal, so one copied from elsewhere would
  // change the wrong installation; the two must be the same.
  if (journal.schema != 1 || !same_path(journal.new_binding.data_dir, data_dir)) return false;
  for (std::string_view phase : {kStaging, kCopying, kStaged, kOldSaved, kNewPublished, kReady})
    if (journal.phase == phase) return true;
  return false;
}

Result<void> unload(const deployment::Binding& binding, const ReconcileTools& tools) {
  // Declared outside the choice below because `controller` may refer to it until the end of the
  // function.
  supervisor_managed::System system;
  supervisor_managed::Controller& controller = tools.cutover.controller ? *tools.cutover.controller : system;
  if (auto unloaded = supervisor_managed::unload(binding, controller); !unloaded) return unloaded;
  observe(tools, "unloaded");
  return {};
}

Result<void> store(const std::filesystem::path& data_dir, const deployment::Binding& binding, std::string_view step,
                   const ReconcileTools& tools) {
  if (auto stored = deployment::store(data_dir, binding); !stored) return stored;
  observe(tools, step);
  return {};
}

// The last installation is complete: repeat what is safe and
// report that nothing was left.
Result<json::Value> complete(const std::filesystem::path& data_dir, Journal& journal,
                             const deployment::Binding& current, bool start, const ReconcileTools& tools) {
  const package::Inspector& inspector = tools.cutover.archive.inspector;
  deployment::GateOptions gate{inspector.verifier, inspector.deadline};
  if (auto loaded = deployment::load(data_dir, gate); !loaded) return fail(loaded.error());
  // Without a start, a supervised service is unloaded. The binding is "changing" meanwhile: if
  // this is interrupted before "binding_ready", the next run finds a journal that is ready and a
  // binding that is not, takes `forward`, passes its owner check because `new_binding` is also
  // "changing", and goes straight to `finish`.
  if (!start && current.supervised) {
    auto login = login_preference(data_dir);
    if (!login) return fail(login.error());
    journal.login_enabled = *login;
    // The phase stays the same; the call only stores the login preference just read, before the
    // binding changes.
    if (auto saved = advance(journal, journal.phase, tools); !saved) return fail(saved.error());
    deployment::Binding changing = current;
    changing.phase = "changing";
    if (auto stored = store(data_dir, changing, "binding_changing", tools); !stored) return fail(stored.error());
    if (auto unloaded = unload(current, tools); !unloaded) return fail(unloaded.error());
    // `current` was never altered, only its copy, so this puts the ready binding back.
    if (auto stored = store(data_dir, current, "binding_ready", tools); !stored) return fail(stored.error());
  }
  auto archived = archive::finish(journal, tools.cutover.archive);
  if (!archived) return fail(archived.error());
  observe(tools, "archived");
  json::Object result;
  result.emplace("already_reconciled", json::Value(true));
  result.emplace("business_data_restored", json::Value(false));
  result.emplace("installation_id", json::Value(current.installation_id));
  result.emplace("installed", json::Value(true));
  result.emplace("previous_app",
                 *archived ? json::Value(text::to_valid_utf8((*archived)->native())) : json::Value());
  return json::Value(std::move(result));
}

// The stage holds the new package, verified; a stage that does
// not is left where it is and a new one is filled from the source.
Result<void> fill_stage(Journal& journal, const ReconcileTools& tools) {
  const deployment::Binding& binding = journal.new_binding;
  // A copy that was completed before the interruption is used again. A partial one fails this
  // check, and the source is then verified before a new folder is made.
  if (same_package(journal.stage, binding)) return {};
  if (auto source = same_package(journal.source, binding); !source) return source;
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(id.error());
  const std::filesystem::path staging = binding.app.parent_path() / (std::string(kStagingPrefix) + *id);
  if (auto made = storage::private_files::directory(staging); !made) return made;
  journal.stage = staging / kAppName;
  // The new stage is recorded before the copy starts, so an interruption during the copy leaves a
  // journal that names the folder being filled.
  if (auto saved = advance(journal, kCopying, tools); !saved) return saved;
  if (auto copied = tools.copier.copy_app(journal.source, journal.stage); !copied) return copied;
  observe(tools, "copied");
  return same_package(journal.stage, binding);
}

// Carries the journal forward from its phase through the cutover.
Result<json::Value> forward(const std::filesystem::path& data_dir, Journal& journal,
                            const deployment::Binding& current, bool start, const ReconcileTools& tools) {
  // The stored binding is the new one if the interruption came after it was written, or the old
  // one if it came before. Anything else means another operation has changed the binding since.
  const bool owner = same_binding(current, journal.new_binding) ||
                     (journal.old_binding && same_binding(current, *journal.old_binding));
  if (!owner) return fail(std::string(kBindingOwnersDiffer));
  if (auto stored = store(data_dir, journal.new_binding, "binding_changing", tools); !stored)
    return fail(stored.error());
  // These are separate tests, not alternatives: a journal at "staging" passes through "copying" to
  // "staged" in one call, while one at "old_saved" skips both blocks.
  if (journal.phase == kStaging) {
    if (journal.old_binding && journal.old_binding->supervised) {
      // Done before "copying" is saved, so an interruption in between unloads again instead of
      // copying beside a loaded service.
      if (auto unloaded = unload(*journal.old_binding, tools); !unloaded) return fail(unloaded.error());
    }
    if (auto saved = advance(journal, kCopying, tools); !saved) return fail(saved.error());
  }
  if (journal.phase == kCopying) {
    if (auto filled = fill_stage(journal, tools); !filled) return fail(filled.error());
    if (auto saved = advance(journal, kStaged, tools); !saved) return fail(saved.error());
  }
  return finish(journal, start, tools.cutover);
}

}  // namespace

bool same_binding(const deployment::Binding& a, const deployment::Binding& b) {
  // The phase counts too, so a ready binding differs from the same one marked "changing". A field
  // added to the binding has to be added here, or a difference in it goes unnoticed.
  return a.schema == b.schema && a.installation_id == b.installation_id && a.phase == b.phase &&
         same_path(a.data_dir, b.data_dir) && same_path(a.app, b.app) && same_path(a.login_home, b.login_home) &&
         a.database_id == b.database_id && a.build_id == b.build_id && a.version == b.version &&
         a.team_id == b.team_id && a.code_hash == b.code_hash && a.development == b.development &&
         a.supervised == b.supervised && a.workers == b.workers;
}

Result<Reconciled> reconcile(const std::filesystem::path& data_dir, bool start, const ReconcileTools& tools) {
  if (auto checked = storage::recovery::path(data_dir, false); !checked) return fail(checked.error());
  auto read = read_journal(data_dir);
  if (!read) return fail(read.error());
  if (!*read) return fail(std::string(kNoJournal));
  Journal journal = std::move(**read);
  if (!accepted(journal, data_dir)) return fail(std::string(kInvalidRecoveryJournal));
  if (auto checked = journal_paths(journal); !checked) return fail(checked.error());
  // The path to lock is known only from the journal, which is why the journal is read and checked
  // before any lock is held.
  auto app = app_lock(journal.new_binding.app);
  if (!app) return fail(app.error());

  json::Value result;
  {
    auto lock = instance::acquire_lock(data_dir);
    if (!lock) return fail(std::string(kStopBeforeRecovery));
    auto legacy = storage::recovery::legacy_lock(data_dir);
    if (!legacy) return fail(legacy.error());
    auto found = deployment::read(data_dir);
    if (!found) return fail(found.error());
    if (!*found) return fail(std::string(kRecoveryBindingMissing));
    const deployment::Binding current = std::move(**found);
    // Checked under the locks and before the first write: a data directory since given to another
    // installation or database is left alone.
    if (current.installation_id != journal.new_binding.installation_id ||
        current.database_id != journal.new_binding.database_id)
      return fail(std::string(kNoLongerOwns));
    if (auto target = target_path(journal.new_binding.app, data_dir, journal.source); !target)
      return fail(target.error());
    // Both have to be ready. A ready journal with a "changing" binding still has work left and
    // goes forward.
    auto done = current.phase == kReady && journal.phase == kReady
                    ? complete(data_dir, journal, current, start, tools)
                    : forward(data_dir, journal, current, start, tools);
    if (!done) return fail(done.error());
    result = std::move(*done);
    // The legacy hold, then the instance lock, are released here; the
    // application lock goes with the result.
  }
  // The application lock moves to the caller, so the application stays reserved after the data
  // directory is free again.
  return Reconciled{std::move(result), std::move(*app)};
}

}  // namespace tovu::platform::install
