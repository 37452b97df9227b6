// One mail review run: a look back over one mailbox of a mail source for a
// period of days, stored as JSON text in the `data` column of mail_reviews.
//
// An open record: unknown keys are skipped and gone at the next write.
// Absent `output_language` reads "zh", absent `attempt`, `model` and
// `account_label` read empty; null is accepted only for `error`. The text
// form writes the nineteen keys in declaration order (an absent error as
// null); the value form holds them in ascending byte order. The readers
// judge no values (a state outside the known words reads unchanged).
#ifndef TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_
#define TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::mail_review {

struct ReviewRun {
  std::string output_language = "zh";  // "zh" or "en"
  std::string attempt;                 // a new UUID each time the run is queued
  std::string model;
  std::string id;
  std::string source_id;
  std::string source_name;
  std::string account_label;
  std::string from;     // first day, "%Y-%m-%d"
  std::string through;  // last day, included
  std::string account;  // the account key of the mailbox's account
  std::string mailbox;
  std::uint32_t uid_validity = 0;
  std::string state;  // "ready", "queued", "running", "completed", "partial", ...
  std::uint64_t total = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
  std::optional<std::string> error;
  std::int64_t created_at = 0;  // ms since the Unix epoch
  std::int64_t updated_at = 0;

  static Result<ReviewRun> from_json(std::string_view text);
  std::string write_json() const;
  json::Value to_json_value() const;

  bool operator==(const ReviewRun&) const = default;
};

const record::Table<ReviewRun>& review_run_table();

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_
