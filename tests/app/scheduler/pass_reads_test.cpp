// The store answers a pass keeps for the next one: over a random walk of
// writes of every kind (jobs, events, sources, the meta table, a commit of
// a second connection, nothing at all), each answer a pass is given is the
// answer of a plain read at that moment; a pass over an untouched store is
// given the kept answers, and one whose store changed while it ran keeps
// nothing.
#include "app/scheduler/pass_reads.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "app/scheduler/worker_fixture.h"
#include "storage/db/connection.h"

namespace tovu::app::scheduler {
namespace {

using testing::WorkerTest;

class PassReadsTest : public WorkerTest {
 protected:
  // The plain reading the walk's pass asks for through `reads`.
  static constexpr const char* kJobsText =
      "SELECT COALESCE(group_concat(id || ':' || status || ':' || data, '|'),'') FROM "
      "(SELECT id,status,data FROM jobs ORDER BY id)";
  static constexpr const char* kSourcesText =
      "SELECT COALESCE(group_concat(id || ':' || data, '|'),'') FROM (SELECT id,data FROM sources ORDER BY id)";

  boost::asio::awaitable<Result<std::string>> text(std::string sql) const {
    auto work = [sql = std::move(sql)](storage::db::Connection& c) -> Result<std::string> {
      auto value = storage::db::query_text(c, sql, {});
      if (!value) return fail(std::move(value.error()));
      return value->value_or("");
    };
    co_return co_await core.db().read(std::move(work));
  }
  std::string plain(const char* sql) {
    auto value = harness.run(text(sql));
    EXPECT_TRUE(value) << value.error().message;
    return value ? *value : std::string();
  }
  std::string through(PassReads& reads, const char* key, const char* sql) {
    auto value = harness.run(reads.get(std::string(key), text(sql)));
    EXPECT_TRUE(value) << value.error().message;
    return value ? *value : std::string();
  }
  // A write on a connection of its own, as another process would.
  void elsewhere(const std::string& batch) {
    auto opened = storage::db::Connection::open(core.data_dir() / "tovu.sqlite",
                                                storage::db::OpenMode::read_write_create);
    ASSERT_TRUE(opened) << opened.error().message;
    ASSERT_TRUE(opened->set_busy_timeout(5000));
    ASSERT_TRUE(opened->execute_batch(batch));
    opened->close();
  }
};

TEST_F(PassReadsTest, EveryAnswerIsThePlainReadingAlongARandomWalkOfWrites) {
  source("t-walk");
  PassReads reads;
  std::mt19937 random(64);
  int replayed = 0;
  for (int step = 0; step < 160; ++step) {
    const std::string n = std::to_string(step);
    // Some job of the table, picked by the walk (none when it is empty).
    const std::string some = "(SELECT id FROM jobs ORDER BY id LIMIT 1 OFFSET " + std::to_string(random() % 6) + ")";
    switch (random() % 9) {
      case 0: {
        pending("w-" + n, "t-walk");
        break;
      }
      case 1: sql("UPDATE jobs SET data=json_set(data,'$.wait_reason','r" + n + "') WHERE id=" + some + ";"); break;
      case 2: sql("DELETE FROM jobs WHERE id=" + some + ";"); break;
      case 3: sql("UPDATE jobs SET status='queued' WHERE id=" + some + ";"); break;
      case 4: sql("INSERT OR REPLACE INTO meta(key,value) VALUES('walk','" + n + "');"); break;
      case 5: elsewhere("UPDATE jobs SET data=json_set(data,'$.title','t" + n + "');"); break;
      case 6: sql("UPDATE sources SET data=json_set(data,'$.name','s" + n + "') WHERE id='t-walk';"); break;
      default: break;  // nothing written: the next pass uses the kept answers
    }
    harness.run(reads.begin(core.db()));
    if (reads.replaying()) ++replayed;
    EXPECT_EQ(through(reads, "jobs", kJobsText), plain(kJobsText)) << "step " << step;
    if (step % 3 != 0) {
      EXPECT_EQ(through(reads, "sources", kSourcesText), plain(kSourcesText)) << "step " << step;
    }
    harness.run(reads.end(core.db()));
  }
  EXPECT_GT(replayed, 20);
}

TEST_F(PassReadsTest, APassWhoseStoreChangedWhileItRanKeepsNothing) {
  source("t-walk");
  pending("a", "t-walk");
  PassReads reads;
  harness.run(reads.begin(core.db()));
  const std::string before = through(reads, "jobs", kJobsText);
  pending("b", "t-walk");  // written between the pass's read and its end
  harness.run(reads.end(core.db()));

  harness.run(reads.begin(core.db()));
  EXPECT_FALSE(reads.replaying());
  const std::string after = through(reads, "jobs", kJobsText);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, plain(kJobsText));
  harness.run(reads.end(core.db()));

