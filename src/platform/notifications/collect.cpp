#include "platform/notifications/collect.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <utility>

#include "TovuNative/banners.h"
#include "TovuNative/bridge.h"
#include "base/text/utf8.h"
#include "platform/notifications/access.h"
#include "platform/notifications/history.h"
#include "platform/notifications/payload.h"
#include "storage/db/connection.h"

namespace tovu::platform::notifications {

namespace {

using storage::db::Connection;
using storage::db::Statement;

constexpr int kPagesPerStep = 256;
constexpr auto kBusyWait = std::chrono::milliseconds(5);
constexpr double kMillisecondsFrom = 100'000'000'000.0;
constexpr double kAppleSecondsBelow = 1'400'000'000.0;
constexpr double kAppleEpochSeconds = 978'307'200.0;

constexpr std::string_view kRecordQuery =
    "WITH deliveries AS (\n"
    "SELECT rowid AS cursor_rowid, {} AS notification_id, {} AS source_app_id,\n"
    "{} AS raw_timestamp, {} AS timestamp_ms, data\n"
    "FROM record WHERE data IS NOT NULL\n"
    ")\n"
    "SELECT notification_id, source_app_id, raw_timestamp, data, cursor_rowid, timestamp_ms\n"
    "FROM deliveries\n"
    "WHERE timestamp_ms > ?1 AND (?2 IS NULL OR timestamp_ms > ?2 OR (timestamp_ms = ?2 AND cursor_rowid > ?3))\n"
    "ORDER BY timestamp_ms ASC, cursor_rowid ASC LIMIT ?4";

constexpr std::string_view kTimestampExpression =
    "CASE\n"
    "WHEN typeof({}) NOT IN ('integer', 'real') OR {} <= 0 THEN 0\n"
    "WHEN {} > 100000000000 THEN CAST({} AS INTEGER)\n"
    "WHEN {} < 1400000000 THEN CAST(({} + 978307200.0) * 1000.0 AS INTEGER)\n"
    "ELSE CAST({} * 1000.0 AS INTEGER) END";

// The template with each "{}" replaced by the next of `parts`, or by the
// single part when there is one.
std::string fill(std::string_view pattern, const std::vector<std::string>& parts) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "{}") == 0) {
      out += parts.size() == 1 ? parts[0] : parts[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string hex(const std::uint8_t* bytes, int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

// The counters of one candidate, added to the collection's even when the
// candidate fails later.
struct Counters {
  std::uint64_t records_scanned = 0;
  std::uint64_t invalid_payloads = 0;
  std::uint64_t empty_payloads = 0;
  std::uint64_t unknown_sources = 0;
};

Result<Connection> snapshot_copy(const std::filesystem::path& path, const CollectSources& sources) {
  auto source = open_database(path);
  if (!source) return fail(std::move(source.error()));
  auto size = page_size(*source);
  if (!size) return fail(std::move(size.error()));
  auto copy = Connection::open(":memory:", storage::db::OpenMode::read_write_create);
  if (!copy) return fail(std::move(copy.error()));
  sqlite3_backup* backup = sqlite3_backup_init(copy->raw(), "main", source->raw(), "main");
  if (backup == nullptr) return fail(copy->last_error());
  const auto deadline = std::chrono::steady_clock::now() + sources.snapshot_deadline;
  std::optional<std::string> failure;
  while (true) {
    const int rc = sqlite3_backup_step(backup, kPagesPerStep);
    if (rc != SQLITE_DONE && rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
      failure = copy->last_error();
      if (*failure == "not an error") failure = sqlite3_errstr(rc);
      break;
    }
    const auto pages = static_cast<std::uint64_t>(std::max(sqlite3_backup_pagecount(backup), 0));
    const auto page = static_cast<std::uint64_t>(std::max<std::int64_t>(*size, 0));
    if (page != 0 && (pages > sources.snapshot_limit / page || pages * page > sources.snapshot_limit)) {
      failure = std::string(kSnapshotTooLarge);
      break;
    }
    if (rc == SQLITE_DONE) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      failure = std::string(kSnapshotTimedOut);
      break;
    }
    std::this_thread::sleep_for(kBusyWait);
  }
  sqlite3_backup_finish(backup);
  source->close();
  if (failure) return fail(std::move(*failure));
  if (auto pragmas = copy->execute_batch("PRAGMA temp_store = MEMORY; PRAGMA query_only = ON;"); !pragmas) {
    return fail(std::move(pragmas.error()));
  }
  return copy;
}

Result<std::map<std::int64_t, std::string>> application_map(Connection& copy) {
  std::map<std::int64_t, std::string> out;
  auto columns = table_columns(copy, "app");
  if (!columns) return fail(std::move(columns.error()));
  if (!columns->contains("app_id") || !columns->contains("identifier")) return out;
  auto query = Statement::prepare(copy, "SELECT app_id, identifier FROM app");
  if (!query) return fail(std::move(query.error()));
  while (true) {
    auto row = query->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto id = query->integer(0);
    auto identifier = query->text(1);
    if (id && identifier) out[*id] = std::move(*identifier);
  }
  return out;
}

// The record of one row, if it makes one; the cursor is set from the row.
Result<std::optional<CapturedNotification>> process_row(Statement& query, std::int64_t since,
                                                        const std::map<std::int64_t, std::string>& apps,
                                                        std::pair<std::int64_t, std::int64_t>& cursor,
                                                        Counters& counters) {
  auto rowid = query.integer(4);
  if (!rowid) return fail(std::move(rowid.error()));
  auto timestamp_ms = query.integer(5);
  if (!timestamp_ms) return fail(std::move(timestamp_ms.error()));
  cursor = {*timestamp_ms, *rowid};
  ++counters.records_scanned;
  using Row = std::optional<CapturedNotification>;

  sqlite3_stmt* raw = query.raw();
  const int stored_type = sqlite3_column_type(raw, 2);
  const double stored = stored_type == SQLITE_INTEGER || stored_type == SQLITE_FLOAT ? sqlite3_column_double(raw, 2)
                                                                                      : 0.0;
  if (!std::isfinite(stored) || stored <= 0) return Row();
  double converted = stored;
  if (stored <= kMillisecondsFrom) converted = (stored < kAppleSecondsBelow ? stored + kAppleEpochSeconds : stored) * 1000.0;
  constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  const std::int64_t timestamp =
      converted >= kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(converted);
  if (timestamp < 1 || timestamp <= since) return Row();

  if (sqlite3_column_type(raw, 3) != SQLITE_BLOB) return Row();
  const int size = sqlite3_column_bytes(raw, 3);
  if (size < 0 || static_cast<std::size_t>(size) > kPayloadLimitBytes) return Row();
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(raw, 3));
  auto fields = decode_payload(std::span<const std::uint8_t>(data, data ? static_cast<std::size_t>(size) : 0));
  if (!fields) {
    ++counters.invalid_payloads;
    return Row();
  }

  std::string text;
  for (const auto& part : {fields->subtitle, fields->body}) {
    if (!part || part->empty()) continue;
    if (!text.empty()) text += '\n';
    text += *part;
  }
  const std::string title = fields->title.value_or("");
  if (title.empty() && text.empty()) {
    ++counters.empty_payloads;
    return Row();
  }

  std::string source = "unknown";
  const auto app = sqlite3_column_type(raw, 1) == SQLITE_INTEGER ? apps.find(sqlite3_column_int64(raw, 1)) : apps.end();
  if (app != apps.end()) {
    source = app->second;
  } else if (fields->source) {
    source = *fields->source;
  }
  if (source == "unknown") ++counters.unknown_sources;

  std::string identifier;
  switch (sqlite3_column_type(raw, 0)) {
    case SQLITE_INTEGER:
      identifier = std::to_string(sqlite3_column_int64(raw, 0));
      break;
    case SQLITE_TEXT: {
      const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      identifier = text::to_valid_utf8(std::string(chars ? chars : "", sqlite3_column_bytes(raw, 0)));
      break;
    }
    case SQLITE_BLOB:
      identifier = hex(static_cast<const std::uint8_t*>(sqlite3_column_blob(raw, 0)), sqlite3_column_bytes(raw, 0));
      break;
    default:  // NULL or a real number
      identifier = std::to_string(*rowid);
      break;
  }

  CapturedNotification record;
  record.id = "db-" + source + "-" + identifier;
  record.source = std::move(source);
  record.title = std::string(text::truncate_scalars(title, kTitleLimit));
  record.body = std::string(text::truncate_scalars(text, kBodyLimit));
  record.sender = fields->sender;
  record.timestamp = timestamp;
  return Row(std::move(record));
}

Result<std::vector<CapturedNotification>> read_database(const std::filesystem::path& path, std::int64_t since,
                                                        const CollectSources& sources, Counters& counters) {
  auto copy = snapshot_copy(path, sources);
  if (!copy) return fail(std::move(copy.error()));
  auto columns = table_columns(*copy, "record");
  if (!columns) return fail(std::move(columns.error()));
  if (!columns->contains("data")) return fail(std::string(kNoDataColumn));
  std::optional<std::string> time_column;
  for (const char* name : {"delivered_date", "presented_date", "date"}) {
    if (columns->contains(name)) {
      time_column = name;
      break;
    }
  }
  if (!time_column) return fail(std::string(kNoTimestampColumn));
  const std::string id_expression =
      columns->contains("uuid") ? "CASE WHEN uuid IS NULL OR length(uuid) = 0 THEN rowid ELSE uuid END" : "rowid";
  const std::string app_expression = columns->contains("app_id") ? "app_id" : "NULL";
  auto apps = application_map(*copy);
  if (!apps) return fail(std::move(apps.error()));
  const std::string timestamp_expression = fill(kTimestampExpression, {*time_column});
  const std::string sql = fill(kRecordQuery, {id_expression, app_expression, *time_column, timestamp_expression});
  auto query = Statement::prepare(*copy, sql);
  if (!query) return fail(std::move(query.error()));

  std::vector<CapturedNotification> records;
  std::optional<std::pair<std::int64_t, std::int64_t>> cursor;
  while (true) {
    query->reset();
    Result<void> bound = query->bind_int(1, since);
    if (bound) bound = cursor ? query->bind_int(2, cursor->first) : query->bind_null(2);
    if (bound) bound = query->bind_int(3, cursor ? cursor->second : 0);
    if (bound) bound = query->bind_int(4, kPageRows);
    if (!bound) return fail(std::move(bound.error()));
    std::int64_t rows = 0;
    std::pair<std::int64_t, std::int64_t> last{0, 0};
    while (true) {
      auto row = query->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      ++rows;
      auto record = process_row(*query, since, *apps, last, counters);
      if (!record) return fail(std::move(record.error()));
      if (*record) records.push_back(std::move(**record));
    }
    if (rows < kPageRows) break;
    cursor = last;
  }
  return records;
}

// The banners the bridge captured since the last drain, newer than `since`;
// none when the answer does not read.
std::vector<CapturedNotification> drain_banners(std::int64_t since, std::uint64_t& unreadable) {
  char* answer = tovu_notifications_drain();
  if (answer == nullptr) return {};
  const std::string text(answer);
  tovu_native_free(answer);
  auto read = domain::notification_policy::notifications_from_text_each(text);
  if (!read) return {};
  unreadable += read->failed;
  std::vector<CapturedNotification> out;
  for (auto& banner : read->values) {
    if (banner.timestamp > since) out.push_back(std::move(banner));
  }
  return out;
}

}  // namespace

