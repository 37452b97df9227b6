// Collections from fixture history databases and the bridge's banner queue:
// paging with a tie on a page boundary, the timestamp and identifier forms,
// the sources and texts of a record, the counters, the outcome rules, the
// bounded in-memory copy and the merge with captured banners.
#include "platform/notifications/collect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "TovuNative/banner_monitor.h"
#include "TovuNative/banners.h"
#include "TovuNative/bridge.h"
#include "base/json/parse.h"
#include "support/notification_db.h"
#include "support/notification_payloads.h"
#include "support/service_process.h"

namespace {

namespace fs = std::filesystem;
namespace n = tovu::platform::notifications;
namespace t = tovu::testing;
using tovu::json::Value;

std::vector<std::uint8_t> payload(std::string title, std::string body = "") {
  t::PayloadFields fields = {{"titl", std::move(title)}};
  if (!body.empty()) fields.emplace_back("body", std::move(body));
  return t::keyed_archive(fields);
}

Value banner(std::string id, std::string source, std::string title, std::string body, std::int64_t timestamp) {
  Value out = Value::object();
  out["id"] = std::move(id);
  out["source"] = std::move(source);
  out["title"] = std::move(title);
  out["body"] = std::move(body);
  out["timestamp"] = timestamp;
  return out;
}

class CollectTest : public ::testing::Test {
 protected:
  CollectTest() { drop_banners(); }
  ~CollectTest() override { drop_banners(); }

  static void drop_banners() { tovu_native_free(tovu_notifications_drain()); }

  fs::path home() const { return dir_.path(); }
  n::CollectSources sources(std::vector<fs::path> candidates, bool accessibility = false) {
    n::CollectSources out{.candidates = [candidates] { return candidates; },
                          .accessibility = [accessibility] { return accessibility; }};
    out.memory = &memory_;
    return out;
  }
  // The collection of the first candidate place alone.
  tovu::Result<n::NotificationCollection> collect(std::int64_t since = 0) {
    return n::collect_since(since, sources({t::history_path(home())}));
  }

