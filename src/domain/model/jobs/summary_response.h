// SummaryResponse, the reply the AI summary service must give: a spoken
// summary, the identifiers of the source events it covers, and optionally
// presentations of the mails it carries along. A closed record read only
// from a parsed JSON value (never from text, never written): an unknown key
// is refused, `summary` and `source_ids` are required, `mail_presentations`
// defaults to empty. The checks that follow the read are
// `integrations::services::parse_summary`.
#ifndef TOVU_DOMAIN_MODEL_JOBS_SUMMARY_RESPONSE_H_
#define TOVU_DOMAIN_MODEL_JOBS_SUMMARY_RESPONSE_H_

#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/mail_presentation.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

struct SummaryResponse {
  std::vector<MailPresentation> mail_presentations;
  std::string summary;
  std::vector<std::string> source_ids;

  static Result<SummaryResponse> from_value(const json::Value& value);

  bool operator==(const SummaryResponse&) const = default;
};

const record::Table<SummaryResponse>& summary_response_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_SUMMARY_RESPONSE_H_
