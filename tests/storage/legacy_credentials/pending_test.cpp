/*
 * Checks when a recorded legacy credential item still counts as pending, against a temporary
 * folder whose .env file and one launch variable supply values for some of the items. SetUp writes
 * the .env file before it opens the EnvStore on that folder. The test then passes the folder, the
 * store and a State record to item_pending and compares the answer per item key.
 */
#include "storage/legacy_credentials/pending.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tovu::storage::legacy_credentials {
namespace {

namespace fs = std::filesystem;

class ItemPending : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string; dir_
    // takes the finished name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tovu-legacy-pending-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / ".env") << "TOVU_SUMMARY_API_KEY=in-file\nTOVU_TARGET=moved\n";
    auto store = env_file::EnvStore::open(dir_, {{"TOVU_MAIL_P_PASSWORD", "launch"}}, {});
    ASSERT_TRUE(store);
    store_ = *store;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  std::shared_ptr<env_file::EnvStore> store_;
};

TEST_F(ItemPending, AnItemWaitsUntilItsDestinationHasAValue) {
  State record;
  record.items = {{"minimax", "pending"},      {"summary", "failed"},  {"mail:a", "attempting"},
                  {"mail:p", "pending"},       {"mail:t", "pending"},  {"mail:done", "migrated"},
                  {"identity:owner", "pending"}};
  record.targets = {{"mail:t", "TOVU_TARGET"}};
  const std::pair<std::string_view, bool> cases[] = {
      {"minimax", true},          // no value anywhere
      {"summary", false},         // the file has one
      {"mail:a", true},
      {"mail:p", false},          // the launch environment has one
      {"mail:t", false},          // its target has one
      {"mail:done", false},       // not waiting
      {"mail:absent", false},     // not in the record
      {"identity:owner", true},   // no profile file yet
  };
  for (const auto& [item, waits] : cases) EXPECT_EQ(item_pending(dir_, *store_, record, item), waits) << item;
  // The identity item depends on a file, not on a variable: with the same record the answer turns
  // from true to false once owner.bin exists.
  fs::create_directories(dir_ / "identity");
  std::ofstream(dir_ / "identity" / "owner.bin") << "TOVUFACE";
  EXPECT_FALSE(item_pending(dir_, *store_, record, "identity:owner"));
}

}  // namespace
}  // namespace tovu::storage::legacy_credentials
