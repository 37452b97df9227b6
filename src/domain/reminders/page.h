// One page of the reminder list: the open reminder occurrences (jobs) and
// the active plans, with their totals and the offset of the next page.
// Written in the value form only (keys in ascending byte order); it is never
// read.
#ifndef TOVU_DOMAIN_REMINDERS_PAGE_H_
#define TOVU_DOMAIN_REMINDERS_PAGE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "base/json/value.h"
#include "domain/model/jobs/job.h"
#include "domain/reminders/plan.h"

namespace tovu::domain::reminders {

struct ReminderPage {
  std::vector<model::jobs::Job> items;  // the reminder jobs of the page
  std::uint64_t total = 0;         // all open occurrences
  std::vector<Plan> plans;         // empty unless plans were asked for
  std::uint64_t plan_total = 0;    // 0 unless plans were asked for
  std::optional<std::uint64_t> next;  // offset of the next page
};

// offset + limit when that is below the larger total, else none.
std::optional<std::uint64_t> next_page_offset(std::uint32_t offset, std::uint32_t limit, std::uint64_t total,
                                              std::uint64_t plan_total);

json::Value to_value(const ReminderPage& page);

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_PAGE_H_
