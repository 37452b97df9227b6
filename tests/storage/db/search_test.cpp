// Searching the job list through the full-text index, and the events of
// live jobs, on a real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/query/queries.h"
#include "storage/db/job_rows.h"
#include "storage/db/queries/list.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/search_index.h"
#include "storage/db/withheld_codes.h"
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
    auto ids = on_thread([&text](db::Connection& c) -> tovu::Result<Rows> {
      auto filter = db::search::text_filter(c, text, 1);
      if (!filter) return tovu::fail(std::move(filter.error()));
      if (!*filter) return Rows{"<all>"};
      auto statement = db::Statement::prepare(
          c, "SELECT id FROM jobs WHERE " + (*filter)->condition + " ORDER BY id");
      if (!statement) return tovu::fail(std::move(statement.error()));
      if (auto bound = statement->bind_texts({(*filter)->candidates, (*filter)->term}); !bound) {
        return tovu::fail(std::move(bound.error()));
      }
      return db::text_rows(*statement);
    });
    return ids ? *ids : Rows{"<failed: " + ids.error().message + ">"};
  }

  // The ids of the message list's first page for the user's text, on the
  // database thread, with the jobs it tests itself.
  static std::string listed(db::Connection& c, const std::string& term) {
    tovu::domain::query::MessageQuery query;
    query.search = term;
    auto page = db::queries::list_page(c, query, 1'000'000);
    if (!page) return "<failed: " + page.error().message + ">";
    std::string ids;
    for (const auto& item : page->items) ids += item.id + " ";
    return ids;
  }

  // A layout's rebuild under way, stepped here until it has ended and the
  // retired tables are gone.
  void rebuild_to_the_end() {
    auto rebuilt = on_thread([](db::Connection& c) -> tovu::Result<void> {
      db::search::RebuildCursor cursor;
      for (;;) {
        auto more = db::search::rebuild_step(c, cursor, std::chrono::milliseconds(50));
        if (!more) return tovu::fail(std::move(more.error()));
        if (!*more) return {};
      }
    });
    ASSERT_TRUE(rebuilt) << rebuilt.error().message;
  }

  // Whether the database thread wrote every row and part that waited, within
  // about five seconds.
  bool parts_settled() {
    for (int tries = 0; tries < 500; ++tries) {
      auto waiting = on_thread([](db::Connection& c) { return db::search::parts_waiting(c); });
      if (!waiting) return false;
      if (!*waiting) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
  for (const Case& c : cases) EXPECT_EQ(find(c.text), c.ids) << c.text;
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
  EXPECT_EQ(value("SELECT lower('É')"), "É");
  EXPECT_EQ(value("SELECT unicode_lower('ÉΣΑ İ')||'|'||COALESCE(unicode_lower(NULL),'null')||'|'||"
                  "unicode_lower(12)"),
            "éσα i̇|null|12");
  EXPECT_EQ(value("SELECT text_contains('明天下午','天下')||text_contains('abc','')||"
                  "text_contains('abc','abcd')||text_contains('','a')||"
                  "COALESCE(text_contains(NULL,'a'),'null')"),
            "1100null");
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

// A write that leaves the job's indexed fields and its events' data as
// they were leaves its row alone without making its text again (a row
// changed behind its back stays so); a change of any of them, an event's
// stored data too, makes the row again.
TEST_F(Search, ARowIsMadeAgainOnlyWhenWhatItIsMadeOfChanges) {
  auto event = event_record("ev", 10);
  put_event(event);
  Job job = stored("sale");
  job.event_ids = {"ev", "missing"};
  put(job);
  const auto content = [&] { return value("SELECT content FROM jobs_fts WHERE job_id='sale'"); };
  EXPECT_EQ(content(), "sale: 50% off\ntitle ev\nbody ev\nsource");
  sql("UPDATE jobs_fts SET content='behind its back' WHERE job_id='sale'");
  job.status = "playing";
  job.handled = true;
  put(job);
  EXPECT_EQ(content(), "behind its back");

  event.body = "Changed Body";
  put_event(event);
  put(job);
  EXPECT_EQ(content(), "sale: 50% off\ntitle ev\nchanged body\nsource");
  EXPECT_EQ(find("changed"), Rows{"sale"});
  struct Case {
    const char* field;
    void (*change)(Job&);
  } cases[] = {
      {"title", [](Job& j) { j.title = "Sale: 60% off"; }},
      {"text", [](Job& j) { j.text = "a text"; }},
      {"source name", [](Job& j) { j.source_name = "Shop"; }},
      {"original text", [](Job& j) { j.original_text = "an original"; }},
      {"events", [](Job& j) { j.event_ids = {"missing"}; }},
  };
  for (const Case& c : cases) {
    sql("UPDATE jobs_fts SET content='behind its back' WHERE job_id='sale'");
    c.change(job);
    put(job);
    EXPECT_NE(content(), "behind its back") << c.field;
  }
  EXPECT_EQ(content(), "sale: 60% off\na text\nshop\nan original");
}

// An edit of a job as read in the same call (write_job_edit) makes its row
// again when an indexed field changed, and when the job has no marker;
// an edit of its state alone leaves the row as it stands.
TEST_F(Search, AnEditMakesTheRowAgainOnlyWhenAnIndexedFieldChanged) {
  const auto content = [&] { return value("SELECT content FROM jobs_fts WHERE job_id='sale'"); };
  const auto edit = [&](void (*change)(Job&)) {
    auto written = on_thread([change](db::Connection& c) -> tovu::Result<void> {
      auto before = db::job_from(c, "sale");
      if (!before) return tovu::fail(std::move(before.error()));
      Job job = *before;
      change(job);
      return db::write_job_edit(c, *before, job);
    });
    ASSERT_TRUE(written) << written.error().message;
  };
  sql("UPDATE jobs_fts SET content='behind its back' WHERE job_id='sale'");
  edit([](Job& j) {
    j.status = "playing";
    j.speech.next = 1;
  });
  EXPECT_EQ(content(), "behind its back");
  edit([](Job& j) { j.text = "a text"; });
  EXPECT_EQ(content(), "sale: 50% off\na text");
  sql("DELETE FROM jobs_fts_indexed WHERE job_id='sale'; DELETE FROM jobs_fts WHERE job_id='sale'");
  edit([](Job& j) { j.status = "queued"; });
  EXPECT_EQ(content(), "sale: 50% off\na text");
  EXPECT_EQ(find("a text"), Rows{"sale"});
}

// A text longer than a row is kept in several: written with its job, the
// first row holds the text's start and the job waits for its other parts,
// which the database thread adds between requests. A search finds every
// word of the text all along, a word that a row's cut splits too, and
// never a code its texts mask; a shorter text written again takes the
// parts away.
TEST_F(Search, ALongTextIsFoundWholeWhileItsPartsAreAddedAndAfter) {
  auto event = event_record("long-ev", 10);
  event.body = "Your sign-in code is 739012. It expires soon.";
  put_event(event);
  auto kept = on_thread([](db::Connection& c) { return db::withheld_codes::add_for_event(c, "long-ev", {"739012"}); });
  ASSERT_TRUE(kept) << kept.error().message;
  Job job = pending_job("long");
  job.title = "A long letter";
  int words = 0;
  // A word about every 700 bytes: some of them lie across a row's cut.
  while (job.text.size() < 300'000) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d ", words++);
    job.text += word + std::string(690, 'x') + " ";
  }
  job.event_ids = {"long-ev"};
  // Written, and searched before any other part is in.
  auto first = on_thread([&](db::Connection& c) -> tovu::Result<Rows> {
    if (auto written = db::write_job(c, job); !written) return tovu::fail(std::move(written.error()));
    auto waiting = db::search::parts_waiting(c);
    if (!waiting) return tovu::fail(std::move(waiting.error()));
    return Rows{*waiting ? "waiting" : "whole", listed(c, "w000001"), listed(c, "w000420"), listed(c, "739012"),
                listed(c, "sign-in code")};
  });
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, (Rows{"waiting", "long ", "long ", "", "long "}));
  // The thread adds the parts by itself.
  bool whole = false;
  for (int tries = 0; tries < 500 && !whole; ++tries) {
    auto waiting = on_thread([](db::Connection& c) { return db::search::parts_waiting(c); });
    ASSERT_TRUE(waiting);
    whole = !*waiting;
    if (!whole) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(whole);
  EXPECT_GT(std::stoi(value("SELECT count(*) FROM jobs_fts_parts WHERE job_id='long'")), 5);
  for (int n = 0; n < words; ++n) {
    char word[16];
    std::snprintf(word, sizeof word, "w%06d", n);
    ASSERT_EQ(find(word), Rows{"long"}) << word;
  }
  EXPECT_EQ(find("739012"), Rows{});
  EXPECT_EQ(find("01"), Rows{"long"});
  EXPECT_TRUE(on_thread([](db::Connection& c) {
    return c.execute_batch("INSERT INTO jobs_fts(jobs_fts) VALUES('integrity-check');"
                           "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check');");
  }));
  job.text = "A short text now.";
  put(job);
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_parts"), "0");
  EXPECT_EQ(find("w000400"), Rows{});
  EXPECT_EQ(find("short text"), Rows{"long"});
}

// A long job whose marker came apart from its rows (it names no row) and
// that is written again loses every row, its parts among them, and every
// entry of them: no part entry names a row that is gone or another job's,
// and the new text's parts are all added.
TEST_F(Search, ALongJobWhoseMarkerCameApartLeavesNoPartBehind) {
  const auto long_text = [](const std::string& word) {
    std::string text;
    for (int n = 0; text.size() < 150'000; ++n) text += word + std::to_string(n) + " " + std::string(500, 'y') + " ";
    return text;
  };
  Job job = pending_job("long");
  job.text = long_text("alpha");
  put(job);
  ASSERT_TRUE(parts_settled());
  sql("UPDATE jobs_fts_indexed SET rowid=999999 WHERE job_id='long'");
  job.text = long_text("omega");
  put(job);
  ASSERT_TRUE(parts_settled());
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_parts p WHERE NOT EXISTS(SELECT 1 FROM jobs_fts f WHERE "
                  "f.rowid=p.rowid AND f.job_id=p.job_id)"),
            "0");
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts WHERE job_id='long'"),
            value("SELECT 1+count(*) FROM jobs_fts_parts WHERE job_id='long'"));
  EXPECT_EQ(find("alpha250"), Rows{});
  EXPECT_EQ(find("omega250"), Rows{"long"});
  EXPECT_EQ(find("ÉCOLE"), Rows{"cafe"});
  EXPECT_TRUE(on_thread([](db::Connection& c) {
    return c.execute_batch("INSERT INTO jobs_fts(jobs_fts) VALUES('integrity-check');"
                           "INSERT INTO jobs_fts_pairs(jobs_fts_pairs) VALUES('integrity-check');");
  }));
}

// A row's pairs are its characters and their neighbouring pairs, white
// space left out; rewriting or deleting the job takes them away again.
TEST_F(Search, ShortTermsAreTokensOfThePairsTable) {
  sql("CREATE VIRTUAL TABLE temp.pair_terms USING fts5vocab(main, jobs_fts_pairs, row)");
  const auto terms = [&] {
    return value("SELECT group_concat(term||'='||doc, '|') FROM (SELECT * FROM temp.pair_terms "
                 "ORDER BY term)");
  };
  const auto tokens_of = [&](const std::string& id) {
    return value("SELECT group_concat(term, '|') FROM (SELECT term FROM temp.pair_terms t WHERE "
                 "EXISTS(SELECT 1 FROM jobs_fts_pairs p WHERE jobs_fts_pairs MATCH '\"'||"
                 "replace(t.term,'\"','\"\"')||'\"' AND p.rowid=(SELECT rowid FROM jobs_fts_indexed "
                 "WHERE job_id='" + id + "')) ORDER BY term)");
  };
  const std::string before = terms();
  Job job = pending_job("pairs");
  job.title = "会议 Ab\nc";
  job.source_name = "";
  job.text = "";
  put(job);
  EXPECT_EQ(tokens_of("pairs"), "a|ab|b|c|会|会议|议");
  job.title = "x";
  put(job);
  EXPECT_EQ(tokens_of("pairs"), "x");
  job.deleted = true;
  put(job);
  EXPECT_EQ(terms(), before);
  EXPECT_EQ(value("SELECT COUNT(*) FROM temp.pair_terms WHERE term GLOB '* *' OR instr(term, "
                  "char(10))"),
            "0");
}

// Pruning takes away the rows, markers and pairs of the jobs that are gone
// or deleted behind the index's back, and nothing of the others; when most
// jobs went, what stays is the same.
// The filter's way follows from how many jobs may hold the text against
// how many jobs there are: every job tested from a quarter of them on,
// the candidates walked in the list's order past the square root, looked
// up below it. Each word is held by a count on either side of a bound
// (1,004 jobs: the six of the fixture and 998 more, a quarter of them
// 251), past the markers a search counts first.
TEST_F(Search, TheWayOfTheFilterWeighsItsCandidatesAgainstEveryJob) {
  struct Case {
    const char* word;
    int held_by;
    db::search::FilterSource source;
    bool walked;
  } cases[] = {
      {"quincunx", 250, db::search::FilterSource::trigram_index, true},
      {"zeppelin", 251, db::search::FilterSource::every_job, false},
      {"marmoset", 31, db::search::FilterSource::trigram_index, false},
      {"walrus", 32, db::search::FilterSource::trigram_index, true},
      {"okapi", 1, db::search::FilterSource::trigram_index, false},
  };
  auto written = on_thread([&cases](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      for (int i = 0; i < 998; ++i) {
        Job job = pending_job("many-" + std::to_string(i));
        job.source_name = "";
        job.title = "item " + std::to_string(i);
        for (const Case& held : cases) {
          if (i < held.held_by) job.title += std::string(" ") + held.word;
        }
        if (auto one = db::write_job(c, job); !one) return one;
      }
      return {};
    });
  });
  ASSERT_TRUE(written) << written.error().message;
  for (const Case& c : cases) {
    auto filter =
        on_thread([&c](db::Connection& connection) { return db::search::text_filter(connection, c.word, 1); });
    ASSERT_TRUE(filter && *filter) << c.word;
    EXPECT_EQ((*filter)->source, c.source) << c.word;
    if (c.source != db::search::FilterSource::every_job) {
      EXPECT_EQ((*filter)->condition.starts_with("+"), c.walked) << c.word << ": " << (*filter)->condition;
    }
    EXPECT_EQ(find(c.word).size(), static_cast<std::size_t>(c.held_by)) << c.word;
  }
}

