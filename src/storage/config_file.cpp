#include "storage/config_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <utility>

#include "base/json/parse.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "storage/config_file/security.h"
#include "storage/config_file/sources.h"
#include "storage/db/tokens.h"
#include "storage/env_file/store.h"
#include "storage/private_files.h"

namespace tovu::storage::config_file {

namespace {

namespace fs = std::filesystem;
namespace source_kind = domain::model::jobs::source_kind;
using domain::model::jobs::Source;

constexpr std::size_t kSecurityLimit = 1024 * 1024;
constexpr std::size_t kMarkerLimit = 16;
constexpr std::size_t kRevisionKeyLimit = 256;
constexpr std::size_t kRevisionKeyMinimum = 32;
constexpr std::string_view kMarkerContent = "1\n";

Result<Security> parse_security(std::string_view bytes) {
  auto value = json::parse(bytes);
  if (!value) return fail(std::string(kSecurityNotJson));
  if (!value->is_object() || value->find("history_password_hash") == nullptr ||
      value->find("source_token_hashes") == nullptr) {
    return fail(std::string(kSecurityFieldsMissing));
  }
  auto security = Security::from_json_value(*value);
  if (!security) return fail(std::string(kSecurityTypeInvalid));
  return security;
}

// security.json as it stands: its bytes and what they hold; `missing` when
// there is no file.
struct SecurityFile {
  std::string bytes;
  Security security;
};

Result<SecurityFile> read_security(const fs::path& path, std::string_view missing) {
  auto bytes = private_files::read(path, kSecurityLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  if (!bytes->has_value()) return fail(std::string(missing));
  auto security = parse_security(**bytes);
  if (!security) return fail(std::move(security.error()));
  return SecurityFile{std::move(**bytes), std::move(*security)};
}

// Mode 0600 without following a symbolic link, retried while interrupted.
Result<void> restrict_mode(const fs::path& path) {
  int rc;
  do {
    rc = ::fchmodat(AT_FDCWD, path.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(std::string(kCannotRestrictMode), errno);
  return {};
}

bool valid_revision_key(std::string_view key) {
  return text::is_valid_utf8(key) && key.size() >= kRevisionKeyMinimum &&
         key.size() <= kRevisionKeyLimit && !text::has_control(key);
}

const std::string* bundle_of(const Source& source) {
  const json::Value* bundle = source.config.find("bundle_id");
  if (bundle == nullptr || !bundle->is_string() || bundle->as_string()->empty()) return nullptr;
  return bundle->as_string();
}

void put_source(std::vector<Source>& sources, Source source) {
  auto same = std::ranges::find(sources, source.id, &Source::id);
  if (same != sources.end()) {
    *same = std::move(source);
  } else {
    sources.push_back(std::move(source));
  }
}

void sort_by_id(std::vector<Source>& sources) {
  std::ranges::stable_sort(sources, {}, &Source::id);
}

// Reads config.toml as open finds it, without changing the file.
Result<Document> read_existing(std::string_view bytes, std::span<const Source> database_sources) {
  auto root = parse_text(bytes);
  if (!root) return fail(std::move(root.error()));
  if (root->find("sources") == nullptr) {
    const bool others = std::ranges::any_of(
        database_sources, [](const Source& source) { return source.id != "local-ui"; });
    if (others) return fail(std::string(kNoSourcesKey));
  }
  auto document = Document::from_toml(*root);
  if (!document) return document;
  if (auto checked = check(*document); !checked) return fail(std::move(checked.error()));
  return document;
}

}  // namespace

ConfigFiles::ConfigFiles(fs::path data_dir, std::string revision_key,
                         std::shared_ptr<env_file::EnvStore> env, State state)
    : data_dir_(std::move(data_dir)),
      revision_key_(std::move(revision_key)),
      env_(std::move(env)),
      state_(std::move(state)) {}

fs::path ConfigFiles::config_path() const { return data_dir_ / kConfigFileName; }
fs::path ConfigFiles::security_path() const { return data_dir_ / kSecurityFileName; }

const db::StoreHealth& ConfigFiles::health() const { return env_->health(); }

Result<void> ConfigFiles::write_file(const fs::path& path, std::string_view data,
                                     const std::optional<std::string>& expected) {
  return env_->record_file_write(private_files::write(path, data, expected));
}

Result<SharedConfigFiles> ConfigFiles::open(const fs::path& data_dir, Seed seed,
                                            std::shared_ptr<env_file::EnvStore> env) {
  if (!env) return fail("环境配置不可用");
  if (auto made = private_files::directory(data_dir); !made) return fail(std::move(made.error()));
  const fs::path config_path = data_dir / kConfigFileName;
  const fs::path security_path = data_dir / kSecurityFileName;
  const fs::path marker_path = data_dir / kMarkerFileName;

  auto marker = private_files::read(marker_path, kMarkerLimit);
  if (!marker) return fail(std::move(marker.error()));
  auto config_bytes = private_files::read(config_path, kConfigLimit);
  if (!config_bytes) return fail(std::move(config_bytes.error()));
  if (marker->has_value()) {
    // A set that was created once is never rebuilt from the database.
    auto security_bytes = private_files::read(security_path, kSecurityLimit);
    if (!security_bytes) return fail(std::move(security_bytes.error()));
    if (!config_bytes->has_value() || !security_bytes->has_value()) {
      return fail(std::string(kFilesMissing));
    }
  }

  State state;
  if (!config_bytes->has_value()) {
    normalize_sources(seed.sources);
    state.document.schema_version = 1;
    state.document.client_theme_pending = true;
    state.document.settings = seed.settings;
    state.document.mail_ai_default_migrated = false;
    state.document.sources = seed.sources;
    auto text = encode(state.document);
    if (!text) return fail(std::move(text.error()));
    if (auto written = private_files::write(config_path, *text, std::nullopt); !written) {
      return fail(std::move(written.error()));
    }
    state.image = std::move(*text);
  } else {
    auto document = read_existing(**config_bytes, seed.sources);
    if (!document) return fail(std::move(document.error()));
    state.document = std::move(*document);
    state.image = std::move(**config_bytes);
  }

  if (!state.document.mail_ai_default_migrated) {
    Document migrated = state.document;
    for (Source& source : migrated.sources) {
      if (source.kind == source_kind::mail) source.summary_enabled = true;
    }
    migrated.mail_ai_default_migrated = true;
    auto text = encode(migrated);
    if (!text) return fail(std::move(text.error()));
    if (auto written = private_files::write(config_path, *text, state.image); !written) {
      return fail(std::move(written.error()));
    }
    state.document = std::move(migrated);
    state.image = std::move(*text);
  }

  auto security_bytes = private_files::read(security_path, kSecurityLimit);
  if (!security_bytes) return fail(std::move(security_bytes.error()));
  if (!security_bytes->has_value()) {
    const Security security{seed.history_password_hash, seed.source_token_hashes};
    if (auto written = private_files::write(security_path, security.to_json_text(), std::nullopt);
        !written) {
      return fail(std::move(written.error()));
    }
    security_bytes = private_files::read(security_path, kSecurityLimit);
    if (!security_bytes) return fail(std::move(security_bytes.error()));
  }
  if (!security_bytes->has_value()) return fail(std::string(kSecurityMissing));
  if (auto parsed = parse_security(**security_bytes); !parsed) {
    return fail(std::move(parsed.error()));
  }

  for (const fs::path& path : {config_path, security_path}) {
    if (auto restricted = restrict_mode(path); !restricted) return fail(std::move(restricted.error()));
  }
  if (!marker->has_value()) {
    if (auto written = private_files::write(marker_path, kMarkerContent, std::nullopt); !written) {
      return fail(std::move(written.error()));
    }
  }

  const fs::path key_path = data_dir / kRevisionKeyFileName;
  auto key = private_files::read(key_path, kRevisionKeyLimit);
  if (!key) return fail(std::move(key.error()));
  if (!key->has_value()) {
    auto made = db::new_token();
    if (!made) return fail(std::move(made.error()));
    if (auto written = private_files::write(key_path, *made, std::nullopt); !written) {
      return fail(std::move(written.error()));
    }
    *key = std::move(*made);
  }
  if (!valid_revision_key(**key)) return fail(std::string(kInvalidRevisionKey));

  return SharedConfigFiles(
      new ConfigFiles(data_dir, std::move(**key), std::move(env), std::move(state)));
}

// ------------------------------------------------------------------ state

Result<ConfigCheckpoint> ConfigFiles::checkpoint() const {
  auto state = state_.lock(std::string(kStateUnavailable));
  if (!state) return fail(std::move(state.error()));
  return ConfigCheckpoint{(*state)->document, (*state)->image};
}

Result<void> ConfigFiles::restore(ConfigCheckpoint checkpoint) {
  auto state = state_.lock(std::string(kStateUnavailable));
  if (!state) return fail(std::move(state.error()));
  if (auto written = write_file(config_path(), checkpoint.image, (*state)->image);
      !written) {
    set_index_diverged();
    return written;
  }
  (*state)->document = std::move(checkpoint.document);
  (*state)->image = std::move(checkpoint.image);
  return {};
}

Result<domain::model::settings::Settings> ConfigFiles::settings() const {
  auto state = state_.lock(std::string(kStateUnavailable));
  if (!state) return fail(std::move(state.error()));
  return (*state)->document.settings;
}

bool ConfigFiles::theme_pending() const {
  auto state = state_.lock();
  return state && (*state)->document.client_theme_pending;
}

template <class Change>
Result<void> ConfigFiles::save(Change change) {
  if (index_diverged()) return fail(std::string(kNotSynchronized));
  auto state = state_.lock(std::string(kStateUnavailable));
  if (!state) return fail(std::move(state.error()));
  Document copy = (*state)->document;
  change(copy);
  auto text = encode(copy);
  if (!text) return fail(std::move(text.error()));
  if (auto written = write_file(config_path(), *text, (*state)->image); !written) {
    return written;
  }
  (*state)->document = std::move(copy);
  (*state)->image = std::move(*text);
  return {};
}

Result<void> ConfigFiles::save_settings_intent(const domain::model::settings::Settings& settings,
                                               bool clear_theme_pending) {
  return save([&](Document& document) {
    if (clear_theme_pending || settings.theme != document.settings.theme) {
      document.client_theme_pending = false;
    }
    document.settings = settings;
  });
}

Result<Source> ConfigFiles::save_source(Source source) {
  normalize_sources(std::span<Source>(&source, 1));
  if (const std::string* bundle = source.kind == source_kind::notification ? bundle_of(source)
                                                                           : nullptr) {
    auto state = state_.lock(std::string(kStateUnavailable));
    if (!state) return fail(std::move(state.error()));
    for (const Source& other : (*state)->document.sources) {
      if (other.id == source.id || other.kind != source_kind::notification) continue;
      const std::string* other_bundle = bundle_of(other);
      if (other_bundle != nullptr && *other_bundle == *bundle) return fail(std::string(kBundleTaken));
    }
  }
  auto saved = save([&](Document& document) {
    put_source(document.sources, source);
    sort_by_id(document.sources);
  });
  if (!saved) return fail(std::move(saved.error()));
  return source;
}

Result<void> ConfigFiles::check_source(Source source) const {
  normalize_sources(std::span<Source>(&source, 1));
  auto state = state_.lock(std::string(kStateUnavailable));
  if (!state) return fail(std::move(state.error()));
  Document copy = (*state)->document;
  put_source(copy.sources, std::move(source));
  return check(copy);
}

Result<void> ConfigFiles::delete_source(std::string_view id) {
  return save([&](Document& document) {
    std::erase_if(document.sources, [&](const Source& source) { return source.id == id; });
  });
}

Result<void> ConfigFiles::save_notification_sources(std::span<const Source> sources) {
  return save([&](Document& document) {
    for (const Source& source : sources) put_source(document.sources, source);
    sort_by_id(document.sources);
  });
}

// --------------------------------------------------------------- security

Result<std::optional<std::string>> ConfigFiles::history_hash() const {
  auto file = read_security(security_path(), kHistorySecurityMissing);
  if (!file) return fail(std::move(file.error()));
  return std::move(file->security.history_password_hash);
}

Result<std::map<std::string, std::string>> ConfigFiles::token_hashes() const {
  auto file = read_security(security_path(), kSecurityMissing);
  if (!file) return fail(std::move(file.error()));
  return std::move(file->security.source_token_hashes);
}

template <class Change>
Result<std::optional<SecurityChange>> ConfigFiles::change_security(std::string_view busy,
                                                                   std::string_view missing,
                                                                   Change change) {
  auto held = security_lock_.lock(std::string(busy));
  if (!held) return fail(std::move(held.error()));
  auto file = read_security(security_path(), missing);
  if (!file) return fail(std::move(file.error()));
  if (!change(file->security)) return std::optional<SecurityChange>();
  std::string after = file->security.to_json_text();
  if (auto written = write_file(security_path(), after, file->bytes); !written) {
    return fail(std::move(written.error()));
  }
  return std::optional<SecurityChange>(SecurityChange{std::move(file->bytes), std::move(after)});
}

Result<void> ConfigFiles::save_history_hash(std::string hash) {
  auto changed = change_security(kHistorySecurityBusy, kHistorySecurityMissing,
                                 [&](Security& security) {
                                   security.history_password_hash = hash;
                                   return true;
                                 });
  if (!changed) return fail(std::move(changed.error()));
  return {};
}

Result<SecurityChange> ConfigFiles::save_token_hash(std::string_view id, std::string hash) {
  auto changed = change_security(kSecurityBusy, kSecurityMissing, [&](Security& security) {
    security.source_token_hashes.insert_or_assign(std::string(id), hash);
    return true;
  });
  if (!changed) return fail(std::move(changed.error()));
  return std::move(**changed);
}

Result<std::optional<SecurityChange>> ConfigFiles::remove_token_hash(std::string_view id) {
  return change_security(kSecurityBusy, kSecurityMissing, [&](Security& security) {
    return security.source_token_hashes.erase(std::string(id)) > 0;
  });
}

Result<void> ConfigFiles::restore_security(SecurityChange change) {
  auto held = security_lock_.lock(std::string(kSecurityBusy));
  if (!held) return fail(std::move(held.error()));
  return write_file(security_path(), change.before, change.after);
}

void ConfigFilesFaults::break_state_lock(ConfigFiles& files) { files.state_.lock_anyway().poison(); }
void ConfigFilesFaults::break_security_lock(ConfigFiles& files) {
  files.security_lock_.lock_anyway().poison();
}

}  // namespace tovu::storage::config_file
