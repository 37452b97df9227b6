#include "domain/mail_review/review_run.h"

#include "domain/record/record.h"

namespace tovu::domain::mail_review {

const record::Table<ReviewRun>& review_run_table() {
  static const record::Table<ReviewRun> table{
      "ReviewRun",
      record::Unknown::skip,
      {record::defaulted("output_language", &ReviewRun::output_language),
       record::defaulted("attempt", &ReviewRun::attempt),
       record::defaulted("model", &ReviewRun::model),
       record::required("id", &ReviewRun::id),
       record::required("source_id", &ReviewRun::source_id),
       record::required("source_name", &ReviewRun::source_name),
       record::defaulted("account_label", &ReviewRun::account_label),
       record::required("from", &ReviewRun::from),
       record::required("through", &ReviewRun::through),
       record::required("account", &ReviewRun::account),
       record::required("mailbox", &ReviewRun::mailbox),
       record::required("uid_validity", &ReviewRun::uid_validity),
       record::required("state", &ReviewRun::state),
       record::required("total", &ReviewRun::total),
       record::required("completed", &ReviewRun::completed),
       record::required("failed", &ReviewRun::failed),
       record::optional("error", &ReviewRun::error),
       record::required("created_at", &ReviewRun::created_at),
       record::required("updated_at", &ReviewRun::updated_at)}};
  return table;
}

Result<ReviewRun> ReviewRun::from_json(std::string_view text) {
  return record::from_text(text, review_run_table());
}

std::string ReviewRun::write_json() const { return record::to_text(*this, review_run_table()); }

json::Value ReviewRun::to_json_value() const { return record::to_value(*this, review_run_table()); }

}  // namespace tovu::domain::mail_review
