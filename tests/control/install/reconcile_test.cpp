// The reconciliation of interrupted installations, on journals, bindings
// and stages the test lays down over a real installation: what it refuses
// (and leaves as it was), each phase it carries forward to the end of an
// uninterrupted upgrade, and an installation that is already complete,
// supervised or not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "control/install_reconcile.h"
#include "control/install_run.h"
#include "control/lifecycle.h"
#include "platform/deployment/deployment.h"
#include "platform/install/app_target.h"
#include "platform/install/journal.h"
#include "platform/install/reconcile.h"
#include "platform/package/seal.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "support/install_journal.h"
#include "support/package_fixture.h"
#include "control/install/install_home.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;
namespace pi = platform::install;
using platform::deployment::Binding;

using testing::text;

// Each test installs a real build-1 package, then overwrites the journal, and where needed the
// binding and the bundles on disk, to imitate the moment an installer died. It then calls
// reconcile() and judges the outcome by the returned JSON, the recorded steps and
// expect_upgraded().
class Reconcile : public testing::InstallHome {
 protected:
  // Where a predecessor ends up. The journal's `previous` names the bundle while it still stands
  // beside the target; the archived copy keeps that file name, so tests build its path as
  // archive() / previous.filename().
  fs::path archive() const { return home() / "Applications/.tovu-archives.noindex"; }
  fs::path package(const std::string& name, const std::string& build_id) {
    return testing::program_package(dir_.path() / name / "TOVU.app", build_id);
  }

  // Hides the base class's install, hence the qualified call. The ASSERT leaves this helper and
  // not the calling test, which goes on after a failed installation with the failure already
  // recorded.
  void install(const fs::path& package, bool supervised = false, bool start = false) {
    auto installed = InstallHome::install(package, supervised, start);
    ASSERT_TRUE(installed) << installed.error().message;
  }

  // The observer records every step; `copier` replaces the stage's copier.
  Result<json::Value> reconcile(bool start, const pi::Copier& copier = {}) {
    control::install::Tools tools;
    tools.copier = copier;
    tools.cutover.observer = [this](std::string_view step) { steps_.emplace_back(step); };
    // Cleared for each run, so steps_ describes the latest reconciliation alone and a test may
    // reconcile twice without the first run's steps showing up in the second's expectations.
    steps_.clear();
    return runtime::block_on(control::install::reconcile(data(), start, std::move(tools)));
  }
  // Answers whether a step occurred in the latest run, whatever its position. Tests that care
  // about order compare steps_ itself.
  bool stepped(std::string_view step) const {
    for (const auto& seen : steps_)
      if (seen == step) return true;
    return false;
  }

  // The read yields a result holding an optional, hence the double dereference. If either is empty
  // the EXPECT records the failure and a default journal is returned, so callers can read fields
  // without dereferencing nothing.
  pi::Journal journal() const {
    auto read = pi::read_journal(data());
    EXPECT_TRUE(read && *read);
    return read && *read ? **read : pi::Journal{};
  }
  std::string code_hash(const fs::path& app) const {
    auto seal = platform::package::read_seal(app);
    return seal ? seal->code_hash : "";
  }

  // The state an uninterrupted upgrade to `package` ends in.
  void expect_upgraded(const fs::path& package, const std::string& build_id, const std::string& id) {
    EXPECT_EQ(code_hash(target()), code_hash(package));
    const Binding bound = binding();
    EXPECT_EQ(bound.phase, "ready");
    EXPECT_EQ(bound.build_id, build_id);
    EXPECT_EQ(bound.installation_id, id);
    EXPECT_EQ(journal().phase, "ready");
    EXPECT_TRUE(fs::exists(data() / "control/launch.json"));
    // The iterator does not descend, so a predecessor inside the archive directory is not seen. A
    // match here means the old bundle was left beside the target instead of being archived.
    for (const auto& entry : fs::directory_iterator(target().parent_path()))
      EXPECT_FALSE(pi::archive::is_predecessor_name(entry.path())) << entry.path();
  }

