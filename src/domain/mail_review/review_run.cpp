/*
 * Holds the one table by which a run is stored, sent to clients and, through the plan record, laid
 * flat into the planning answer.
 */
#include "domain/mail_review/review_run.h"

#include "domain/record/kinds.h"

namespace tovu::domain::mail_review {

using record::defaulted;
using record::optional;
using record::required;

// The plan record also looks up, reads and writes the run's keys with this table, so a key added
// here appears in the plan's object as well and must differ from the plan's own names.
const record::Table<ReviewRun>& review_run_table() {
  // The defaults repeat the initial values of the struct: a text without `retry` and `model` reads
  // as false and empty, just like a fresh ReviewRun, while one without `id` fails. Change both
  // places together.
  static const record::Table<ReviewRun> table{
      "ReviewRun",
      record::Unknown::skip,
      {defaulted("output_language", &ReviewRun::output_language).to("zh"),
       defaulted("attempt", &ReviewRun::attempt).to(""), defaulted("retry", &ReviewRun::retry).to(false),
       defaulted("model", &ReviewRun::model).to(""),
       required("id", &ReviewRun::id), required("source_id", &ReviewRun::source_id),
       required("source_name", &ReviewRun::source_name),
       defaulted("account_label", &ReviewRun::account_label).to(""), required("from", &ReviewRun::from),
       required("through", &ReviewRun::through), required("account", &ReviewRun::account),
       required("mailbox", &ReviewRun::mailbox), required("uid_validity", &ReviewRun::uid_validity),
       required("state", &ReviewRun::state), required("total", &ReviewRun::total),
       required("completed", &ReviewRun::completed), required("failed", &ReviewRun::failed),
       optional("error", &ReviewRun::error), required("created_at", &ReviewRun::created_at),
       required("updated_at", &ReviewRun::updated_at)}};
  return table;
}

}  // namespace tovu::domain::mail_review