  // From the first step the last pass did not take, the pass reads itself.
  harness.run(reads.begin(core.db()));
  EXPECT_TRUE(reads.replaying());
  EXPECT_EQ(through(reads, "sources", kSourcesText), plain(kSourcesText));
  EXPECT_FALSE(reads.replaying());
  harness.run(reads.end(core.db()));
}

// A pass keeps its answers up to the read after which it keeps no more;
// the next pass over the same store is given those, and reads the rest
// itself.
TEST_F(PassReadsTest, APassThatKeepsNoMoreIsGivenOnlyWhatItKept) {
  source("t-walk");
  pending("a", "t-walk");
  PassReads reads;
  harness.run(reads.begin(core.db()));
  through(reads, "jobs", kJobsText);
  reads.keep_no_more();
  through(reads, "sources", kSourcesText);
  harness.run(reads.end(core.db()));

  harness.run(reads.begin(core.db()));
  EXPECT_EQ(through(reads, "jobs", kJobsText), plain(kJobsText));
  EXPECT_EQ(reads.reused(), 1u);
  EXPECT_TRUE(reads.replaying());
  EXPECT_EQ(through(reads, "sources", kSourcesText), plain(kSourcesText));
  EXPECT_EQ(reads.reused(), 1u);
  EXPECT_FALSE(reads.replaying());
  harness.run(reads.end(core.db()));
  // Kept again in full by the pass that read them.
  harness.run(reads.begin(core.db()));
  through(reads, "jobs", kJobsText);
  through(reads, "sources", kSourcesText);
  EXPECT_EQ(reads.reused(), 2u);
  harness.run(reads.end(core.db()));
}

// A pass that names its inputs is skipped after one that settled over the
// same store, with the same inputs, before its first turn, and never
// after one that wrote, took a step that may write, or was unsettled.
TEST_F(PassReadsTest, APassIsSkippedOnlyAfterASettledPassOverTheSameStoreAndInputs) {
  source("t-walk");
  pending("a", "t-walk");
  struct Case {
    const char* name;
    std::function<void(PassReads&)> during;  // in the settling pass, after its read
    std::function<void()> between;
    std::string inputs;
    std::int64_t now;
    bool skipped;
  };
  const auto nothing = [](PassReads&) {};
  const auto still = [] {};
  const Case cases[] = {
      {"as it was", nothing, still, "en", 1'500, true},
      {"at its first turn", nothing, still, "en", 2'000, false},
      {"before its clock", nothing, still, "en", 999, false},
      {"other inputs", nothing, still, "zh", 1'500, false},
      {"a write between", nothing, [&] { pending("b", "t-walk"); }, "en", 1'500, false},
      {"a step that may write", [](PassReads& r) { r.writing(); }, still, "en", 1'500, false},
      {"unsettled", [](PassReads& r) { r.unsettled(); }, still, "en", 1'500, false},
      {"held only later", [](PassReads& r) { r.holds_from(1'600); }, still, "en", 1'500, false},
      {"kept no more", [](PassReads& r) { r.keep_no_more(); }, still, "en", 1'500, true},
  };
  for (const Case& c : cases) {
    PassReads reads;
    harness.run(reads.begin(core.db()));
    EXPECT_FALSE(reads.settled("en", 1'000)) << c.name;
    through(reads, "jobs", kJobsText);
    reads.turns_at(2'000);
    reads.turns_at(3'000);
    c.during(reads);
    harness.run(reads.end(core.db()));
    c.between();
    harness.run(reads.begin(core.db()));
    EXPECT_EQ(reads.settled(c.inputs, c.now), c.skipped) << c.name;
    harness.run(reads.end(core.db()));
    if (!c.skipped) continue;
    // A skipped pass leaves the settled one in place.
    harness.run(reads.begin(core.db()));
    EXPECT_TRUE(reads.settled(c.inputs, c.now)) << c.name;
    harness.run(reads.end(core.db()));
    EXPECT_EQ(reads.skipped(), 2u) << c.name;
  }
}

}  // namespace
}  // namespace tovu::app::scheduler
