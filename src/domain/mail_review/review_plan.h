// The answer of planning a mail review: the planned run with what the
// service knows of earlier work on the same mails, in one flat object.
//
//   record::to_value(plan, review_plan_record())   // the plan_mail_review answer
//
// The value form holds `analysis_started`, `scope_id`, the nineteen keys of
// the run at the same level (not in an inner object), then `reused`,
// `summary_job`, `can_summarize` and `summary_status`: twenty-five keys,
// absent values null; the text form lists them in that order. The reader
// (for clients of that answer) takes an object only: the plan's own keys
// are judged first (the booleans and `scope_id` required, the summary keys
// optional), then the run's keys as one ReviewRun by its own rules; other
// keys are skipped.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_REVIEW_PLAN_H_
#define TOVU_DOMAIN_MAIL_REVIEW_REVIEW_PLAN_H_

#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/source.h"

namespace tovu::domain::mail_review {

struct ReviewPlan {
  bool analysis_started = false;  // the run's analysis was started at least once
  std::string scope_id;           // the review scope key of the run
  ReviewRun run;
  bool reused = false;  // finished results of an earlier run were taken over
  std::optional<std::string> summary_job;  // the job that speaks the scope's summary
  bool can_summarize = false;              // finished analyses exist to summarise
  std::optional<std::string> summary_status;  // that job's status, "cleared" or "filtered"

  bool operator==(const ReviewPlan&) const = default;
};

class ReviewPlanRecord {
 public:
  using value_type = ReviewPlan;
  using by_reference = void;
  Result<void> read(record::Source& source, ReviewPlan& out) const;
  void write_text(const ReviewPlan& plan, std::string& out) const;
  json::Value to_value(const ReviewPlan& plan) const;
};
const ReviewPlanRecord& review_plan_record();

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_REVIEW_PLAN_H_
