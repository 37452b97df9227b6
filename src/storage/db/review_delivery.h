// The delivery of mail review results: which summary job a run made
// (mail_review_delivery) or took over (mail_review_delivery_alias), which
// job speaks for a review scope across runs with its latest result and
// replay (mail_review_scope_delivery), which runs still wait for their
// result (mail_review_result_pending) and which replay job was made for
// which request (mail_review_replays); and the two texts of a review's
// result (`summary`).
#ifndef TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
#define TOVU_STORAGE_DB_REVIEW_DELIVERY_H_

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_review {
struct ReviewRun;
}  // namespace tovu::domain::mail_review

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::review_delivery {

// Schema step: the five tables; the scope table's result_version,
// summary_text, detail_text and last_replay_job added when missing; output
// language "zh" for mail jobs without one; the scope rows of Chinese runs
// carried from their legacy key (without the language) to the current one.
// A stored run that does not read fails the step.
Result<void> migrate(Connection& connection);

// Schema step after `migrate`: each replay job recorded for a scope that is
// still a plain copy of the scope's job (neither deleted, no replay_of, the
// same text and original text) becomes a local spoken replay of it.
Result<void> migrate_replay_jobs(Connection& connection);

// One analysed member of a review as its result tells it.
struct SummaryMember {
  std::uint32_t uid = 0;
  domain::mail_policy::MailMessage message;
  domain::mail_policy::Analysis analysis;
};

struct SummaryTexts {
  std::string spoken;  // the text of the review's summary job
  std::string detail;  // its original text: every analysed mail, in Chinese
};

// The texts of a review's result over `members` (in the order given) with
// `failed` mails left unanalysed. Reads the run's source name, days and
// output language only. The spoken summary leaves out promotions and
// verification mails, speaks at most three of the other mails that are not
// "low" within a budget of 540 characters (1,200 in English) and points to
// the review for the rest; the detail text has one line for each of the
// first 20 mails that are not "low".
SummaryTexts summary(const domain::mail_review::ReviewRun& run,
                     std::span<const SummaryMember> members, std::uint64_t failed);

}  // namespace tovu::storage::db::review_delivery

#endif  // TOVU_STORAGE_DB_REVIEW_DELIVERY_H_
