/*
 * Counts durable changes with SQL triggers and compares that count with a fence file on disk.
 * `install` has to run first, since `state` fails without the identity and revision rows it
 * inserts. `validate` and `Fence::checkpoint` both take the database side from `state` and the
 * file side from `read`; the first only compares them, the second also writes the file. A Fence
 * keeps its last written revision and its failure latch in atomics, so other threads can ask for
 * them while a checkpoint runs.
 */
#include "storage/replay_fence/fence.h"

#include <fmt/format.h>

#include "base/text/number.h"
#include "base/text/unicode.h"
#include "base/uuid.h"
#include "storage/db/connection.h"
#include "storage/private_files.h"

namespace tovu::storage::replay_fence {

namespace {

// The leading space lets this text follow directly after a table name or a closing quote. The key
// it updates matches none of the patterns in meta_trigger, so a bump does not count itself.
constexpr std::string_view kBump =
    " BEGIN UPDATE meta SET value=CAST(value AS INTEGER)+1 WHERE key='service_durable_revision'; "
    "END;";

constexpr std::array<std::string_view, 3> kOperations = {"INSERT", "UPDATE", "DELETE"};

// For "jobs" and "INSERT" this gives "CREATE TRIGGER IF NOT EXISTS service_fence_jobs_insert AFTER
// INSERT ON jobs BEGIN UPDATE ...". The names are pasted in unquoted, so they must be plain SQL
// identifiers, as those in kDurableTables are.
std::string table_trigger(std::string_view table, std::string_view operation) {
  return fmt::format("CREATE TRIGGER IF NOT EXISTS service_fence_{}_{} AFTER {} ON {}{}", table,
                     text::ascii_lower(operation), operation, table, kBump);
}

std::string meta_trigger(std::string_view operation) {
  // In SQLite a DELETE trigger has only the OLD row, while INSERT and UPDATE triggers have NEW, so
  // the key is taken from a row that exists.
  const std::string_view row = operation == "DELETE" ? "OLD" : "NEW";
  return fmt::format(
      "CREATE TRIGGER IF NOT EXISTS service_fence_meta_{} AFTER {} ON meta WHEN {}.key GLOB "
      "'mail_cursor:*' OR {}.key GLOB 'sms-watermark:*' OR {}.key='notification_cursor' OR "
      "{}.key GLOB 'notification_seen:*'{}",
      text::ascii_lower(operation), operation, row, row, row, row, kBump);
}

// An error means the query failed; an empty optional means that no row matched. Only the first
// column of the first row is read.
Result<std::optional<std::string>> meta_text(db::Connection& connection, std::string_view sql) {
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<std::string>();
  auto value = (*statement)->text(0);
  if (!value) return fail(std::move(value.error()));
  return std::optional<std::string>(std::move(*value));
}

}  // namespace

std::optional<std::uint64_t> parse_revision(std::string_view text) {
  return text::parse_integer<std::uint64_t>(text);
}

Result<void> install(db::Connection& connection) {
  // A UUID is generated on every run, but OR IGNORE drops it when the identity row is already
  // there. Replacing the identity would make an existing fence file fail the comparison in
  // `validate`.
  auto identity = uuid::generate_v4();
  if (!identity) return fail("Cannot initialize database identity");
  if (!db::execute(connection, "INSERT OR IGNORE INTO meta VALUES('service_database_id',?1)",
                   {uuid::hyphenated(*identity)})) {
    return fail("Cannot initialize database identity");
  }
  // This row goes in before the triggers are created, because their UPDATE needs a row to
  // increment and would otherwise change nothing.
  if (!db::execute(connection,
                   "INSERT OR IGNORE INTO meta VALUES('service_durable_revision','0')")) {
    return fail("Cannot initialize durable revision");
  }
  for (std::string_view table : kDurableTables) {
    auto exists = db::table_exists(connection, table);
    if (!exists) return fail("Cannot inspect durable tables");
    // SQLite refuses a trigger on a table that does not exist, so an absent table is skipped
    // instead of failing the whole install.
    if (!*exists) continue;
    for (std::string_view operation : kOperations) {
      if (!connection.execute_batch(table_trigger(table, operation))) {
        return fail("Cannot install replay checkpoint trigger");
      }
    }
  }
  for (std::string_view operation : kOperations) {
    if (!connection.execute_batch(meta_trigger(operation))) {
      return fail("Cannot protect cursor checkpoints");
    }
  }
  return {};
}

Result<std::optional<std::string>> query_durable_revision(db::Connection& connection) {
  return meta_text(connection, "SELECT value FROM meta WHERE key='service_durable_revision'");
}

Result<FenceRecord> state(db::Connection& connection) {
  auto identity = meta_text(connection, "SELECT value FROM meta WHERE key='service_database_id'");
  // A failed query and an absent row end in the same message; the query's own error text is
  // dropped.
  if (!identity || !*identity) return fail("Recovery required: database identity is missing");
  if (!uuid::parse(**identity)) return fail("Recovery required: database identity is invalid");
  auto revision_text = query_durable_revision(connection);
  if (!revision_text || !*revision_text) {
    return fail("Recovery required: database revision is missing");
  }
  auto revision = parse_revision(**revision_text);
  if (!revision) return fail("Recovery required: database revision is invalid");
  // The identity is passed on as stored, not reformatted after parsing, so later comparisons are
  // on the exact text.
  return FenceRecord{1, std::move(**identity), *revision};
}

Result<std::optional<FenceRecord>> read(const std::filesystem::path& data_dir) {
  auto bytes = private_files::read(data_dir / kFencePath, kFenceLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  // An absent file is not an error at this level: `validate` turns it into kFenceMissing, while
  // `checkpoint` goes on and creates the file.
  if (!*bytes) return std::optional<FenceRecord>();
  auto record = FenceRecord::decode(**bytes);
  if (!record) return fail(std::string(kInvalidFence));
  return std::optional<FenceRecord>(std::move(*record));
}

Result<FenceRecord> validate(db::Connection& connection, const std::filesystem::path& data_dir) {
  auto current = state(connection);
  if (!current) return current;
  auto file = read(data_dir);
  if (!file) return fail(std::move(file.error()));
  if (!*file) return fail(std::string(kFenceMissing));
  const FenceRecord& acknowledged = **file;
  // The file may lag behind, because the triggers count inside the transaction and the file is
  // written afterwards. A file at 7 accepts a database at 7 or 9 but refuses one at 5.
  if (acknowledged.schema != 1 || acknowledged.database_id != current->database_id ||
      acknowledged.revision > current->revision) {
    return fail(std::string(kDatabaseOlder));
  }
  return current;
}

std::shared_ptr<Fence> Fence::create(std::filesystem::path data_dir) {
  return std::make_shared<Fence>(std::move(data_dir));
}

std::optional<std::uint64_t> Fence::acknowledged() const {
  const std::uint64_t value = acknowledged_.load(std::memory_order_acquire);
  if (value == kNone) return std::nullopt;
  return value;
}

// Nothing in the class clears the latch, so a failed Fence stays failed for its lifetime.
std::unexpected<Error> Fence::fail_latched(Error error) {
  failed_.store(true, std::memory_order_release);
  return fail(std::move(error));
}

Result<void> Fence::checkpoint(db::Connection& connection) {
  if (failed()) return fail(std::string(kCheckpointFailed));
  auto current = state(connection);
  if (!current) return fail_latched(std::move(current.error()));
  const std::uint64_t known = acknowledged_.load(std::memory_order_acquire);
  // kNone is the largest 64-bit value, so without the first test a first call at revision 12 would
  // look like a step backwards from it.
  if (known != kNone && current->revision < known) {
    return fail_latched(Error(std::string(kRevisionBackwards)));
  }
  // An unchanged revision returns here without touching the file system.
  if (current->revision == known) return {};
  auto file = read(data_dir_);
  if (!file) return fail_latched(std::move(file.error()));
  // The file is read again before it is replaced, since on the first call the memory holds no
  // revision to compare with. An equal revision passes and is written once more.
  if (*file && ((*file)->database_id != current->database_id ||
                (*file)->revision > current->revision)) {
    return fail_latched(Error(std::string(kFenceBackwards)));
  }
  auto bytes = current->encode();
  if (!bytes) return fail_latched(Error(std::string(kCannotEncodeFence)));
  if (auto written = private_files::put(data_dir_ / kFencePath, *bytes); !written) {
    return fail_latched(std::move(written.error()));
  }
  // Stored only after the write has succeeded, so `acknowledged` does not report a revision that
  // failed to reach the file.
  acknowledged_.store(current->revision, std::memory_order_release);
  return {};
}

}  // namespace tovu::storage::replay_fence
