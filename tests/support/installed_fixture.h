// An installed service for tests: a sealed development package holding the
// build's programs, bound to a prepared data directory.
#ifndef TOVU_TESTS_SUPPORT_INSTALLED_FIXTURE_H_
#define TOVU_TESTS_SUPPORT_INSTALLED_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/deployment/deployment.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "storage/replay_fence/fence.h"
#include "support/package_fixture.h"
#include "support/program.h"

namespace tovu::testing {

// A development installation of the build's service at `data_dir`: a
// package whose service and tovu are the built programs, and the data
// directory prepared for it (database with its fence, receipt and binding
// naming it).
inline platform::deployment::Binding install(const std::filesystem::path& root,
                                             const std::filesystem::path& data_dir, bool supervised,
                                             const std::filesystem::path& gui_record = "/dev/null") {
  const auto app = root / "TOVU.app";
  testing::make_bundle(app, testing::program_path("tovu-service"), gui_record, std::nullopt,
                       testing::program_path("tovu"));
  auto binding = testing::bind(root, data_dir, app, supervised, false);
  auto database = testing::open_database(data_dir / "tovu.sqlite");
  auto state = database.call_blocking([](storage::db::Connection& c) -> Result<storage::replay_fence::FenceRecord> {
    if (auto installed = storage::replay_fence::install(c); !installed) return fail(installed.error());
    return storage::replay_fence::state(c);
  });
  testing::close_database(database);
  EXPECT_TRUE(state.has_value());
  testing::write_private(data_dir / "control/replay-fence.json", *state->encode());
  storage::recovery::Receipt receipt;
  receipt.phase = "ready";
  receipt.database_id = state->database_id;
  receipt.backup = root / "backup.sqlite";
  testing::write_private(data_dir / storage::recovery::kReceiptPath, *receipt.encode());
  binding.database_id = state->database_id;
  testing::write_private(data_dir / platform::deployment::kBindingPath, *binding.encode());
  return binding;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_INSTALLED_FIXTURE_H_