TEST_F(Search, PruningRemovesExactlyTheOrphans) {
  sql("CREATE VIRTUAL TABLE temp.pair_terms USING fts5vocab(main, jobs_fts_pairs, row)");
  const auto docs_of = [&](const std::string& term) {
    return value("SELECT COALESCE((SELECT doc FROM temp.pair_terms WHERE term='" + term + "'),0)");
  };
  const auto prune = [&] {
    auto pruned = on_thread([](db::Connection& c) { return db::search::prune_orphans(c); });
    ASSERT_TRUE(pruned) << pruned.error().message;
  };
  const auto indexed = [&] {
    return rows("SELECT f.job_id||'='||i.job_id FROM jobs_fts f JOIN jobs_fts_indexed i ON "
                "i.rowid=f.rowid ORDER BY 1");
  };
  prune();
  EXPECT_EQ(indexed(), (Rows{"cafe=cafe", "cjk=cjk", "greek=greek", "literal=literal",
                             "quote=quote", "sale=sale"}));
  sql("DELETE FROM jobs WHERE id='sale';"
      "UPDATE jobs SET data=json_set(data,'$.deleted',json('true')) WHERE id='literal'");
  prune();
  EXPECT_EQ(indexed(), (Rows{"cafe=cafe", "cjk=cjk", "greek=greek", "quote=quote"}));
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs_fts") + value("SELECT COUNT(*) FROM jobs_fts_indexed"),
            "44");
  EXPECT_EQ(docs_of("0%") + docs_of("_x") + docs_of("明天") + docs_of("é"), "0011");
  EXPECT_EQ(find("%"), Rows{});
  EXPECT_EQ(find("明"), Rows{"cjk"});

  sql("DELETE FROM jobs WHERE id IN ('cafe','greek','quote')");
  prune();
  EXPECT_EQ(indexed(), (Rows{"cjk=cjk"}));
  EXPECT_EQ(docs_of("明天") + docs_of("é") + docs_of("οδ"), "100");
  EXPECT_EQ(find("天"), Rows{"cjk"});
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