  std::vector<std::string> steps_;
};

TEST_F(Reconcile, RefusalsLeaveJournalAndBindingAsTheyWere) {
  install(package("v1", "build-1"));
  const fs::path v2 = package("v2", "build-2");
  const fs::path journal_file = data() / pi::kJournalPath;
  const fs::path binding_file = data() / platform::deployment::kBindingPath;
  // The good journal and binding of a finished installation. The cases alter copies of these, so
  // what each one changes is what its refusal is about.
  const pi::Journal ready = journal();
  const Binding bound = binding();

  // `lay_down` runs after the good pair has been written back and breaks one aspect of it.
  // `message` is the exact error expected, which tells the refusals apart from one another.
  struct Case {
    std::string name;
    std::function<void()> lay_down;
    std::string_view message;
  };
  const Case cases[] = {
      {"no journal", [&] { fs::remove(journal_file); }, pi::kNoJournal},
      {"another data directory",
       [&] {
         pi::Journal other = ready;
         other.new_binding.data_dir = home() / "other";
         testing::write_journal(data(), other);
       },
       pi::kInvalidRecoveryJournal},
      {"schema 2",
       [&] {
         pi::Journal later = ready;
         later.schema = 2;
         testing::write_journal(data(), later);
       },
       pi::kInvalidRecoveryJournal},
      {"phase changing",
       [&] {
         pi::Journal changing = ready;
         changing.phase = "changing";
         testing::write_journal(data(), changing);
       },
       pi::kInvalidRecoveryJournal},
      {"staging of a first installation",
       [&] {
         // The ready journal of a first installation is turned back to staging and its binding
         // removed. The journal itself is still readable, so the refusal is about the absent
         // binding and differs from the "no journal" one.
         pi::Journal first = ready;
         first.phase = std::string(pi::kStaging);
         testing::write_journal(data(), first);
         fs::remove(binding_file);
       },
       pi::kRecoveryBindingMissing},
      {"binding of a later installation",
       [&] {
         testing::write_journal(data(), testing::upgrade_journal(data(), v2, "build-2", pi::kStaged));
         // Phase, build and paths stay those of the real installation; the id alone makes this
         // binding belong to someone else.
         Binding later = bound;
         later.installation_id = "5d1b3c2a-9e8f-4a7b-8c6d-5e4f3a2b1c0d";
         testing::write_binding(data(), later);
       },
       pi::kNoLongerOwns},
      {"binding of neither owner",
       [&] {
         testing::write_journal(data(), testing::upgrade_journal(data(), v2, "build-2", pi::kStaged));
         // The installation id is still right, but build-9 is neither the old build-1 nor the new
         // build-2, so the binding matches neither side of the journalled upgrade.
         Binding other = bound;
         other.phase = "changing";
         other.build_id = "build-9";
         testing::write_binding(data(), other);
       },
       pi::kBindingOwnersDiffer},
  };
  const std::string installed_hash = code_hash(target());
  for (const Case& c : cases) {
    // Both files are rewritten for each case because earlier ones delete or replace them: "no
    // journal" removes the journal, and the staging case removes the binding.
    testing::write_journal(data(), ready);
    testing::write_binding(data(), bound);
    c.lay_down();
    // Taken after lay_down, so the comparison is with the broken state and not the good one: a
    // refusal must not repair anything either. An absent file counts as empty text, which lets the
    // same check cover the cases that delete one.
    const std::string journal_before = fs::exists(journal_file) ? testing::read_file(journal_file) : "";
    const std::string binding_before = fs::exists(binding_file) ? testing::read_file(binding_file) : "";
    auto refused = reconcile(false);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().message, c.message) << c.name;
    EXPECT_EQ(fs::exists(journal_file) ? testing::read_file(journal_file) : "", journal_before) << c.name;
    EXPECT_EQ(fs::exists(binding_file) ? testing::read_file(binding_file) : "", binding_before) << c.name;
    EXPECT_EQ(code_hash(target()), installed_hash) << c.name;
  }
}

