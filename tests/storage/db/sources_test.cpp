// The source store's lookup by token hash, and the sources kept for the
// readers beside the database thread, on a real database.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "domain/model/jobs/source.h"
#include "storage/db/kept_sources.h"
#include "storage/db/tokens.h"
#include "tests/storage/db/store_fixture.h"

namespace tovu::testing {
namespace {

// Rows are written with plain SQL and looked up through the store, so the lookup is tested apart
// from the calls that save a source.
class SourceByToken : public StoreTest {
 protected:
  // The row holds only the hash of the token. The lookup hashes the token it is given in the same
  // way, so a match needs token_hash on both sides.
  void put_source(const std::string& id, const std::string& token) {
    domain::model::jobs::Source source;
    source.id = id;
    source.name = "Source " + id;
    source.kind = "webhook";
    source.enabled = true;
    source.sensitivity = "normal";
    source.config = json::Value::object();
    sql("INSERT INTO sources(id,token_hash,data) VALUES(" + quoted(id) + "," +
        quoted(storage::db::token_hash(token)) + "," + quoted(source.to_text()) + ")");
  }
  // The id of the source found for the token, "none", or the failure.
  std::string found(const std::string& token) {
    // Three outcomes share one string: a failed call gives its message, a missing row "none", a
    // hit the id. No test source may therefore be called "none".
    auto source = await(db().source_by_token(storage::db::token_hash(token)));
    if (!source) return source.error().message;
    return *source ? (*source)->id : "none";
  }
};

TEST_F(SourceByToken, FindsTheSourceOfTheExactTokenBytes) {
  put_source("api", "tovu_token-of-the-api");
  put_source("other", "tovu_token-of-the-other");
  EXPECT_EQ(found("tovu_token-of-the-api"), "api");
  EXPECT_EQ(found("tovu_token-of-the-other"), "other");
  // A space at either end or another letter case gives another hash, so these lookups show that
  // the token is neither trimmed nor folded.
  EXPECT_EQ(found("tovu_token-of-the-api "), "none");
  EXPECT_EQ(found(" tovu_token-of-the-api"), "none");
  EXPECT_EQ(found("TOVU_TOKEN-OF-THE-API"), "none");
  EXPECT_EQ(found(""), "none");
}

TEST_F(SourceByToken, AnUnreadableRowIsAFailure) {
  sql("INSERT INTO sources(id,token_hash,data) VALUES('bad'," + quoted(storage::db::token_hash("t")) + ",'not json')");
  // The hash matches but the data does not parse. Being neither "none" nor "bad", the answer must
  // be the message of the failure.
  EXPECT_NE(found("t"), "none");
  EXPECT_NE(found("t"), "bad");
}

// The ids and names of the kept sources, or the failure.
class KeptSources : public SourceByToken {
 protected:
  // Sources are joined in the order they are returned, as in "api:Source api;hook:Source hook;",
  // so the comparisons also fix that order.
  std::string kept() {
    auto sources = await(storage::db::kept_sources(db()));
    if (!sources) return sources.error().message;
    std::string text;
    for (const auto& source : *sources) text += source.id + ":" + source.name + ";";
    return text;
  }
};

TEST_F(KeptSources, AnswerWhileTheDatabaseThreadIsHeld) {
  put_source("api", "tovu_token-of-the-api");
  // This read runs while the database thread is free; the one during the hold must give the same
  // text.
  ASSERT_EQ(kept(), "api:Source api;");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> holding = false;
  std::atomic<bool> waited_out = false;
  // The hold needs a thread of its own so that the test can read while the callback occupies the
  // database thread.
  std::thread holder([&] {
    (void)on_thread([&](storage::db::Connection&) -> Result<void> {
      holding = true;
      // The limit keeps a failure from hanging: if the read needed the database thread, the hold
      // would end after ten seconds, the read would return and waited_out would report it.
      waited_out = released.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
      return {};
    });
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The answer is only stored here and checked after the join, so the holder is released and
  // joined whatever the read returned.
  const std::string answer = kept();
  release.set_value();
  holder.join();
  EXPECT_EQ(answer, "api:Source api;");
  EXPECT_FALSE(waited_out) << "the kept sources waited for the database thread";
}

// Every way a row of the table changes, committed or rolled back, is seen
// by the next read.
TEST_F(KeptSources, FollowEveryWriteToTheTable) {
  put_source("api", "tovu_token-of-the-api");
  put_source("hook", "tovu_token-of-the-hook");
  ASSERT_EQ(kept(), "api:Source api;hook:Source hook;");
  struct Case {
    std::string statement;
    std::string after;
  };
  // The cases run in order on one table, and each starts from the rows the previous one left:
  // after the DELETE only "api" remains, which the upsert and the replace then rename. The
  // rolled-back rename to "Dropped" must never show.
  const std::vector<Case> cases = {
      {"UPDATE sources SET data=json_set(data,'$.name','Renamed') WHERE id='api'",
       "api:Renamed;hook:Source hook;"},
      {"DELETE FROM sources WHERE id='hook'", "api:Renamed;"},
      {"INSERT INTO sources(id,token_hash,data) SELECT 'api',NULL,json_set(data,'$.name','Again') FROM sources "
       "WHERE id='api' ON CONFLICT(id) DO UPDATE SET data=excluded.data",
       "api:Again;"},
      {"INSERT OR REPLACE INTO sources(id,token_hash,data) SELECT 'api',token_hash,json_set(data,'$.name','Replaced') "
       "FROM sources WHERE id='api'",
       "api:Replaced;"},
      {"BEGIN; UPDATE sources SET data=json_set(data,'$.name','Dropped'); ROLLBACK", "api:Replaced;"},
      {"INSERT INTO sources(id,token_hash,data) SELECT 'copy',NULL,json_set(data,'$.id','copy','$.name','Copy') FROM "
       "sources WHERE id='api'",
       "api:Replaced;copy:Copy;"},
  };
  for (const Case& change : cases) {
    sql(change.statement);
    // Read twice with no write between: the first read has to notice the change, the second has to
    // repeat the same answer.
    EXPECT_EQ(kept(), change.after) << change.statement;
    EXPECT_EQ(kept(), change.after) << "kept after: " << change.statement;
  }
}

}  // namespace
}  // namespace tovu::testing
