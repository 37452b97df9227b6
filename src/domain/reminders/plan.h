// A reminder plan: what to say, when (a Schedule) and until when (an End);
// as a sender gives it (PlanInput) and as the reminder store keeps it (Plan).
#ifndef TOVU_DOMAIN_REMINDERS_PLAN_H_
#define TOVU_DOMAIN_REMINDERS_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "domain/reminders/schedule.h"

namespace tovu::domain::reminders {

// With neither field the plan runs until it is cancelled.
struct End {
  std::optional<std::uint32_t> count;  // at most this many occurrences
  std::optional<std::string> until;    // no occurrence after this instant

  // Whether both ends limit a plan the same way; `until` texts are compared
  // as instants.
  Result<bool> same_limit(const End& other) const;

  bool operator==(const End&) const = default;
};

struct PlanInput {
  std::string key;    // the sender's name for the plan, unique in a batch
  std::string title;  // 1 to 100 characters once validated
  std::string text;   // 1 to 1000 characters once validated
  Schedule schedule;
  End end;

  // The next occurrence at or after `now` that the end still allows, given
  // that `emitted` occurrences were already produced.
  Result<std::optional<std::int64_t>> next(std::int64_t now, std::uint32_t emitted) const;

  bool operator==(const PlanInput&) const = default;
};

// A stored plan: the PlanInput with the store's own fields around it.
struct Plan {
  std::uint64_t revision = 0;  // for optimistic writes; the store starts at 1
  std::string id;              // random UUID given by the store
  std::string source_id;       // the source that created the plan
  PlanInput input;             // stored at the same level as the fields above
  std::uint32_t emitted = 0;   // occurrences already produced
  std::optional<std::int64_t> next_at;  // ms; none when no occurrence is left
  bool paused = false;
  bool cancelled = false;
  std::int64_t created_at = 0;  // ms

  bool operator==(const Plan&) const = default;
};

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_PLAN_H_
