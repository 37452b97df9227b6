// The records of a change of the managed environment file: the undo record
// of a change made at once, and a staged change that its owner publishes
// after the database work that goes with it has committed, or rolls back.
//
// A `Staged` change has already written the file but not the in-memory
// values, and keeps the store's save lock, so every other change of the
// file waits until it is finished: by `publish` (the values change), by
// `rollback` (the file is restored), or by being dropped (the file is
// restored; a failed restoration is logged as
// "STAGED_ENV_ROLLBACK_FAILED; detail=redacted"). Finish it on any thread,
// but never start another change of the same store while holding it.
#ifndef TOVU_STORAGE_ENV_FILE_CHANGES_H_
#define TOVU_STORAGE_ENV_FILE_CHANGES_H_

#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "storage/env_file/save_lock.h"

namespace tovu::storage::env_file {

class EnvStore;

// The value the caller believes a variable has now; no value: believed absent.
struct Expectation {
  std::optional<std::string> value;
};

// A second variable written and published together with a staged change;
// no value removes it.
struct Companion {
  std::string name;
  std::optional<std::string> value;
};

// What EnvStore::undo needs to put the file and the value back.
struct EnvUndo {
  std::string name;
  std::string written;                            // the whole document written
  std::optional<std::string> previous_document;   // none: there was no file
  std::optional<std::string> previous_value;      // none: the name was not defined
};

class Staged {
 public:
  Staged(Staged&& other) noexcept = default;
  Staged& operator=(Staged&&) = delete;
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  ~Staged();

  // Makes the staged values visible to readers and releases the save lock.
  void publish();
  // Puts the file back as it was and releases the save lock; the result is
  // that of the file operation. Finished changes answer success.
  Result<void> rollback();

  bool is_open() const { return store_ != nullptr; }
  const std::string& name() const { return name_; }
  const std::optional<std::string>& value() const { return value_; }
  const std::optional<Companion>& companion() const { return companion_; }

 private:
  friend class EnvStore;
  Staged(std::shared_ptr<EnvStore> store, SaveLock::Hold hold, std::string name, std::string written,
         std::optional<std::string> previous_document, std::optional<std::string> value,
         std::optional<Companion> companion);

  std::shared_ptr<EnvStore> store_;  // null once finished
  SaveLock::Hold hold_;
  std::string name_;
  std::string written_;
  std::optional<std::string> previous_document_;
  std::optional<std::string> value_;
  std::optional<Companion> companion_;
};

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_CHANGES_H_
