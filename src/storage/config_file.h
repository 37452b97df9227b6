// The configuration file set of the data directory: config.toml (the
// settings and the sources, config_file/document.h), security.json (the
// history password hash and the source token hashes,
// config_file/security.h), revision.key (a random key of the installation)
// and the marker files-initialized (the set was created once).
//
//   auto files = ConfigFiles::open(dir, settings, sources, hash, hashes, env);
//   auto checkpoint = (*files)->checkpoint();
//   ... (*files)->save_source(source) ... database work ...
//   if (failed && !(*files)->restore(std::move(*checkpoint))) ... latch set
//
// `open` creates the set from what the database holds the first time (and
// never again once the marker exists); from then on the files are the
// reference and the database an index of them. The set keeps the parsed
// config.toml with the exact bytes last read or written (the image); every
// rewrite expects the file to hold the image, so an edit made by hand is
// never overwritten (the save fails instead). The four saves
// (save_settings_intent, save_source, delete_source,
// save_notification_sources) and restore run under the state lock; the
// security operations read security.json afresh each time, their
// read-modify-writes serialised by the security lock. A lock whose holder
// failed stays broken and its operations answer their "unavailable" texts.
//
// The health of the set's files tells whether they take writes: a write of
// config.toml or security.json that failed for want of space or on a
// read-only file system marks it (the failure carries that store fault),
// the next write that succeeds clears it. The files share it with the
// environment file beside them (env_file/store.h): one disk, so a write of
// any of them that succeeds shows that it takes writes again. A later
// commit of the database alone does not.
//
// The configuration-index latch `index_diverged` goes from clear to set
// once, when an undo of the files (or of the environment file) failed:
// from then on the saves answer kNotSynchronized and every storage call is
// refused (storage/db/frame.h). It is read without a lock and may be set
// from any thread.
#ifndef TOVU_STORAGE_CONFIG_FILE_H_
#define TOVU_STORAGE_CONFIG_FILE_H_

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/sync/guarded.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"
#include "storage/config_file/document.h"
#include "storage/config_file/handle.h"
#include "storage/db/store_health.h"

namespace tovu::storage::env_file {
class EnvStore;
}  // namespace tovu::storage::env_file

namespace tovu::storage::config_file {

inline constexpr std::string_view kSecurityFileName = "security.json";
inline constexpr std::string_view kRevisionKeyFileName = "revision.key";
inline constexpr std::string_view kMarkerFileName = "files-initialized";

inline constexpr std::string_view kNotSynchronized = "配置与运行索引尚未同步，请重新启动后检查";
inline constexpr std::string_view kStateUnavailable = "配置状态不可用";
inline constexpr std::string_view kFilesMissing =
    "已迁移的配置或保护文件缺失；未从旧数据库重建，请恢复备份";
inline constexpr std::string_view kNoSourcesKey =
    "已有 config.toml 未包含 sources，但旧数据库有来源；请先备份并明确保留哪份配置";
inline constexpr std::string_view kSecurityMissing = "保护配置缺失";
inline constexpr std::string_view kHistorySecurityMissing = "历史保护配置缺失";
inline constexpr std::string_view kSecurityNotJson = "security.json 无效；为保护历史访问已停止操作";
inline constexpr std::string_view kSecurityFieldsMissing =
    "security.json 缺少保护字段；未重置历史访问或令牌";
inline constexpr std::string_view kSecurityTypeInvalid = "security.json 字段类型无效";
inline constexpr std::string_view kSecurityCannotEncode = "无法编码保护配置";
inline constexpr std::string_view kCannotRestrictMode = "无法限制配置文件权限";
inline constexpr std::string_view kInvalidRevisionKey = "Invalid revision key";
inline constexpr std::string_view kBundleTaken = "此通知应用已添加；未重复保存";
inline constexpr std::string_view kHistorySecurityBusy = "历史保护配置正在保存";
inline constexpr std::string_view kSecurityBusy = "保护配置正在保存";

// A copy of the state (the document and the bytes of config.toml), to go
// back to with restore.
struct ConfigCheckpoint {
  Document document;
  std::string image;
};

// The bytes of security.json before and after one change of it, to take
// the change back with restore_security.
struct SecurityChange {
  std::string before;
  std::string after;
};

class ConfigFiles {
 public:
  // What the database held, for a first creation of the set; `env` is the
  // process's environment store, never null.
  struct Seed {
    domain::model::settings::Settings settings;
    std::vector<domain::model::jobs::Source> sources;
    std::optional<std::string> history_password_hash;
    std::map<std::string, std::string> source_token_hashes;
  };
  static Result<SharedConfigFiles> open(const std::filesystem::path& data_dir, Seed seed,
                                        std::shared_ptr<env_file::EnvStore> env);

