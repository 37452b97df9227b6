/*
 * Checks the comparisons and the next-occurrence rule of single plans: whether two ends or two
 * schedules mean the same, and when a plan fires next. Results are turned into strings so that a
 * value, an empty answer and an error can stand in one expected column. Many cases hold unreadable
 * text on purpose: whether it causes an error shows which parts are read and in what order.
 */
#include "domain/reminders/plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tovu::domain::reminders {
namespace {

using namespace testing;

const std::string kBadInstant = "时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00";

template <class R>
std::string flag(const R& result) {
  // The error has to be tested first, as dereferencing a failed result is not allowed. It also
  // keeps an error apart from a plain false.
  if (!result) return "error: " + result.error().message;
  return *result ? "true" : "false";
}

TEST(EndSameLimit, ComparesCountsAndInstants) {
  struct Case {
    const char* name;
    End a;
    End b;
    std::string expected;
  };
  const std::string beijing = "2026-11-14T08:00:00+08:00";
  const std::string utc = "2026-11-14T00:00:00Z";
  // Counts are compared first, and a difference ends the matter: counts 1 and 2 give false
  // although both untils are unreadable. After that both untils are read, a before b, even when
  // the other side has none, so an empty end against "bad" is an error and not false. Readable
  // untils are compared as instants, so 08:00+08:00 equals 00:00Z.
  const std::vector<Case> cases = {
      {"both empty", {}, {}, "true"},
      {"same instant in other words", {3, beijing}, {3, utc}, "true"},
      {"other instant", {std::nullopt, beijing}, {std::nullopt, "2026-11-14T00:00:01Z"}, "false"},
      {"counts differ", {3, beijing}, {4, utc}, "false"},
      {"count on one side", {3, std::nullopt}, {std::nullopt, std::nullopt}, "false"},
      {"counts differ before untils are read", {1, "bad"}, {2, "bad"}, "false"},
      {"until on a only", {std::nullopt, beijing}, {}, "false"},
      {"a's bad until is read first", {std::nullopt, "bad"}, {}, "error: " + kBadInstant},
      {"until on b only", {}, {std::nullopt, utc}, "false"},
      {"b's until is still read", {}, {std::nullopt, "bad"}, "error: " + kBadInstant},
      {"b's bad until", {std::nullopt, beijing}, {std::nullopt, "bad"}, "error: " + kBadInstant},
  };
  for (const Case& c : cases) EXPECT_EQ(flag(c.a.same_limit(c.b)), c.expected) << c.name;
}

TEST(ScheduleSameTiming, ComparesWhatEachKindMeans) {
  struct Case {
    const char* name;
    Schedule a;
    Schedule b;
    std::string expected;
  };
  // once compares instants. interval compares the period first, so 30 against 60 is false even
  // with an unreadable start, and then the start instants. daily compares its texts as written:
  // 8:00 differs from 08:00, US/Eastern from America/New_York, and the order of the times matters.
  // Schedules of different kinds are never the same.
  const std::vector<Case> cases = {
      {"once, same instant", once("2026-11-14T08:00:00+08:00"), once("2026-11-14T00:00:00Z"), "true"},
      {"once, other instant", once("2026-11-14T08:00:00+08:00"), once("2026-11-14T08:00:00Z"), "false"},
      {"once, a unreadable", once("bad"), once("also bad"), "error: " + kBadInstant},
      {"once, b unreadable", once("2026-11-14T08:00:00Z"), once("bad"), "error: " + kBadInstant},
      {"interval, same start", interval("2026-11-14T08:00:00+08:00", 30), interval("2026-11-14T00:00:00Z", 30),
       "true"},
      {"interval, other period not parsed", interval("bad", 30), interval("bad", 60), "false"},
      {"interval, bad start", interval("bad", 30), interval("2026-11-14T00:00:00Z", 30), "error: " + kBadInstant},
      {"daily, same texts", daily("Asia/Shanghai", "2026-11-14", {"07:30", "08:00"}),
       daily("Asia/Shanghai", "2026-11-14", {"07:30", "08:00"}), "true"},
      {"daily, times in other order", daily("Asia/Shanghai", "2026-11-14", {"07:30", "08:00"}),
       daily("Asia/Shanghai", "2026-11-14", {"08:00", "07:30"}), "false"},
      {"daily, same time other text", daily("Asia/Shanghai", "2026-11-14", {"8:00"}),
       daily("Asia/Shanghai", "2026-11-14", {"08:00"}), "false"},
      {"daily, zone link", daily("US/Eastern", "2026-11-14", {"08:00"}),
       daily("America/New_York", "2026-11-14", {"08:00"}), "false"},
      {"daily texts are not parsed", daily("x", "y", {"z"}), daily("x", "y", {"z"}), "true"},
      {"other kinds", once("2026-11-14T08:00:00Z"), interval("2026-11-14T08:00:00Z", 1), "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(flag(c.a.same_timing(c.b)), c.expected) << c.name;
}

TEST(PlanInputNext, TheEndLimitsTheSchedule) {
  struct Case {
    const char* name;
    Schedule schedule;
    End end;
    // How many reminders the plan has already sent, held against end.count: with count 3, an
    // emitted of 2 still allows one more and 3 allows none.
    std::uint32_t emitted;
    std::string expected;
  };
  const std::string start = "2026-11-14T08:00:00Z";
  // One millisecond past the start, so a one-hour interval gives 09:00 next and a once schedule at
  // the start has nothing left.
  const std::int64_t now = ms(start) + 1;  // just after the first occurrence
  // The rows fix the order of the steps. A count that is used up answers first, without looking at
  // the schedule, even one with an unreadable start and period 0. Next the schedule is worked out,
  // and then until is read, even if no occurrence is left, so "tomorrow" is still an error there.
  // until itself is inclusive: 09:00:00 lets the 09:00 occurrence through and 08:59:59 does not.
  const std::vector<Case> cases = {
      {"no end", interval(start, 60), {}, 0, expect_at("2026-11-14T09:00:00Z")},
      {"count not reached", interval(start, 60), {3, std::nullopt}, 2, expect_at("2026-11-14T09:00:00Z")},
      {"count reached, schedule not looked at", interval("bad", 0), {3, std::nullopt}, 3, kNone},
      {"until at the occurrence", interval(start, 60), {std::nullopt, "2026-11-14T09:00:00Z"}, 0,
       expect_at("2026-11-14T09:00:00Z")},
      {"until before the occurrence", interval(start, 60), {std::nullopt, "2026-11-14T08:59:59Z"}, 0, kNone},
      {"schedule error first", interval("bad", 60), {std::nullopt, "bad"}, 0, expect_error(kBadInstant)},
      {"bad until with no occurrence left", once(start), {std::nullopt, "tomorrow"}, 0, expect_error(kBadInstant)},
      {"no occurrence, until later", once(start), {std::nullopt, "2027-01-01T00:00:00Z"}, 0, kNone},
  };
  for (const Case& c : cases) {
    // Built directly and not passed through validation, which is why schedules and ends that are
    // unreadable can reach next() at all.
    const PlanInput plan{"k", "title", "text", c.schedule, c.end};
    EXPECT_EQ(outcome(plan.next(now, c.emitted)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tovu::domain::reminders
