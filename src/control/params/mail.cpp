/*
 * Builds the key tables for the mail setup and mail review requests. Whether a source, run or
 * message exists is not looked up here; that is left to the code that receives the record. The
 * mark that keeps the password out of error texts sits on the mail_setup row in read.cpp, not on
 * the table here.
 */
#include "control/params/mail.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<MailSetupParams>& mail_setup_params_table() {
  using P = MailSetupParams;
  // `draft` is read by the Source table, so the keys inside it follow that table's rules. `save`
  // is required, so a client has to say whether it wants to store.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("draft", &P::draft, domain::model::jobs::source_table()),
      record::required("password", &P::password),
      record::required("save", &P::save)}};
  return table;
}

const record::Table<PlanMailReviewParams>& plan_mail_review_params_table() {
  using P = PlanMailReviewParams;
  // `from` and `through` are plain strings at this stage; this table compares neither with the
  // other.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("source_id", &P::source_id),
      record::required("from", &P::from),
      record::required("through", &P::through)}};
  return table;
}

const record::Table<MailReviewItemsParams>& mail_review_items_params_table() {
  using P = MailReviewItemsParams;
  // An omitted `before` stays nullopt, which differs from 0: as an upper bound on UIDs, 0 would
  // leave no item.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::optional("before", &P::before),
      record::optional("category", &P::category)}};
  return table;
}

const record::Table<MailReviewBodyParams>& mail_review_body_params_table() {
  using P = MailReviewBodyParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("uid", &P::uid)}};
  return table;
}

const record::Table<ReplayMailReviewSummaryParams>& replay_mail_review_summary_params_table() {
  using P = ReplayMailReviewSummaryParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("request_id", &P::request_id)}};
  return table;
}

const record::Table<MailOriginalParams>& mail_original_params_table() {
  using P = MailOriginalParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("job_id", &P::job_id),
      record::required("event_id", &P::event_id)}};
  return table;
}

}  // namespace tovu::control::params
