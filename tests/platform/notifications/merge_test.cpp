// Merging a collection's database records and banners: pairing by dotted
// source, title, body and time, the sources that never pair, identifiers
// kept for two minutes, and the memory's size bound, on a clock the test
// moves.
#include "platform/notifications/merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace n = tovu::platform::notifications;
using n::CapturedNotification;
using namespace std::chrono_literals;

CapturedNotification note(std::string id, std::string source, std::int64_t timestamp, std::string title = "Hi",
                          std::string body = "there") {
  return CapturedNotification{.sender = std::nullopt,
                              .id = std::move(id),
                              .source = std::move(source),
                              .title = std::move(title),
                              .body = std::move(body),
                              .timestamp = timestamp};
}

std::vector<std::string> ids(const std::vector<CapturedNotification>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.id);
  return out;
}

class MergeTest : public ::testing::Test {
 protected:
  n::RecentNotifications::Clock::time_point now{};
  n::RecentNotifications memory{[this] { return now; }};
};

TEST_F(MergeTest, OneCollectionPairsAndDropsAsTheRulesSay) {
  struct Case {
    std::string name;
    std::vector<CapturedNotification> database, banners;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"2,500 ms apart pair", {note("db-1", "com.mail", 10'000)}, {note("ax-1", "com.mail", 12'500)}, {"db-1"}},
      {"a banner before the row pairs too", {note("db-1", "com.mail", 10'000)}, {note("ax-1", "com.mail", 7'000)},
       {"db-1"}},
      {"3,001 ms apart stay apart", {note("db-1", "com.mail", 10'000)}, {note("ax-1", "com.mail", 13'001)},
       {"db-1", "ax-1"}},
      {"another body stays apart", {note("db-1", "com.mail", 10'000)},
       {note("ax-1", "com.mail", 10'000, "Hi", "else")}, {"db-1", "ax-1"}},
      {"unknown sources never pair", {note("db-1", "unknown", 10'000)}, {note("ax-1", "unknown", 10'000)},
       {"db-1", "ax-1"}},
      {"undotted sources never pair", {note("db-1", "mail", 10'000)}, {note("ax-1", "mail", 10'000)},
       {"db-1", "ax-1"}},
      {"unknown-prefixed dotted sources never pair", {note("db-1", "unknown.app", 10'000)},
       {note("ax-1", "unknown.app", 10'000)}, {"db-1", "ax-1"}},
      {"sources pair after lower-casing", {note("db-1", "Com.Mail", 10'000)}, {note("ax-1", "com.MAIL", 10'000)},
       {"db-1"}},
      {"the second banner finds the row used", {note("db-1", "com.mail", 10'000)},
       {note("ax-1", "com.mail", 10'500), note("ax-2", "com.mail", 11'000)}, {"db-1", "ax-2"}},
      {"the earlier of two banners pairs", {note("db-1", "com.mail", 10'000)},
       {note("ax-1", "com.mail", 12'000), note("ax-2", "com.mail", 10'100)}, {"db-1", "ax-1"}},
      {"a repeated id keeps its first record",
       {note("db-1", "com.a", 20'000, "late"), note("db-1", "com.a", 10'000, "early")}, {}, {"db-1"}},
      {"other ids never pair", {note("db-1", "com.mail", 10'000)}, {note("zz-1", "com.mail", 10'000)},
       {"db-1", "zz-1"}},
      {"short ids are other", {note("db", "com.mail", 10'000)}, {note("ax", "com.mail", 10'000)}, {"db", "ax"}},
  };
  for (const auto& c : cases) {
    n::RecentNotifications fresh{[this] { return now; }};
    auto merged = fresh.merge(c.database, c.banners);
    EXPECT_EQ(ids(merged), c.expected) << c.name;
  }
  auto early = memory.merge({note("db-1", "com.a", 20'000, "late"), note("db-1", "com.a", 10'000, "early")}, {});
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].title, "early");
}

TEST_F(MergeTest, ABannerPairsWithTheNearestRowAndTheOldestOfEqualOnes) {
  // The banner comes back in a second collection under the identifier it
  // was paired with.
  struct Case {
    std::int64_t banner_at;
    std::string paired;
  };
  for (const Case& c : {Case{11'800, "db-2"}, Case{11'000, "db-1"}, Case{10'200, "db-1"}}) {
    n::RecentNotifications fresh{[this] { return now; }};
    auto first = fresh.merge({note("db-1", "com.mail", 10'000), note("db-2", "com.mail", 12'000)},
                             {note("ax-1", "com.mail", c.banner_at)});
    EXPECT_EQ(ids(first), (std::vector<std::string>{"db-1", "db-2"})) << c.banner_at;
    EXPECT_EQ(ids(fresh.merge({}, {note("ax-1", "com.mail", c.banner_at)})), std::vector<std::string>{c.paired})
        << c.banner_at;
  }
}

TEST_F(MergeTest, SourcesAreLowerCasedAndUnknownBannersNamed) {
  auto merged = memory.merge({note("db-1", "Com.ÄPP", 1)},
                             {note("ax-1", "", 2), note("ax-2", "Unknown", 3),
                              note("ax-3", "com.apple.notificationcenterui", 4), note("ax-4", "org.X", 5)});
  std::vector<std::string> sources;
  for (const auto& item : merged) sources.push_back(item.source);
  EXPECT_EQ(sources, (std::vector<std::string>{"com.Äpp", "unknown:accessibility", "unknown:accessibility",
                                               "unknown:accessibility", "org.x"}));
}

TEST_F(MergeTest, LaterCollectionsKeepIdentifiersForTwoMinutes) {
  EXPECT_EQ(ids(memory.merge({}, {note("ax-1", "com.mail", 10'000)})), std::vector<std::string>{"ax-1"});
  now += 30s;
  // A row matching an earlier banner takes the banner's identifier.
  EXPECT_EQ(ids(memory.merge({note("db-7", "com.mail", 11'000)}, {})), std::vector<std::string>{"ax-1"});
  now += 120s;  // the row's entry is exactly 120 s old: it stays
  EXPECT_EQ(ids(memory.merge({note("db-7", "com.mail", 11'000)}, {})), std::vector<std::string>{"ax-1"});
  now += 1ms;
  EXPECT_EQ(ids(memory.merge({note("db-7", "com.mail", 11'000)}, {})), std::vector<std::string>{"db-7"});
  // And its own identifier from then on.
  now += 60s;
  EXPECT_EQ(ids(memory.merge({note("db-7", "com.mail", 11'000)}, {})), std::vector<std::string>{"db-7"});
}

TEST_F(MergeTest, TheMemoryForgetsTheOldestPast2048) {
  memory.merge({}, {note("ax-old", "com.mail", 1)});
  std::vector<CapturedNotification> newer;
  for (int i = 0; i < 2'047; ++i) newer.push_back(note("db-" + std::to_string(i), "com.x", 100 + i, "t", "b"));
  memory.merge(newer, {});
  EXPECT_EQ(ids(memory.merge({note("db-late", "com.mail", 1'000)}, {})), std::vector<std::string>{"ax-old"});
  n::RecentNotifications second{[this] { return now; }};
  second.merge({}, {note("ax-old", "com.mail", 1)});
  newer.push_back(note("db-2047", "com.x", 5'000, "t", "b"));
  second.merge(newer, {});
  EXPECT_EQ(ids(second.merge({note("db-late", "com.mail", 1'000)}, {})), std::vector<std::string>{"db-late"});
}

TEST_F(MergeTest, EmittedRecordsComeInTimestampOrder) {
  auto merged = memory.merge({note("db-2", "com.a", 300), note("db-1", "com.b", 100)},
                             {note("ax-1", "com.c", 200), note("ax-2", "com.d", 50)});
  EXPECT_EQ(ids(merged), (std::vector<std::string>{"ax-2", "db-1", "ax-1", "db-2"}));
}

}  // namespace
