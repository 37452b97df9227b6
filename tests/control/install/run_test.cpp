// The installer's whole run on fixture packages holding the build's
// programs: first installation, reinstallation, upgrade, rollback, a
// refused signer, a run without start, an interrupted copy, the journal's
// size limit, and supervised installations through the test's own
// supervisor. Each test has its own HOME, data directory, target and
// supervisor state directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <optional>
#include <sstream>
#include <string>

#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "control/install_run.h"
#include "control/lifecycle.h"
#include "platform/deployment/deployment.h"
#include "platform/install/journal.h"
#include "platform/install/legacy_agent.h"
#include "platform/package/manifest.h"
#include "platform/package/seal.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "support/launchctl_wrapper.h"
#include "support/install_journal.h"
#include "support/package_fixture.h"
#include "control/install/install_home.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;
namespace pi = platform::install;

using testing::text;

// Tests here call the base class's install directly and read the JSON it returns, then compare it
// with what the run left on disk: binding, journal, seals and the supervisor's answers. Leaving
// out the start argument gives a run that starts the service.
class InstallRun : public testing::InstallHome {
 protected:
  // Text file with one registration call per line, "-u <path>" or "-f <path>", which the upgrade
  // test searches.
  fs::path registry() const { return home() / ".local/state/tovu-lsregister/registry"; }

  // A sealed package of the build's programs; another build id gives
  // another code hash.
  fs::path package(const std::string& name, const std::string& build_id = "build-1",
                   const std::optional<std::string>& team = std::nullopt) {
    return testing::program_package(dir_.path() / name / "TOVU.app", build_id, team);
  }

  // An unreadable journal and a missing one both give an empty string, so a comparison with an
  // expected phase fails in either case without a dereference.
  std::string journal_phase() const {
    auto journal = pi::read_journal(data());
    return journal && *journal ? (*journal)->phase : "";
  }

  control::lifecycle::Options start_options() const {
    control::lifecycle::Options options;
    options.data_dir = data();
    return options;
  }
};

