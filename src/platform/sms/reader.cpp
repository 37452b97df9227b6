#include "platform/sms/reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "platform/sms/body.h"
#include "storage/db/rows.h"

namespace tovu::platform::sms {

namespace {

using domain::model::sms::Watermark;
using domain::sms_policy::SmsMessage;

constexpr std::int64_t kAppleEpochMs = 978'307'200'000;
constexpr std::int64_t kSecondsLimit = 10'000'000'000;
constexpr std::int64_t kFutureSlackMs = 60'000;
constexpr std::int64_t kObservedSlackMs = 600'000;
constexpr std::size_t kMaxCharacters = 10'000;

struct TableColumns {
  std::string_view table;
  std::initializer_list<std::string_view> required;
};

Result<std::set<std::string>> columns_of(storage::db::Connection& connection, std::string_view table) {
  return storage::db::column_names(connection, "PRAGMA table_info(" + std::string(table) + ")");
}

Result<void> check_schema(storage::db::Connection& connection) {
  static const TableColumns kTables[] = {
      {"message", {"guid", "handle_id", "service", "date", "is_from_me"}},
      {"handle", {"id"}},
  };
  for (const auto& table : kTables) {
    auto names = columns_of(connection, table.table);
    if (!names) return fail(std::move(names.error()));
    for (std::string_view column : table.required) {
      if (!names->contains(std::string(column))) return fail(std::string(kUnsupportedSchema));
    }
    if (table.table == "message" && !names->contains("text") && !names->contains("attributedBody")) {
      return fail(std::string(kUnsupportedSchema));
    }
  }
  return {};
}

std::int64_t unix_ms_of(std::int64_t date) {
  const std::int64_t ms = date <= kSecondsLimit ? date * 1000 : date / 1'000'000;
  return ms + kAppleEpochMs;
}

std::int64_t floor_of(std::int64_t observed_at) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  return observed_at < kMin + kObservedSlackMs ? kMin : observed_at - kObservedSlackMs;
}

// The text query's three columns for one row; none when the row is gone.
struct TextColumns {
  std::optional<std::string> text;
  std::optional<std::string> sender;
  std::optional<std::vector<std::uint8_t>> archive;
};

Result<std::optional<TextColumns>> text_columns(storage::db::Statement& query, std::int64_t rowid) {
  query.reset();
  if (auto bound = query.bind_int(1, rowid); !bound) return fail(std::move(bound.error()));
  auto row = query.step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<TextColumns>();
  TextColumns out;
  auto text = query.optional_text(0);
  if (!text) return fail(std::move(text.error()));
  out.text = std::move(*text);
  auto sender = query.optional_text(1);
  if (!sender) return fail(std::move(sender.error()));
  out.sender = std::move(*sender);
  if (!query.is_null(2)) {
    auto archive = query.blob(2);
    if (!archive) return fail(std::move(archive.error()));
    out.archive = std::move(*archive);
  }
  return std::optional<TextColumns>(std::move(out));
}

}  // namespace

Result<storage::db::Connection> open_messages_db(const std::filesystem::path& path) {
  auto connection = storage::db::Connection::open(path, storage::db::OpenMode::read_only_outside);
  if (!connection) return fail(std::move(connection.error()));
  if (auto busy = connection->set_busy_timeout(1000); !busy) return fail(std::move(busy.error()));
  if (auto query_only = connection->execute_batch("PRAGMA query_only=ON;"); !query_only) {
    return fail(std::move(query_only.error()));
  }
  if (auto checked = check_schema(*connection); !checked) return fail(std::move(checked.error()));
  return connection;
}

Result<std::string> file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    return fail(std::string(std::strerror(error)), error);
  }
  return std::to_string(static_cast<std::uint64_t>(info.st_dev)) + ":" +
         std::to_string(static_cast<std::uint64_t>(info.st_ino));
}

Result<SmsBatch> read_batch(const std::filesystem::path& path, const std::optional<Watermark>& watermark,
                            std::int64_t now_ms) {
  auto connection = open_messages_db(path);
  if (!connection) return fail(std::move(connection.error()));
  auto identity = file_identity(path);
  if (!identity) return fail(std::move(identity.error()));
  auto end = storage::db::query_nullable_integer(*connection, "SELECT COALESCE(MAX(ROWID),0) FROM message", {});
  if (!end) return fail(std::move(end.error()));
  const std::int64_t end_row = end->value_or(0);

  SmsBatch batch;
  if (!watermark || watermark->identity != *identity || end_row < watermark->row) {
    batch.watermark = Watermark{*identity, end_row, now_ms, now_ms};
    batch.baseline = true;
    return batch;
  }

  auto rows = storage::db::message_rows(*connection, watermark->row);
  if (!rows) return fail(std::move(rows.error()));
  auto names = columns_of(*connection, "message");
  if (!names) return fail(std::move(names.error()));
  const std::string sql = std::string("SELECT ") + (names->contains("text") ? "m.text" : "NULL") + ",h.id," +
                          (names->contains("attributedBody") ? "m.attributedBody" : "NULL") +
                          " FROM message m LEFT JOIN handle h ON h.ROWID=m.handle_id WHERE m.ROWID=?1";
  auto query = storage::db::Statement::prepare(*connection, sql);
  if (!query) return fail(std::move(query.error()));

  std::int64_t position = watermark->row;
  const std::int64_t floor = floor_of(watermark->observed_at);
  for (const auto& row : *rows) {
    position = row.rowid;
    if (!row.date || *row.date <= 0 || !row.service || !row.is_from_me || *row.is_from_me != 0 ||
        (*row.service != "SMS" && *row.service != "RCS")) {
      ++batch.skipped;
      continue;
    }
    const std::int64_t date_ms = unix_ms_of(*row.date);
    if (date_ms < watermark->since_ms || date_ms > now_ms + kFutureSlackMs || date_ms < floor) {
      ++batch.skipped;
      continue;
    }
    if (!row.guid || row.guid->empty()) {
      ++batch.unsupported;
      continue;
    }
    auto columns = text_columns(*query, row.rowid);
    if (!columns) return fail(std::move(columns.error()));
    if (!*columns) {
      ++batch.unsupported;
      continue;
    }
    auto body = message_body((*columns)->text, (*columns)->sender, (*columns)->archive);
    if (!body || text::trim(body->first).empty() || text::scalar_count(body->first) > kMaxCharacters ||
        body->second.empty()) {
      ++batch.unsupported;
      continue;
    }
    batch.messages.push_back(SmsMessage{*row.guid, std::move(body->second), std::move(body->first), *row.service,
                                        date_ms});
  }
  batch.watermark = Watermark{watermark->identity, position, watermark->since_ms,
                              position >= end_row ? now_ms : watermark->observed_at};
  return batch;
}

}  // namespace tovu::platform::sms
