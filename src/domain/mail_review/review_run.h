// One review of the historical mail of a mailbox over a period of days, as
// the mail store keeps it (`mail_reviews`.`data`) and sends it to clients.
//
//   record::from_text(data, review_run_table())    // a stored run
//   record::to_text(run, review_run_table())       // the `data` column
//   record::to_value(run, review_run_table())      // in control answers
//
// The record is open (unknown keys are skipped and gone after the next
// write). Absent `output_language` reads "zh"; absent `attempt`, `model`
// and `account_label` read empty, absent `retry` false; every other key but
// `error` is required, and null is accepted only for `error`. Values are not
// judged: a `state` outside the run states below still reads. Every key is always written,
// an absent `error` as null. The store reads `$.output_language`,
// `$.account`, `$.uid_validity`, `$.from` and `$.through` of the text form
// with SQL, so these names are fixed. (`ReviewRun::to_json_value` of other
// descriptions is record::to_value with review_run_table().)
#ifndef TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_
#define TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/record/table.h"

namespace tovu::domain::mail_review {

// The states of a run (`ReviewRun::state`).
namespace run_state {
inline constexpr std::string_view ready = "ready";          // planned, nothing analysed yet
inline constexpr std::string_view queued = "queued";        // started, waiting for the worker
inline constexpr std::string_view running = "running";      // being analysed
inline constexpr std::string_view completed = "completed";  // every mail analysed, none failed
inline constexpr std::string_view partial = "partial";      // finished, some mails failed
inline constexpr std::string_view failed = "failed";        // nothing analysed, or stopped by `error`
inline constexpr std::string_view cancelled = "cancelled";  // by the user
inline constexpr std::string_view interrupted = "interrupted";  // ended with mails left unfinished
}  // namespace run_state

struct ReviewRun {
  std::string output_language = "zh";  // of the run's analyses and summary: "zh" or "en"
  std::string attempt;  // UUID of the latest start; empty until the first
  bool retry = false;   // the latest start came after an earlier one of the run
  std::string model;    // the AI model, recorded when the run is set running
  std::string id;       // UUID made when the run is planned
  std::string source_id;
  std::string source_name;    // the source's name when the run was planned
  std::string account_label;  // "user · host:port"
  std::string from;           // first day, "%Y-%m-%d"
  std::string through;        // last day, included
  std::string account;        // the account key (keys.h)
  std::string mailbox;
  std::uint32_t uid_validity = 0;  // when the run was planned
  std::string state;               // one of run_state
  std::uint64_t total = 0;
  std::uint64_t completed = 0;  // mails "done", "expired" or "unreadable"
  std::uint64_t failed = 0;
  std::optional<std::string> error;  // user-facing text of the last failure
  std::int64_t created_at = 0;       // ms since the Unix epoch
  std::int64_t updated_at = 0;

  bool operator==(const ReviewRun&) const = default;
};

const record::Table<ReviewRun>& review_run_table();

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_REVIEW_RUN_H_