TEST_F(Reconcile, AStagingUpgradeWhoseBindingWasNotStoredEndsAsAnUninterruptedOne) {
  install(package("v1", "build-1"));
  const fs::path v1 = dir_.path() / "v1/TOVU.app";
  const fs::path v2 = package("v2", "build-2");
  const std::string id = binding().installation_id;
  // The driver died right after its first journal write: the binding is
  // still the old one, ready.
  const pi::Journal staging = testing::upgrade_journal(data(), v2, "build-2", pi::kStaging);
  testing::write_journal(data(), staging);

  // Started on purpose: the result must carry a `service` object, and the later stop must find
  // something to stop.
  auto finished = reconcile(true);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(finished->find("installed")->as_bool(), true);
  EXPECT_EQ(finished->find("business_data_restored")->as_bool(), false);
  // The key is absent, not false, when the run had real work to do; tests use this to tell a
  // resumed cutover from the already complete path.
  EXPECT_EQ(finished->find("already_reconciled"), nullptr);
  EXPECT_EQ(text(*finished, "build_id"), "build-2");
  EXPECT_EQ(finished->find("service")->find("started")->as_bool(), true);
  const fs::path archived = archive() / staging.previous.filename();
  EXPECT_EQ(text(*finished, "previous_app"), archived.string());
  EXPECT_EQ(code_hash(archived), code_hash(v1));
  expect_upgraded(v2, "build-2", id);
  // The driver's staging directory is empty: a new one is filled.
  EXPECT_NE(journal().stage, staging.stage);
  // The whole sequence is compared, so order and repeats count. Being unsupervised, this run has
  // neither the "unloaded" nor the "definitions_published" step seen in the supervised upgrade.
  EXPECT_EQ(steps_, (std::vector<std::string>{"binding_changing", "copying", "copying", "copied", "staged", "old_moved",
                                               "old_saved", "new_moved", "new_published", "launch_written",
                                               "launcher_published", "ready", "binding_ready", "archived"}));
  // A stop that does not report `already_stopped` proves that the service was running. It also
  // leaves the service down for the second reconciliation, which runs without start.
  auto running = runtime::block_on(control::lifecycle::stop(data()));
  ASSERT_TRUE(running) << running.error().message;
  EXPECT_EQ(running->find("already_stopped"), nullptr);

  // Killed after the binding was stored ready, before the predecessor was
  // archived: nothing is left but the archiving.
  fs::rename(archived, staging.previous);
  auto again = reconcile(false);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->find("already_reconciled")->as_bool(), true);
  EXPECT_EQ(again->find("business_data_restored")->as_bool(), false);
  EXPECT_EQ(again->find("installed")->as_bool(), true);
  EXPECT_EQ(text(*again, "installation_id"), id);
  EXPECT_EQ(text(*again, "previous_app"), archived.string());
  EXPECT_EQ(again->find("service"), nullptr);
  EXPECT_EQ(steps_, (std::vector<std::string>{"archived"}));
  expect_upgraded(v2, "build-2", id);
}

