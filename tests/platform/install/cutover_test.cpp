/*
 * Drives finish() from a staged journal to an installed application and checks the result text,
 * the steps taken and the files left behind. The fixture puts the new bundle in the staging
 * directory, binds it, then points the binding at the target path. Tests adjust journal_ or the
 * tree first and call finished(), which returns the compact JSON or the error message.
 * tools_.observer collects step names in steps_, and ScriptedController takes the place of the
 * supervisor commands.
 */
#include "platform/install/cutover.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "base/json/write.h"
#include "platform/deployment/deployment.h"
#include "base/process/process.h"
#include "platform/install/launcher.h"
#include "platform/launch/launch.h"
#include "storage/db_fixture.h"
#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStaging = ".tovu-install-5f0c6a3e-2b1d-4c8e-9f7a-0d1e2f3a4b5c";
constexpr const char* kPrevious = "TOVU.previous-c3b2a190-8e7d-4f6c-a5b4-392817065f4e.app";

// Answers launchctl requests from a list of exit results, recording them.
class ScriptedController : public supervisor_managed::Controller {
 public:
  explicit ScriptedController(std::vector<bool> answers) : answers_(std::move(answers)) {}
  Result<bool> command(const std::vector<std::string>& arguments) override {
    calls.push_back(arguments.front());
    if (answers_.empty()) return true;
    // Copied into a plain bool before the erase. front() of a vector<bool> yields a proxy into the
    // vector, and holding that would read the wrong element afterwards.
    const bool answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }
  std::vector<std::string> calls;

 private:
  std::vector<bool> answers_;
};

class CutoverTest : public ::testing::Test {
 protected:
  CutoverTest() {
    const char* home = ::getenv("HOME");
    if (home != nullptr) saved_home_ = home;
    fs::create_directories(dir_.path() / "user");
    ::setenv("HOME", (dir_.path() / "user").c_str(), 1);
    // A different service program gives the staged bundle another code hash than the default
    // bundle from install_v1, so the upgrade test can tell them apart.
    fs::copy_file("/bin/true", dir_.path() / "v2-service");
    testing::make_bundle(stage(), dir_.path() / "v2-service");
    // The binding is taken from the bundle where it stands now. Below, app is set to the place it
    // will be published to and database_id to the one in the prepared receipt.
    auto binding = testing::bind(dir_.path(), data(), stage(), false, true);
    prepared_.write_receipt();
    binding.database_id = prepared_.receipt_.database_id;
    binding.app = app();
    binding.phase = "changing";
    EXPECT_TRUE(deployment::store(data(), binding).has_value());
    journal_.phase = std::string(kStaged);
    journal_.source = dir_.path() / "v2/TOVU.app";
    journal_.stage = stage();
    journal_.previous = parent() / kPrevious;
    journal_.backup = dir_.path() / "backup";
    journal_.new_binding = binding;
    tools_.observer = [this](std::string_view step) { steps_.emplace_back(step); };
  }
  ~CutoverTest() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
  }
  fs::path parent() const { return dir_.path() / "Applications"; }
  fs::path app() const { return parent() / "TOVU.app"; }
  fs::path stage() const { return parent() / kStaging / "TOVU.app"; }
  fs::path data() const { return prepared_.data_dir(); }
  // v1 at the target, recorded as the old application.
  void install_v1() {
    // The recorded identity is what lets finish() accept an application already at the target;
    // without it the run ends in kUnexpectedApplication.
    testing::make_bundle(app());
    journal_.old_identity = *package::identity(app());
  }
  std::string finished(bool start = true) {
    auto result = finish(journal_, start, tools_);
    return result ? json::write_compact(*result) : result.error().message;
  }
  // previous is raw JSON, so the caller passes either null or a path with its quotes included.
  std::string result_with(const std::string& previous) const {
    const auto& b = journal_.new_binding;
    return "{\"app\":\"" + app().string() + "\",\"backup\":\"" + journal_.backup.string() +
           "\",\"build_id\":\"build-1\",\"business_data_restored\":false,\"installation_id\":\"" +
           b.installation_id + "\",\"installed\":true,\"previous_app\":" + previous + ",\"supervised\":" +
           (b.supervised ? "true" : "false") + ",\"workers\":true}";
  }

  testing::ShortTempDir dir_;
  testing::PreparedDirectory prepared_;
  std::optional<std::string> saved_home_;
  Journal journal_;
  CutoverTools tools_;
  std::vector<std::string> steps_;
};

TEST_F(CutoverTest, AFirstInstallationPublishesTheStageAndCanBeRepeated) {
  const std::string expected = result_with("null");
  EXPECT_EQ(finished(), expected);
  EXPECT_EQ(steps_, (std::vector<std::string>{"new_moved", "new_published", "launch_written", "launcher_published",
                                              "ready", "binding_ready", "archived"}));
  EXPECT_FALSE(fs::exists(stage()));
  EXPECT_EQ(read_journal(data()).value()->phase, kReady);
  EXPECT_EQ(deployment::load(data()).value().phase, "ready");
  EXPECT_EQ(launch::read_spec(data()).value(), journal_.new_binding.spec());

  // The stage is gone now and the application is in place, so the second run skips the moves,
  // begins at launch_written and yields the same result.
  steps_.clear();
  EXPECT_EQ(finished(), expected);
  EXPECT_EQ(steps_.front(), "launch_written");
}

