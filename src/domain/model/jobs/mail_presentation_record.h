// The serialized form of MailPresentation, a closed record: `event_id` and
// `body` default to empty texts, `title` and `sender` are required, and a
// key it does not know fails the read of whatever holds it. Both written
// forms carry all four keys.
//
//   record::from_value(value, mail_presentation_table())
//   record::from_value(array, record::list_of(mail_presentation_table()))
//   record::to_text(presentation, mail_presentation_table())
#ifndef TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_RECORD_H_
#define TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_RECORD_H_

#include "domain/model/jobs/mail_presentation.h"
#include "domain/record/table.h"

namespace tovu::domain::model::jobs {

const record::Table<MailPresentation>& mail_presentation_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_MAIL_PRESENTATION_RECORD_H_
