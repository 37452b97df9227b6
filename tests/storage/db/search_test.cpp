// Searching the job list through the full-text index, and the events of
// live jobs, on a real file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::event_record;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

using Rows = std::vector<std::string>;

class Search : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"cafe", "ÉCOLE DU CAFÉ"}, {"greek", "ΣΟΦΙΑ και ΟΔΟΣ"}, {"sale", "Sale: 50% off"},
        {"literal", "Code 5%_x"},  {"cjk", "明天下午开会"},       {"quote", "he said \"hi\" twice"},
    };
    for (const auto& [id, title] : titles) {
      Job job = pending_job(id);
      job.title = title;
      job.source_name = "";
      put(job);
    }
  }

  // The ids of the jobs the message list keeps for the user's text.
  Rows find(const std::string& text) {
    auto filter = db::search::text_filter(text, 1);
    if (!filter) return {"<all>"};
    auto ids = on_thread([filter = *filter](db::Connection& c) -> tovu::Result<Rows> {
      auto statement =
          db::Statement::prepare(c, "SELECT id FROM jobs WHERE " + filter.condition + " ORDER BY id");
      if (!statement) return tovu::fail(std::move(statement.error()));
      if (auto bound = statement->bind_texts({filter.value}); !bound) {
        return tovu::fail(std::move(bound.error()));
      }
      return db::text_rows(*statement);
    });
    return ids ? *ids : Rows{"<failed: " + ids.error().message + ">"};
  }
};

TEST_F(Search, ThreeCharactersOrMoreSearchTheTrigramIndex) {
  struct Case {
    const char* text;
    Rows ids;
  } cases[] = {
      {"café", {"cafe"}},       {"  ÉCOLE ", {"cafe"}}, {"οδος", {"greek"}},
      {"50% off", {"sale"}},    {"明天下", {"cjk"}},     {"\"hi\"", {"quote"}},
      {"OR x", {}},             {"AND", {}},            {"sale OR", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.text), c.ids) << c.text;
    EXPECT_EQ(db::search::text_filter(c.text, 8)->condition,
              "jobs.id IN (SELECT job_id FROM jobs_fts WHERE jobs_fts MATCH ?8)")
        << c.text;
  }
}

// SQLite's lower() leaves É and Σ as they are; the filter lowers the
// indexed text as it lowers the pattern.
TEST_F(Search, ShorterTextsMatchAnyLetterCase) {
  struct Case {
    const char* text;
    Rows ids;
  } cases[] = {
      {"É", {"cafe"}},         {"é", {"cafe"}},      {"Σ", {"greek"}},   {"σο", {"greek"}},
      {"ΟΦ", {"greek"}},       {"5%", {"literal"}}, {"0%", {"sale"}}, {"%_", {"literal"}}, {"_", {"literal"}},
      {"明天", {"cjk"}},       {"zz", {}},            {"  ", {"<all>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.text), c.ids) << c.text;
  EXPECT_EQ(db::search::text_filter("É", 8)->condition,
            "jobs.id IN (SELECT job_id FROM jobs_fts WHERE unicode_lower(content) LIKE ?8 ESCAPE "
            "'\\')");
  EXPECT_EQ(value("SELECT lower('É')"), "É");
  EXPECT_EQ(value("SELECT unicode_lower('ÉΣΑ İ')||'|'||COALESCE(unicode_lower(NULL),'null')||'|'||"
                  "unicode_lower(12)"),
            "éσα i̇|null|12");
}

TEST_F(Search, AFilterFollowsTheJobsAsTheyAreWritten) {
  Job job = stored("cafe");
  job.title = "renamed";
  put(job);
  EXPECT_EQ(find("café"), Rows{});
  EXPECT_EQ(find("É"), Rows{});
  EXPECT_EQ(find("renamed"), Rows{"cafe"});
  job.deleted = true;
  put(job);
  EXPECT_EQ(find("renamed"), Rows{});
}

// Rewriting a job replaces its one index row, found through its marker;
// a marker that does not carry its row's rowid (here it names another
// job's row) leaves that other row alone.
TEST_F(Search, ARewriteReplacesOnlyTheJobsOwnIndexRow) {
  const auto rows_of = [&](const std::string& id) {
    return value("SELECT COUNT(*) FROM jobs_fts WHERE job_id='" + id + "'");
  };
  Job job = stored("sale");
  for (int round = 0; round < 3; ++round) {
    job.title = "round " + std::to_string(round);
    put(job);
  }
  EXPECT_EQ(rows_of("sale"), "1");
  EXPECT_EQ(find("round 2"), Rows{"sale"});
  EXPECT_EQ(find("round 1"), Rows{});

  const std::string greek_rowid = value("SELECT rowid FROM jobs_fts WHERE job_id='greek'");
  sql("DELETE FROM jobs_fts_indexed WHERE rowid=" + greek_rowid);
  sql("UPDATE jobs_fts_indexed SET rowid=" + greek_rowid + " WHERE job_id='cjk'");
  sql("INSERT INTO jobs_fts_indexed(job_id) VALUES('greek')");
  job = stored("cjk");
  job.title = "后天上午";
  put(job);
  EXPECT_EQ(rows_of("cjk"), "1");
  EXPECT_EQ(rows_of("greek"), "1");
  EXPECT_EQ(find("明天下"), Rows{});
  EXPECT_EQ(find("后天上"), Rows{"cjk"});
  EXPECT_EQ(find("οδος"), Rows{"greek"});
}

// An event listed by several jobs is listed once; it is listed while one
// job that is not deleted lists it. Equal times list the greater id first.
TEST_F(Search, TheSnapshotListsTheEventsOfLiveJobsNewestFirst) {
  for (int i = 1; i <= 4; ++i) put_event(event_record("e" + std::to_string(i), i * 10));
  put_event(event_record("e5", 30));
  put_event(event_record("e6", 40));
  Job live = pending_job("live");
  live.event_ids = {"e1", "e3", "e5", "missing"};
  put(live);
  Job gone = pending_job("gone");
  gone.event_ids = {"e2", "e5", "e6"};
  gone.deleted = true;
  put(gone);
  Job other = pending_job("other");
  other.event_ids = {"e3", "e6"};
  put(other);
  auto events = await(db().snapshot_events());
  ASSERT_TRUE(events) << events.error().message;
  Rows ids;
  for (const auto& event : *events) ids.push_back(event.id);
  EXPECT_EQ(ids, (Rows{"e6", "e5", "e3", "e1"}));

  sql("UPDATE events SET data='{}' WHERE id='e1'");
  EXPECT_FALSE(await(db().snapshot_events()));
}

}  // namespace
