#include "domain/model/jobs/summary_response.h"

#include "domain/model/jobs/mail_presentation_record.h"
#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace rec = domain::record;

const rec::Table<SummaryResponse>& summary_response_table() {
  static const rec::Table<SummaryResponse> table{
      "SummaryResponse",
      rec::Unknown::refuse,
      {rec::defaulted("mail_presentations", &SummaryResponse::mail_presentations,
                      rec::list_of(mail_presentation_table())),
       rec::required("summary", &SummaryResponse::summary),
       rec::required("source_ids", &SummaryResponse::source_ids)}};
  return table;
}

Result<SummaryResponse> SummaryResponse::from_value(const json::Value& value) {
  return rec::from_value(value, summary_response_table());
}

}  // namespace tovu::domain::model::jobs
