// The kill-point matrix under the development policy: an upgrade v1 -> v2
// killed at each step its observer reports (SIGKILL, as a crash or a power
// cut would end it), then the built `tovu`'s `service reconcile-install`,
// must end as an uninterrupted upgrade ends. The list of points is the
// observer's calls in an uninterrupted run, so it follows the driver. The
// points around the old job's unload run once more with a supervised
// installation. A kill inside the preparation, before the first journal
// write, is not the reconciliation's to repair: the next `service install`
// prepares again.
//
// The upgrade runs in a child: this program started again with only its
// disabled child test selected. The driver then runs in a fresh process of
// its own (no threads or runtime of the parent test), and nothing of the
// shipped `tovu` is changed for the test. The copier runs in its own process
// group; whatever is left of it after the kill is killed too.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/install/install_home.h"
#include "control/install_run.h"
#include "platform/deployment/binding.h"
#include "platform/deployment/deployment.h"
#include "platform/install/app_target.h"
#include "platform/install/journal.h"
#include "platform/install/reconcile.h"
#include "platform/install/status.h"
#include "platform/package/seal.h"
#include "storage/recovery/receipt.h"
#include "storage/recovery/recovery.h"
#include "storage/replay_fence/fence_record.h"
#include "support/install_journal.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;
namespace pi = platform::install;

constexpr const char* kKillAt = "TOVU_TEST_KILL_AT";
constexpr const char* kStepsFile = "TOVU_TEST_KILL_STEPS";
constexpr const char* kPackage = "TOVU_TEST_KILL_PACKAGE";
constexpr const char* kSupervised = "TOVU_TEST_KILL_SUPERVISED";

// The child: upgrades to the package it is given, writing each observed
// step to the steps file before it kills itself at the one it is told.
TEST(DISABLED_KillPointChild, Upgrades) {
  const char* kill_at = std::getenv(kKillAt);
  const char* steps_file = std::getenv(kStepsFile);
  const char* package = std::getenv(kPackage);
  const char* home = std::getenv("HOME");
  if (!kill_at || !steps_file || !package || !home) GTEST_SKIP() << "run only by the kill-point matrix";
  const std::string kill_step = kill_at;
  const std::string steps_path = steps_file;
  control::install::Tools tools;
  tools.inspector.deadline = std::chrono::seconds(120);
  tools.cutover.archive.inspector.deadline = std::chrono::seconds(120);
  tools.cutover.observer = [kill_step, steps_path](std::string_view step) {
    {
      std::ofstream steps(steps_path, std::ios::app);
      steps << step << '\n';
    }
    if (step == kill_step) ::raise(SIGKILL);
  };
  const fs::path base(home);
  platform::install::Request request{.home = base,
                                     .data_dir = base / "fixture",
                                     .package = package,
                                     .target = base / "Applications/TOVU.app",
                                     .development = true,
                                     .supervised = std::getenv(kSupervised) != nullptr,
                                     .workers = false,
                                     .start = false};
  auto upgraded = runtime::block_on(control::install::run(std::move(request), std::move(tools)));
  ASSERT_TRUE(upgraded) << upgraded.error().message;
}

// Each slice of the matrix is its own test, to keep each within the
// suite's time limit in a sanitizer build.
constexpr int kSlices = 4;
constexpr const char* kAroundUnload[] = {"binding_changing", "unloaded", "copying"};

class KillPoints : public testing::InstallHome, public ::testing::WithParamInterface<int> {
 protected:
  fs::path snapshot() const { return dir_.path() / "snapshot"; }
  fs::path steps_file() const { return dir_.path() / "steps"; }

  static process::Outcome run(process::Command command, std::chrono::seconds deadline) {
    command.output = process::Capture{.limit = 1 << 20};
    command.error = process::Capture{.limit = 1 << 20};
    auto outcome = process::run(command, deadline);
    EXPECT_TRUE(outcome.has_value());
    return outcome ? *outcome : process::Outcome{};
  }