// An index in the single table of the layout before shards is rebuilt
// into shards, and until every job is in, searches take their candidates
// among the jobs not yet indexed from its rows.
TEST_F(Search, TheSingleTableLayoutIsRebuiltWithItsRowsAsTheCandidatesOnTheWay) {
  sql("UPDATE meta SET value='6' WHERE key='fts5_index_version'");
  auto begun = on_thread([](db::Connection& c) { return db::search::migrate(c); });
  ASSERT_TRUE(begun) << begun.error().message;
  EXPECT_EQ(value("SELECT value FROM meta WHERE key='fts5_index_retired'"), "6");
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_indexed"), "0");
  EXPECT_EQ(find("café"), Rows{"cafe"});
  EXPECT_EQ(find("明天"), Rows{"cjk"});
  EXPECT_EQ(find("zz"), Rows{});
  rebuild_to_the_end();
  EXPECT_EQ(value("SELECT value FROM meta WHERE key='fts5_index_version'"), "7");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'retired%'"), "0");
  EXPECT_EQ(find("café"), Rows{"cafe"});
  EXPECT_EQ(find("明天"), Rows{"cjk"});
}

// The same jobs in an index of many shards, two rowids each: the six jobs
// fill three, and every row written after them begins or fills another.
class SearchInShards : public Search {
 protected:
  void SetUp() override {
    shard_rows_ = db::search::shard_rows();
    db::search::set_shard_rows(2);
    Search::SetUp();
  }
  void TearDown() override {
    Search::TearDown();
    db::search::set_shard_rows(shard_rows_);
  }

