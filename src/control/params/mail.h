// Parameter records of the mail setup and mail review methods
// (mail.drafts.discard, start_mail_review, cancel_mail_review,
// reuse_mail_review_results and enqueue_mail_review_summary take an
// IdParams, common.h).
//
// `password` of MailSetupParams is a secret: a failed read of mail_setup is
// never described with the reader's message (read.h redacts it).
#ifndef TOVU_CONTROL_PARAMS_MAIL_H_
#define TOVU_CONTROL_PARAMS_MAIL_H_

#include <cstdint>
#include <optional>
#include <string>

#include "control/params/common.h"
#include "domain/model/jobs/source.h"

namespace tovu::control::params {

// mail_setup.
struct MailSetupParams {
  domain::model::jobs::Source draft;  // the mail source as edited in the setup form
  std::string password;  // the account's password or authorization code
  bool save = false;     // store the configuration
  bool operator==(const MailSetupParams&) const = default;
};

// plan_mail_review.
struct PlanMailReviewParams {
  std::string source_id;  // the mail source to review
  std::string from;       // first day of the period
  std::string through;    // last day of the period
  bool operator==(const PlanMailReviewParams&) const = default;
};

// get_mail_review_items.
struct MailReviewItemsParams {
  std::string id;                       // the review run
  std::optional<std::uint32_t> before;  // only items with a UID below this
  std::optional<std::string> category;  // the item category to list
  bool operator==(const MailReviewItemsParams&) const = default;
};

// get_mail_review_body.
struct MailReviewBodyParams {
  std::string id;          // the review run
  std::uint32_t uid = 0;   // the message's mailbox UID
  bool operator==(const MailReviewBodyParams&) const = default;
};

// replay_mail_review_summary.
struct ReplayMailReviewSummaryParams {
  std::string id;          // the review run
  std::string request_id;  // the summary request to replay
  bool operator==(const ReplayMailReviewSummaryParams&) const = default;
};

// get_mail_original, recover_mail_summary.
struct MailOriginalParams {
  std::string job_id;
  std::string event_id;  // the mail's event within the job
  bool operator==(const MailOriginalParams&) const = default;
};

const record::Table<MailSetupParams>& mail_setup_params_table();
const record::Table<PlanMailReviewParams>& plan_mail_review_params_table();
const record::Table<MailReviewItemsParams>& mail_review_items_params_table();
const record::Table<MailReviewBodyParams>& mail_review_body_params_table();
const record::Table<ReplayMailReviewSummaryParams>& replay_mail_review_summary_params_table();
const record::Table<MailOriginalParams>& mail_original_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_MAIL_H_