// The desktop's application list has one valid entry that runs the
// launcher of the installed application, after a first installation and a
// repeated cutover alike.
TEST_F(CutoverTest, TheApplicationListHoldsOneValidEntryForTheInstalledApplication) {
  const fs::path home = journal_.new_binding.login_home;
  const fs::path launcher = app() / package::kServicePath;
  auto entries = [&] {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(home / kLauncherFolder)) found.push_back(item.path().filename());
    return found;
  };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(entries(), (std::vector<std::string>{std::string(package::kIdentifier) + ".desktop"}));
    const std::string entry = testing::read_file(launcher_path(home));
    // A development installation's launcher is told the home it was
    // installed for.
    EXPECT_NE(entry.find("\nExec=/usr/bin/env HOME=" + home.string() + " " + launcher.string() + "\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nIcon=com.vantorq.tovu.release\n"), std::string::npos) << entry;
    process::Command validate{.program = "/usr/bin/desktop-file-validate",
                              .arguments = {launcher_path(home).string()},
                              .output = process::Capture{},
                              .error = process::Capture{}};
    auto checked = process::run(validate, std::chrono::seconds(20));
    // A failed ASSERT leaves just this lambda, and the test goes on with the next cutover.
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->exit.success()) << checked->output << checked->error;
    // Output must be empty as well, since a validator can print warnings and still exit with
    // success.
    EXPECT_EQ(checked->output + checked->error, "");
  };
  EXPECT_EQ(finished(), result_with("null"));
  check("first installation");
  EXPECT_EQ(finished(), result_with("null"));
  check("repeated cutover");
}

TEST_F(CutoverTest, AnUpgradeMovesTheOldApplicationAsideAndArchivesIt) {
  install_v1();
  // The old bundle keeps its name from journal_.previous, and the result reports its final place
  // in the archive rather than the one beside the application.
  const fs::path archived = parent() / kArchiveName / kPrevious;
  EXPECT_EQ(finished(), result_with("\"" + archived.string() + "\""));
  EXPECT_EQ(std::vector<std::string>(steps_.begin(), steps_.begin() + 4),
            (std::vector<std::string>{"old_moved", "old_saved", "new_moved", "new_published"}));
  EXPECT_EQ(package::identity(archived)->code_hash, journal_.old_identity->code_hash);
  EXPECT_EQ(package::identity(app())->code_hash, journal_.new_binding.code_hash);
}

TEST_F(CutoverTest, RefusalsMoveNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string_view message;
  };
  // The first two cases fail on the application at the target: one has no recorded identity, the
  // other a recorded hash of 64 letters that doesn't match. The third asks for login start while
  // supervised is false. In the last, the file on disk has one trailing space more than the
  // recorded bytes, and that is enough to be refused.
  const Case cases[] = {
      {"unexpected application", [&] { testing::make_bundle(app()); }, kUnexpectedApplication},
      {"changed application",
       [&] {
         install_v1();
         journal_.old_identity->code_hash = std::string(64, 'a');
       },
       kExistingChanged},
      {"login start without supervisor", [&] { journal_.login_enabled = true; }, kUnsupervisedLogin},
      {"edited legacy login item",
       [&] {
         const fs::path item = journal_.new_binding.login_home / kLegacyAgentPath;
         const std::string known =
             "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Label</key><string>TOVU</string>"
             "<key>ProgramArguments</key><array><string>" +
             (app() / "Contents/MacOS/tovu-desktop").string() +
             "</string></array><key>RunAtLoad</key><true/></dict></plist>\n";
         journal_.legacy_agent = LegacyAgent{item, known};
         testing::write_private(item, known + " ");
       },
       kLegacyChanged},
  };
  const Journal original = journal_;
  for (const Case& c : cases) {
    // Arranging a case changes both the journal and the tree, so both are reset. The stage must
    // already be back in its place here, or removing app() would delete the published copy of it.
    journal_ = original;
    fs::remove_all(app());
    c.arrange();
    EXPECT_EQ(finished(), c.message) << c.name;
    EXPECT_EQ(deployment::read(data()).value()->phase, "changing") << c.name;
    if (c.message != kUnsupervisedLogin && c.message != kLegacyChanged) {
      EXPECT_TRUE(fs::exists(stage())) << c.name;
    }
    // In the first two cases app() also holds a bundle, but the stage is still present; checking
    // for its absence keeps that other bundle from being renamed over it.
    if (fs::exists(app() / "Contents") && !fs::exists(stage())) {
      // The refusal came after the publication: put the stage back for the next case.
      fs::rename(app(), stage());
    }
  }
}

TEST_F(CutoverTest, ASupervisedInstallationWithoutStartUnloadsItsJobThroughTheFallback) {
  journal_.new_binding.supervised = true;
  // The first bootout fails, the bootstrap succeeds and the second bootout succeeds: a job that
  // can't be unloaded directly is loaded first and then unloaded.
  ScriptedController controller({false, true, true});
  tools_.controller = &controller;
  EXPECT_EQ(finished(false), result_with("null"));
  EXPECT_EQ(controller.calls, (std::vector<std::string>{"bootout", "bootstrap", "bootout"}));
  deployment::Binding ready = journal_.new_binding;
  ready.phase = "ready";
  EXPECT_EQ(testing::read_file(data() / supervisor_managed::kAgentPath), *supervisor_managed::bytes(ready));

  // Here the final bootout fails as well, so nothing confirms that the job is gone and unload
  // returns an error.
  ScriptedController refusing({false, true, false});
  EXPECT_EQ(supervisor_managed::unload(ready, refusing).error().message,
            "Supervisor unload was not confirmed; installation remains stopped");
  // unload needs the stored agent file to know the job, so removing it gives a different error
  // from a refused command.
  fs::remove(data() / supervisor_managed::kAgentPath);
  EXPECT_EQ(supervisor_managed::unload(ready, refusing).error().message,
            "Cannot identify the exact managed job for cutover");
}

}  // namespace
}  // namespace tovu::platform::install
