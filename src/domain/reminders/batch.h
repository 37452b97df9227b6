// Several reminder plans submitted together, and their validation before
// any of them is stored or previewed.
#ifndef TOVU_DOMAIN_REMINDERS_BATCH_H_
#define TOVU_DOMAIN_REMINDERS_BATCH_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "domain/reminders/plan.h"

namespace tovu::domain::reminders {

struct Batch {
  std::uint32_t version = 0;                  // only 1 is accepted
  std::string batch_id;                       // the sender's identifier
  std::map<std::string, std::string> anchors; // name -> daily time, for "@name"
  std::vector<PlanInput> plans;               // 1 to 100

  // Checks the batch against `now` and returns it normalised: titles and
  // texts trimmed, "@name" daily times replaced by their anchors, daily times
  // sorted as texts without repeats. The first failed check gives its user
  // message and nothing of the batch.
  static Result<Batch> validate(Batch batch, std::int64_t now);

  bool operator==(const Batch&) const = default;
};

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_BATCH_H_
