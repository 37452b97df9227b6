// The serialized forms of the mail records: the AI service's `Analysis`
// with its `Purpose` and `CodeCandidate`, its language rewrite `Prose`, and
// a fetched `MailMessage`.
//
//   record::from_text(model_json_text(reply), analysis_table())
//   record::to_text(analysis, analysis_table())    // stored with its mail
//   record::to_value(analysis, analysis_table())   // sent to clients
//   record::from_text(stored, mail_message_table())
//
// Analysis, Purpose, CodeCandidate and Prose are closed: a key they do not
// know, anywhere in the object, fails the whole read. Absent
// `output_language` reads "zh", absent `basis` the empty text; null reads as
// none for optional keys and as false for `substantive_notice` and
// `expired`, and fails for every other key. The readers judge no values.
// An Analysis is written with `presentation` only when present, null for
// absent optional keys, and never with its `verification`, so a stored or
// sent analysis carries no code. (`Purpose::write_json` and
// `Purpose::to_json_value` of other descriptions are record::append_text
// and record::to_value with purpose_table().) MailMessage is open: unknown
// keys are skipped and all five keys are required.
#ifndef TOVU_DOMAIN_MAIL_POLICY_RECORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_RECORDS_H_

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/record/table.h"

namespace tovu::domain::mail_policy {

const record::Table<CodeCandidate>& code_candidate_table();
const record::Table<Purpose>& purpose_table();
const record::Table<Analysis>& analysis_table();
const record::Table<Prose>& prose_table();
const record::Table<MailMessage>& mail_message_table();

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_RECORDS_H_
