#include "domain/reminders/plan.h"

#include "domain/reminders/times.h"

namespace tovu::domain::reminders {

Result<bool> End::same_limit(const End& other) const {
  if (count != other.count) return false;
  if (until) {
    auto mine = parse_instant(*until);
    if (!mine) return fail(mine.error());
    if (!other.until) return false;
    auto theirs = parse_instant(*other.until);
    if (!theirs) return fail(theirs.error());
    return *mine == *theirs;
  }
  if (!other.until) return true;
  auto theirs = parse_instant(*other.until);
  if (!theirs) return fail(theirs.error());
  return false;
}

Result<std::optional<std::int64_t>> PlanInput::next(std::int64_t now, std::uint32_t emitted) const {
  if (end.count && emitted >= *end.count) return std::nullopt;
  auto next = schedule.next(now);
  if (!next) return fail(next.error());
  if (!end.until) return *next;
  auto until = parse_instant(*end.until);
  if (!until) return fail(until.error());
  if (*next && **next <= *until) return *next;
  return std::nullopt;
}

}  // namespace tovu::domain::reminders
