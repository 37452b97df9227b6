// The change operations of EnvStore and the life of a staged change.
#include "storage/env_file/changes.h"

#include <cstdio>
#include <utility>

#include "base/log.h"
#include "storage/env_file/store.h"

namespace tovu::storage::env_file {
namespace {

// The answer when the value a caller expected is no longer the current one. It names neither the
// variable nor a value.
constexpr const char* kConflict = "CONFIGURATION_CONFLICT: Credential changed before saving";

// An absent variable gives an empty optional, which is not the same as a variable set to the empty
// string.
std::optional<std::string> lookup(const Variables& values, std::string_view name) {
  if (auto found = values.find(name); found != values.end()) return found->second;
  return std::nullopt;
}

// No value means removal, and removing a name that is not there does nothing.
void apply(Variables& values, std::string_view name, const std::optional<std::string>& value) {
  if (value) {
    values.insert_or_assign(std::string(name), *value);
  } else if (auto found = values.find(name); found != values.end()) {
    values.erase(found);
  }
}

// Whether `written` reads back with exactly the new values of the changed
// names and with every other definition of `before` as it was (a rewrite
// must never swallow a neighbouring variable).
bool reads_back(std::string_view before, std::string_view written, const Variables& launch,
                std::string_view name, const std::optional<std::string>& value,
                const std::optional<Companion>& companion) {
  // The changed names are compared by their expanded values, since those are what a reader of the
  // file gets.
  auto values = parse_document(written, launch);
  if (!values) return false;
  if (lookup(*values, name) != value) return false;
  if (companion && lookup(*values, companion->name) != companion->value) return false;
  // The neighbours are compared unexpanded. If B is defined through A, changing A from 1 to 2
  // changes B's value too, although B's definition is untouched; comparing expanded values would
  // refuse that change.
  auto old_forms = parse_document_unexpanded(before);
  auto new_forms = parse_document_unexpanded(written);
  if (!old_forms || !new_forms) return false;
  // The changed names are taken out of both sides, so that whatever is left has to match exactly.
  for (Variables* forms : {&*old_forms, &*new_forms}) {
    apply(*forms, name, std::nullopt);
    if (companion) apply(*forms, companion->name, std::nullopt);
  }
  return *old_forms == *new_forms;
}

}  // namespace

// Checks, writes the file and then updates memory, all under the save lock. Without an Expectation
// the comparison with the current value is skipped, but the file must still agree with memory. The
// lock ends with the call, so other saves can come before the undo.
Result<EnvUndo> EnvStore::compare_change_with_undo(std::string_view name, const std::optional<Expectation>& expected,
                                                   const std::optional<std::string>& value) {
  auto hold = save_.acquire();
  if (!hold) return fail(std::move(hold.error()));
  if (process_.contains(name)) return fail(std::string(name) + " 由进程环境覆盖；未修改 .env");
  auto bytes = read_file();
  if (!bytes) return fail(std::move(bytes.error()));
  auto current = current_value(name);
  if (!current) return fail(std::move(current.error()));
  if (expected && expected->value != *current) return fail(kConflict);
  // A missing file is edited as an empty document, while `bytes` still tells the two apart for a
  // later restore.
  const std::string document = bytes->value_or(std::string());
  auto in_file = parse_document(document, launch_);
  if (!in_file) return fail(std::move(in_file.error()));
  // Memory and file differ when the file was edited after it was loaded. Refusing here keeps that
  // edit from being overwritten.
  if (lookup(*in_file, name) != *current) {
    return fail("CONFIGURATION_FILE_CHANGED: Restart the Service and reload the edited configuration");
  }
  auto written = replace_variable(document, name, value);
  if (!written) return fail(std::move(written.error()));
  if (!reads_back(document, *written, launch_, name, value, std::nullopt)) return fail("环境变量编码校验失败");
  if (auto stored = write_file(*written, *bytes); !stored) return fail(std::move(stored.error()));
  std::optional<std::string> replaced;
  // Memory follows the file, so a failed write leaves the values in use untouched. `replaced`
  // receives the earlier value for the undo.
  if (auto set = set_in_memory(name, value, &replaced); !set) {
    // The values are broken: take the file back too, so that the failure
    // the caller hears of has changed nothing.
    (void)restore_file(*bytes, *written);
    return fail(std::move(set.error()));
  }
  return EnvUndo{std::string(name), std::move(*written), std::move(*bytes), std::move(replaced)};
}

// Takes the save lock anew and restores the file first. If that fails, memory keeps the new value.
Result<void> EnvStore::undo(const EnvUndo& undo) {
  auto hold = save_.acquire();
  if (!hold) return fail(std::move(hold.error()));
  if (auto restored = restore_file(undo.previous_document, undo.written); !restored) return restored;
  return set_in_memory(undo.name, undo.previous_value, nullptr);
}

// Writes the file but leaves memory as it was until publish. Here an `expected` without a value is
// compared like any other and does not skip the check.
Result<Staged> EnvStore::stage_change_with_companion(std::string_view name, const std::optional<std::string>& expected,
                                                     const std::optional<std::string>& value,
                                                     const std::optional<Companion>& companion) {
  auto hold = save_.acquire();
  if (!hold) return fail(std::move(hold.error()));
  if (process_.contains(name)) return fail("Credential is controlled by the launch environment");
  auto current = current_value(name);
  if (!current) return fail(std::move(current.error()));
  if (*current != expected) return fail(kConflict);
  auto bytes = read_file();
  if (!bytes) return fail(std::move(bytes.error()));
  const std::string document = bytes->value_or(std::string());
  auto in_file = parse_document(document, launch_);
  if (!in_file) return fail(std::move(in_file.error()));
  if (lookup(*in_file, name) != *current) {
    return fail("CONFIGURATION_FILE_CHANGED: Restart the Service and reload before saving");
  }
  auto written = replace_variable(document, name, value);
  if (!written) return fail(std::move(written.error()));
  // The companion is edited into the same text, so both changes reach the file in a single write.
  if (companion) {
    written = replace_variable(*written, companion->name, companion->value);
    if (!written) return fail(std::move(written.error()));
  }
  if (!reads_back(document, *written, launch_, name, value, companion)) {
    return fail("环境变量编码校验失败；未保存");
  }
  if (auto stored = write_file(*written, *bytes); !stored) return fail(std::move(stored.error()));
  // The save lock moves into the Staged and stays held until it is published, rolled back or
  // destroyed, so settle it soon. shared_from_this needs the store to be owned by a shared_ptr.
  return Staged(shared_from_this(), std::move(*hold), std::string(name), std::move(*written), std::move(*bytes),
                value, companion);
}

// Gives true when the value was written, and false when `only_if_absent` found the name already
// set in the process environment or the file.
Result<bool> EnvStore::set_value(std::string_view name, std::string_view value, bool only_if_absent) {
  auto hold = save_.acquire();
  if (!hold) return fail(std::move(hold.error()));
  if (process_.contains(name)) {
    if (only_if_absent) return false;
    return fail(std::string(name) + " 由进程环境覆盖；未修改 .env，请在启动环境中调整");
  }
  auto bytes = read_file();
  if (!bytes) return fail(std::move(bytes.error()));
  const std::string document = bytes->value_or(std::string());
  auto in_file = parse_document(document, launch_);
  if (!in_file) return fail(std::move(in_file.error()));
  if (only_if_absent) {
    // The file's value wins and is copied into memory, so both agree afterwards. A variable set to
    // the empty string counts as present.
    if (auto present = lookup(*in_file, name)) {
      if (auto set = set_in_memory(name, present, nullptr); !set) return fail(std::move(set.error()));
      return false;
    }
  }
  const std::optional<std::string> new_value{std::string(value)};
  auto written = replace_variable(document, name, new_value);
  if (!written) return fail(std::move(written.error()));
  if (!reads_back(document, *written, launch_, name, new_value, std::nullopt)) {
    return fail("环境变量编码校验失败；未保存");
  }
  if (auto stored = write_file(*written, *bytes); !stored) return fail(std::move(stored.error()));
  // A failed update of memory takes the file back, so the reported failure leaves the old document
  // in place.
  if (auto set = set_in_memory(name, new_value, nullptr); !set) {
    (void)restore_file(*bytes, *written);
    return fail(std::move(set.error()));
  }
  return true;
}

Staged::Staged(std::shared_ptr<EnvStore> store, SaveLock::Hold hold, std::string name, std::string written,
               std::optional<std::string> previous_document, std::optional<std::string> value,
               std::optional<Companion> companion)
    : store_(std::move(store)),
      hold_(std::move(hold)),
      name_(std::move(name)),
      written_(std::move(written)),
      previous_document_(std::move(previous_document)),
      value_(std::move(value)),
      companion_(std::move(companion)) {}

// A change that was neither published nor rolled back is undone here. An empty `store_` marks one
// already settled.
Staged::~Staged() {
  if (!store_) return;
  bool restored = false;
  try {
    // Exceptions are caught because one leaving a destructor would end the program. The lock is
    // released only after the attempt, so no other save comes in between.
    restored = store_->restore_file(previous_document_, written_).has_value();
  } catch (...) {
    restored = false;
  }
  if (!restored) log::error("STAGED_ENV_ROLLBACK_FAILED; detail=redacted");
  hold_.release();
  store_.reset();
}

// The file already holds the new values, so only memory is brought up to date. A second call does
// nothing.
void Staged::publish() {
  if (!store_) return;
  {
    // A broken values lock does not stop the update.
    auto values = store_->values_.lock_anyway();
    apply(*values, name_, value_);
    if (companion_) apply(*values, companion_->name, companion_->value);
  }
  // The values lock has ended with the block above, before the save lock is let go.
  hold_.release();
  store_.reset();
}

// Memory was never changed, so only the file goes back. The change counts as settled even when
// restoring fails: the caller gets the error and the destructor does not try again.
Result<void> Staged::rollback() {
  if (!store_) return {};
  Result<void> restored = store_->restore_file(previous_document_, written_);
  hold_.release();
  store_.reset();
  return restored;
}

}  // namespace tovu::storage::env_file
