// The kill-point matrix under the development policy: an upgrade v1 -> v2
// killed at each step its observer reports (SIGKILL, as a crash or a power
// cut would end it), then the built `tovu`'s `service reconcile-install`,
// must end as an uninterrupted upgrade ends. The list of points is the
// observer's calls in an uninterrupted run, so it follows the driver. The
// points around the old job's unload run once more with a supervised
// installation.
//
// The upgrade runs in a child: this program started again with only its
// disabled child test selected. The driver then runs in a fresh process of
// its own (no threads or runtime of the parent test), and nothing of the
// shipped `tovu` is changed for the test. The copier runs in its own process
// group; whatever is left of it after the kill is killed too.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/install/install_home.h"
#include "control/install_run.h"
#include "platform/install/journal.h"
#include "platform/package/seal.h"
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

  // Runs the child upgrade, killed at `step` ("" for none); returns the
  // steps it observed.
  std::vector<std::string> upgrade(const fs::path& package, const std::string& step, bool supervised = false) {
    fs::remove(steps_file());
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
    const auto outcome = run(std::move(child), std::chrono::seconds(400));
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

}  // namespace
}  // namespace tovu
