/*
 * Turns a JSON reply into a ParsedSummary through checks that stop at the first failure; the
 * results are moved out only at the end.
 */
#include "integrations/services/parse_summary.h"

#include <set>
#include <utility>

#include "base/text/utf8.h"
#include "domain/model/jobs/summary_response.h"
#include "domain/spoken/summary.h"

namespace tovu::integrations::services {

Result<ParsedSummary> parse_summary(const json::Value& reply,
                                    std::span<const std::string> required_ids,
                                    bool cover_every_event) {
  auto response = domain::model::jobs::SummaryResponse::from_value(reply);
  if (!response) return fail(std::string(kSummaryUnreadable));

  std::string summary = domain::spoken::clean_summary(response->summary);
  // Counts Unicode scalars of the cleaned text, not bytes: 1,200 two-byte letters pass.
  const std::size_t characters = text::scalar_count(summary);
  if (characters == 0 || characters > kMaxSummaryCharacters) {
    return fail(std::string(kSummaryLength));
  }

  // Views into `required_ids`; the set merges repeated ids, so they count once below.
  const std::set<std::string_view> required(required_ids.begin(), required_ids.end());
  if (response->source_ids.empty() || required.empty()) {
    return fail(std::string(kSummaryUnknownSources));
  }
  for (const std::string& id : response->source_ids) {
    if (!required.contains(id)) return fail(std::string(kSummaryUnknownSources));
  }

  std::set<std::string_view> given;
  for (const std::string& id : response->source_ids) {
    if (!given.insert(id).second) return fail(std::string(kSummaryCoverage));
  }
  // Comparing sizes is enough, as the given ids are by now distinct and all required: "a" alone
  // against "a" and "b" is 1 to 2 and fails.
  if (cover_every_event && given.size() != required.size()) {
    return fail(std::string(kSummaryCoverage));
  }

  return ParsedSummary{std::move(summary), std::move(response->source_ids),
                       std::move(response->mail_presentations)};
}

}  // namespace tovu::integrations::services
