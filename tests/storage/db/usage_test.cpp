// Usage metrics by local day in a fixed time zone: recording, the
// seven-day summary and pruning old days.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/write.h"
#include "base/time/civil.h"
#include "base/time/civil_text.h"
#include "storage/db/store_fixture.h"
#include "storage/db/usage.h"

namespace {

namespace db = tovu::storage::db;
namespace usage = tovu::storage::db::usage;
using tovu::testing::await;
using tovu::testing::outcome;
using tovu::timefmt::CivilDate;

// 2026-03-10 00:00:00 in UTC+8.
constexpr std::int64_t kMidnight = 1'773'072'000'000;

// Days are cut by the process-wide time zone, so the fixture fixes the zone before the base set-up
// and restores it after the base tear-down. Whatever the base class runs in between sees one zone.
class Usage : public tovu::testing::StoreTest {
 protected:
  void SetUp() override {
    // The value is copied because the pointer from `getenv` may not outlive the `setenv` below.
    if (const char* zone = getenv("TZ")) saved_zone_ = zone;
    // POSIX counts the offset westward, so the minus sign means eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);  // UTC+8, no daylight saving
    tzset();
    StoreTest::SetUp();
  }
  void TearDown() override {
    StoreTest::TearDown();
    // A variable that was not set before is removed again, which is not the same as setting it to
    // an empty text.
    if (saved_zone_) {
      setenv("TZ", saved_zone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Writes a row directly, so tests can store values and days without going through
  // `record_usage`. The insert names no columns and depends on the table's column order; the fixed
  // 0 is `output_chars`.
  void row(const std::string& day, const std::string& provider, const std::string& kind,
           int requests, int input_chars = 0, int tokens_in = 0, int tokens_out = 0) {
    sql("INSERT INTO usage_metrics VALUES(" + tovu::testing::quoted(day) + "," +
        tovu::testing::quoted(provider) + "," + tovu::testing::quoted(kind) + "," +
        std::to_string(requests) + "," + std::to_string(input_chars) + ",0," +
        std::to_string(tokens_in) + "," + std::to_string(tokens_out) + ")");
  }
  // The date a number of days from 2026-03-10: -6 gives 2026-03-04, 2 gives 2026-03-12.
  static std::string day(int offset) {
    return tovu::timefmt::format_date(*tovu::timefmt::add_days(CivilDate{2026, 3, 10}, offset));
  }

  std::optional<std::string> saved_zone_;
};

TEST_F(Usage, UsesLandOnTheirLocalDayAndAddUp) {
  usage::UsageEvent event{"gateway", "summary", 10, 20, 3, 4};
  // One millisecond before local midnight belongs to 2026-03-09. In UTC `kMidnight` is still 16:00
  // on the 9th, so cutting days by UTC would put all these events on one day.
  ASSERT_EQ(outcome(await(db().record_usage(event, kMidnight - 1))), "ok");
  ASSERT_EQ(outcome(await(db().record_usage(event, kMidnight))), "ok");
  // Same day, provider and kind as the event before, so both share one row: 2 requests, 10 + 10
  // input characters.
  ASSERT_EQ(outcome(await(db().record_usage(event, kMidnight + 1000))), "ok");
  // A provider of blanks only is stored as "unknown", while leading blanks before a name are kept.
  // A name of 100 characters is cut to 80.
  ASSERT_EQ(outcome(await(db().record_usage({"   ", "tts", 5, 0, 0, 0}, kMidnight))), "ok");
  ASSERT_EQ(outcome(await(db().record_usage({"  padded", "tts", 5, 0, 0, 0}, kMidnight))), "ok");
  ASSERT_EQ(outcome(await(db().record_usage({std::string(100, 'p'), "tts", 5, 0, 0, 0}, kMidnight))),
            "ok");
  EXPECT_EQ(rows("SELECT day||' '||provider||' '||kind||' '||requests||' '||input_chars||' '||"
                 "output_chars||' '||tokens_in||' '||tokens_out FROM usage_metrics ORDER BY 1"),
            (std::vector<std::string>{"2026-03-09 gateway summary 1 10 20 3 4",
                                      "2026-03-10   padded tts 1 5 0 0 0",
                                      "2026-03-10 gateway summary 2 20 40 6 8",
                                      "2026-03-10 " + std::string(80, 'p') + " tts 1 5 0 0 0",
                                      "2026-03-10 unknown tts 1 5 0 0 0"}));
}

TEST_F(Usage, TheSummaryCoversSevenDaysAndLaterOnes) {
  auto empty = await(db().usage_stats(CivilDate{2026, 3, 10}));
  ASSERT_TRUE(empty);
  // Days without any use are still listed, so the summary has seven entries even on an empty
  // table.
  ASSERT_EQ(empty->days.size(), 7u);
  EXPECT_EQ(empty->days.front().day, "2026-03-04");
  EXPECT_EQ(empty->days.back().day, "2026-03-10");
  EXPECT_TRUE(empty->providers.empty());
  EXPECT_TRUE(tovu::json::write_compact(empty->to_json())
                  .starts_with(R"({"days":[{"day":"2026-03-04","subtitle_only_deliveries":0,)"));

  // The count is large so that a leak from before the window would stand out in the totals.
  row(day(-7), "old", "summary", 100);  // before the window
  row(day(-6), "gateway", "summary", 2, 50, 10, 20);
  row(day(-6), "fallback", "summary_fallback", 1, 10, 1, 2);
  row(day(0), "openai", "tts", 3, 300);
  row(day(0), "caption", "subtitle_only", 4, 40);
  // A kind outside the totals: it appears under the providers but adds to no sum and no day.
  row(day(0), "other", "embedding", 9, 90, 9, 9);
  // Negative counts are read as 0; otherwise the speech requests would come to 3 - 5 = -2.
  row(day(0), "broken", "tts", -5, -5);
  row(day(2), "gateway", "summary", 1, 5, 1, 1);  // after today
  auto stats = await(db().usage_stats(CivilDate{2026, 3, 10}));
  ASSERT_TRUE(stats) << stats.error().message;
  // Fallback requests count as summary requests too: 2 + 1 + 1 = 4, the last one from the day
  // after the window. Tokens add up likewise, 10 + 1 + 1 = 12 in.
  EXPECT_EQ(stats->summary_requests, 4u);
  EXPECT_EQ(stats->summary_fallback_requests, 1u);
  EXPECT_EQ(stats->summary_tokens_in, 12u);
  EXPECT_EQ(stats->summary_tokens_out, 23u);
  EXPECT_EQ(stats->tts_requests, 3u);
  EXPECT_EQ(stats->tts_chars, 300u);
  EXPECT_EQ(stats->subtitle_only_deliveries, 4u);
  ASSERT_EQ(stats->days.size(), 8u);
  EXPECT_EQ(stats->days[0], (usage::UsageDay{"2026-03-04", 3, 11, 22, 0, 0, 0}));
  EXPECT_EQ(stats->days[6], (usage::UsageDay{"2026-03-10", 0, 0, 0, 3, 300, 4}));
  // Only later days that have rows are appended: 2026-03-11 has none, so the entry after today is
  // 2026-03-12.
  EXPECT_EQ(stats->days[7], (usage::UsageDay{"2026-03-12", 1, 1, 1, 0, 0, 0}));
  std::vector<std::string> providers;
  for (const auto& entry : stats->providers) {
    providers.push_back(entry.provider + " " + entry.kind + " " + std::to_string(entry.requests) +
                        " " + std::to_string(entry.input_chars));
  }
  // Ordered by provider and summed over the days: gateway has 2 + 1 requests and 50 + 5
  // characters.
  EXPECT_EQ(providers, (std::vector<std::string>{"broken tts 0 0", "caption subtitle_only 4 40",
                                                 "fallback summary_fallback 1 10",
                                                 "gateway summary 3 55", "openai tts 3 300",
                                                 "other embedding 9 90"}));
}

TEST_F(Usage, PruningKeepsAtLeastSevenDays) {
  const struct {
    // Values below seven, negative ones included, act as seven. The day exactly that many days
    // back is kept, so 30 leaves 2026-02-08 as the oldest.
    std::int64_t keep;
    std::string first_kept;
  } cases[] = {{-5, day(-7)}, {0, day(-7)}, {3, day(-7)}, {30, day(-30)}};
  for (const auto& c : cases) {
    sql("DELETE FROM usage_metrics");
    for (int offset = -40; offset <= 1; ++offset) row(day(offset), "p", "summary", 1);
    auto pruned = on_thread([&](db::Connection& connection) {
      // One hour past local midnight, when UTC is still on the previous day; counting back from
      // the UTC day would keep one day too many.
      return usage::prune_old(connection, c.keep, kMidnight + 3'600'000);
    });
    ASSERT_EQ(outcome(pruned), "ok");
    // The days are stored as year-month-day text, so the smallest text is also the earliest day.
    EXPECT_EQ(value("SELECT MIN(day) FROM usage_metrics"), c.first_kept) << c.keep;
    EXPECT_EQ(value("SELECT MAX(day) FROM usage_metrics"), day(1)) << c.keep;
  }
}

}  // namespace
