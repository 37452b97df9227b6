// Fixture Messages stores for the text-message tests: a chat.db with the
// columns the reader uses (or one of their variants) under a home folder,
// rows written with real SQLite, and typedstream archives written byte by
// byte in the shapes the Messages app uses.
//
//   testing::ChatDb chat(home);                          // home/Library/Messages/chat.db
//   auto handle = chat.handle("10690000");
//   chat.message({.guid = "g-1", .text = "hello", .handle_id = handle});
//   auto archive = testing::typedstream("hi", testing::Chain::b, testing::StringClass::mutable_string);
#ifndef TOVU_TESTS_SUPPORT_CHAT_DB_H_
#define TOVU_TESTS_SUPPORT_CHAT_DB_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/db/connection.h"

namespace tovu::testing {

enum class Chain { a, b };
enum class StringClass { plain, mutable_string };
// How the string's length is written: one byte, 81 + two bytes, 82 + four
// bytes; `shortest` picks the one byte below 128 and 81 above.
enum class LengthForm { shortest, one, two, four };

// Byte by byte: GCC 12 at -O2 takes a range insert into this short vector
// for an out-of-bounds copy (-Warray-bounds).
inline void append_text(std::vector<std::uint8_t>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}
inline void append_bytes(std::vector<std::uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// An archived attributed string whose plain string is `text`, followed by
// a few bytes of attributes; `marker` and `terminator` replace the right
// ones when given.
inline std::vector<std::uint8_t> typedstream(const std::string& text, Chain chain = Chain::a,
                                             StringClass string_class = StringClass::plain,
                                             LengthForm form = LengthForm::shortest,
                                             std::optional<int> marker = std::nullopt, int terminator = 0x86) {
  std::vector<std::uint8_t> out;
  append_bytes(out, {0x04, 0x0B});
  append_text(out, "streamtyped");
  append_bytes(out, {0x81, 0xE8, 0x03, 0x84, 0x01, 0x40, 0x84, 0x84, 0x84});
  if (chain == Chain::b) {
    append_bytes(out, {0x19});
    append_text(out, "NSMutableAttributedString");
    append_bytes(out, {0x00, 0x84, 0x84, 0x12});
  } else {
    append_bytes(out, {0x12});
  }
  append_text(out, "NSAttributedString");
  append_bytes(out, {0x00, 0x84, 0x84, 0x08});
  append_text(out, "NSObject");
  append_bytes(out, {0x00, 0x85, 0x92, 0x84, 0x84, 0x84});
  if (string_class == StringClass::mutable_string) {
    append_bytes(out, {0x0F});
    append_text(out, "NSMutableString");
    append_bytes(out, {0x01, 0x84, 0x84, 0x08});
  } else {
    append_bytes(out, {0x08});
  }
  append_text(out, "NSString");
  append_bytes(out, {0x01});
  append_bytes(out, {marker.value_or(chain == Chain::a ? 0x94 : 0x95), 0x84, 0x01, 0x2B});
  const std::size_t n = text.size();
  if (form == LengthForm::shortest) form = n < 0x80 ? LengthForm::one : LengthForm::two;
  if (form == LengthForm::one) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (form == LengthForm::two) {
    append_bytes(out, {0x81, static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF)});
  } else {
    append_bytes(out, {0x82, static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                       static_cast<int>((n >> 16) & 0xFF), static_cast<int>((n >> 24) & 0xFF)});
  }
  append_text(out, text);
  out.push_back(static_cast<std::uint8_t>(terminator));
  append_bytes(out, {0x86, 0x84, 0x84, 0x84, 0x0C});  // attributes, never read
  return out;
}

// The columns of `message` beyond the always-present ones.
struct ChatSchema {
  bool text = true;
  bool attributed_body = true;
  bool handle_table = true;
};

struct ChatRow {
  std::optional<std::string> guid;
  std::optional<std::string> text;
  std::optional<std::vector<std::uint8_t>> archive;
  std::optional<std::string> service = "SMS";
  std::optional<std::int64_t> date = 700'000'000;  // Apple epoch seconds
  std::optional<std::int64_t> is_from_me = 0;
  std::optional<std::int64_t> handle_id;
};

class ChatDb {
 public:
  explicit ChatDb(const std::filesystem::path& home, ChatSchema schema = {})
      : path_(home / "Library" / "Messages" / "chat.db"), schema_(schema) {
    std::filesystem::create_directories(path_.parent_path());
    std::string sql;
    if (schema.handle_table) sql += "CREATE TABLE handle(ROWID INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT);";
    sql += "CREATE TABLE message(ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT,";
    if (schema.text) sql += " text TEXT,";
    if (schema.attributed_body) sql += " attributedBody BLOB,";
    sql += " service TEXT, date INTEGER, is_from_me INTEGER, handle_id INTEGER);";
    exec(sql);
  }

  const std::filesystem::path& path() const { return path_; }

  std::int64_t handle(const std::string& id) {
    auto c = open();
    EXPECT_TRUE(storage::db::execute(c, "INSERT INTO handle(id) VALUES(?1)", {id}).has_value());
    return last_row(c);
  }

  std::int64_t message(const ChatRow& row) {
    auto c = open();
    std::string columns = "guid,service,date,is_from_me,handle_id";
    std::string values = "?1,?2,?3,?4,?5";
    if (schema_.text) columns += ",text", values += ",?6";
    if (schema_.attributed_body) columns += ",attributedBody", values += ",?7";
    auto statement = storage::db::Statement::prepare(c, "INSERT INTO message(" + columns + ") VALUES(" + values + ")");
    EXPECT_TRUE(statement.has_value());
    EXPECT_TRUE(statement->bind_optional_text(1, row.guid).has_value());
    EXPECT_TRUE(statement->bind_optional_text(2, row.service).has_value());
    bind_integer(*statement, 3, row.date);
    bind_integer(*statement, 4, row.is_from_me);
    bind_integer(*statement, 5, row.handle_id);
    if (schema_.text) {
      EXPECT_TRUE(statement->bind_optional_text(6, row.text).has_value());
    }
    if (schema_.attributed_body) {
      if (row.archive) {
        EXPECT_TRUE(statement->bind_blob(7, *row.archive).has_value());
      } else {
        EXPECT_TRUE(statement->bind_null(7).has_value());
      }
    }
    EXPECT_TRUE(statement->run().has_value());
    return last_row(c);
  }

  void exec(const std::string& sql) {
    auto c = open();
    auto done = c.execute_batch(sql);
    EXPECT_TRUE(done.has_value()) << done.error().message;
  }

 private:
  storage::db::Connection open() {
    auto c = storage::db::Connection::open(path_, storage::db::OpenMode::read_write_create);
    EXPECT_TRUE(c.has_value());
    return std::move(*c);
  }
  static std::int64_t last_row(storage::db::Connection& c) {
    auto id = storage::db::query_nullable_integer(c, "SELECT last_insert_rowid()", {});
    return id && *id ? **id : 0;
  }
  static void bind_integer(storage::db::Statement& statement, int index, const std::optional<std::int64_t>& value) {
    auto bound = value ? statement.bind_int(index, *value) : statement.bind_null(index);
    EXPECT_TRUE(bound.has_value());
  }

  std::filesystem::path path_;
  ChatSchema schema_;
};

// Apple-epoch seconds of a Unix millisecond time.
inline std::int64_t apple_seconds(std::int64_t unix_ms) { return (unix_ms - 978'307'200'000) / 1000; }

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CHAT_DB_H_
