#include "integrations/content/summary_run.h"

#include <algorithm>
#include <utility>

namespace tovu::integrations::content {

void FactList::add(domain::model::jobs::Fact fact) {
  auto key = std::make_tuple(fact.event_id, fact.start, fact.quote);
  if (!keys.insert(std::move(key)).second) return;
  facts.push_back(std::move(fact));
}

std::size_t SummaryRun::chunk_limit() const {
  const std::size_t events = std::max<std::size_t>(input.events.size(), 1);
  return std::max<std::size_t>(64 / events, 1);
}

std::expected<void, SummaryFailure> take_call(SummaryRun& run, std::string_view spent) {
  auto counter = run.calls.lock(std::string(kBudgetUnavailable));
  if (!counter) return std::unexpected(SummaryFailure::from(counter.error().message));
  if (**counter >= kCallBudget) return std::unexpected(SummaryFailure::from(std::string(spent)));
  ++**counter;
  return {};
}

}  // namespace tovu::integrations::content
