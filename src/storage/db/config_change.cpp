/*
 * Takes the checkpoint that a configuration write starts from, and puts the files back from it and
 * from the recorded undo data when the write fails.
 */
#include "storage/db/config_change.h"

#include <ranges>

#include "storage/env_file/store.h"

namespace tovu::storage::db {

Result<ConfigChange> ConfigChange::begin(config_file::SharedConfigFiles files) {
  auto checkpoint = files->checkpoint();
  if (!checkpoint) return fail(std::move(checkpoint.error()));
  return ConfigChange(std::move(files), std::move(*checkpoint));
}

void ConfigChange::take_back() {
  // A call that failed before config.toml was written leaves the checkpoint unused, so the file is
  // not written again needlessly.
  if (config_written_ && checkpoint_) {
    if (!files_->restore(std::move(*checkpoint_))) files_->set_index_diverged();
    checkpoint_.reset();
    config_written_ = false;
  }
  if (environment_) {
    if (!files_->env()->undo(*environment_)) files_->set_index_diverged();
    environment_.reset();
  }
  // The latest change first, so each one finds the bytes it wrote.
  for (auto& change : std::views::reverse(security_)) {
    if (!files_->restore_security(std::move(change))) files_->set_index_diverged();
  }
  security_.clear();
}

}  // namespace tovu::storage::db
