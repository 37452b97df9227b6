// The replay fence: ties tovu.sqlite to control/replay-fence.json so that a
// database that went back in time (an older copy, a restored backup) is
// noticed before the service acts on it again.
//
// Inside the database the durable revision (meta `service_durable_revision`)
// grows by one for every row changed in the durable tables and for every
// change of a collection cursor key of `meta`; the `service_fence_` triggers
// that `install` creates do the counting, inside the transaction of the
// change. After each storage call `Fence::checkpoint` writes the revision it
// reached, with the database identity (meta `service_database_id`), into the
// fence file whenever the revision moved. At start `validate` requires a
// fence file of the same identity whose revision is not above the
// database's.
//
// The fence exists only in a data directory that holds an installation
// receipt. Nothing here opens a transaction. `install`, `state` and
// `checkpoint` run on the database thread; `validate` also on the read-only
// connection of the recovery check.
#ifndef TOVU_STORAGE_REPLAY_FENCE_FENCE_H_
#define TOVU_STORAGE_REPLAY_FENCE_FENCE_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/replay_fence/fence_record.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::replay_fence {

// The tables whose row changes move the durable revision, in the order in
// which `install` visits them.
inline constexpr std::array<std::string_view, 16> kDurableTables = {
    "jobs",          "events",
    "sources",       "receipts",
    "receipt_tombstones", "mail_ledger",
    "mail_review_scope_delivery", "sms_claims",
    "briefing_members", "playback_runs",
    "control_operations", "automation_dispatches",
    "automation_runs", "configuration_revisions",
    "mail_setup_attempts", "mail_owned_credentials"};

inline constexpr std::string_view kFenceMissing = "Recovery required: replay fence is missing";
inline constexpr std::string_view kDatabaseOlder =
    "Recovery required: database is older than its acknowledged replay fence";
inline constexpr std::string_view kCheckpointFailed = "Recovery required: replay checkpoint failed";
inline constexpr std::string_view kRevisionBackwards =
    "Recovery required: database revision moved backwards";
inline constexpr std::string_view kFenceBackwards =
    "Recovery required: replay fence cannot move backwards";
// The storage call frame's refusals.
inline constexpr std::string_view kStateUnavailable =
    "Recovery required: replay checkpoint state unavailable";
inline constexpr std::string_view kCheckpointUnavailable =
    "Recovery required: replay checkpoint unavailable";

// Creates the database identity (once), the durable revision "0" (once) and
// the triggers of every durable table that exists and of the cursor keys of
// `meta`. Running it again only adds the triggers of tables that appeared
// since.
Result<void> install(db::Connection& connection);

// The fence state the database implies now: its identity, its durable
// revision and schema 1.
Result<FenceRecord> state(db::Connection& connection);

// The durable revision row (a row reader): its text, or no value.
Result<std::optional<std::string>> query_durable_revision(db::Connection& connection);

// The fence file of the data directory, or no value when it does not exist.
Result<std::optional<FenceRecord>> read(const std::filesystem::path& data_dir);

// The database's fence state, when the fence file accepts it.
Result<FenceRecord> validate(db::Connection& connection, const std::filesystem::path& data_dir);

// Reads "+12" as 12; an empty text, a lone sign, a minus sign, any other
// character and a value above the 64-bit range give no value.
std::optional<std::uint64_t> parse_revision(std::string_view text);

// The fence of one run of the service; shared by the database handle and the
// requests that consult it.
class Fence {
 public:
  // Fence::new: no revision acknowledged yet, the failed latch clear.
  static std::shared_ptr<Fence> create(std::filesystem::path data_dir);

  explicit Fence(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  Fence(const Fence&) = delete;
  Fence& operator=(const Fence&) = delete;

  // Writes the durable revision to the fence file when it moved since the
  // last acknowledgement (always on the first call). It reads two rows of
  // `meta`, never writes the database and opens no transaction. Every
  // failure sets the failed latch first; from then on every call answers
  // kCheckpointFailed.
  Result<void> checkpoint(db::Connection& connection);

  bool failed() const { return failed_.load(std::memory_order_acquire); }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  // The revision last written to the file, if any.
  std::optional<std::uint64_t> acknowledged() const;

 private:
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::unexpected<Error> fail_latched(Error error);

  std::filesystem::path data_dir_;
  std::atomic<std::uint64_t> acknowledged_{kNone};
  std::atomic<bool> failed_{false};
};

}  // namespace tovu::storage::replay_fence

#endif  // TOVU_STORAGE_REPLAY_FENCE_FENCE_H_
