// The storage call frame's variant for calls that change the configuration
// files together with the database: the files are written inside the open
// transaction, before the commit, and taken back when a later step or the
// commit fails.
//
//   auto change = ConfigChange::begin(files);        // the checkpoint
//   if (!change) return fail(change.error());
//   auto outcome = config_transaction(connection, *change, [&]() -> Result<T> {
//     ... database writes ...
//     if (auto saved = files->save_source(source); !saved) return fail(...);
//     change->wrote_config();
//     ...
//   });
//
// take_back undoes what the call recorded, in this order: config.toml (back
// to the checkpoint), the environment file (its undo record),
// security.json (its change). Each undo that fails sets the
// configuration-index latch and the later ones still run; the call answers
// its own first failure, never an undo's.
#ifndef TOVU_STORAGE_DB_CONFIG_CHANGE_H_
#define TOVU_STORAGE_DB_CONFIG_CHANGE_H_

#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/env_file/changes.h"

namespace tovu::storage::db {

class ConfigChange {
 public:
  // Takes the checkpoint of the files.
  static Result<ConfigChange> begin(config_file::SharedConfigFiles files);

  // config.toml was written by this call.
  void wrote_config() { config_written_ = true; }
  // The environment file was changed now (compare_change_with_undo).
  void wrote_environment(env_file::EnvUndo undo) { environment_ = std::move(undo); }
  // security.json was changed.
  void wrote_security(config_file::SecurityChange change) {
    security_.push_back(std::move(change));
  }

  void take_back();

 private:
  ConfigChange(config_file::SharedConfigFiles files, config_file::ConfigCheckpoint checkpoint)
      : files_(std::move(files)), checkpoint_(std::move(checkpoint)) {}

  config_file::SharedConfigFiles files_;
  std::optional<config_file::ConfigCheckpoint> checkpoint_;
  bool config_written_ = false;
  std::optional<env_file::EnvUndo> environment_;
  std::vector<config_file::SecurityChange> security_;
};

// `transaction` (connection.h) whose failure, of the work or of the
// commit, takes the recorded file changes back.
template <class F>
auto config_transaction(Connection& connection, ConfigChange& change, F&& work)
    -> decltype(work()) {
  auto outcome = transaction(connection, std::forward<F>(work));
  if (!outcome) change.take_back();
  return outcome;
}

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_CONFIG_CHANGE_H_