CollectSources system_collect_sources() {
  return CollectSources{.candidates = candidate_paths, .accessibility = accessibility_granted};
}

Result<NotificationCollection> collect_since(std::int64_t since) { return collect_since(since, system_collect_sources()); }

Result<NotificationCollection> collect_since(std::int64_t since, const CollectSources& sources) {
  tovu_notifications_enable(1);
  NotificationCollection out;
  std::vector<std::string> errors;
  std::vector<CapturedNotification> database;
  for (const auto& path : sources.candidates()) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;
    out.database_found = true;
    Counters counters;
    auto records = read_database(path, since, sources, counters);
    out.records_scanned += counters.records_scanned;
    out.invalid_payloads += counters.invalid_payloads;
    out.empty_payloads += counters.empty_payloads;
    out.unknown_sources += counters.unknown_sources;
    if (!records) {
      errors.push_back(std::move(records.error().message));
      continue;
    }
    database = std::move(*records);
    out.database_read = true;
    break;
  }
  std::vector<CapturedNotification> banners = drain_banners(since, out.invalid_payloads);
  out.database_items = database.size();
  out.banner_items = banners.size();
  const bool accessibility = sources.accessibility();
  if (!out.database_read) {
    if (banners.empty() && !accessibility) {
      return fail(errors.empty() ? std::string(kNothingToCollect) : errors.front());
    }
    out.database_error = errors.empty() ? std::string(kNoReadableHistory) : errors.front();
  }
  RecentNotifications& memory = sources.memory ? *sources.memory : recent_notifications();
  out.items = memory.merge(std::move(database), std::move(banners));
  return out;
}

json::Value stats_value(const NotificationCollection& collection) {
  json::Object out;
  out["database_read"] = collection.database_read;
  out["database_error"] = collection.database_error ? json::Value(*collection.database_error) : json::Value(nullptr);
  out["records_scanned"] = static_cast<std::int64_t>(collection.records_scanned);
  out["invalid_payloads"] = static_cast<std::int64_t>(collection.invalid_payloads);
  out["empty_payloads"] = static_cast<std::int64_t>(collection.empty_payloads);
  out["unknown_sources"] = static_cast<std::int64_t>(collection.unknown_sources);
  out["database_items"] = static_cast<std::int64_t>(collection.database_items);
  out["banner_items"] = static_cast<std::int64_t>(collection.banner_items);
  return json::Value(std::move(out));
}

}  // namespace tovu::platform::notifications
