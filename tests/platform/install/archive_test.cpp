/*
 * Runs the archiving of earlier applications against bundles in a temporary tree and checks the
 * JSON report, the directories on disk and the discovery log. The fixture points HOME into that
 * tree, builds an installed application and binds it; tests then add predecessors beside it. ran()
 * gives what archive::run returned as a string, and report_of() the text it should equal. Later
 * tests enter through archive_previous, archive::finish and Registrar instead.
 */
#include "platform/install/archive.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

#include "base/json/write.h"
#include "base/process/process.h"
#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

// kFirst sorts before kSecond, and the report is expected in that order although the test creates
// them the other way round.
constexpr const char* kFirst = "TOVU.previous-11111111-2222-4333-8444-555555555555.app";
constexpr const char* kSecond = "TOVU.previous-99999999-8888-4777-8666-555555555555.app";

class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() {
    const char* home = ::getenv("HOME");
    if (home != nullptr) saved_home_ = home;
    fs::create_directories(dir_.path() / "user");
    ::setenv("HOME", (dir_.path() / "user").c_str(), 1);
    testing::make_bundle(app());
    binding_ = testing::bind(dir_.path(), data(), app(), false, true);
  }
  ~ArchiveTest() override {
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
  }
  fs::path parent() const { return dir_.path() / "Applications"; }
  fs::path app() const { return parent() / "TOVU.app"; }
  fs::path data() const { return dir_.path() / "d"; }
  fs::path archive() const { return parent() / kArchiveName; }
  std::string registry() const {
    return testing::read_file(dir_.path() / "user/.local/state/tovu-lsregister/registry");
  }
  std::string ran() const {
    auto report = archive::run(binding_);
    return report ? json::write_compact(*report) : report.error().message;
  }
  // Builds the exact compact JSON for the named bundles, in the order given. With no names the
  // list is empty, but the archive directory and the two false flags are still there.
  std::string report_of(std::initializer_list<const char*> names) const {
    std::string archived;
    for (const char* name : names) {
      // The bundle is read wherever it stands now, so this works before the move and after it; the
      // paths in the text are the same in both cases.
      auto identity = package::identity(fs::exists(parent() / name) ? parent() / name : archive() / name);
      EXPECT_TRUE(identity.has_value()) << name;
      if (!identity) return "";
      if (!archived.empty()) archived += ",";
      archived += "{\"app\":\"" + (archive() / name).string() + "\",\"code_hash\":\"" + identity->code_hash +
                  "\",\"original\":\"" + (parent() / name).string() + "\"}";
    }
    return "{\"archive_directory\":\"" + archive().string() + "\",\"archived\":[" + archived +
           "],\"business_data_modified\":false,\"service_restarted\":false}";
  }
  testing::ShortTempDir dir_;
  std::optional<std::string> saved_home_;
  deployment::Binding binding_;
};

TEST_F(ArchiveTest, NamedPredecessorsMoveIntoTheArchiveOnceAndAreReportedAgain) {
  // A run with nothing to archive still creates the directory, with mode 0700 exactly, and
  // registers the installed application.
  EXPECT_EQ(ran(), report_of({}));
  struct stat info {};
  ASSERT_EQ(::stat(archive().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(registry(), "-f " + app().string() + "\n");

  testing::make_bundle(parent() / kSecond);
  testing::make_bundle(parent() / kFirst);
  // One name has a word where the UUID belongs and the other has text after .app; neither may
  // appear in the report.
  for (const char* ignored : {"TOVU.previous-latest.app", "TOVU.previous-11111111-2222-4333-8444-555555555555.app.old"})
    fs::create_directories(parent() / ignored);
  fs::remove(dir_.path() / "user/.local/state/tovu-lsregister/registry");

  // Taken while the bundles are still beside the application, so the code hashes predate the move
  // and equality shows that moving left them unchanged.
  const std::string expected = report_of({kFirst, kSecond});
  EXPECT_EQ(ran(), expected);
  EXPECT_FALSE(fs::exists(parent() / kFirst));
  EXPECT_TRUE(fs::exists(parent() / "TOVU.previous-latest.app"));
  // Each predecessor and its GUI application leave discovery before and after the move.
  const std::string log = registry();
  for (const fs::path& gone : {parent() / kFirst, archive() / kFirst, archive() / kFirst / package::kClientPath})
    EXPECT_NE(log.find("-u " + gone.string() + "\n"), std::string::npos) << gone;
  EXPECT_TRUE(log.ends_with("-f " + app().string() + "\n"));

  // Nothing is left to move this time, so the same report has to come from what already lies in
  // the archive.
  EXPECT_EQ(ran(), expected);
}

TEST_F(ArchiveTest, RefusalsLeaveThePredecessorInPlace) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string_view message;
  };
  // The second arrangement sets 0700 itself because building a bundle inside the archive also
  // creates that directory. With looser permissions the run could stop at kUnsafeArchive, as the
  // third case does with 0755, before the duplicate is noticed.
  const Case cases[] = {
      {"another team", [&] { testing::make_bundle(parent() / kFirst, std::nullopt, "/dev/null", "ABCDE12345"); },
       kPredecessorChanged},
      {"in both places",
       [&] {
         testing::make_bundle(parent() / kFirst);
         testing::make_bundle(archive() / kFirst);
         ::chmod(archive().c_str(), 0700);
       },
       kArchiveExists},
      {"open archive",
       [&] {
         testing::make_bundle(parent() / kFirst);
         fs::create_directories(archive());
         ::chmod(archive().c_str(), 0755);
       },
       kUnsafeArchive},
  };
  for (const Case& c : cases) {
    fs::remove_all(archive());
    fs::remove_all(parent() / kFirst);
    c.arrange();
    EXPECT_EQ(ran(), c.message) << c.name;
    EXPECT_TRUE(fs::exists(parent() / kFirst)) << c.name;
  }

  fs::remove_all(archive());
  // The overlap is refused in both directions: data inside the archive directory, then the archive
  // directory inside data.
  deployment::Binding overlapping = binding_;
  overlapping.data_dir = archive() / "data";
  EXPECT_EQ(archive::directory(overlapping).error().message, kArchiveOverlapsData);
  overlapping.data_dir = parent();
  EXPECT_EQ(archive::directory(overlapping).error().message, kArchiveOverlapsData);
}