  t::ShortTempDir dir_;
  n::RecentNotifications memory_;
};

TEST_F(CollectTest, ReadsEveryRowOnceAcrossPagesWithATieOnTheBoundary) {
  t::NotificationDb db(t::history_path(home()));
  const auto app = std::to_string(db.app("com.example.mail"));
  std::vector<t::NotificationRow> rows;
  for (int i = 0; i < 1'250; ++i) {
    // Rows 499 and 500 (the last of the first page, the first of the next)
    // share their time; row 500 is stored first, so its rowid is lower.
    const int second = i == 500 ? 499 : i;
    rows.push_back({.rowid = i == 499 ? 2'000 : i + 1,
                    .app_id = app,
                    .when = std::to_string(1'700'000'000 + second),
                    .data = payload("n" + std::to_string(i))});
  }
  db.records(rows);
  auto collection = collect();
  ASSERT_TRUE(collection) << collection.error().message;
  EXPECT_EQ(collection->records_scanned, 1'250u);
  EXPECT_EQ(collection->database_items, 1'250u);
  EXPECT_TRUE(collection->database_read);
  EXPECT_FALSE(collection->database_error);
  ASSERT_EQ(collection->items.size(), 1'250u);
  std::set<std::string> titles;
  for (const auto& item : collection->items) titles.insert(item.title);
  EXPECT_EQ(titles.size(), 1'250u);
  EXPECT_TRUE(std::is_sorted(collection->items.begin(), collection->items.end(),
                             [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; }));
}

TEST_F(CollectTest, TimestampFormsAndTheSinceBound) {
  struct Case {
    std::string stored;
    std::int64_t since;
    std::optional<std::int64_t> timestamp;  // none: skipped
  };
  const std::vector<Case> cases = {
      {"700000000", 0, 1'678'307'200'000},  // seconds since 2001
      {"700000000.25", 0, 1'678'307'200'250},
      {"1399999999", 0, 2'378'307'199'000},
      {"1400000000", 0, 1'400'000'000'000},  // Unix seconds
      {"1700000000", 0, 1'700'000'000'000},
      {"100000000000", 0, 100'000'000'000'000},
      {"1700000000000", 0, 1'700'000'000'000},  // Unix milliseconds
      {"1700000000000", 1'700'000'000'000, std::nullopt},
      {"1700000000001", 1'700'000'000'000, 1'700'000'000'001},
      {"0", -10, std::nullopt},
      {"-5", -10, std::nullopt},
      {"'soon'", -10, std::nullopt},
      {"NULL", -10, std::nullopt},
  };
  for (const auto& c : cases) {
    fs::remove_all(home() / "Library");
    {
      t::NotificationDb db(t::history_path(home()));
      db.record({.when = c.stored, .data = payload("T")});
    }
    auto collection = collect(c.since);
    ASSERT_TRUE(collection) << c.stored << ": " << collection.error().message;
    ASSERT_EQ(collection->items.size(), c.timestamp ? 1u : 0u) << c.stored;
    if (c.timestamp) {
      EXPECT_EQ(collection->items[0].timestamp, *c.timestamp) << c.stored;
    }
  }
}

TEST_F(CollectTest, IdentifierForms) {
  struct Case {
    std::string uuid;
    std::string expected;
    bool uuid_column = true;
  };
  const std::vector<Case> cases = {
      {"''", "db-S-42"},           {"NULL", "db-S-42"},
      {"X''", "db-S-42"},          {"X'0AFF'", "db-S-0aff"},
      {"'ab-c'", "db-S-ab-c"},     {"CAST(X'61FF' AS TEXT)", "db-S-a\xEF\xBF\xBD"},
      {"7", "db-S-7"},             {"1.5", "db-S-42"},
      {"'x'", "db-S-42", false},
  };
  for (const auto& c : cases) {
    fs::remove_all(home() / "Library");
    {
      t::NotificationDb db(t::history_path(home()), {.uuid = c.uuid_column});
      const auto app = std::to_string(db.app("S"));
      db.record({.rowid = 42, .uuid = c.uuid, .app_id = app, .data = payload("T")});
    }
    auto collection = collect();
    ASSERT_TRUE(collection) << c.uuid << ": " << collection.error().message;
    ASSERT_EQ(collection->items.size(), 1u) << c.uuid;
    EXPECT_EQ(collection->items[0].id, c.expected) << c.uuid;
  }
}

TEST_F(CollectTest, RecordSourcesTextsAndCounters) {
  const std::string long_title(3'000, 'a');
  std::string long_body;
  for (int i = 0; i < 17'000; ++i) long_body += "\xC3\xA9";  // é
  struct Case {
    std::string name;
    std::string app_id;  // 1 is mapped to "com.mapped"
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<n::CapturedNotification> expected;  // id, source, title, body, sender
    std::uint64_t invalid = 0, empty = 0, unknown = 0;
  };
  auto expect = [](std::string source, std::string title, std::string body,
                   std::optional<std::string> sender = std::nullopt) {
    return n::CapturedNotification{.sender = std::move(sender),
                                   .id = "db-" + source + "-1",
                                   .source = source,
                                   .title = std::move(title),
                                   .body = std::move(body)};
  };
  const std::vector<Case> cases = {
      {"the map wins", "1", t::keyed_archive({{"titl", "T"}, {"app", "com.payload"}}), expect("com.mapped", "T", "")},
      {"an unmapped app", "99", t::keyed_archive({{"titl", "T"}, {"app", "com.payload"}}),
       expect("com.payload", "T", "")},
      {"no source", "NULL", payload("T"), expect("unknown", "T", ""), 0, 0, 1},
      {"subtitle and body", "1", t::keyed_archive({{"subt", "Reminder"}, {"body", "Call back"}}),
       expect("com.mapped", "", "Reminder\nCall back")},
      {"empty subtitle", "1", t::keyed_archive({{"titl", "T"}, {"subt", ""}, {"body", "B"}}),
       expect("com.mapped", "T", "B")},
      {"subtitle alone", "1", t::keyed_archive({{"subt", "S"}}), expect("com.mapped", "", "S")},
      {"sender", "1", t::keyed_archive({{"titl", "T"}, {"senderName", "Ann"}}), expect("com.mapped", "T", "", "Ann")},
      {"cut texts", "1", t::keyed_archive({{"titl", long_title}, {"body", long_body}}),
       expect("com.mapped", long_title.substr(0, 2'048), long_body.substr(0, 2 * 16'384))},
      {"nothing to show", "1", t::keyed_archive({{"subt", ""}}), std::nullopt, 0, 1},
      {"not a property list", "1", std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}, std::nullopt, 1},
      {"over 2 MiB", "1", std::vector<std::uint8_t>(n::kPayloadLimitBytes + 1, 'x'), std::nullopt},
  };
  for (const auto& c : cases) {
    fs::remove_all(home() / "Library");
    {
      t::NotificationDb db(t::history_path(home()));
      db.app("com.mapped");
      db.record({.rowid = 1, .app_id = c.app_id, .when = "1700000000", .data = c.data});
    }
    auto collection = collect();
    ASSERT_TRUE(collection) << c.name << ": " << collection.error().message;
    EXPECT_EQ(collection->records_scanned, 1u) << c.name;
    EXPECT_EQ(collection->invalid_payloads, c.invalid) << c.name;
    EXPECT_EQ(collection->empty_payloads, c.empty) << c.name;
    EXPECT_EQ(collection->unknown_sources, c.unknown) << c.name;
    ASSERT_EQ(collection->items.size(), c.expected ? 1u : 0u) << c.name;
    if (!c.expected) continue;
    auto item = collection->items[0];
    EXPECT_EQ(item.timestamp, 1'700'000'000'000) << c.name;
    item.timestamp = 0;
    EXPECT_EQ(item, *c.expected) << c.name;
  }
}

TEST_F(CollectTest, OutcomeRules) {
  const fs::path missing = home() / "missing";
  t::NotificationDb readable(home() / "readable");
  readable.record({.when = "1700000000", .data = payload("T")});
  t::NotificationDb untimed(home() / "untimed", {.time = t::TimeColumns::none});
  t::NotificationDb no_data(home() / "no-data", {.data = false});
  struct Case {
    std::string name;
    std::vector<fs::path> candidates;
    bool accessibility;
    bool banner;
    std::optional<std::string> failure;         // the collection fails with it
    std::optional<std::string> database_error;  // otherwise
    std::size_t items;
    bool found;  // some candidate exists
  };
  const std::vector<Case> cases = {
      {"nothing at all", {}, false, false, std::string(n::kNothingToCollect), {}, 0, false},
      {"only missing candidates", {missing}, false, false, std::string(n::kNothingToCollect), {}, 0, false},
      {"banner capture granted", {}, true, false, {}, std::string(n::kNoReadableHistory), 0, false},
      {"banners only", {missing}, false, true, {}, std::string(n::kNoReadableHistory), 1, false},
      {"the first error", {untimed.path(), no_data.path()}, false, false, std::string(n::kNoTimestampColumn), {}, 0,
       true},
      {"no data column", {no_data.path()}, true, false, {}, std::string(n::kNoDataColumn), 0, true},
      {"missing, then readable", {missing, readable.path()}, false, false, {}, {}, 1, true},
      {"unsupported, then readable", {untimed.path(), readable.path()}, false, true, {}, {}, 2, true},
  };
  for (const auto& c : cases) {
    if (c.banner) tovu::native::banners::enqueue(banner("ax-1", "org.example.chat", "B", "b", 1'800'000'000'000));
    auto collection = n::collect_since(0, sources(c.candidates, c.accessibility));
    if (c.failure) {
      ASSERT_FALSE(collection) << c.name;
      EXPECT_EQ(collection.error().message, *c.failure) << c.name;
      continue;
    }
    ASSERT_TRUE(collection) << c.name << ": " << collection.error().message;
    EXPECT_EQ(collection->database_error, c.database_error) << c.name;
    EXPECT_EQ(collection->database_read, !c.database_error) << c.name;
    EXPECT_EQ(collection->database_found, c.found) << c.name;
    EXPECT_EQ(collection->items.size(), c.items) << c.name;
  }
}

TEST_F(CollectTest, TheCopyIsBoundedInSizeAndTime) {
  t::NotificationDb db(t::history_path(home()));
  db.record({.when = "1700000000", .data = std::vector<std::uint8_t>(64 * 1024, 'x')});  // about 17 pages
  tovu::native::banners::enqueue(banner("ax-1", "org.example.chat", "B", "b", 1'800'000'000'000));
  auto bounded = sources({db.path()});
  bounded.snapshot_limit = 16 * 4096;
  auto collection = n::collect_since(0, bounded);
  ASSERT_TRUE(collection) << collection.error().message;
  EXPECT_EQ(collection->database_error, std::string(n::kSnapshotTooLarge));
  EXPECT_EQ(collection->banner_items, 1u);
  EXPECT_EQ(collection->items.size(), 1u);
  bounded.snapshot_limit = 32 * 4096;
  EXPECT_TRUE(n::collect_since(0, bounded)->database_read);

  // A writer holding the file locked past the deadline.
  db.exec("BEGIN EXCLUSIVE; INSERT INTO app(identifier) VALUES('x');");
  auto locked = sources({db.path()}, true);
  locked.snapshot_deadline = std::chrono::milliseconds(200);
  auto timed_out = n::collect_since(0, locked);
  db.exec("COMMIT");
  ASSERT_TRUE(timed_out) << timed_out.error().message;
  EXPECT_EQ(timed_out->database_error, std::string(n::kSnapshotTimedOut));
}

TEST_F(CollectTest, BannersMergeWithTheRowsTheyRepeat) {
  t::NotificationDb db(t::history_path(home()));
  const auto app = std::to_string(db.app("org.example.chat"));
  db.record({.uuid = "'u-1'", .app_id = app, .when = "1700000000", .data = payload("Ann", "Lunch?")});
  using tovu::native::banners::enqueue;
  enqueue(banner("ax-1", "org.example.chat", "Ann", "Lunch?", 1'700'000'001'500));  // the same notification
  enqueue(banner("ax-2", "org.example.chat", "Bob", "Hi", 1'700'000'002'000));
  enqueue(banner("ax-3", "org.example.chat", "Old", "one", 1'600'000'000'000));  // before `since`
  Value unreadable = Value::object();
  unreadable["id"] = 5;
  enqueue(unreadable);
  auto collection = n::collect_since(1'650'000'000'000, sources({db.path()}));
  ASSERT_TRUE(collection) << collection.error().message;
  ASSERT_EQ(collection->items.size(), 2u);
  EXPECT_EQ(collection->items[0].id, "db-org.example.chat-u-1");
  EXPECT_EQ(collection->items[1].id, "ax-2");
  EXPECT_EQ(n::stats_value(*collection), *tovu::json::parse(R"({"database_read": true, "database_error": null,
      "records_scanned": 1, "invalid_payloads": 1, "empty_payloads": 0, "unknown_sources": 0,
      "database_items": 1, "banner_items": 2})"));
}

}  // namespace
