// The check of an AI summary reply: the reply (already parsed JSON) is read
// as a SummaryResponse, its summary cleaned for speech, and its source
// identifiers compared with the events the summary had to cover. Both the
// summary pipeline and the providers' connection test (which always asks
// for full coverage) use it.
#ifndef TOVU_INTEGRATIONS_SERVICES_PARSE_SUMMARY_H_
#define TOVU_INTEGRATIONS_SERVICES_PARSE_SUMMARY_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/mail_presentation.h"

namespace tovu::integrations::services {

inline constexpr std::size_t kMaxSummaryCharacters = 1200;

inline constexpr std::string_view kSummaryUnreadable =
    "Summary response did not contain the required summary and source IDs";
inline constexpr std::string_view kSummaryLength = "Summary was empty or exceeded 1,200 characters";
inline constexpr std::string_view kSummaryUnknownSources =
    "Summary referenced missing or unknown source event IDs";
inline constexpr std::string_view kSummaryCoverage =
    "Summary did not cover each required source event exactly once";

struct ParsedSummary {
  std::string summary;  // cleaned by domain::spoken::clean_summary
  std::vector<std::string> source_ids;
  std::vector<domain::model::jobs::MailPresentation> mail_presentations;
};

// The four checks, in order; the first that fails gives its message:
// the reply reads as a SummaryResponse (kSummaryUnreadable; the reader's own
// message is dropped); the cleaned summary has 1 to 1,200 characters
// (kSummaryLength); `source_ids` and the required set are not empty and
// every source id is required (kSummaryUnknownSources); no id is given
// twice and, with `cover_every_event`, every required id is given
// (kSummaryCoverage).
Result<ParsedSummary> parse_summary(const json::Value& reply,
                                    std::span<const std::string> required_ids,
                                    bool cover_every_event);

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_PARSE_SUMMARY_H_
