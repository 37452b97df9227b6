// The notification application sources: a whole chosen list written in one
// transaction, at most one notification source per application. A new
// entry for an application another notification source already has is
// skipped; an existing source moved onto a taken application fails the
// call. With configuration files attached config.toml changes with the rows
// and is taken back when the call fails. The operation's "intent" links are
// written before the transaction and stay.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/source_config.h"
#include "storage/config_file.h"
#include "storage/db/config_change.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/notification_policy.h"
#include "storage/db/operations.h"
#include "storage/db/revisions.h"
#include "storage/db/sources.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Source;

constexpr std::string_view kBundleRequired = "Notification application required";
constexpr std::string_view kNotNotification = "Invalid notification source";
constexpr std::string_view kBundleConfigured = "Notification application is already configured";

// A source to save, paired with the expected configuration number that `write_entry` passes to
// revisions::source; it is empty when the context holds none for this source.
struct Entry {
  Source source;
  std::optional<std::uint64_t> expected;
};

// The entry written, or none when it is a new source for a taken application.
Result<std::optional<Source>> write_entry(Connection& connection, Entry& entry,
                                          const std::optional<std::string>& operation) {
  Source& source = entry.source;
  // Overrides whatever the caller sent, and does so before the revision and the row are written,
  // so both carry the same value.
  source.sensitivity = "normal";
  const json::Value* bundle = source.config.is_object() ? source.config.find("bundle_id") : nullptr;
  if (bundle == nullptr || !bundle->is_string() || bundle->as_string()->empty()) {
    return fail(std::string(kBundleRequired));
  }
  if (source.kind != "notification") return fail(std::string(kNotNotification));
  auto stored = sources::stored(connection, source.id);
  if (!stored) return fail(std::move(stored.error()));
  // Leaving out the source's own id lets an entry be saved again with its application unchanged.
  // Entries are written one after another on the same connection, so of two new entries for one
  // application the second sees the first one's row and is skipped.
  auto taken = query_bool(connection,
                          "SELECT EXISTS(SELECT 1 FROM sources WHERE id<>?1 AND json_extract(data,'$.kind')='notification' "
                          "AND json_extract(data,'$.config.bundle_id')=?2)",
                          {source.id, *bundle->as_string()});
  if (!taken) return fail(std::move(taken.error()));
  if (taken->value_or(false)) {
    // The failure ends the whole list and takes back the entries written before it, while the
    // empty result below lets the list go on.
    if (*stored) return fail(std::string(kBundleConfigured));
    return std::optional<Source>();
  }
  if (auto revised = revisions::source(connection, source, std::nullopt, entry.expected); !revised) {
    return fail(std::move(revised.error()));
  }
  // `stored` has to be the row as it was before the insert below. Read afterwards it would equal
  // `source`, and reconcile would find no change of policy and leave the open jobs as they are.
  if (auto reconciled = notification_policy::reconcile(connection, *stored, source); !reconciled) {
    return fail(std::move(reconciled.error()));
  }
  // On conflict only `data` is replaced, so an existing row keeps its token_hash; a new row starts
  // with NULL there.
  if (auto written = execute_bound(connection,
                                   "INSERT INTO sources(id,token_hash,data) VALUES(?1,NULL,?2) "
                                   "ON CONFLICT(id) DO UPDATE SET data=excluded.data",
                                   {source.id, source.to_text()});
      !written) {
    return fail(std::move(written.error()));
  }
  if (auto disabled = sources::after_disabled(connection, source); !disabled) return fail(std::move(disabled.error()));
  if (auto linked = operations::link(connection, operation, "source", source.id, "result"); !linked) {
    return fail(std::move(linked.error()));
  }
  return std::optional<Source>(source);
}

// Holds its inputs by value, because it is moved into the database call and runs there with the
// connection it is given.
struct SaveNotificationSources {
  std::vector<Entry> entries;
  std::optional<std::string> operation;
  config_file::SharedConfigFiles files;

  Result<std::vector<Source>> operator()(Connection& connection) {
    for (const Entry& entry : entries) {
      if (auto linked = operations::link(connection, operation, "source", entry.source.id, "intent"); !linked) {
        return fail(std::move(linked.error()));
      }
    }
    if (!files) return transaction(connection, [&] { return write_all(connection); });
    auto change = ConfigChange::begin(files);
    if (!change) return fail(std::move(change.error()));
    return config_transaction(connection, *change, [&]() -> Result<std::vector<Source>> {
      auto written = write_all(connection);
      // When every entry was skipped this returns before the file is saved. Otherwise the file
      // receives just the sources written, without the skipped ones.
      if (!written || written->empty()) return written;
      if (auto saved = files->save_notification_sources(*written); !saved) return fail(std::move(saved.error()));
      // Reached only after the save succeeded and while the transaction is still open, so a later
      // failure finds the file change already recorded.
      change->wrote_config();
      return written;
    });
  }

  // Keeps the order of the entries, but the result can be shorter than the list, since skipped
  // entries leave no trace in it. The first failure ends the loop.
  Result<std::vector<Source>> write_all(Connection& connection) {
    std::vector<Source> written;
    for (Entry& entry : entries) {
      auto one = write_entry(connection, entry, operation);
      if (!one) return fail(std::move(one.error()));
      if (*one) written.push_back(std::move(**one));
    }
    return written;
  }
};

}  // namespace

boost::asio::awaitable<Result<std::vector<Source>>> Database::save_notification_sources(
    std::vector<Source> sources) const {
  SaveNotificationSources work;
  for (Source& source : sources) {
    // All sources are checked before any work is queued, so one invalid source means that neither
    // rows nor "intent" links are written.
    if (auto valid = domain::notification_policy::validate_config(source); !valid) {
      co_return fail(std::move(valid.error()));
    }
    // Must be read before the next statement, which moves the source and its id away.
    const std::optional<std::uint64_t> expected = context::expected_configuration("source", source.id);
    work.entries.push_back(Entry{std::move(source), expected});
  }
  work.operation = context::operation_id();
  work.files = config_files();
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
