#include "domain/model/jobs/mail_presentation_record.h"

namespace tovu::domain::model::jobs {

const record::Table<MailPresentation>& mail_presentation_table() {
  static const record::Table<MailPresentation> table{
      "MailPresentation",
      record::Unknown::refuse,
      {record::defaulted("event_id", &MailPresentation::event_id), record::required("title", &MailPresentation::title),
       record::required("sender", &MailPresentation::sender), record::defaulted("body", &MailPresentation::body)}};
  return table;
}

}  // namespace tovu::domain::model::jobs
