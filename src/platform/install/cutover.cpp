/*
 * Carries a journalled installation from its staged package to a ready binding. finish runs the
 * steps in a fixed order: check the database, place the application, retire old login files,
 * publish the new definitions and launcher, record readiness, then archive the predecessor. The
 * helpers compare what they find on disk with the journal before they move or remove it, and stop
 * at content they do not recognise. The journal's phase is saved after the moves it describes, so
 * the disk may be one step ahead of it, and a repeated run decides by the disk.
 */
#include "platform/install/cutover.h"

#include <sys/stat.h>

#include "base/text/utf8.h"
#include "platform/deployment/deployment.h"
#include "platform/install/app_target.h"
#include "platform/install/launcher.h"
#include "platform/plist.h"
#include "storage/private_files.h"
#include "storage/recovery/recovery.h"

namespace tovu::platform::install {
namespace {

bool exists_here(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The code hash tells two builds of one signing team apart, so both fields have to agree.
bool same_identity(const package::SigningIdentity& a, const package::SigningIdentity& b) {
  return a.team_id == b.team_id && a.code_hash == b.code_hash;
}

void observe(const CutoverTools& tools, std::string_view step) {
  if (tools.observer) tools.observer(step);
}

// The observer hears of a phase only once it has been saved.
Result<void> advance(Journal& journal, std::string_view phase, const CutoverTools& tools) {
  journal.phase = std::string(phase);
  if (auto saved = save(journal); !saved) return saved;
  observe(tools, phase);
  return {};
}

// Step 3: the new package at the target, the old one moved aside.
Result<void> place_application(Journal& journal, const CutoverTools& tools) {
  const deployment::Binding& binding = journal.new_binding;
  const std::filesystem::path& app = binding.app;
  const package::SigningIdentity next{binding.team_id, binding.code_hash};
  // An earlier run may already have put the new package here. It is then verified and kept, and
  // the stage, which that move used up, is not looked at.
  if (exists_here(app)) {
    auto there = package::identity(app);
    if (there && same_identity(*there, next)) return same_package(app, binding);
  }
  // The stage is verified before the old application is touched, so a bad stage leaves the target
  // as it was.
  if (auto staged = same_package(journal.stage, binding); !staged) return staged;
  // An empty target skips this block; that is a first installation, or a run that stopped after
  // the old application was moved aside.
  if (exists_here(app)) {
    if (!journal.old_identity) return fail(std::string(kUnexpectedApplication));
    auto team = package::predecessor(app, binding.development, tools.archive.inspector);
    if (!team) return fail(team.error());
    auto there = package::identity(app);
    // Only the exact build recorded in the journal may be moved aside. An application replaced
    // since then stays where it is.
    if (!there || !same_identity(*there, *journal.old_identity)) return fail(std::string(kExistingChanged));
    if (auto moved = publish_exclusive(app, journal.previous); !moved) return moved;
    observe(tools, "old_moved");
    // Saved between the two moves, when the target is empty and the old application lies at
    // journal.previous.
    if (auto saved = advance(journal, kOldSaved, tools); !saved) return saved;
  }
  if (auto moved = publish_exclusive(journal.stage, app); !moved) return moved;
  observe(tools, "new_moved");
  if (auto saved = advance(journal, kNewPublished, tools); !saved) return saved;
  return same_package(app, binding);
}

Result<void> retire_legacy_agent(const Journal& journal, const CutoverTools& tools) {
  if (!journal.legacy_agent) return {};
  const LegacyAgent& agent = *journal.legacy_agent;
  auto current = storage::private_files::read(agent.path, kLegacyAgentLimit);
  if (!current) return fail(current.error());
  // A missing file means it was removed before, for example by an interrupted run, and counts as
  // done.
  if (!*current) return {};
  // The file must still hold the bytes recorded in the journal, so a login item that was edited
  // since is kept and the cutover stops.
  if (**current != agent.bytes) return fail(std::string(kLegacyChanged));
  if (auto removed = storage::private_files::remove(agent.path, agent.bytes); !removed) return removed;
  observe(tools, "legacy_agent_removed");
  return {};
}

Result<void> retire_old_definitions(const Journal& journal, const CutoverTools& tools) {
  if (!journal.old_binding) return {};
  const deployment::Binding& old = *journal.old_binding;
  // Both the old and the new definition are accepted below, because a repeated run may find the
  // new one already published. Either is removed here, and finish publishes again afterwards.
  auto old_list = supervisor_managed::bytes(old);
  if (!old_list) return fail(old_list.error());
  auto new_list = supervisor_managed::bytes(journal.new_binding);
  if (!new_list) return fail(new_list.error());
  const std::filesystem::path item = old.login_home / "Library/LaunchAgents" / supervisor_managed::kLoginItemName;
  auto current = storage::private_files::read(item, supervisor_managed::kAgentLimit);
  if (!current) return fail(current.error());
  if (*current) {
    // The login item is compared as parsed values, so differences in plist formatting do not
    // matter. The new definition is parsed only when the old one does not match.
    auto value = plist::parse(**current);
    if (!value) return fail(std::string(kLoginItemChanged));
    auto old_value = plist::parse(*old_list);
    if (!old_value) return fail(std::string(kInvalidPreviousDefinition));
    bool known = *value == *old_value;
    if (!known) {
      auto new_value = plist::parse(*new_list);
      if (!new_value) return fail(std::string(kInvalidNextDefinition));
      known = *value == *new_value;
    }
    if (!known) return fail(std::string(kLoginItemNotRemoved));
    if (auto removed = storage::private_files::remove(item, **current); !removed) return removed;
    observe(tools, "login_item_removed");
  }
  const std::filesystem::path definition = old.data_dir / supervisor_managed::kAgentPath;
  auto stored = storage::private_files::read(definition, supervisor_managed::kAgentLimit);
  if (!stored) return fail(stored.error());
  if (*stored) {
    // Unlike the login item, this copy must match one of the two definitions byte for byte.
    if (**stored != *old_list && **stored != *new_list) return fail(std::string(kDefinitionChanged));
    if (auto removed = storage::private_files::remove(definition, **stored); !removed) return removed;
    observe(tools, "definition_removed");
  }
  return {};
}

std::string text_of(const std::filesystem::path& path) { return text::to_valid_utf8(path.native()); }

}  // namespace

Result<json::Value> finish(Journal& journal, bool start, const CutoverTools& tools) {
  if (auto checked = journal_paths(journal); !checked) return fail(checked.error());
  const deployment::Binding& binding = journal.new_binding;
  // Runs before anything is moved, so a data directory with another database leaves the
  // applications untouched.
  auto receipt = storage::recovery::validate(binding.data_dir);
  if (!receipt) return fail(receipt.error());
  if (receipt->database_id != binding.database_id) return fail(std::string(kDatabaseChanged));
  if (auto placed = place_application(journal, tools); !placed) return fail(placed.error());
  if (auto retired = retire_legacy_agent(journal, tools); !retired) return fail(retired.error());
  if (auto retired = retire_old_definitions(journal, tools); !retired) return fail(retired.error());

  // The ready phase is set on a copy. It reaches the stored binding only near the end, after the
  // launch data and launcher are written.
  deployment::Binding ready = journal.new_binding;
  ready.phase = "ready";
  supervisor_managed::System system;
  // The local controller stands in when the caller gives none; it is declared in this scope so
  // that the reference stays valid until the return.
  supervisor_managed::Controller& controller = tools.controller ? *tools.controller : system;
  if (ready.supervised) {
    if (auto checked = supervisor_managed::check_definition(ready); !checked) return fail(checked.error());
    auto definition = supervisor_managed::bytes(ready);
    if (!definition) return fail(definition.error());
    if (auto published = supervisor_managed::publish_login_item(ready.login_home, journal.login_enabled,
                                                                supervisor_managed::label(ready), *definition);
        !published)
      return fail(published.error());
    observe(tools, "definitions_published");
    // With `start` set, nothing is loaded at this point; the flag only decides whether the job is
    // unloaded.
    if (!start) {
      if (auto unloaded = supervisor_managed::unload(ready, controller); !unloaded) return fail(unloaded.error());
    }
  } else if (journal.login_enabled) {
    return fail(std::string(kUnsupervisedLogin));
  }
  auto launch = ready.spec().encode();
  if (!launch) return fail(std::string(kCannotEncodeLaunch));
  if (auto written = storage::private_files::put(ready.data_dir / launch::kLaunchPath, *launch); !written)
    return fail(written.error());
  observe(tools, "launch_written");
  if (auto published = publish_launcher(ready); !published) return fail(published.error());
  observe(tools, "launcher_published");
  // The journal becomes ready before archiving because archive_previous refuses any other phase.
  // If the archiving below fails, that action can still be run later.
  if (auto saved = advance(journal, kReady, tools); !saved) return fail(saved.error());
  if (auto stored = deployment::store(ready.data_dir, ready); !stored) return fail(stored.error());
  observe(tools, "binding_ready");
  auto archived = archive::finish(journal, tools.archive);
  if (!archived) return fail(archived.error());
  observe(tools, "archived");

  json::Object result;
  result.emplace("app", json::Value(text_of(ready.app)));
  result.emplace("backup", json::Value(text_of(journal.backup)));
  result.emplace("build_id", json::Value(ready.build_id));
  result.emplace("business_data_restored", json::Value(false));
  result.emplace("installation_id", json::Value(ready.installation_id));
  result.emplace("installed", json::Value(true));
  // Without an archived predecessor the key is still present, holding a default value.
  result.emplace("previous_app", *archived ? json::Value(text_of(**archived)) : json::Value());
  result.emplace("supervised", json::Value(ready.supervised));
  result.emplace("workers", json::Value(ready.workers));
  return json::Value(std::move(result));
}

}  // namespace tovu::platform::install