  static void copy_tree(const fs::path& from, const fs::path& to) {
    process::Command copy{.program = "/bin/cp", .arguments = {"-a", "--no-target-directory", "--", from.string(), to.string()}};
    ASSERT_EQ(run(std::move(copy), std::chrono::seconds(120)).exit.code, 0) << from << " -> " << to;
  }

  process::Outcome service(std::vector<std::string> words) const {
    words.insert(words.begin(), {"--data-dir", data().string(), "service"});
    const process::Environment environment = {
        {"PATH", "/usr/bin:/bin"}, {"HOME", home().string()}, {"XDG_RUNTIME_DIR", dir_.path().string()}};
    return testing::run_tovu(std::move(words), {}, environment, testing::program_path("tovu"),
                             std::chrono::seconds(300));
  }

  // The child that installs `package`, killing itself at `step` ("" for
  // none).
  process::Command child(const fs::path& package, const std::string& step, bool supervised = false) const {
    process::Command child{.arguments = {"--gtest_also_run_disabled_tests",
                                         "--gtest_filter=DISABLED_KillPointChild.Upgrades"},
                           .environment = {{"PATH", "/usr/bin:/bin"},
                                           {"HOME", home().string()},
                                           {"XDG_RUNTIME_DIR", dir_.path().string()},
                                           {kKillAt, step},
                                           {kStepsFile, steps_file().string()},
                                           {kPackage, package.string()}}};
    if (const char* binary = std::getenv("TOVU_TEST_BINARY_DIR"))
      child.environment.emplace_back("TOVU_TEST_BINARY_DIR", binary);
    if (supervised) child.environment.emplace_back(kSupervised, "1");
    child.program = fs::read_symlink("/proc/self/exe");
    return child;
  }

  // Runs the child upgrade, killed at `step` ("" for none); returns the
  // steps it observed.
  std::vector<std::string> upgrade(const fs::path& package, const std::string& step, bool supervised = false) {
    fs::remove(steps_file());
    const auto outcome = run(child(package, step, supervised), std::chrono::seconds(400));
    if (step.empty())
      EXPECT_EQ(outcome.exit.code, 0) << outcome.output << outcome.error;
    else
      EXPECT_EQ(outcome.exit.signal, SIGKILL) << outcome.output << outcome.error;
    kill_left_copier();
    std::vector<std::string> steps;
    std::ifstream in(steps_file());
    for (std::string line; std::getline(in, line);) steps.push_back(line);
    return steps;
  }

  // A copier still running from the killed child (its arguments name this
  // test's directory) is killed with its process group.
  void kill_left_copier() const {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream cmdline(entry.path() / "cmdline");
      std::stringstream text;
      text << cmdline.rdbuf();
      const std::string words = text.str();
      if (!words.starts_with(std::string("/bin/cp") + '\0') || words.find(dir_.path().string()) == std::string::npos)
        continue;
      const pid_t group = ::getpgid(std::stoi(pid));
      if (group > 0) ::killpg(group, SIGKILL);
    }
  }

  // Reconciles, then checks what an uninterrupted upgrade leaves: v2 at
  // the target, binding and journal ready under the same installation, v1
  // archived and nothing moved aside beside the target, the service
  // answering.
  void expect_upgraded(const std::string& id, const std::string& v1_hash, const std::string& v2_hash) {
    auto reconciled = service({"reconcile-install"});
    ASSERT_EQ(reconciled.exit.code, 0) << reconciled.error;
    EXPECT_EQ(code_hash(target()), v2_hash);
    const auto bound = binding();
    EXPECT_EQ(bound.phase, "ready");
    EXPECT_EQ(bound.installation_id, id);
    EXPECT_EQ(bound.build_id, "build-2");
    auto journal = pi::read_journal(data());
    ASSERT_TRUE(journal && *journal);
    EXPECT_EQ((*journal)->phase, pi::kReady);
    EXPECT_EQ((*journal)->new_binding.installation_id, id);
    std::vector<std::string> archived;
    const fs::path archives = target().parent_path() / ".tovu-archives.noindex";
    if (fs::exists(archives))
      for (const auto& entry : fs::directory_iterator(archives)) archived.push_back(code_hash(entry.path()));
    EXPECT_EQ(archived, std::vector<std::string>{v1_hash});
    for (const auto& entry : fs::directory_iterator(target().parent_path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with("TOVU.previous-")) << entry.path();
    auto status = service({"status"});
    EXPECT_EQ(status.exit.code, 0) << status.error;
  }

  std::string code_hash(const fs::path& app) const {
    auto seal = platform::package::read_seal(app);
    return seal ? seal->code_hash : std::string();
  }
};

