// The managed environment store: the one process-wide view of the provider
// secrets and settings overrides, in two layers.
//
// `process` holds the TOVU_ variables captured from the service's launch
// environment (storage::config::capture_process_overrides picks them); it
// never changes and always wins. Below it are the values of `.env` in the
// data directory, read once at `open` and changed afterwards only by the
// change operations here, so an edit made by hand while the service runs is
// seen at the next start (and refused when the service next changes that
// variable). Every lookup answers a copy, with the origin "process_env" or
// "env_file" where asked.
//
// Changes (all serialised by the save lock; lookups never wait for them):
// - compare_change_with_undo: write now, answer an undo record;
// - stage_change_with_companion: write the file now, publish the values
//   after the caller's database work committed (see changes.h);
// - set_value: write one value now (`EnvStore::set` with its keep-existing
//   flag is set_value with only_if_absent).
// Each reads the file again, refuses when the file's value of the variable
// is not the one in memory, rewrites the document for the variable, checks
// that the result reads back with exactly the new values and every other
// variable as before, and replaces the file only while it still holds the
// bytes read; when the in-memory update then fails (a broken values lock)
// the file is put back. No message carries a value or a line of the file.
//
// The store keeps the health of the data directory's files
// (storage/db/store_health.h): a write of `.env`, or of a configuration file
// beside it (config_file.h records its writes here), refused for want of
// space or by a read-only file system marks it; the next write of any of
// them that succeeds clears it, the disk taking writes again.
//
// The service entry opens the store and installs it once with set_global;
// `global` answers it from any thread.
#ifndef TOVU_STORAGE_ENV_FILE_STORE_H_
#define TOVU_STORAGE_ENV_FILE_STORE_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/sync/guarded.h"
#include "storage/db/store_health.h"
#include "storage/env_file/changes.h"
#include "storage/env_file/document.h"
#include "storage/env_file/lease.h"
#include "storage/env_file/save_lock.h"

namespace tovu::storage::env_file {

inline constexpr std::string_view kProcessEnv = "process_env";
inline constexpr std::string_view kEnvFile = "env_file";

inline constexpr std::string_view kFileName = ".env";

// A value with the layer it came from (kProcessEnv or kEnvFile).
struct Entry {
  std::string value;
  std::string origin;

  bool operator==(const Entry&) const = default;
};

class EnvStore : public std::enable_shared_from_this<EnvStore> {
 public:
  // Makes sure the data directory is private, reads `.env` (a missing file
  // is an empty document and is not created) and gives an existing file
  // mode 0600. `launch` is what `$` references in the file read: the launch
  // environment (see launch_environment).
  static Result<std::shared_ptr<EnvStore>> open(const std::filesystem::path& data_dir, Variables process,
                                                Variables launch);

  const std::filesystem::path& path() const { return path_; }

  // The process value, else the file value, else none. While the values
  // lock is broken, names outside `process` answer none.
  std::optional<std::string> get(std::string_view name) const;
  std::optional<std::string> file_value(std::string_view name) const;
  std::optional<std::string_view> origin(std::string_view name) const;
  // get and origin together; reads the file values even while their lock
  // is broken.
  std::optional<Entry> entry(std::string_view name) const;

  // The MiniMax key for the service origin of `url`: the launch
  // environment's generic key when bound to that origin (by
  // TOVU_MINIMAX_API_KEY_ORIGIN, or for the China site when
  // TOVU_MINIMAX_BASE_URL is absent or on it), its custom key for the origin
  // of TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN, its site key; else the file value
  // of the origin's own slot. "无效的 MiniMax 服务地址" for a URL (or an
  // origin variable) without origin.
  Result<std::optional<Entry>> minimax_entry(std::string_view url) const;

  // Writes the change at once and answers how to take it back. `expected`
  // given: the in-memory value must be it. No value removes the variable.
  Result<EnvUndo> compare_change_with_undo(std::string_view name, const std::optional<Expectation>& expected,
                                           const std::optional<std::string>& value);
  // Puts back the file and the value of the change that gave `undo`, while
  // the file still holds what that change wrote.
  Result<void> undo(const EnvUndo& undo);
  // Writes the change (and its companion) to the file and keeps the save
  // lock in the answer; the values change when it is published.
  // `expected` is the value (or absence) the in-memory value must have.
  Result<Staged> stage_change_with_companion(std::string_view name, const std::optional<std::string>& expected,
                                             const std::optional<std::string>& value,
                                             const std::optional<Companion>& companion);
  // Writes one value; with only_if_absent a name that the launch
  // environment or the file defines is left as it is (the in-memory value
  // takes the file's). True when the file was written.
  Result<bool> set_value(std::string_view name, std::string_view value, bool only_if_absent);

  // Counts one user of the variable until the lease is dropped.
  Result<CredentialLease> lease(std::string_view name);
  // Whether the variable has a user now.
  Result<bool> in_use(std::string_view name) const;
  // Holds the lease table until the hold is dropped: `lease` waits
  // meanwhile. Take it before any other lock of the store.
  Result<LeaseHold> hold_leases() const;

  // Whether the last write of `.env` or of a file beside it failed for the
  // file system's sake.
  const db::StoreHealth& health() const { return health_; }
  // Notes the outcome of a write of another file of the data directory.
  Result<void> record_file_write(Result<void> written) const {
    return health_.record_file_write(std::move(written));
  }

 private:
  friend class Staged;
  friend struct EnvStoreFaults;

  EnvStore(std::filesystem::path path, Variables process, Variables launch, Variables values);

  // The file's bytes (none: no file), checked for size and UTF-8.
  Result<std::optional<std::string>> read_file() const;
  Result<std::optional<std::string>> current_value(std::string_view name);
  Result<void> set_in_memory(std::string_view name, const std::optional<std::string>& value,
                             std::optional<std::string>* replaced);
  Result<void> restore_file(const std::optional<std::string>& previous, const std::string& written) const;
  // Replaces the file holding `expected` (none: no file) with `data`,
  // marking or clearing the health by the outcome.
  Result<void> write_file(std::string_view data, const std::optional<std::string>& expected) const;

  const std::filesystem::path path_;
  const Variables process_;
  const Variables launch_;
  std::shared_ptr<LeaseRegistry> leases_;
  mutable sync::Guarded<Variables> values_;
  SaveLock save_;
  mutable db::StoreHealth health_;
};

// For tests: marks a lock of the store broken, as a holder that failed
// while holding it would.
struct EnvStoreFaults {
  static void break_values_lock(EnvStore& store);
  static void break_save_lock(EnvStore& store);
  static void break_lease_lock(EnvStore& store);
};

// The variables of the process environment now (the `launch` of open).
Variables launch_environment();

// Installs the process-wide store; "环境配置已初始化" once one is installed.
Result<void> set_global(std::shared_ptr<EnvStore> store);
// The installed store, or "环境配置尚未初始化".
Result<std::shared_ptr<EnvStore>> global();

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_STORE_H_
