// The search index under whatever text the sources bring: items of every
// kind of text through the intake, followed by enough ordinary items that
// FTS5 merges its segments, leave both indexes sound and every item
// findable by its other characters; a database whose pairs index an older
// build damaged works again at its next open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "domain/model/jobs/incoming.h"
#include "domain/query/queries.h"
#include "base/text/utf8.h"
#include "storage/db/connection.h"
#include "storage/db/intake.h"
#include "storage/db/queries/list.h"
#include "support/capture.h"
#include "storage/db/rows.h"
#include "storage/db/search_index.h"
#include "storage/db/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::Result;
using tovu::testing::await;
using tovu::testing::StoreTest;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

using namespace std::string_literals;

// FTS5's own merge of a level begins once it holds 16 segments (the
// thread's merges between requests begin at 4): every item is one
// segment, so 20 ordinary items after a text reach a merge either way.
constexpr int kWritesToAMerge = 20;

class SearchIndexTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    webhook_.id = "hook";
    webhook_.name = "Hook";
    webhook_.kind = "webhook";
    webhook_.enabled = true;
    webhook_.sensitivity = "normal";
    webhook_.summary_enabled = true;
    auto saved = on_thread([source = webhook_](db::Connection& c) {
      return db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)", {source.id, source.to_text()});
    });
    ASSERT_TRUE(saved) << saved.error().message;
  }

  Result<db::jobs_store::IngestResult> ingest(const jobs::Incoming& item) {
    db::jobs_store::Ingest request{item, webhook_, "event", std::nullopt, 0};
    return on_thread([&request](db::Connection& c) {
      return db::transaction(c, [&] { return db::jobs_store::ingest_in(c, request, std::nullopt); });
    });
  }

  // Ordinary items, each of which must be stored.
  void ordinary(int count, const std::string& tag) {
    for (int i = 0; i < count; ++i) {
      jobs::Incoming item;
      item.title = "Ordinary " + tag;
      item.body = "An ordinary item " + tag + " " + std::to_string(i);
      auto stored = ingest(item);
      ASSERT_TRUE(stored) << "ordinary item " << i << " after " << tag << ": " << stored.error().message;
    }
  }

  Result<void> check() {
    // FTS5's own check of both indexes.
    return on_thread([](db::Connection& c) {
      return c.execute_batch(
          "INSERT INTO jobs_fts(jobs_fts) VALUES('integrity-check');"
          "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check');");
    });
  }

  // The ids of the jobs the message list finds for the text.
  std::vector<std::string> found(const std::string& text) {
    tovu::domain::query::MessageQuery query;
    query.search = text;
    query.limit = 100;
    auto page = await(db().list_messages(query));
    if (!page) return {"<failed: " + page.error().message + ">"};
    std::vector<std::string> ids;
    for (const auto& item : page->items) ids.push_back(item.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  jobs::Source webhook_;
};

TEST_F(SearchIndexTest, NoTextDamagesTheIndexOrFailsALaterWrite) {
  std::string controls;
  for (char c = 1; c < 0x20; ++c) controls.push_back(c);
  controls += "\x7f\u0080\u009f";
  const struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"U+0000 inside", "before\0after"s},
      {"U+0000 alone", "\0"s},
      {"U+0000 at both ends", "\0\0middle\0"s},
      {"a run of U+0000", "x" + std::string(300, '\0') + "y"},
      {"other control characters", controls},
      {"ill-formed bytes", "\xff\xfe\xc3 \xed\xa0\x80 \xc0\x80 \xf4\x90\x80\x80 \x80\x80"},
      {"a 9,980-character run of one letter", std::string(9'980, 'a')},
      {"a 9,980-character run of one CJK character", repeat("会", 9'980)},
      {"a long line of words", repeat("word ", 1'990)},
      {"combining marks", "e" + repeat("\u0301", 2'000) + " a\u0308\u0323"},
      {"emoji sequences", "👩‍👩‍👧‍👦 🏳️‍🌈 👍🏽 🇩🇪" + repeat("😀", 500)},
  };
  std::vector<std::pair<std::string, std::string>> items;  // job id, marker
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string marker = std::string("quokka") + static_cast<char>('a' + n++);
    jobs::Incoming item;
    item.title = c.text;
    item.body = "zebra " + c.text + " " + marker;
    auto stored = ingest(item);
    ASSERT_TRUE(stored) << stored.error().message;
    // The item is kept as it came (bytes that are no text as U+FFFD).
    const jobs::Job job = this->stored(stored->job.id);
    EXPECT_NE(job.original_text.find(tovu::text::to_valid_utf8(item.body)), std::string::npos);
    items.emplace_back(stored->job.id, marker);
    ordinary(kWritesToAMerge, "following case " + std::to_string(n));
    auto sound = check();
    EXPECT_TRUE(sound) << sound.error().message;
  }
  for (const auto& [id, marker] : items) {
    SCOPED_TRACE(marker);
    // Found by the characters after the text, by a short and a long term.
    EXPECT_EQ(found(marker), std::vector<std::string>{id});
  }
  EXPECT_EQ(found("zebra").size(), items.size());
  EXPECT_EQ(found("after"), std::vector<std::string>{items[0].first});
}

// A tokenizer that writes terms holding NUL bytes into the pairs index, as
// the older build did: each byte and each pair of bytes.
int byte_terms(Fts5Tokenizer*, void* context, int, const char* text, int size,
               int (*emit)(void*, int, const char*, int, int, int)) {
  for (int i = 0; i < size; ++i) {
    if (int rc = emit(context, 0, text + i, 1, i, i + 1)) return rc;
    if (i + 1 < size) {
      if (int rc = emit(context, 0, text + i, 2, i, i + 2)) return rc;
    }
  }
  return SQLITE_OK;
}

// Damages the pairs index of the closed database as the older build did
// with an item holding U+0000 and the ordinary items after it, and leaves
// that build's layout version. The damage is then seen by FTS5's check.
void damage_pairs_index(const std::filesystem::path& file, const std::string& version) {
  auto connection = db::Connection::open(file, db::OpenMode::read_write_create);
  ASSERT_TRUE(connection) << connection.error().message;
  sqlite3* handle = connection->raw();
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr), SQLITE_OK);
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  ASSERT_NE(api, nullptr);
  static char instance;
  static fts5_tokenizer older = {
      [](void*, const char**, int, Fts5Tokenizer** out) {
        *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
        return SQLITE_OK;
      },
      [](Fts5Tokenizer*) {}, &byte_terms};
  // The newest tokenizer of a name is the one a table finds.
  ASSERT_EQ(api->xCreateTokenizer(api, "tovu_pairs", nullptr, &older, nullptr), SQLITE_OK);
  for (int i = 0; i < 20; ++i) {
    const std::string text = i == 0 ? "before\0after"s : "ordinary " + std::to_string(i);
    // Writes that meet the damage fail, as they did.
    (void)db::execute_bound(*connection, "INSERT INTO jobs_fts_pairs(rowid, content) VALUES(?1, ?2)",
                            {std::int64_t{100'000 + i}, std::string_view(text)});
  }
  ASSERT_TRUE(db::execute(*connection, "UPDATE meta SET value=?1 WHERE key='fts5_index_version'",
                          {version}));
  EXPECT_FALSE(connection->execute_batch(
      "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check')"));
}

TEST_F(SearchIndexTest, AnIndexAnOlderBuildDamagedIsMadeAnewAtTheNextOpen) {
  jobs::Incoming item;
  item.title = "Kept";
  item.body = "kept item"s + '\0' + "tail";
  auto kept = ingest(item);
  ASSERT_TRUE(kept) << kept.error().message;
  ordinary(3, "before the damage");
  const int jobs_before = std::stoi(value("SELECT COUNT(*) FROM jobs"));
  tovu::testing::close_database(*handle_);
  handle_.reset();
  damage_pairs_index(file(), "4");

  tovu::testing::LogCapture log;
  handle_.emplace(tovu::testing::open_database(file()));
  ordinary(30, "after the damage");
  auto sound = check();
  EXPECT_TRUE(sound) << sound.error().message;
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), std::to_string(jobs_before + 30));
  EXPECT_EQ(found("tail"), std::vector<std::string>{kept->job.id});
  EXPECT_EQ(found("ta"), std::vector<std::string>{kept->job.id});  // from the pairs index
  ASSERT_TRUE(tovu::testing::wait_for_search_index(*handle_));
  const auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.starts_with("SEARCH_INDEX_") && line != "SEARCH_INDEX_RETIRED_REMOVED";
                          }),
            1);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "SEARCH_INDEX_REBUILT reason=layout jobs=" + std::to_string(jobs_before)),
            lines.end());
}

