#include "storage/legacy_credentials/migration.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "base/log.h"
#include "base/json/parse.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/wipe.h"
#include "storage/env_file/store.h"
#include "storage/face/profile.h"
#include "storage/legacy_credentials/legacy_items.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/legacy_credentials/record_file.h"
#include "storage/legacy_credentials/state.h"
#include "storage/legacy_credentials/wanted.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "storage/secrets/names.h"

namespace tovu::storage::legacy_credentials {
namespace {

namespace fs = std::filesystem;
namespace source_kind = domain::model::jobs::source_kind;

constexpr std::size_t kHookLimit = 64 * 1024;
constexpr std::size_t kMinHookToken = 32;
constexpr std::size_t kMaxHookToken = 256;

// What one run works with, read under the migration lock.
struct Run {
  fs::path data_dir;
  std::shared_ptr<env_file::EnvStore> store;
  State record;
};

Result<Run> begin_run() {
  auto data_dir = paths::mac_data_dir();
  if (!data_dir) return fail(std::move(data_dir.error()));
  auto store = env_file::global();
  if (!store) return fail(std::move(store.error()));
  auto record = read_record(*data_dir);
  if (!record) return fail(std::move(record.error()));
  return Run{std::move(*data_dir), std::move(*store), std::move(*record)};
}

void log_paused() { log::warn("LEGACY_MIGRATION_PAUSED; remaining items require explicit retry"); }

// Copies the hook token of codex-hook.json into its variable unless the
// variable is set already; the failure of the step, if any.
std::optional<Error> migrate_hook(const Run& run) {
  if (run.store->origin(kHookVariable)) return std::nullopt;
  auto bytes = private_files::read(run.data_dir / kHookFileName, kHookLimit);
  if (!bytes) return bytes.error();
  if (!*bytes) return std::nullopt;
  auto hook = json::parse(**bytes);
  wipe::zero(**bytes);
  if (!hook) return Error("旧 Hook 配置无效；内容已隐藏");
  json::Value* token = hook->find("token");
  if (token == nullptr || token->as_string() == nullptr) return std::nullopt;
  std::string& text = *token->as_string();
  std::optional<Error> failure;
  if (text.size() < kMinHookToken || text.size() > kMaxHookToken || text::has_control(text)) {
    failure = Error("旧 Hook 令牌格式无效；未修改");
  } else if (auto written = run.store->set_value(kHookVariable, text, true); !written) {
    failure = written.error();
  }
  wipe::zero(text);
  return failure;
}

// Marks the items of removed mail sources, lists every wanted item that is
// new or whose source came back, and records the targets of the mail
// sources: a target that has a value makes its item "file_present", a
// changed one makes it wait again.
void plan(Run& run, const std::set<std::string>& wanted, const std::vector<Source>& sources) {
  for (auto& [item, status] : run.record.items) {
    if (item.starts_with(kMailItemPrefix) && !wanted.contains(item)) status = kSourceRemoved;
  }
  for (const std::string& item : wanted) {
    const auto found = run.record.items.find(item);
    if (found == run.record.items.end() || found->second == kSourceRemoved) {
      run.record.items.insert_or_assign(item, std::string(kPending));
    }
  }
  for (const Source& source : sources) {
    if (source.kind != source_kind::mail) continue;
    std::optional<std::string> target = configured_target(source);
    if (!target) continue;
    const std::string item = mail_item(source.id);
    std::optional<std::string> previous;
    if (const auto found = run.record.targets.find(item); found != run.record.targets.end()) {
      previous = found->second;
    }
    run.record.targets.insert_or_assign(item, *target);
    if (run.store->origin(*target)) {
      run.record.items.insert_or_assign(item, std::string(kFilePresent));
    } else if (previous != target) {
      run.record.items.insert_or_assign(item, std::string(kPending));
    }
  }
}

// Whether the item's destination already has a value: the profile file for
// identity:owner, the destination variable in either layer otherwise.
Result<bool> destination_filled(const Run& run, std::string_view item) {
  if (item == kIdentityItem) {
    auto profile = private_files::read(profile_path(run.data_dir), kProfileLimit);
    if (!profile) return fail(std::move(profile.error()));
    if (!*profile) return false;
    wipe::zero(**profile);
    return true;
  }
  const std::optional<std::string> variable = destination_variable(run.record, item);
  if (!variable) return fail(std::string(kUnknownItem));
  return run.store->origin(*variable).has_value();
}

// Writes a legacy face profile to identity/owner.bin, unless a profile has
// appeared there meanwhile.
Result<void> store_profile(const Run& run, const std::string& bytes) {
  auto profile = storage::face::decode_profile(bytes);
  if (!profile) return fail(std::move(profile.error()));
  const fs::path path = profile_path(run.data_dir);
  auto existing = private_files::read(path, kProfileLimit);
  if (!existing) return fail(std::move(existing.error()));
  if (*existing) {
    wipe::zero(**existing);
    return {};
  }
  return private_files::write(path, bytes, std::nullopt);
}

// Writes a legacy credential to its destination variable, leaving a value
// that is there already.
Result<void> store_secret(const Run& run, std::string_view item, const std::string& bytes) {
  if (!text::is_valid_utf8(bytes)) return fail("旧凭据不是有效文本");
  const std::optional<std::string> variable = destination_variable(run.record, item);
  if (!variable) return fail(std::string(kUnknownItem));
  auto written = run.store->set_value(*variable, bytes, true);
  if (!written) return fail(std::move(written.error()));
  return {};
}

// Reads the item's legacy value and moves it, then records the item's new
// status; the failure of the item or, replacing it, of the record's write.
std::optional<Error> transfer(Run& run, const std::string& item, bool interactive) {
  std::optional<Error> failure;
  auto legacy = read_legacy(item, interactive);
  if (!legacy) {
    failure = std::move(legacy.error());
  } else if (!*legacy) {
    run.record.items.insert_or_assign(item, std::string(kMissing));
  } else {
    std::string bytes = std::move(**legacy);
    auto stored = item == kIdentityItem ? store_profile(run, bytes) : store_secret(run, item, bytes);
    wipe::zero(bytes);
    if (stored) {
      run.record.items.insert_or_assign(item, std::string(kMigrated));
    } else {
      failure = std::move(stored.error());
    }
  }
  if (failure) run.record.items.insert_or_assign(item, std::string(kFailed));
  if (auto written = write_record(run.data_dir, run.record); !written) failure = std::move(written.error());
  return failure;
}

// Sets the item's status and writes the record.
Result<void> record_status(Run& run, const std::string& item, std::string_view status) {
  run.record.items.insert_or_assign(item, std::string(status));
  return write_record(run.data_dir, run.record);
}

// Migrates one waiting item; the failure of the item, if any.
std::optional<Error> migrate_item(Run& run, const std::string& item, bool interactive) {
  auto filled = destination_filled(run, item);
  if (!filled) return std::move(filled.error());
  if (*filled) {
    if (auto written = record_status(run, item, kFilePresent); !written) return std::move(written.error());
    return std::nullopt;
  }
  if (auto written = record_status(run, item, kAttempting); !written) return std::move(written.error());
  return transfer(run, item, interactive);
}

bool target_allowed(std::string_view item, const std::string& target, const std::vector<Source>& sources) {
  if (secrets::environment_name(item) == target) return true;
  if (!item.starts_with(kMailItemPrefix)) return false;
  const std::string_view id = item.substr(kMailItemPrefix.size());
  for (const Source& source : sources) {
    if (source.id == id && source.kind == source_kind::mail && configured_target(source) == target) return true;
  }
  return false;
}

}  // namespace

Result<void> migrate_once(const std::vector<Source>& sources, bool interactive) {
  auto held = migration_lock().lock(std::string(kMigrationBusy));
  if (!held) return fail(std::move(held.error()));
  auto run = begin_run();
  if (!run) return fail(std::move(run.error()));

  std::optional<Error> hook_failure;
  if (interactive || !run->record.hook_attempted) {
    run->record.hook_attempted = true;
    if (auto written = write_record(run->data_dir, run->record); !written) return written;
    hook_failure = migrate_hook(*run);
    run->record.hook_error = hook_failure.has_value();
    if (auto written = write_record(run->data_dir, run->record); !written) return written;
    if (interactive && hook_failure) return fail(std::move(*hook_failure));
  }

  const bool attempted_before = run->record.attempted;
  const std::set<std::string> wanted = wanted_items(sources);
  plan(*run, wanted, sources);
  run->record.attempted = true;
  if (auto written = write_record(run->data_dir, run->record); !written) return written;

  // After its first run the automatic run reads only the items that wait
  // untried ("pending": a mail source added since, or given another
  // variable), so that an item is offered for the explicit retry only when
  // its read found something it could not move.
  std::vector<std::string> items;
  for (const auto& [item, status] : run->record.items) {
    if (!wanted.contains(item)) continue;
    if (!interactive && attempted_before && status != kPending) continue;
    items.push_back(item);
  }
  std::optional<Error> first_failure = std::move(hook_failure);
  for (const std::string& item : items) {
    if (!waits(run->record.items.at(item))) continue;
    std::optional<Error> failure = migrate_item(*run, item, interactive);
    if (!failure) continue;
    log_paused();
    if (interactive) return fail(std::move(*failure));
    if (!first_failure) first_failure = std::move(failure);
  }
  if (first_failure) return fail(std::move(*first_failure));
  return {};
}

Result<void> retry_with_reference(std::string_view item, const std::optional<std::string>& target,
                                  const std::vector<Source>& sources) {
  const bool retargeted = target && !target->empty();
  if (retargeted && !target_allowed(item, *target, sources)) return fail(std::string(kUnknownItem));
  auto held = migration_lock().lock(std::string(kMigrationBusy));
  if (!held) return fail(std::move(held.error()));
  auto run = begin_run();
  if (!run) return fail(std::move(run.error()));

  const std::string name(item);
  run->record.attempted = true;
  if (retargeted) run->record.targets.insert_or_assign(name, *target);
  auto filled = destination_filled(*run, name);
  if (!filled) return fail(std::move(filled.error()));
  if (*filled) return record_status(*run, name, kFilePresent);
  if (auto written = record_status(*run, name, kAttempting); !written) return written;
  if (std::optional<Error> failure = transfer(*run, name, true)) return fail(std::move(*failure));
  return {};
}

}  // namespace tovu::storage::legacy_credentials