  // FTS5's own check of every shard's tables.
  void check_every_shard() {
    auto checked = on_thread([](db::Connection& c) -> tovu::Result<void> {
      auto shards = db::search::index_shards(c);
      if (!shards) return tovu::fail(std::move(shards.error()));
      for (const auto& shard : *shards) {
        for (const std::string& table : {shard.rows, shard.pairs}) {
          if (auto sound = c.execute_batch("INSERT INTO " + table + "(" + table + ") VALUES('integrity-check')");
              !sound) {
            return tovu::fail(table + ": " + sound.error().message);
          }
        }
      }
      return {};
    });
    EXPECT_TRUE(checked) << checked.error().message;
  }

  // The rows of every shard, to select from.
  std::string every_row() {
    auto shards = on_thread([](db::Connection& c) { return db::search::index_shards(c); });
    return shards ? db::search::every_shards_rows(*shards) : "<failed: " + shards.error().message + ">";
  }

  // Every marker and part entry names a row of its own job.
  std::string entries_without_their_row() {
    const std::string rows = every_row();
    return value("SELECT (SELECT count(*) FROM jobs_fts_indexed i WHERE NOT EXISTS(SELECT 1 FROM " + rows +
                 " f WHERE f.rowid=i.rowid AND f.job_id=i.job_id)) + (SELECT count(*) FROM jobs_fts_parts p WHERE NOT "
                 "EXISTS(SELECT 1 FROM " + rows + " f WHERE f.rowid=p.rowid AND f.job_id=p.job_id))");
  }

