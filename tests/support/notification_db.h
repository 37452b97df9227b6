// Fixture notification history databases for the notification tests: the
// `record` and `app` tables the reader uses (or one of their variants),
// written with real SQLite at one of the places the system keeps them.
//
//   testing::NotificationDb db(testing::history_path(home));
//   auto app = db.app("com.example.mail");
//   db.record({.app_id = std::to_string(app), .when = "700000000", .data = testing::keyed_archive(...)});
//
// Stored values that are not payloads are SQL literals ("NULL", "'text'",
// "X'0AFF'", "1.5"), so a test can store any type in any column.
#ifndef TOVU_TESTS_SUPPORT_NOTIFICATION_DB_H_
#define TOVU_TESTS_SUPPORT_NOTIFICATION_DB_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/db/connection.h"

namespace tovu::testing {

// The candidate places under a home, in the reader's order (0 to 2).
inline std::filesystem::path history_path(const std::filesystem::path& home, int candidate = 0) {
  switch (candidate) {
    case 0:
      return home / "Library/Group Containers/group.com.apple.usernoted/db2/db";
    case 1:
      return home / "Library/Group Containers/group.com.apple.usernoted/db/db";
    default:
      return home /
             "Library/Containers/com.apple.notificationcenterui/Data/Library/Application Support/"
             "NotificationCenter/db2/db";
  }
}

// Which delivery time columns `record` has.
enum class TimeColumns { delivered_and_presented, presented_only, date_only, none };

struct NotificationSchema {
  TimeColumns time = TimeColumns::delivered_and_presented;
  bool data = true;
  bool uuid = true;
  bool app_id = true;
  bool app_table = true;
};

struct NotificationRow {
  std::optional<std::int64_t> rowid;  // none: the next
  std::string uuid = "NULL";
  std::string app_id = "NULL";
  std::string when = "700000000";  // into the first time column
  std::optional<std::vector<std::uint8_t>> data;
};

class NotificationDb {
 public:
  explicit NotificationDb(std::filesystem::path path, NotificationSchema schema = {})
      : path_(std::move(path)), schema_(schema) {
    std::filesystem::create_directories(path_.parent_path());
    auto opened = storage::db::Connection::open(path_, storage::db::OpenMode::read_write_create);
    EXPECT_TRUE(opened.has_value());
    if (opened) connection_ = std::move(*opened);
    std::string sql;
    if (schema.app_table) sql += "CREATE TABLE app(app_id INTEGER PRIMARY KEY, identifier TEXT);";
    sql += "CREATE TABLE record(rec_id INTEGER PRIMARY KEY";
    if (schema.app_id) sql += ", app_id INTEGER";
    if (schema.uuid) sql += ", uuid BLOB";
    if (schema.data) sql += ", data BLOB";
    if (!time_column().empty()) sql += ", " + time_column() + " REAL";
    if (schema.time == TimeColumns::delivered_and_presented) sql += ", presented_date REAL";
    sql += ");";
    exec(sql);
  }

  const std::filesystem::path& path() const { return path_; }

  std::int64_t app(const std::string& identifier) {
    EXPECT_TRUE(storage::db::execute(connection_, "INSERT INTO app(identifier) VALUES(?1)", {identifier}).has_value());
    return last_row();
  }

  std::int64_t record(const NotificationRow& row) {
    std::string columns = "rec_id";
    std::string values = row.rowid ? std::to_string(*row.rowid) : "NULL";
    if (schema_.app_id) columns += ",app_id", values += "," + row.app_id;
    if (schema_.uuid) columns += ",uuid", values += "," + row.uuid;
    if (!time_column().empty()) columns += "," + time_column(), values += "," + row.when;
    if (schema_.data) columns += ",data", values += ",?1";
    auto statement = storage::db::Statement::prepare(connection_, "INSERT INTO record(" + columns + ") VALUES(" + values + ")");
    EXPECT_TRUE(statement.has_value()) << (statement ? "" : statement.error().message);
    if (!statement) return 0;
    if (schema_.data) {
      if (row.data) {
        EXPECT_TRUE(statement->bind_blob(1, *row.data).has_value());
      } else {
        EXPECT_TRUE(statement->bind_null(1).has_value());
      }
    }
    EXPECT_TRUE(statement->run().has_value());
    return last_row();
  }

  // Many rows in one transaction.
  void records(const std::vector<NotificationRow>& rows) {
    exec("BEGIN");
    for (const auto& row : rows) record(row);
    exec("COMMIT");
  }

  void exec(const std::string& sql) {
    auto done = connection_.execute_batch(sql);
    EXPECT_TRUE(done.has_value()) << sql << ": " << (done ? "" : done.error().message);
  }

 private:
  std::string time_column() const {
    switch (schema_.time) {
      case TimeColumns::delivered_and_presented:
        return "delivered_date";
      case TimeColumns::presented_only:
        return "presented_date";
      case TimeColumns::date_only:
        return "date";
      case TimeColumns::none:
        return "";
    }
    return "";
  }
  std::int64_t last_row() {
    auto id = storage::db::query_nullable_integer(connection_, "SELECT last_insert_rowid()", {});
    return id && *id ? **id : 0;
  }

  std::filesystem::path path_;
  NotificationSchema schema_;
  storage::db::Connection connection_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_NOTIFICATION_DB_H_