// One installation goes through four runs, each building on the one before. The id returned by the
// first is the fixed point: the binding and the later results must all repeat it.
TEST_F(InstallRun, InstallsReinstallsUpgradesAndRollsBackUnderOneInstallationId) {
  const fs::path v1 = package("v1");
  const fs::path v2 = package("v2", "build-2");

  auto first = install(v1);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->find("installed")->as_bool(), true);
  EXPECT_EQ(text(*first, "app"), target().string());
  EXPECT_EQ(text(*first, "build_id"), "build-1");
  EXPECT_TRUE(first->find("previous_app")->is_null());
  ASSERT_NE(first->find("service"), nullptr);
  EXPECT_EQ(first->find("service")->find("started")->as_bool(), true);
  const std::string id = text(*first, "installation_id");
  EXPECT_EQ(binding().installation_id, id);
  EXPECT_EQ(binding().phase, "ready");
  EXPECT_EQ(journal_phase(), "ready");
  EXPECT_TRUE(fs::exists(data() / "tovu.sqlite"));
  EXPECT_TRUE(fs::exists(data() / "control/launch.json"));
  EXPECT_TRUE(platform::package::read_seal(target()).has_value());
  // No stage is left beside the target.
  for (const auto& entry : fs::directory_iterator(target().parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".tovu-install-")) << entry.path();
  // Asking for a running service would start one if none were there, so `already_running` is the
  // part that matters: it shows that the installer had started it.
  auto running = runtime::block_on(control::lifecycle::ensure_running(start_options()));
  ASSERT_TRUE(running) << running.error().message;
  EXPECT_EQ(running->find("already_running")->as_bool(), true);

  // The running service is stopped for the reinstallation and started again.
  auto again = install(v1);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(text(*again, "installation_id"), id);
  EXPECT_EQ(again->find("service")->find("started")->as_bool(), true);

  auto upgraded = install(v2);
  ASSERT_TRUE(upgraded) << upgraded.error().message;
  EXPECT_EQ(text(*upgraded, "installation_id"), id);
  EXPECT_EQ(text(*upgraded, "build_id"), "build-2");
  EXPECT_EQ(binding().build_id, "build-2");
  // The reported path is the final one inside the archive directory, not the place beside the
  // target where the old bundle stood during the cutover.
  const fs::path previous(text(*upgraded, "previous_app"));
  EXPECT_EQ(previous.parent_path(), target().parent_path() / ".tovu-archives.noindex");
  EXPECT_TRUE(previous.filename().string().starts_with("TOVU.previous-")) << previous;
  EXPECT_EQ(platform::package::read_seal(previous)->code_hash, platform::package::read_seal(v1)->code_hash);
  EXPECT_EQ(platform::package::read_seal(target())->code_hash, platform::package::read_seal(v2)->code_hash);
  // The archive keeps the file name, so the temporary path beside the target can be rebuilt from
  // it. The unregistrations are recorded under that path, for the bundle and for the client
  // application nested in it.
  const std::string moved_aside = (target().parent_path() / previous.filename()).string();
  const std::string registered = testing::read_file(registry());
  // The newline ends the match at the full path. Without it, the nested client's line, which
  // begins with the same path, would satisfy this check as well.
  EXPECT_NE(registered.find("-u " + moved_aside + "\n"), std::string::npos) << registered;
  EXPECT_NE(registered.find("-u " + moved_aside + "/Contents/Helpers/TOVUClient.app\n"), std::string::npos)
      << registered;
  EXPECT_NE(registered.find("-f " + target().string() + "\n"), std::string::npos) << registered;

  // A rollback is an ordinary installation of the older package, with no separate call or option.
  auto rolled_back = install(v1);
  ASSERT_TRUE(rolled_back) << rolled_back.error().message;
  EXPECT_EQ(text(*rolled_back, "installation_id"), id);
  EXPECT_EQ(text(*rolled_back, "build_id"), "build-1");
  EXPECT_EQ(platform::package::read_seal(target())->code_hash, platform::package::read_seal(v1)->code_hash);
  EXPECT_EQ(binding().installation_id, id);
}

TEST_F(InstallRun, AnotherSignerIsRefusedAndNoStartLeavesTheServiceStopped) {
  auto first = install(package("v1"), false, false);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->find("service"), nullptr);
  // The stop is used as a probe: `already_stopped` shows that the run without start left nothing
  // running.
  auto stopped = runtime::block_on(control::lifecycle::stop(data()));
  ASSERT_TRUE(stopped) << stopped.error().message;
  EXPECT_EQ(stopped->find("already_stopped")->as_bool(), true);

  // State before the refused run. Seal, binding and journal phase are all compared afterwards, so
  // a refusal that came after the first write would be noticed.
  const auto before = platform::package::read_seal(target());
  const auto bound = binding();
  auto refused = install(package("other", "build-2", "ABCDE12345"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, pi::kTeamsDiffer);
  EXPECT_EQ(platform::package::read_seal(target())->code_hash, before->code_hash);
  EXPECT_EQ(binding(), bound);
  EXPECT_EQ(journal_phase(), "ready");
}

