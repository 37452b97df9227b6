// The intake's value builders and the receipt tombstones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/db/intake_values.h"
#include "storage/db/receipts.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::testing::json_of;

// Filled by position. The time 1'000 comes back as updated_at and 5'000 as merge_until.
db::NewJobValues values(std::optional<std::uint64_t> ttl, bool notice) {
  return {"Title", "en", "src", "Source", "event", "urgent", "normal", 1'000, 5'000, ttl, notice};
}

// The id has the text form of a version 4 UUID: 36 characters with the version digit at index 14.
// Thirty days of ttl are capped at seven, so the expiry is 604'801'000.
TEST(NewJob, FixedDefaultsAndTheCappedExpiry) {
  auto job = db::new_job(values(30 * 86'400, false));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->id.size(), 36u);
  EXPECT_EQ(job->id[14], '4');
  EXPECT_EQ(job->status, "queued");
  EXPECT_EQ(job->kind, "event");
  EXPECT_EQ(job->priority, "urgent");
  EXPECT_EQ(job->updated_at, 1'000);
  EXPECT_EQ(job->merge_until, 5'000);
  EXPECT_EQ(job->expires_at, 1'000 + 604'800'000);
  EXPECT_TRUE(job->text.empty());
  EXPECT_TRUE(job->event_ids.empty());
  EXPECT_FALSE(job->handled);

  // No ttl means no expiry, and the notice flag overrides the kind "event" that was passed in.
  auto forever = db::new_job(values(std::nullopt, true));
  ASSERT_TRUE(forever);
  EXPECT_FALSE(forever->expires_at);
  EXPECT_EQ(forever->kind, "mail_notice");
  EXPECT_NE(forever->id, job->id);
}

TEST(StringList, TrimsLowersAndSkipsTheRest) {
  struct Case {
    const char* config;
    std::vector<std::string> list;
  } cases[] = {
      {R"({"k":["", 3, "  ÉCOLE Work  ", "\u3000", "b"]})", {"école work", "b"}},
      {R"({"k":"not a list"})", {}},
      {R"({"other":["x"]})", {}},
      {R"(["x"])", {}},
      {"null", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    EXPECT_EQ(db::string_list(json_of(c.config), "k"), c.list);
  }
}

TEST(FirstLine, UpToTheFirstLineFeed) {
  EXPECT_EQ(db::first_line("Alice <a@x>\nhello\nthere"), "Alice <a@x>");
  EXPECT_EQ(db::first_line("no line feed"), "no line feed");
  EXPECT_EQ(db::first_line("\nrest"), "");
}

class TombstoneTest : public tovu::testing::StoreTest {};

// A missing job row is not enough: the lookup finds nothing until retire_missing has run.
TEST_F(TombstoneTest, AnswersAPlaceholderOnceTheJobIsRetired) {
  put_job(tovu::testing::make_job("gone", "src", "completed"));
  sql("INSERT INTO receipts VALUES('src','k1','fp','gone',300);"
      "INSERT INTO receipts VALUES('src','k2','fp','gone',200);"
      "DELETE FROM jobs WHERE id='gone';");
  auto none = on_db([](db::Connection& c) { return db::receipts::tombstone_for_job(c, "gone"); });
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "Query returned no rows");

  ASSERT_TRUE(on_db([](db::Connection& c) { return db::receipts::retire_missing(c); }));
  auto job = on_db([](db::Connection& c) { return db::receipts::tombstone_for_job(c, "gone"); });
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_EQ(job->id, "gone");
  EXPECT_EQ(job->kind, "receipt");
  EXPECT_EQ(job->status, "expired");
  EXPECT_EQ(job->source_id, "src");
  // Two receipts name this job, with times 300 and 200. The placeholder takes the earlier one,
  // although it was inserted second.
  EXPECT_EQ(job->created_at, 200);
  EXPECT_EQ(job->updated_at, 200);
  EXPECT_EQ(job->priority, "normal");
  EXPECT_TRUE(job->deleted);
  EXPECT_TRUE(job->handled);
  EXPECT_TRUE(job->title.empty());
}

}  // namespace
