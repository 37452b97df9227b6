/*
 * Checks the page that lists jobs and plans together: where the next page starts, and the exact
 * JSON of a page. One offset and limit serve both lists, so paging goes on until the longer of the
 * two is used up.
 */
#include "domain/reminders/page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "base/json/write.h"

namespace tovu::domain::reminders {
namespace {

TEST(ReminderPage, NextOffsetWhileEitherListGoesOn) {
  struct Case {
    std::uint32_t offset;
    std::uint32_t limit;
    std::uint64_t total;
    std::uint64_t plan_total;
    std::optional<std::uint64_t> next;
  };
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  // The next offset is offset plus limit if that is below at least one of the totals, and empty
  // otherwise. With 0, 20, 3 and 25 the sum 20 is past the 3 jobs but below the 25 plans, so it is
  // returned. The last row needs the sum in 64 bits, as it does not fit in 32.
  const Case cases[] = {
      {0, 50, 120, 10, 50},
      {100, 50, 120, 10, std::nullopt},  // 150 is not below 120
      {50, 50, 120, 0, 100},
      {0, 20, 25, 3, 20},
      {20, 20, 25, 3, std::nullopt},
      {0, 20, 3, 25, 20},                // the plans alone go on
      {0, 20, 20, 0, std::nullopt},      // exactly one page
      {kMax, kMax, std::numeric_limits<std::uint64_t>::max(), 0, std::uint64_t{kMax} * 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_page_offset(c.offset, c.limit, c.total, c.plan_total), c.next)
        << c.offset << " " << c.limit << " " << c.total << " " << c.plan_total;
  }
}

TEST(ReminderPage, WritesItsKeysInByteOrder) {
  ReminderPage page;
  model::jobs::Job job;
  job.id = "job-1";
  page.items.push_back(job);
  page.total = 1;
  // Each item is the job's own value form.
  const std::string item = json::write_compact(job.to_value());
  EXPECT_EQ(json::write_compact(to_value(page)),
            R"({"items":[)" + item + R"(],"next":null,"plan_total":0,"plans":[],"total":1})");

  // The fields of the plan's input are written beside its own, so key, title and schedule share
  // one sorted object with id and next_at, with no nested input object.
  Plan plan;
  plan.id = "p";
  plan.source_id = "s";
  plan.input = PlanInput{"k", "t", "x", Schedule{Schedule::Once{"a"}}, End{}};
  plan.next_at = 7;
  page.plans.push_back(plan);
  page.plan_total = 60;
  page.next = 50;
  EXPECT_EQ(json::write_compact(to_value(page)),
            R"({"items":[)" + item + R"(],"next":50,"plan_total":60,"plans":[{"cancelled":false,"created_at":0,)"
            R"("emitted":0,"end":{"count":null,"until":null},"id":"p","key":"k","next_at":7,"paused":false,)"
            R"("revision":0,"schedule":{"at":"a","kind":"once"},"source_id":"s","text":"x","title":"t"}],"total":1})");
}

}  // namespace
}  // namespace tovu::domain::reminders