TEST_F(ArchiveTest, APredecessorRunningFromInsideItsBundleStays) {
  // The bundle's service is a copy of sleep, so the process started below runs an executable that
  // lies inside the bundle.
  fs::copy_file("/bin/sleep", dir_.path() / "sleep");
  testing::make_bundle(parent() / kFirst, dir_.path() / "sleep");
  const fs::path copy = parent() / kFirst / package::kServicePath;
  process::Command sleeper{.program = copy, .arguments = {"30"}};
  auto child = process::spawn(sleeper);
  ASSERT_TRUE(child.has_value());
  // Waits up to about a second, 100 tries of 10 ms, until the running process is noticed; the loop
  // ends as soon as ensure_inactive returns an error. The sleep of 30 seconds outlasts it.
  for (int i = 0; i < 100 && archive::ensure_inactive(parent() / kFirst); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ran(), kPredecessorRunning);
  EXPECT_TRUE(fs::exists(parent() / kFirst));
  child->kill();
  EXPECT_TRUE(archive::ensure_inactive(parent() / kFirst).has_value());
}

TEST_F(ArchiveTest, TheActionWaitsForAFinishedInstallation) {
  Journal journal;
  journal.phase = std::string(kCopying);
  journal.new_binding = binding_;
  journal.new_binding.phase = "changing";
  ASSERT_TRUE(save(journal).has_value());
  auto refused = archive_previous(data());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, kFinishRecoveryFirst);
  // The journal's phase is all that differs between the two calls; new_binding keeps its phase
  // "changing" and the action is still allowed.
  journal.phase = std::string(kReady);
  ASSERT_TRUE(save(journal).has_value());
  auto done = archive_previous(data());
  ASSERT_TRUE(done.has_value()) << done.error().message;
  EXPECT_EQ(json::write_compact(*done), report_of({}));
}

TEST_F(ArchiveTest, FinishArchivesTheJournalsPredecessor) {
  testing::make_bundle(parent() / kFirst);
  Journal journal;
  journal.previous = parent() / kFirst;
  journal.new_binding = binding_;
  // previous names an existing bundle, but old_identity is unset. That counts as success with
  // nothing archived, and the bundle stays.
  auto none = archive::finish(journal);
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_EQ(*none, std::nullopt);
  EXPECT_TRUE(fs::exists(parent() / kFirst));

  journal.old_identity = *package::identity(parent() / kFirst);
  auto archived = archive::finish(journal);
  ASSERT_TRUE(archived.has_value()) << archived.error().message;
  EXPECT_EQ(*archived, archive() / kFirst);
  // The identity is still set here, so the path is what gets refused: its last component is "..",
  // not a bundle name.
  journal.previous = parent() / "..";
  EXPECT_EQ(archive::finish(journal).error().message, kInvalidPreviousPath);
}

TEST_F(ArchiveTest, DiscoveryUpdates) {
  const auto script = [&](const std::string& name, const std::string& body) {
    const fs::path path = dir_.path() / name;
    testing::write_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const fs::path unknown = parent() / kFirst;
  struct Case {
    const char* name;
    fs::path program;
    std::chrono::milliseconds deadline;
    Discovery mode;
    std::string message;
  };
  // A failing program still counts as done when unregistering if it reports -10814 for this very
  // path, even on stderr and padded with spaces. The same report fails a registration, and -10811
  // fails an unregistration. The hanging script uses exec, so sleep takes the shell's place and is
  // itself the process that meets the 200 ms deadline.
  const Case cases[] = {
      {"unknown", TOVU_LIBEXEC_DIR "/tovu-lsregister", std::chrono::seconds(5), Discovery::unregister_app, "ok"},
      {"unknown on stderr",
       script("stderr", "echo '  failed to scan " + unknown.string() + ": -10814  ' >&2; exit 1"),
       std::chrono::seconds(5), Discovery::unregister_app, "ok"},
      {"unknown when registering", TOVU_LIBEXEC_DIR "/tovu-lsregister", std::chrono::seconds(5),
       Discovery::register_app, "ok"},
      {"other failure", script("other", "echo 'failed to scan " + unknown.string() + ": -10811'; exit 1"),
       std::chrono::seconds(5), Discovery::unregister_app, std::string(kDiscoveryFailed)},
      {"not for registration", script("reg", "echo 'failed to scan " + unknown.string() + ": -10814'; exit 1"),
       std::chrono::seconds(5), Discovery::register_app, std::string(kDiscoveryFailed)},
      {"hangs", script("hang", "exec sleep 30"), std::chrono::milliseconds(200), Discovery::unregister_app,
       std::string(kDiscoveryIncomplete)},
      {"missing", dir_.path() / "none", std::chrono::seconds(5), Discovery::unregister_app,
       std::string(kCannotUpdateDiscovery)},
  };
  for (const Case& c : cases) {
    auto done = Registrar(c.program, c.deadline).refresh(unknown, c.mode);
    EXPECT_EQ(done ? "ok" : done.error().message, c.message) << c.name;
  }
}

}  // namespace
}  // namespace tovu::platform::install
