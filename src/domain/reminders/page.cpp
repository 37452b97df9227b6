/*
 * Describes the written form of a reminder page and works out where the following page starts.
 */
#include "domain/reminders/page.h"

#include <algorithm>

#include "domain/record/record.h"
#include "domain/reminders/records.h"

namespace tovu::domain::reminders {

namespace {

// Built once, on the first call. An empty `next` is written as null, since the field is not marked
// to be left out.
const record::Table<ReminderPage>& page_table() {
  static const record::Table<ReminderPage> table{
      "ReminderPage",
      record::Unknown::skip,
      {record::required("items", &ReminderPage::items, record::list_of(model::jobs::job_table())), record::required("total", &ReminderPage::total),
       record::required("plans", &ReminderPage::plans, record::list_of(plan_record())),
       record::required("plan_total", &ReminderPage::plan_total), record::optional("next", &ReminderPage::next)}};
  return table;
}

}  // namespace

std::optional<std::uint64_t> next_page_offset(std::uint32_t offset, std::uint32_t limit, std::uint64_t total,
                                              std::uint64_t plan_total) {
  // Widened before adding, so a large 32-bit offset cannot wrap.
  const std::uint64_t end = std::uint64_t{offset} + limit;
  // The longer list decides: offset 20 and limit 20 with totals 35 and 50 give 40, while offset 40
  // gives none.
  if (end < std::max(total, plan_total)) return end;
  return std::nullopt;
}

json::Value to_value(const ReminderPage& page) { return record::to_value(page, page_table()); }

}  // namespace tovu::domain::reminders