// The index's segments are merged by the database thread between requests,
// not inside the writes: automerge is off in both tables, also in a store
// an earlier build left with it on, and once the writes pause no level is
// left holding four segments, while every item stays findable.
TEST_F(SearchIndexTest, SegmentsAreMergedBetweenRequests) {
  const std::string automerge =
      "SELECT (SELECT v FROM jobs_fts_config WHERE k='automerge') || ' ' || "
      "(SELECT v FROM jobs_fts_pairs_config WHERE k='automerge')";
  EXPECT_EQ(value(automerge), "0 0");
  sql("INSERT INTO jobs_fts(jobs_fts, rank) VALUES('automerge', 4);"
      "INSERT INTO jobs_fts_pairs(jobs_fts_pairs, rank) VALUES('automerge', 4);");
  tovu::testing::close_database(*handle_);
  handle_.reset();
  handle_.emplace(tovu::testing::open_database(file()));
  EXPECT_EQ(value(automerge), "0 0");

  // 60 writes, each a segment in each table: FTS5 alone would leave 15 of
  // them (12 + 3 after its merges of 16); merged at four a level, at most
  // three on each of at most three levels.
  ordinary(60, "merged");
  const auto segments = [&] {
    return std::make_pair(std::stoi(value("SELECT COUNT(DISTINCT segid) FROM jobs_fts_idx")),
                          std::stoi(value("SELECT COUNT(DISTINCT segid) FROM jobs_fts_pairs_idx")));
  };
  // Until the counts hold for half a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto counts = segments();
  for (int steady = 0; steady < 10 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto now = segments();
    steady = now == counts ? steady + 1 : 0;
    counts = now;
  }
  EXPECT_LE(counts.first, 9);
  EXPECT_LE(counts.second, 9);
  db::search::SettledIndex settled;
  auto more = on_thread(
      [&settled](db::Connection& c) { return db::search::merge_step(c, std::chrono::steady_clock::now(), settled); });
  ASSERT_TRUE(more) << more.error().message;
  EXPECT_FALSE(*more);
  auto sound = check();
  EXPECT_TRUE(sound) << sound.error().message;
  EXPECT_EQ(found("ordinary item merged").size(), 60u);
  EXPECT_EQ(found("merged 59").size(), 1u);
}

}  // namespace