  std::int64_t shard_rows_ = 0;
};

TEST_F(SearchInShards, EveryShardIsSearchedAndAWriteChangesOnlyItsJobsRows) {
  EXPECT_EQ(rows("SELECT shard||':'||first_rowid FROM jobs_fts_shards ORDER BY shard"), (Rows{"1:3", "2:5"}));
  EXPECT_EQ(rows("SELECT (SELECT count(*) FROM jobs_fts)||(SELECT count(*) FROM jobs_fts_1)||"
                 "(SELECT count(*) FROM jobs_fts_2)"),
            Rows{"222"});
  struct Case {
    const char* text;
    Rows ids;
  } cases[] = {
      {"café", {"cafe"}}, {"οδος", {"greek"}}, {"50% off", {"sale"}}, {"明天下", {"cjk"}}, {"\"hi\"", {"quote"}},
      {"É", {"cafe"}},    {"σο", {"greek"}},   {"5%", {"literal"}},   {"明天", {"cjk"}},   {"zz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.text), c.ids) << c.text;

  // The first shard's job rewritten: its new row begins a fourth shard,
  // and its old one goes from the first.
  Job cafe = stored("cafe");
  cafe.title = "renamed";
  put(cafe);
  EXPECT_EQ(value("SELECT group_concat(job_id) FROM jobs_fts"), "greek");
  EXPECT_EQ(value("SELECT job_id||':'||rowid FROM jobs_fts_3"), "cafe:7");
  EXPECT_EQ(find("café"), Rows{});
  EXPECT_EQ(find("É"), Rows{});
  EXPECT_EQ(find("renamed"), Rows{"cafe"});
  EXPECT_EQ(find("na"), Rows{"cafe"});
  // A job of a middle shard deleted.
  Job cjk = stored("cjk");
  cjk.deleted = true;
  put(cjk);
  EXPECT_EQ(find("明天"), Rows{});
  EXPECT_EQ(find("明天下"), Rows{});
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_2"), "1");
  // The list finds them through its own path too.
  EXPECT_EQ(on_thread([](db::Connection& c) { return tovu::Result<std::string>(listed(c, "s")); }).value(),
            "sale quote ");
  EXPECT_EQ(entries_without_their_row(), "0");
  check_every_shard();
}

TEST_F(SearchInShards, ALongTextsPartsFillShardsOfTheirOwnAndGoWithIt) {
  Job job = pending_job("long");
  for (int n = 0; job.text.size() < 200'000; ++n) job.text += "p" + std::to_string(n) + " " + std::string(500, 'z') + " ";
  put(job);
  ASSERT_TRUE(parts_settled());
  EXPECT_GT(std::stoi(value("SELECT count(*) FROM jobs_fts_shards")), 4);
  EXPECT_EQ(value("SELECT count(*) FROM " + every_row() + " WHERE job_id='long'"),
            value("SELECT 1+count(*) FROM jobs_fts_parts WHERE job_id='long'"));
  EXPECT_EQ(find("p2"), Rows{"long"});
  EXPECT_EQ(find("p380"), Rows{"long"});
  EXPECT_EQ(find("café"), Rows{"cafe"});
  EXPECT_EQ(entries_without_their_row(), "0");
  check_every_shard();
  job.text = "short now";
  put(job);
  EXPECT_EQ(value("SELECT count(*) FROM " + every_row() + " WHERE job_id='long'"), "1");
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_parts"), "0");
  EXPECT_EQ(find("p380"), Rows{});
  EXPECT_EQ(find("short now"), Rows{"long"});
  check_every_shard();
}

// Merges reach every shard: 12 writes to a shard leave 12 segments in each
// of its tables, and merging four of a level at a time leaves at most
// three on each of two levels.
TEST_F(SearchInShards, MergeStepsMergeTheSegmentsOfEveryShard) {
  db::search::set_shard_rows(12);
  for (int i = 0; i < 30; ++i) {
    Job job = pending_job("m" + std::to_string(i));
    job.title = "merged item " + std::to_string(i);
    put(job);
  }
  ASSERT_EQ(value("SELECT count(*) FROM jobs_fts_3"), "12");
  ASSERT_EQ(value("SELECT count(*) FROM jobs_fts_4"), "8");
  auto merged = on_thread([](db::Connection& c) -> tovu::Result<bool> {
    db::search::SettledIndex settled;
    for (;;) {
      auto more = db::search::merge_step(c, std::chrono::steady_clock::now() + std::chrono::seconds(5), settled);
      if (!more || !*more) return more;
    }
  });
  ASSERT_TRUE(merged) << merged.error().message;
  for (const std::string table : {"jobs_fts_3", "jobs_fts_pairs_3", "jobs_fts_4", "jobs_fts_pairs_4"}) {
    EXPECT_LE(std::stoi(value("SELECT COUNT(DISTINCT segid) FROM " + table + "_idx")), 6) << table;
  }
  EXPECT_EQ(find("merged item 17"), Rows{"m17"});
  check_every_shard();
}

// A layout's rebuild retires the tables of every shard and removes them
// all once the jobs are in; pruning most jobs makes the index anew in the
// first shard.
TEST_F(SearchInShards, ARebuildAndAPruneLeaveNoShardBehind) {
  sql("UPDATE meta SET value='6' WHERE key='fts5_index_version'");
  auto begun = on_thread([](db::Connection& c) { return db::search::migrate(c); });
  ASSERT_TRUE(begun) << begun.error().message;
  rebuild_to_the_end();
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'retired%'"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM " + every_row()), "6");
  EXPECT_EQ(find("明天"), Rows{"cjk"});
  EXPECT_EQ(find("ÉCOLE"), Rows{"cafe"});
  EXPECT_EQ(entries_without_their_row(), "0");

  sql("DELETE FROM jobs WHERE id IN ('cafe','greek','quote','sale','literal')");
  auto pruned = on_thread([](db::Connection& c) { return db::search::prune_orphans(c); });
  ASSERT_TRUE(pruned) << pruned.error().message;
  EXPECT_EQ(value("SELECT count(*) FROM jobs_fts_shards"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'jobs_fts_1%'"), "0");
  EXPECT_EQ(value("SELECT job_id||':'||rowid FROM " + every_row()), "cjk:1");
  EXPECT_EQ(find("明天"), Rows{"cjk"});
  EXPECT_EQ(find("ÉCOLE"), Rows{});
  check_every_shard();
}


// A search's walk in calls of one job each, while the rebuild goes on
// between them and indexes the jobs ahead of the walk into shards made
// meanwhile, pages through the same jobs as once the rebuild has ended.
TEST_F(Search, AWalkInCallsFindsTheJobsTheRebuildPutsInNewShardsMeanwhile) {
  // Few enough jobs hold the text for the search to take candidates.
  for (int i = 0; i < 48; ++i) {
    Job job = pending_job(i < 8 ? "z" + std::to_string(i) : "other-" + std::to_string(i));
    job.title = i < 8 ? "zeppelin " + std::to_string(i) : "item " + std::to_string(i);
    job.created_at = i < 8 ? 1'000 + i : 500 + i;
    put(job);
  }
  // The older layout's one table, whose rows name the candidates on the
  // way; the rebuild writes shards of two rows.
  sql("UPDATE meta SET value='6' WHERE key='fts5_index_version'");
  auto begun = on_thread([](db::Connection& c) { return db::search::migrate(c); });
  ASSERT_TRUE(begun) << begun.error().message;
  ASSERT_EQ(value("SELECT count(*) FROM meta WHERE key='fts5_index_retired'"), "1");
  struct ShardRows {
    std::int64_t kept = db::search::shard_rows();
    ShardRows() { db::search::set_shard_rows(2); }
    ~ShardRows() { db::search::set_shard_rows(kept); }
  } small_shards;
  tovu::domain::query::MessageQuery query;
  query.search = "zeppelin";
  query.limit = 20;
  auto walked = on_thread([&query](db::Connection& c) -> tovu::Result<std::string> {
    db::queries::ListWalk walk;
    db::search::RebuildCursor rebuild;
    for (int call = 0; !walk.page; ++call) {
      if (auto step = db::queries::list_step(c, query, 1'000'000, walk, std::chrono::steady_clock::now()); !step) {
        return tovu::fail(std::move(step.error()));
      }
      // After the first job, the rebuild indexes the next five jobs in new
      // shards of two rows each, and has more to do.
      for (int i = 0; call == 0 && i < 5; ++i) {
        if (auto more = db::search::rebuild_step(c, rebuild, std::chrono::milliseconds(0)); !more) {
          return tovu::fail(std::move(more.error()));
        }
      }
    }
    std::string ids;
    for (const auto& item : walk.page->items) ids += item.id + " ";
    return ids;
  });
  ASSERT_TRUE(walked) << walked.error().message;
  EXPECT_EQ(value("SELECT count(*) FROM meta WHERE key='fts5_index_rebuild'"), "1");
  rebuild_to_the_end();
  auto finished = on_thread([](db::Connection& c) -> tovu::Result<std::string> { return listed(c, "zeppelin"); });
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(*finished, "z7 z6 z5 z4 z3 z2 z1 z0 ");
  EXPECT_EQ(*walked, *finished);
}

// A generated corpus (Chinese, Japanese, accented Latin, letter pairs whose
// case mapping is not one to one, the Kelvin sign, emoji, mixed scripts;
// titles of 1 to 20,000 characters) searched with terms of every length and kind, taken
// from the titles with their letter case changed and made up: each filter
// answers the jobs whose lowered indexed text holds the lowered term, and
// the message list pages through them newest first, also while a
// layout's rebuild has indexed none of them. The corpus is large enough for
// the common terms to walk the list and the rare ones to be looked up.
class SearchCorpus : public StoreTest {
 protected:
  // Pieces of text and, for the letters among them, another letter case.
  static constexpr const char* kPieces[] = {
      "会议", "明天", "下午", "发票", "ひらがな", "カタカナ", "東京", "é", "É", "ö", "Ö",
      "ß", "ẞ", "σ", "Σ", "ς", "İ", "i", "K", "k", "\u212A", "ǅ", "ǆ", "😀", "👍🏽", "a", "b", "c",
      "kam", "Kam", " ", " ", "\n", "%", "_", "\"", "x"};
  static constexpr const char* kCaseChanges[][2] = {
      {"é", "É"}, {"ö", "Ö"}, {"ß", "ẞ"}, {"σ", "Σ"}, {"ς", "Σ"}, {"i", "İ"}, {"k", "K"},
      {"a", "A"}, {"b", "B"}, {"ǆ", "ǅ"}, {"kam", "KAM"}};

  std::string random_text(std::mt19937& random, std::size_t pieces) {
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
    return text;
  }

  static std::string changed_case(std::string term, std::mt19937& random) {
    for (const auto& pair : kCaseChanges) {
      if (random() % 2 == 0) continue;
      const std::string from = random() % 2 ? pair[0] : pair[1];
      const std::string to = from == pair[0] ? pair[1] : pair[0];
      for (std::size_t at = term.find(from); at != std::string::npos; at = term.find(from, at)) {
        term.replace(at, from.size(), to);
        at += to.size();
      }
    }
    return term;
  }
};

TEST_F(SearchCorpus, EveryTermFindsExactlyTheJobsWhoseLoweredTextHoldsIt) {
  std::mt19937 random(30);
  std::vector<Job> jobs;
  for (int i = 0; i < 300; ++i) {
    Job job = pending_job("job-" + std::to_string(1000 + i));
    job.source_name = "";
    job.text = "";
    const std::size_t pieces = i % 100 == 0 ? 8000 : 1 + random() % (i % 3 == 0 ? 3 : 40);
    job.title = random_text(random, pieces);
    if (i % 4 != 0) job.title = "Kam会 " + job.title;  // common to most jobs
    job.created_at = job.updated_at = 1'000 + static_cast<std::int64_t>(random() % 200);
    jobs.push_back(job);
  }
  auto written = on_thread([&jobs](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      for (const Job& job : jobs) {
        if (auto one = db::write_job(c, job); !one) return one;
      }
      return {};
    });
  });
  ASSERT_TRUE(written) << written.error().message;
  // Rewritten and deleted jobs leave no pairs of their old texts behind
  // that a search would trust.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i % 7 == 3) jobs[i].title = random_text(random, 1 + random() % 30);
    if (i % 11 == 5) jobs[i].deleted = true;
  }
  auto rewritten = on_thread([&jobs](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (i % 7 != 3 && i % 11 != 5) continue;
        if (auto one = db::write_job(c, jobs[i]); !one) return one;
      }
      return {};
    });
  });
  ASSERT_TRUE(rewritten) << rewritten.error().message;

  std::vector<std::string> terms = {"zzz", "Q",  "😀👍🏽", "会议明天", "东京", "ẞ",
                                    "SS",  "KAM", "am",   "会",       "m会 "};
  for (int n = 0; n < 80; ++n) {
    const Job& from = jobs[random() % jobs.size()];
    const auto scalars = tovu::text::scalar_count(from.title);
    const std::size_t length = 1 + random() % 6;
    const std::size_t start = scalars > length ? random() % (scalars - length) : 0;
    const std::size_t begin = tovu::text::byte_offset_of_scalar(from.title, start);
    const std::size_t end = tovu::text::byte_offset_of_scalar(from.title, start + length);
    terms.push_back(changed_case(from.title.substr(begin, end - begin), random));
  }

  // The three ways of the filter: looked up, walked with candidates,
  // walked testing every job. Then the same while a layout's rebuild has
  // indexed none of the jobs yet: the filter also keeps each job that may
  // hold the term, and the list finds exactly the same jobs.
  std::size_t looked_up = 0;
  std::size_t walked = 0;
  std::size_t tested = 0;
  std::map<db::search::FilterSource, std::size_t> sources;
  for (const bool rebuilding : {false, true}) {
    if (rebuilding) {
      sql("DELETE FROM jobs_fts_indexed; INSERT INTO meta(key,value) VALUES('fts5_index_rebuild','0')");
    }
    for (const std::string& term : terms) {
      const std::string lowered = tovu::text::to_lower(tovu::text::trim(term));
      if (lowered.empty()) continue;
      // The definition, run here: a substring of the lowered indexed text
      // (the trimmed title); the list also finds it in the title it shows.
      std::vector<const Job*> expected;
      for (const Job& job : jobs) {
        if (job.deleted) continue;
        if (tovu::text::to_lower(tovu::text::trim(job.title)).find(lowered) != std::string::npos &&
            tovu::text::to_lower(job.title + "  ").find(lowered) != std::string::npos) {
          expected.push_back(&job);
        }
      }
      std::sort(expected.begin(), expected.end(), [](const Job* a, const Job* b) {
        return a->created_at != b->created_at ? a->created_at > b->created_at : a->id > b->id;
      });
      Rows expected_ids;
      for (const Job* job : expected) expected_ids.push_back(job->id);

      auto filter = on_thread([&term](db::Connection& c) { return db::search::text_filter(c, term, 1); });
      ASSERT_TRUE(filter && *filter) << term;
      EXPECT_EQ((*filter)->unindexed, rebuilding) << term;
      const std::string& condition = (*filter)->condition;
      if (!rebuilding) {
        ++sources[(*filter)->source];
        if ((*filter)->source == db::search::FilterSource::every_job) {
          ++tested;
        } else if (condition.starts_with("+")) {
          ++walked;
        } else {
          ++looked_up;
        }
      }
      auto found = on_thread([&](db::Connection& c) -> tovu::Result<Rows> {
        auto statement = db::Statement::prepare(
            c, "SELECT id FROM jobs WHERE " + (*filter)->condition + " ORDER BY created_at DESC, id DESC");
        if (!statement) return tovu::fail(std::move(statement.error()));
        if (auto bound = statement->bind_texts({(*filter)->candidates, (*filter)->term}); !bound) {
          return tovu::fail(std::move(bound.error()));
        }
        return db::text_rows(*statement);
      });
      ASSERT_TRUE(found) << found.error().message;
      if (rebuilding) {
        // Every job that holds the term is kept, perhaps with others.
        Rows missed;
        for (const std::string& id : expected_ids) {
          if (std::find(found->begin(), found->end(), id) == found->end()) missed.push_back(id);
        }
        EXPECT_EQ(missed, Rows{}) << "filter while rebuilding of " << term;
      } else {
        EXPECT_EQ(*found, expected_ids) << "filter of " << term;
      }

      Rows listed;
      tovu::domain::query::MessageQuery query;
      query.search = term;
      query.limit = 40;
      for (int page = 0; page < 100; ++page) {
        auto answer = await(db().list_messages(query));
        ASSERT_TRUE(answer) << answer.error().message;
        for (const auto& item : answer->items) listed.push_back(item.id);
        if (!answer->next) break;
        query.before = answer->next;
      }
      EXPECT_EQ(listed, expected_ids) << "list of " << term << (rebuilding ? " while rebuilding" : "");
    }
  }
  EXPECT_GT(looked_up, 0u);
  EXPECT_GT(walked, 0u);
  EXPECT_GT(tested, 0u);
  // Short terms held by few jobs come from the pairs table, none from a
  // scan of every row.
  EXPECT_GT(sources[db::search::FilterSource::pair_index], 0u);
  EXPECT_GT(sources[db::search::FilterSource::trigram_index], 0u);
  EXPECT_EQ(sources[db::search::FilterSource::scan], 0u);
}

}  // namespace