  ConfigFiles(const ConfigFiles&) = delete;
  ConfigFiles& operator=(const ConfigFiles&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  // The text of revision.key; it never changes while the set is open.
  const std::string& revision_key() const { return revision_key_; }
  const std::shared_ptr<env_file::EnvStore>& env() const { return env_; }

  Result<ConfigCheckpoint> checkpoint() const;
  // Writes the checkpoint's bytes over the current image; on success the
  // checkpoint becomes the state, on failure the latch is set.
  Result<void> restore(ConfigCheckpoint checkpoint);
  Result<domain::model::settings::Settings> settings() const;
  // Whether the theme still waits for a client (false while the state is
  // unavailable).
  bool theme_pending() const;

  // The settings replace the document's; the pending theme is cleared when
  // asked or when the theme changes.
  Result<void> save_settings_intent(const domain::model::settings::Settings& settings,
                                    bool clear_theme_pending);
  // Normalizes the source, refuses a second notification source for the
  // same bundle (kBundleTaken), replaces or adds it (sources sorted by id)
  // and answers it as stored.
  Result<domain::model::jobs::Source> save_source(domain::model::jobs::Source source);
  // Whether the document with the source replaced or added passes the
  // document's checks (a variable another source uses: kVariableInvalid),
  // before anything is written; nothing changes.
  Result<void> check_source(domain::model::jobs::Source source) const;
  // Removes every source with the id; the file is written also when none had it.
  Result<void> delete_source(std::string_view id);
  // Replaces or adds each source as given, then sorts the sources by id.
  Result<void> save_notification_sources(std::span<const domain::model::jobs::Source> sources);

  Result<std::optional<std::string>> history_hash() const;
  Result<std::map<std::string, std::string>> token_hashes() const;
  Result<void> save_history_hash(std::string hash);
  Result<SecurityChange> save_token_hash(std::string_view id, std::string hash);
  // Removes the source's token hash; no change (and no write) when it has
  // none. Taken back with restore_security.
  Result<std::optional<SecurityChange>> remove_token_hash(std::string_view id);
  // Writes the bytes before the change while the file holds the bytes after it.
  Result<void> restore_security(SecurityChange change);

  // Whether the files take writes (see above).
  const db::StoreHealth& health() const;

  bool index_diverged() const { return index_diverged_.load(std::memory_order_acquire); }
  void set_index_diverged() { index_diverged_.store(true, std::memory_order_release); }

 private:
  friend struct ConfigFilesFaults;

  struct State {
    Document document;
    std::string image;
  };

  ConfigFiles(std::filesystem::path data_dir, std::string revision_key,
              std::shared_ptr<env_file::EnvStore> env, State state);

  std::filesystem::path config_path() const;
  std::filesystem::path security_path() const;
  // private_files::write of one of the set's files, noted in its health.
  Result<void> write_file(const std::filesystem::path& path, std::string_view data,
                          const std::optional<std::string>& expected);

  // The frame of the four saves: latch, state lock, `change` on a copy of
  // the document, encoding, the write against the image, the new state.
  template <class Change>
  Result<void> save(Change change);
  // A read-modify-write of security.json under the security lock; no
  // write when `change` answers that it changed nothing.
  template <class Change>
  Result<std::optional<SecurityChange>> change_security(std::string_view busy, std::string_view missing,
                                         Change change);

  const std::filesystem::path data_dir_;
  const std::string revision_key_;
  const std::shared_ptr<env_file::EnvStore> env_;
  mutable sync::Guarded<State> state_;
  sync::Guarded<bool> security_lock_;  // guards no data
  std::atomic<bool> index_diverged_{false};
};

// For tests: marks a lock of the set broken, as a holder that failed while
// holding it would.
struct ConfigFilesFaults {
  static void break_state_lock(ConfigFiles& files);
  static void break_security_lock(ConfigFiles& files);
};

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_H_