TEST_F(InstallRun, ABindingOfAnotherInstallationIsNotReplaced) {
  const fs::path v1 = package("v1");
  ASSERT_TRUE(install(v1, false, false));
  const auto bound = binding();
  // Gives the "another home" case a directory that exists, so that the path differs from the bound
  // home without also being a missing one.
  fs::create_directories(dir_.path() / "elsewhere");
  // `change` edits one field of a copy of the good binding. `message` tells a binding that differs
  // from the installation apart from one that is rejected while being read.
  struct Case {
    const char* name;
    std::function<void(platform::deployment::Binding&)> change;
    std::string_view message;
  };
  // A production binding is refused by the binding's own reading.
  const std::vector<Case> cases = {
      {"another application", [&](auto& b) { b.app = home() / "Other/TOVU.app"; }, pi::kBindingDiffers},
      {"another home", [&](auto& b) { b.login_home = dir_.path() / "elsewhere"; }, pi::kBindingDiffers},
      {"an unfinished binding", [](auto& b) { b.phase = "changing"; }, pi::kBindingDiffers},
      {"the other development flag", [](auto& b) { b.development = false; },
       "Production installation requires supervised workers and a verified signing team"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the changes do not add up from one to the next.
    auto changed = bound;
    c.change(changed);
    testing::write_private(data() / platform::deployment::kBindingPath, *changed.encode());
    auto refused = install(v1, false, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, c.message);
    // The file must still hold the bytes the test wrote: a refused run neither corrects the
    // binding nor puts its own in place.
    EXPECT_EQ(testing::read_file(data() / platform::deployment::kBindingPath), *changed.encode());
    EXPECT_EQ(journal_phase(), "ready");
  }
  // The same path spelled with a doubled separator still matches.
  auto respelled = bound;
  // Also replaces the last refused binding. The stored text differs from the usual spelling of the
  // path while naming the same file, and the run must accept it and keep the installation id.
  respelled.app = home().string() + "/Applications//TOVU.app";
  testing::write_private(data() / platform::deployment::kBindingPath, *respelled.encode());
  auto again = install(v1, false, false);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(text(*again, "installation_id"), bound.installation_id);
}

TEST_F(InstallRun, AFailedCopyLeavesTheInstallationForReconciliation) {
  ASSERT_TRUE(install(package("v1"), false, false));
  control::install::Tools tools;
  // /bin/false always exits with a failure, so the run breaks off at the copy, after the journal
  // and the binding have been changed.
  tools.copier = pi::Copier("/bin/false", std::chrono::seconds(10));
  std::vector<std::string> steps;
  // Captures the local vector by reference; `steps` is declared first and outlives the run that
  // fills it.
  tools.cutover.observer = [&steps](std::string_view step) { steps.emplace_back(step); };
  auto failed = install(package("v2", "build-2"), false, false, std::move(tools));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, pi::kCopyFailed);
  // No step follows "copying", and the phases below agree with it: the journal stays at copying
  // and the binding at changing, the pair that reconciliation picks up from.
  EXPECT_EQ(steps, (std::vector<std::string>{"staging", "binding_changing", "copying"}));
  EXPECT_EQ(journal_phase(), "copying");
  EXPECT_EQ(binding().phase, "changing");

  // Even a different, intact package with a working copier is turned away while the earlier run is
  // unfinished.
  auto next = install(package("v3", "build-3"), false, false);
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().message, pi::kIncomplete);
}

TEST_F(InstallRun, ALegacyLoginItemTooLargeForTheJournalStopsBeforeAnyChange) {
  // Ten journal bytes per item byte: 20,000 bytes cannot be journalled.
  const std::string item = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                           std::string(20000, ' ') +
                           "\t<key>Label</key>\n\t<string>TOVU</string>\n"
                           "\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>" +
                           (target() / "Contents/MacOS/tovu-desktop").string() +
                           "</string>\n\t</array>\n\t<key>RunAtLoad</key>\n\t<true/>\n</dict>\n</plist>\n";
  testing::write_file(home() / pi::kLegacyAgentPath, item);
  // Shows first that the item is recognised as belonging to this target. Otherwise the run might
  // have ignored it, and the refusal would say nothing about its size.
  auto found = pi::legacy_agent(home(), target());
  ASSERT_TRUE(found && *found) << (found ? "none" : found.error().message);

  auto refused = install(package("v1"), false, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, pi::kCannotEncodeJournal);
  // Neither binding, journal nor target may exist and the login item must be unchanged, so the
  // size has to be found out before the first write.
  EXPECT_FALSE(fs::exists(data() / platform::deployment::kBindingPath));
  EXPECT_FALSE(fs::exists(data() / pi::kJournalPath));
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_EQ(testing::read_file(home() / pi::kLegacyAgentPath), item);
}