TEST_F(Reconcile, ACopyingStageIsReusedWhenVerifiedAndReplacedWhenPartial) {
  install(package("v1", "build-1"));
  const fs::path v2 = package("v2", "build-2");
  const fs::path v3 = package("v3", "build-3");
  const std::string id = binding().installation_id;
  // /bin/false exits with a failure whatever its arguments, so any attempt to copy would fail the
  // reconciliation. Success with this copier therefore shows that the stage on disk was used.
  const pi::Copier refusing("/bin/false", std::chrono::seconds(10));

  // A complete stage: the copier is not run again.
  pi::Journal complete = testing::upgrade_journal(data(), v2, "build-2", pi::kCopying);
  ASSERT_TRUE(pi::Copier().copy_app(v2, complete.stage));
  testing::write_journal(data(), complete);
  // The binding written is the journal's new one, since by the copying phase an upgrade has
  // already passed "binding_changing".
  testing::write_binding(data(), complete.new_binding);
  auto reused = reconcile(false, refusing);
  ASSERT_TRUE(reused) << reused.error().message;
  EXPECT_FALSE(stepped("copied"));
  expect_upgraded(v2, "build-2", id);

  // A partial stage stays where it is; a new staging directory is filled.
  pi::Journal partial = testing::upgrade_journal(data(), v3, "build-3", pi::kCopying);
  ASSERT_TRUE(pi::Copier().copy_app(v3, partial.stage));
  // Damages the copied bundle but leaves Contents/Info.plist, which the last check uses to show
  // that the partial stage was not cleared away.
  fs::remove_all(partial.stage / "Contents/Helpers");
  testing::write_journal(data(), partial);
  testing::write_binding(data(), partial.new_binding);
  auto refilled = reconcile(false);
  ASSERT_TRUE(refilled) << refilled.error().message;
  EXPECT_TRUE(stepped("copied"));
  expect_upgraded(v3, "build-3", id);
  // A stage lies two levels below the target's directory, inside a staging directory of its own.
  // Comparing the parents shows that a different staging directory was used, and the grandparent
  // that it is still beside the target.
  const fs::path stage = journal().stage;
  EXPECT_NE(stage.parent_path(), partial.stage.parent_path());
  EXPECT_EQ(stage.parent_path().parent_path(), target().parent_path());
  EXPECT_TRUE(stage.parent_path().filename().string().starts_with(".tovu-install-")) << stage;
  EXPECT_TRUE(fs::exists(partial.stage / "Contents/Info.plist"));
}

TEST_F(Reconcile, APublishedApplicationIsFinishedWithoutCopying) {
  install(package("v1", "build-1"));
  const fs::path v1 = dir_.path() / "v1/TOVU.app";
  const fs::path v2 = package("v2", "build-2");
  const std::string id = binding().installation_id;
  pi::Journal published = testing::upgrade_journal(data(), v2, "build-2", pi::kNewPublished);
  // Rebuilds what the disk holds once the new bundle is published: the old one moved to
  // `previous`, the new one at the target. The rename comes first because both bundles use the
  // target path.
  fs::rename(target(), published.previous);
  ASSERT_TRUE(pi::Copier().copy_app(v2, target()));
  testing::write_journal(data(), published);
  testing::write_binding(data(), published.new_binding);

  auto finished = reconcile(false, pi::Copier("/bin/false", std::chrono::seconds(10)));
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_FALSE(stepped("copied"));
  EXPECT_FALSE(stepped("new_moved"));
  const fs::path archived = archive() / published.previous.filename();
  EXPECT_EQ(text(*finished, "previous_app"), archived.string());
  EXPECT_EQ(code_hash(archived), code_hash(v1));
  expect_upgraded(v2, "build-2", id);

  // Killed between the journal's "ready" and the binding's: the cutover
  // runs again, not the complete path.
  Binding changing = binding();
  changing.phase = "changing";
  testing::write_binding(data(), changing);
  auto again = reconcile(false, pi::Copier("/bin/false", std::chrono::seconds(10)));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->find("already_reconciled"), nullptr);
  EXPECT_FALSE(stepped("new_moved"));
  EXPECT_TRUE(stepped("binding_ready"));
  expect_upgraded(v2, "build-2", id);
}