TEST_P(KillPoints, AnUpgradeKilledAtEachPointIsFinishedByReconciliation) {
  const fs::path v1 = testing::program_package(dir_.path() / "v1/TOVU.app", "build-1");
  const fs::path v2 = testing::program_package(dir_.path() / "v2/TOVU.app", "build-2");
  auto installed = install(v1, false, false);
  ASSERT_TRUE(installed) << installed.error().message;
  const std::string id = binding().installation_id;
  copy_tree(home(), snapshot());
  const std::string v1_hash = code_hash(v1);
  const std::string v2_hash = code_hash(v2);

  // The uninterrupted upgrade lists the points.
  const std::vector<std::string> points = upgrade(v2, "");
  ASSERT_FALSE(points.empty());
  const std::size_t per_slice = (points.size() + kSlices - 1) / kSlices;
  const std::size_t first = GetParam() * per_slice;
  const std::size_t last = std::min(points.size(), first + per_slice);

  std::vector<std::string> cases = {""};
  for (std::size_t i = first; i < last; ++i) cases.push_back(points[i]);
  bool restore = false;
  for (const std::string& point : cases) {
    SCOPED_TRACE(point.empty() ? std::string("uninterrupted") : "killed at " + point);
    if (restore) {
      fs::remove_all(home());
      copy_tree(snapshot(), home());
      const auto observed = upgrade(v2, point);
      ASSERT_FALSE(observed.empty());
      EXPECT_EQ(observed.back(), point);
    }
    restore = true;

    expect_upgraded(id, v1_hash, v2_hash);
    ASSERT_EQ(service({"stop"}).exit.code, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, KillPoints, ::testing::Range(0, kSlices));

// The points around the old job's unload, once more with a supervised
// installation that was running: each from a fresh installation.
class SupervisedKillPoints : public KillPoints {};

TEST_P(SupervisedKillPoints, AnUpgradeKilledAroundTheUnloadIsFinishedByReconciliation) {
  const std::string point = kAroundUnload[GetParam()];
  const fs::path v1 = testing::program_package(dir_.path() / "v1/TOVU.app", "build-1");
  const fs::path v2 = testing::program_package(dir_.path() / "v2/TOVU.app", "build-2");
  auto installed = install(v1, true, true);
  ASSERT_TRUE(installed) << installed.error().message;
  const std::string id = binding().installation_id;
  const auto observed = upgrade(v2, point, true);
  ASSERT_FALSE(observed.empty());
  EXPECT_EQ(observed.back(), point);
  expect_upgraded(id, code_hash(v1), code_hash(v2));
  EXPECT_TRUE(binding().supervised);
}

INSTANTIATE_TEST_SUITE_P(Points, SupervisedKillPoints, ::testing::Range(0, 3));

// A kill inside the preparation, before the first journal write: the
// receipt says "preparing", so the service and the reconciliation refuse
// the data directory and leave it as it is; the next `service install`
// prepares it again and ends as an uninterrupted installation.
//
// Where the child is killed: once the receipt reads "preparing" (the
// preparation's first write), or once the replay fence was written again
// as well (the database work done, the database still open; the receipt
// "ready" is all that is left); or once the preparation is complete, before
// the first journal write.
enum class KillAt { first_write, fence_written, prepared };

struct PreparationCase {
  const char* name;
  bool upgrade;     // of a ready v1 installation to v2, else a first installation of v1
  bool supervised;  // v1 supervised and running, and so the upgrade
  KillAt at;
};

constexpr PreparationCase kPreparationCases[] = {
    {"Upgrade", true, false, KillAt::first_write},
    {"UpgradeWithItsFenceWritten", true, false, KillAt::fence_written},
    {"SupervisedUpgrade", true, true, KillAt::first_write},
    {"FirstInstallation", false, false, KillAt::first_write},
    {"FirstInstallationWithItsFenceWritten", false, false, KillAt::fence_written},
};

class PreparationKill : public KillPoints {
 protected:
  std::string receipt_phase() const {
    auto receipt = storage::recovery::Receipt::decode(testing::read_file(data() / storage::recovery::kReceiptPath));
    return receipt ? receipt->phase : std::string();
  }

  // What a refused command leaves as it was: receipt, journal and binding
  // byte for byte, the names beside the target (but the installer's lock
  // file) and the target's package.
  struct Installation {
    std::string receipt, journal, binding, target;
    std::vector<std::string> beside;
  };
  Installation installation() const {
    Installation now{testing::read_file(data() / storage::recovery::kReceiptPath),
                     testing::read_file(data() / pi::kJournalPath),
                     testing::read_file(data() / platform::deployment::kBindingPath), code_hash(target()), {}};
    for (const auto& entry : fs::directory_iterator(target().parent_path()))
      if (entry.path().filename() != pi::kLockName) now.beside.push_back(entry.path().filename().string());
    std::sort(now.beside.begin(), now.beside.end());
    return now;
  }
  static void expect_same(const Installation& now, const Installation& before) {
    EXPECT_EQ(now.receipt, before.receipt);
    EXPECT_EQ(now.journal, before.journal);
    EXPECT_EQ(now.binding, before.binding);
    EXPECT_EQ(now.target, before.target);
    EXPECT_EQ(now.beside, before.beside);
  }

  // When and as what `path` was last written ({0, 0} when absent).
  static std::pair<ino_t, std::int64_t> stamp(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {0, 0};
    return {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  }

  // Runs the child installing `package` and kills it at `at`; true when the
  // kill landed there (the receipt still reads "preparing", or reads "ready"
  // beside the journal as it was), false when the child got past it first.
  bool kill_in_preparation(const fs::path& package, bool supervised, KillAt at) {
    const fs::path log = dir_.path() / "child.log";
    const fs::path fence = data() / storage::replay_fence::kFencePath;
    const fs::path receipt = data() / storage::recovery::kReceiptPath;
    process::Command command = child(package, "", supervised);
    command.output = process::AppendToFile{log};
    command.error = process::AppendToFile{log};
    const auto fence_before = stamp(fence);
    const auto receipt_before = stamp(receipt);
    const std::string journal_before = testing::read_file(data() / pi::kJournalPath);
    const auto landed = [&] {
      if (at != KillAt::prepared) return receipt_phase() == storage::recovery::kPhasePreparing;
      return stamp(receipt) != receipt_before && receipt_phase() == storage::recovery::kPhaseReady &&
             testing::read_file(data() / pi::kJournalPath) == journal_before;
    };
    auto started = process::spawn(command);
    if (!started) {
      ADD_FAILURE() << started.error().message;
      return false;
    }
    const auto deadline = process::Clock::now() + std::chrono::seconds(400);
    while (process::Clock::now() < deadline) {
      const bool fenced = at != KillAt::fence_written || stamp(fence) != fence_before;
      if (fenced && landed()) {
        started->kill();
        return landed();
      }
      // Past the preparation without the kill: no need to wait for the rest.
      if (at != KillAt::prepared && stamp(receipt) != receipt_before &&
          receipt_phase() == storage::recovery::kPhaseReady)
        break;
      auto ended = started->try_wait();
      if (!ended || *ended) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    started->kill();
    std::cerr << "the installer got past its kill point unkilled:\n" << testing::read_file(log);
    return false;
  }
};

TEST_P(PreparationKill, IsRefusedUntilTheNextInstallPreparesAgain) {
  const PreparationCase& c = kPreparationCases[GetParam()];
  const fs::path v1 = testing::program_package(dir_.path() / "v1/TOVU.app", "build-1");
  const fs::path v2 = testing::program_package(dir_.path() / "v2/TOVU.app", "build-2");
  std::string id;
  if (c.upgrade) {
    auto installed = install(v1, c.supervised, c.supervised);
    ASSERT_TRUE(installed) << installed.error().message;
    id = binding().installation_id;
  }
  const Installation before = installation();
  const fs::path package = c.upgrade ? v2 : v1;

  // The last kill point leaves the child a few milliseconds: a kill that
  // came too late is tried again from the state before it.
  const int attempts = c.at == KillAt::fence_written ? 3 : 1;
  if (attempts > 1) copy_tree(home(), snapshot());
  bool inside = false;
  for (int attempt = 0; attempt < attempts && !inside; ++attempt) {
    if (attempt > 0) {
      fs::remove_all(home());
      copy_tree(snapshot(), home());
    }
    inside = kill_in_preparation(package, c.supervised, c.at);
  }
  ASSERT_TRUE(inside) << "no kill landed inside the preparation";
  Installation killed = installation();
  EXPECT_NE(killed.receipt, before.receipt);
  killed.receipt = before.receipt;
  expect_same(killed, before);
  const Installation preparing = installation();

  // The gates refuse the receipt: the service's start and the storage's.
  auto valid = storage::recovery::validate(data());
  ASSERT_FALSE(valid);
  EXPECT_EQ(valid.error().message, storage::recovery::kPreparationIncomplete);
  if (c.upgrade) {
    auto loaded = platform::deployment::load(data());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, platform::deployment::kReceiptInvalid);
  }
  // An upgrade's start is refused by the binding's gate before anything
  // runs; a data directory without a binding is started with the build's
  // service, which refuses it at its own gate.
  std::vector<std::string> start_words = {"start"};
  if (!c.upgrade) {
    fs::create_directories(dir_.path() / "resources");
    start_words.insert(start_words.end(), {"--resources", (dir_.path() / "resources").string(), "--service-binary",
                                           testing::program_path("tovu-service"), "--no-workers"});
  }
  auto start = service(start_words);
  EXPECT_EQ(start.exit.code, 1);
  if (c.upgrade) {
    EXPECT_EQ(start.error, "TOVU: " + std::string(platform::deployment::kReceiptInvalid) + "\n");
  } else {
    EXPECT_EQ(start.error, "TOVU: Service exited before ready (code 1); inspect its private logs\n");
    const std::string log = testing::read_file(data() / "logs/service-process.log");
    EXPECT_NE(log.find(storage::recovery::kPreparationIncomplete), std::string::npos) << log;
  }
  EXPECT_NE(service({"status"}).exit.code, 0);
  auto status = service({"installation-status"});
  EXPECT_EQ(status.exit.code, 1);
  EXPECT_EQ(status.error,
            "TOVU: " + std::string(c.upgrade ? platform::deployment::kReceiptInvalid : pi::kNoBinding) + "\n");

  // The reconciliation does not repair it and changes nothing.
  auto reconciled = service({"reconcile-install"});
  EXPECT_EQ(reconciled.exit.code, 1);
  EXPECT_EQ(reconciled.error,
            "TOVU: " + std::string(c.upgrade ? storage::recovery::kPreparationIncomplete : pi::kNoJournal) + "\n");
  expect_same(installation(), preparing);

  // The next install prepares the data directory again and finishes.
  std::vector<std::string> install_words = {"install", "--allow-development-package", "--package", package.string(),
                                             "--target-app", target().string(), "--no-workers"};
  if (!c.supervised) install_words.push_back("--no-supervisor");
  auto installed = service(install_words);
  ASSERT_EQ(installed.exit.code, 0) << installed.error;
  EXPECT_EQ(receipt_phase(), storage::recovery::kPhaseReady);
  status = service({"status"});
  EXPECT_EQ(status.exit.code, 0) << status.error;
  if (c.upgrade) {
    // The reconciliation (of a stopped service) then has nothing left to do.
    ASSERT_EQ(service({"stop"}).exit.code, 0);
    expect_upgraded(id, code_hash(v1), code_hash(v2));
    EXPECT_EQ(binding().supervised, c.supervised);
  } else {
    const auto bound = binding();
    EXPECT_EQ(bound.phase, "ready");
    EXPECT_EQ(bound.build_id, "build-1");
    auto journal = pi::read_journal(data());
    ASSERT_TRUE(journal && *journal);
    EXPECT_EQ((*journal)->phase, pi::kReady);
    EXPECT_EQ((*journal)->new_binding.installation_id, bound.installation_id);
    EXPECT_EQ(code_hash(target()), code_hash(v1));
    EXPECT_FALSE(fs::exists(target().parent_path() / ".tovu-archives.noindex"));
  }
  EXPECT_TRUE(storage::recovery::validate(data()));
}

// Killed once the preparation is complete, before the first journal
// write: nothing of the installation changed, so the old one starts, the
// reconciliation has nothing left to do, and the next install finishes.
class PreparedKill : public PreparationKill {};

TEST_F(PreparedKill, LeavesTheOldInstallationWhichTheNextInstallUpgrades) {
  const fs::path v1 = testing::program_package(dir_.path() / "v1/TOVU.app", "build-1");
  const fs::path v2 = testing::program_package(dir_.path() / "v2/TOVU.app", "build-2");
  auto installed = install(v1, false, false);
  ASSERT_TRUE(installed) << installed.error().message;
  const std::string id = binding().installation_id;
  const Installation before = installation();

  ASSERT_TRUE(kill_in_preparation(v2, false, KillAt::prepared)) << "the kill did not land before the journal";
  Installation killed = installation();
  EXPECT_NE(killed.receipt, before.receipt);
  killed.receipt = before.receipt;
  expect_same(killed, before);
  ASSERT_TRUE(storage::recovery::validate(data()));
  ASSERT_TRUE(platform::deployment::load(data()));

  auto reconciled = service({"reconcile-install"});
  ASSERT_EQ(reconciled.exit.code, 0) << reconciled.error;
  auto result = json::parse(reconciled.output);
  ASSERT_TRUE(result.has_value()) << reconciled.output;
  EXPECT_EQ(testing::text(*result, "installation_id"), id);
  EXPECT_EQ(*result->find("already_reconciled"), json::Value(true));
  EXPECT_EQ(code_hash(target()), code_hash(v1));
  auto status = service({"status"});
  EXPECT_EQ(status.exit.code, 0) << status.error;

  auto upgraded = service({"install", "--allow-development-package", "--package", v2.string(), "--target-app",
                           target().string(), "--no-workers", "--no-supervisor"});
  ASSERT_EQ(upgraded.exit.code, 0) << upgraded.error;
  ASSERT_EQ(service({"stop"}).exit.code, 0);
  expect_upgraded(id, code_hash(v1), code_hash(v2));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreparationKill, ::testing::Range(0, static_cast<int>(std::size(kPreparationCases))),
                         [](const ::testing::TestParamInfo<int>& info) { return kPreparationCases[info.param].name; });

}  // namespace
}  // namespace tovu