// The file name of the parent's executable of the process running
// `program`; empty when none runs it.
std::string parent_program(const fs::path& program) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    // Entries of /proc that are not processes, and processes whose link cannot be read, set
    // `error` and are passed over. The next readable link clears it again.
    if (error || exe != program) continue;
    const std::string stat = testing::read_file(entry.path() / "stat");
    // The process name stands in parentheses and may itself contain one, so the last ")" marks its
    // end.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // ") S PPID ..."
    const std::string ppid = stat.substr(close + 4, stat.find(' ', close + 4) - close - 4);
    return fs::read_symlink(fs::path("/proc") / ppid / "exe", error).filename().string();
  }
  return {};
}

// The first word of each call the launchctl wrapper in `dir` recorded.
std::string launchctl_verbs(const fs::path& dir) {
  std::string verbs;
  std::istringstream lines(testing::launchctl_calls(dir));
  // "bootout gui/501/x" becomes "bootout". A line without a space is kept whole, because substr
  // then receives npos as its length.
  for (std::string line; std::getline(lines, line);) verbs += line.substr(0, line.find(' ')) + "\n";
  return verbs;
}

TEST_F(InstallRun, SupervisedInstallationsRunUnderTheSupervisorAndUnloadThroughTheFallback) {
  auto first = install(package("v1"), true);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->find("supervised")->as_bool(), true);
  EXPECT_EQ(first->find("service")->find("supervised")->as_bool(), true);
  auto definition = platform::supervisor_managed::bytes(binding());
  ASSERT_TRUE(definition);
  EXPECT_EQ(testing::read_file(data() / platform::supervisor_managed::kAgentPath), *definition);
  auto listed = platform::supervisor::request({"print", platform::supervisor_managed::target(binding())});
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->status, 0) << listed->output;

  // The supervisor being the parent process shows that the service was launched by it and not
  // directly by the installer.
  EXPECT_EQ(parent_program(target() / "Contents/MacOS/tovu-service"), "tovu-supervisor");
  const fs::path login_item = home() / "Library/LaunchAgents" / platform::supervisor_managed::kLoginItemName;
  // The configuration still says autostart = false, so a supervised installation alone does not
  // publish a login item.
  EXPECT_FALSE(fs::exists(login_item));

  // The managed login item follows the configuration's autostart.
  std::string config = testing::read_file(data() / "config.toml");
  const auto at = config.find("autostart = false");
  ASSERT_NE(at, std::string::npos) << config;
  config.replace(at, 17, "autostart = true");
  // Written before the second run, because that run reads the preference and publishes the login
  // item checked at the end.
  testing::write_file(data() / "config.toml", config);

  // The old job's unload: bootout fails, bootstrap, bootout; --no-start
  // leaves no job loaded.
  platform::supervisor_managed::System wrapper(testing::write_launchctl_wrapper(dir_.path()), std::chrono::seconds(60));
  control::install::Tools tools;
  tools.cutover.controller = &wrapper;
  auto again = install(package("v2", "build-2"), true, false, std::move(tools));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->find("service"), nullptr);
  const std::string calls = launchctl_verbs(dir_.path());
  // Only the beginning is fixed: these three calls unload the old job, and others may follow them.
  EXPECT_TRUE(calls.starts_with("bootout\nbootstrap\nbootout\n")) << calls;
  // Asks the supervisor itself and not the wrapper, so the answer is the real state and not what
  // the recorded calls suggest.
  auto after = platform::supervisor::request({"print", platform::supervisor_managed::target(binding())});
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_NE(after->status, 0) << after->output;
  // Computed again, since the binding has changed with the upgrade; the login item must carry the
  // new definition.
  auto published = platform::supervisor_managed::bytes(binding());
  ASSERT_TRUE(published);
  EXPECT_EQ(testing::read_file(login_item), *published);
}

}  // namespace
}  // namespace tovu
