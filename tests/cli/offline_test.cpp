// The built `tovu`'s offline commands on a data directory that a real
// service child used: refused while the service runs, then preparing,
// reporting, backing up and migrating once it stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/digest.h"
#include "base/json/parse.h"
#include "instance.h"
#include "storage/db_fixture.h"
#include "support/service_process.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::run_tovu;

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

class CliOffline : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(resources()); }
  fs::path data() const { return dir_.path() / "d"; }
  fs::path resources() const { return dir_.path() / "r"; }

  void start(const fs::path& data_dir) {
    service_.emplace(std::vector<std::string>{"--data-dir", data_dir.string(), "--resources", resources().string(),
                                              "--background", "--no-workers"});
    ASSERT_TRUE(testing::eventually(
        [&] { return run_tovu({"--data-dir", data_dir.string(), "service", "status"}).exit.code == 0; }, 60s));
  }
  void stop(const fs::path& data_dir) {
    EXPECT_EQ(run_tovu({"--data-dir", data_dir.string(), "service", "stop"}).exit.code, 0);
    service_->wait();
    service_.reset();
  }
  // A command that succeeds prints its answer and nothing else: the
  // diagnostics of its storage calls go to the service log.
  json::Value answer(std::vector<std::string> args) {
    const auto outcome = run_tovu(std::move(args));
    EXPECT_EQ(outcome.exit.code, 0) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.output.ends_with("}\n")) << outcome.output;
    return parsed(outcome.output);
  }

  testing::ShortTempDir dir_;
  std::optional<testing::ServiceProcess> service_;
};

TEST_F(CliOffline, RefusedBesideTheServiceThenPreparedForItsNextStart) {
  start(data());
  const std::string d = data().string();
  struct Refusal {
    std::vector<std::string> args;
    const char* error;
  };
  const Refusal refusals[] = {
      {{"service", "prepare"}, "Executor is running; stop it before installation preparation"},
      {{"service", "reconcile"}, "Executor is running; stop it before installation preparation"},
      {{"service", "backup"}, "Executor is running; stop it before taking an offline backup"},
      {{"service", "recovery-status"}, "Executor is running; use service status for live health"},
      {{"service", "migrate", "--legacy-data-dir", d, "--data-dir", (dir_.path() / "t").string()},
       "Legacy executor is running; stop it before migration"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args = {"--data-dir", d};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const auto outcome = run_tovu(args);
    EXPECT_EQ(outcome.exit.code, 1) << r.args[1];
    EXPECT_EQ(outcome.error, std::string("TOVU: ") + r.error + "\n");
  }
  stop(data());

  const json::Value report = answer({"--data-dir", d, "service", "prepare"});
  const std::string id = *report.find("database_id")->as_string();
  EXPECT_EQ(*report.find("phase"), json::Value("ready"));
  EXPECT_EQ(*report.find("workers_started"), json::Value(false));
  const json::Value again = answer({"--data-dir", d, "service", "reconcile"});
  EXPECT_EQ(*again.find("database_id")->as_string(), id);
  EXPECT_NE(*again.find("backup"), *report.find("backup"));

  // The start gate lets the service in.
  start(data());
  stop(data());

  const json::Value receipt = answer({"--data-dir", d, "service", "recovery-status"});
  EXPECT_EQ(*receipt.find("phase"), json::Value("ready"));
  EXPECT_EQ(*receipt.find("database_id")->as_string(), id);

  const json::Value backup = answer({"--data-dir", d, "service", "backup"});
  ASSERT_EQ(backup.as_object()->size(), 1u);
  const fs::path made = *backup.find("backup")->as_string();
  const json::Value manifest = parsed(testing::read_file(made / "manifest.json"));
  for (const auto& [name, digest] : *manifest.find("files")->as_object()) {
    EXPECT_EQ(*digest.as_string(), digest::sha256_hex(testing::read_file(made / name))) << name;
  }
  EXPECT_TRUE(manifest.find("files")->find("control/owner.token"));
}

TEST_F(CliOffline, AMigratedTargetStartsAndHoldsTheLegacyDataset) {
  const fs::path legacy = dir_.path() / "l";
  const fs::path target = dir_.path() / "t";
  testing::write_old_database(legacy / "tovu.sqlite", "3");
  // The fixture's rows carry only what the schema upgrade looks at, not
  // whole records that a running service reads.
  testing::exec_file(legacy / "tovu.sqlite", "DELETE FROM sources;DELETE FROM jobs;DELETE FROM events");
  testing::write_file(legacy / "control/owner.token", std::string(40, 't'));

  const auto missing = run_tovu({"--data-dir", target.string(), "service", "migrate"});
  EXPECT_EQ(missing.error, "TOVU: Migration requires --legacy-data-dir\n");
  const json::Value report =
      answer({"--data-dir", target.string(), "service", "migrate", "--legacy-data-dir", legacy.string()});
  EXPECT_EQ(fs::path(*report.find("backup")->as_string()).parent_path(), legacy / "backups");

  start(target);
  EXPECT_FALSE(instance::acquire_lock(legacy));
  stop(target);
  EXPECT_TRUE(instance::acquire_lock(legacy));
}

}  // namespace
}  // namespace tovu