TEST_F(Reconcile, AStagingUpgradeOfASupervisedInstallationUnloadsTheOldJobBeforeCopying) {
  install(package("v1", "build-1"), true, false);
  const fs::path v2 = package("v2", "build-2");
  const std::string id = binding().installation_id;
  // Only the journal is replaced. The binding is still the old ready one, so the old job's
  // unloading has to come from the resumed run.
  testing::write_journal(data(), testing::upgrade_journal(data(), v2, "build-2", pi::kStaging));

  auto finished = reconcile(false);
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(finished->find("supervised")->as_bool(), true);
  // Guards the three indexed reads below; with fewer steps the test ends here instead of reading
  // past the vector.
  ASSERT_GE(steps_.size(), 3u);
  EXPECT_EQ(steps_[0], "binding_changing");
  EXPECT_EQ(steps_[1], "unloaded");
  EXPECT_EQ(steps_[2], "copying");
  EXPECT_TRUE(stepped("definitions_published"));
  expect_upgraded(v2, "build-2", id);
  // Computed from the binding as it is after the upgrade, so an agent file still describing the
  // old binding would not match.
  auto definition = platform::supervisor_managed::bytes(binding());
  ASSERT_TRUE(definition);
  EXPECT_EQ(testing::read_file(data() / platform::supervisor_managed::kAgentPath), *definition);
  auto listed = platform::supervisor::request({"print", platform::supervisor_managed::target(binding())});
  ASSERT_TRUE(listed) << listed.error().message;
  // The request itself succeeded; a non-zero status is the supervisor's answer that no such job is
  // loaded, as expected after a run without start.
  EXPECT_NE(listed->status, 0) << listed->output;
}

TEST_F(Reconcile, ACompleteSupervisedInstallationKeptStoppedHasItsJobUnloaded) {
  install(package("v1", "build-1"), true, true);
  const Binding bound = binding();
  auto stopped = runtime::block_on(control::lifecycle::stop(data()));
  ASSERT_TRUE(stopped) << stopped.error().message;
  // The login preference is read again into the journal.
  std::string config = testing::read_file(data() / "config.toml");
  const auto at = config.find("autostart = false");
  ASSERT_NE(at, std::string::npos) << config;
  // 17 is the length of "autostart = false", so the replacement swaps the whole setting and leaves
  // the rest of the file alone.
  config.replace(at, 17, "autostart = true");
  testing::write_file(data() / "config.toml", config);
  EXPECT_FALSE(journal().login_enabled);
  auto loaded = platform::supervisor::request({"print", platform::supervisor_managed::target(bound)});
  ASSERT_TRUE(loaded) << loaded.error().message;
  // Stopping the service does not unload its job: the supervisor still lists it here. This is what
  // gives the next reconciliation something to unload.
  EXPECT_EQ(loaded->status, 0) << loaded->output;

  auto kept = reconcile(false);
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ(kept->find("already_reconciled")->as_bool(), true);
  EXPECT_TRUE(kept->find("previous_app")->is_null());
  EXPECT_EQ(kept->find("service"), nullptr);
  // The journal is written again first, for the changed login preference. The binding then passes
  // through "changing" around the unload and returns to ready. "archived" is reported although
  // there is no predecessor, as the null `previous_app` shows.
  EXPECT_EQ(steps_, (std::vector<std::string>{"ready", "binding_changing", "unloaded", "binding_ready", "archived"}));
  EXPECT_TRUE(journal().login_enabled);
  // The whole binding is compared, so the detour through "changing" may leave no trace in it.
  EXPECT_EQ(binding(), bound);
  auto listed = platform::supervisor::request({"print", platform::supervisor_managed::target(bound)});
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_NE(listed->status, 0) << listed->output;

  // Started, the service runs under the supervisor again.
  auto started = reconcile(true);
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_EQ(started->find("already_reconciled")->as_bool(), true);
  EXPECT_EQ(started->find("service")->find("supervised")->as_bool(), true);
  // The journal already holds the new preference, so neither it nor the binding is written again;
  // starting the service adds no step of its own.
  EXPECT_EQ(steps_, (std::vector<std::string>{"archived"}));
}

}  // namespace
}  // namespace tovu
