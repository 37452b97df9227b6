/*
 * Binds the JSON keys of the mail records to their struct members, one table for each record,
 * which the generic record reader and writer walk in both directions. Each table is a
 * function-local static, built on the first call and shared by reference from then on. The
 * analysis table calls the purpose and candidate tables while it is built, so neither of those may
 * call back into it.
 */
#include "domain/mail_policy/records.h"

#include "domain/model/jobs/mail_presentation_record.h"
#include "domain/record/kinds.h"

namespace tovu::domain::mail_policy {

using record::defaulted;
using record::optional;
using record::required;

// Of the two expiry forms either, both or neither may be present; nothing here checks one against
// the other.
const record::Table<CodeCandidate>& code_candidate_table() {
  static const record::Table<CodeCandidate> table{
      "CodeCandidate",
      record::Unknown::refuse,
      {required("code", &CodeCandidate::code), required("evidence", &CodeCandidate::evidence),
       optional("expires_at", &CodeCandidate::expires_at),
       optional("valid_for_seconds", &CodeCandidate::valid_for_seconds),
       optional("expiry_evidence", &CodeCandidate::expiry_evidence),
       defaulted("expired", &CodeCandidate::expired).null_as_default()}};
  return table;
}

const record::Table<Purpose>& purpose_table() {
  static const record::Table<Purpose> table{
      "Purpose",
      record::Unknown::refuse,
      {required("kind", &Purpose::kind), required("evidence", &Purpose::evidence),
       defaulted("substantive_notice", &Purpose::substantive_notice).null_as_default()}};
  return table;
}

// Writing and reading back loses `verification`: the key is left out on writing, and being
// optional it then reads as none. A new required key would make analyses stored without it fail to
// read.
const record::Table<Analysis>& analysis_table() {
  static const record::Table<Analysis> table{
      "Analysis",
      record::Unknown::refuse,
      {optional("presentation", &Analysis::presentation, model::jobs::mail_presentation_table()).left_out_when_absent(),
       defaulted("output_language", &Analysis::output_language).to("zh"),
       optional("purpose", &Analysis::purpose, purpose_table()),
       optional("verification", &Analysis::verification, code_candidate_table()).never_written(),
       defaulted("basis", &Analysis::basis).to(""), optional("fallback_reason", &Analysis::fallback_reason),
       required("category", &Analysis::category), required("summary", &Analysis::summary),
       required("reason", &Analysis::reason), required("evidence", &Analysis::evidence),
       optional("deadline", &Analysis::deadline)}};
  return table;
}

// Unlike in an Analysis, `presentation` is required here, so a rewrite without it fails as a
// whole.
const record::Table<Prose>& prose_table() {
  static const record::Table<Prose> table{
      "Prose",
      record::Unknown::refuse,
      {required("summary", &Prose::summary), required("reason", &Prose::reason),
       required("presentation", &Prose::presentation, model::jobs::mail_presentation_table())}};
  return table;
}

// A mail with no subject still needs its `subject` key, while an extra key such as "to" does no
// harm.
const record::Table<MailMessage>& mail_message_table() {
  static const record::Table<MailMessage> table{
      "MailMessage",
      record::Unknown::skip,
      {required("uid", &MailMessage::uid), required("subject", &MailMessage::subject),
       required("from", &MailMessage::from), required("date", &MailMessage::date),
       required("body", &MailMessage::body)}};
  return table;
}

}  // namespace tovu::domain::mail_policy
