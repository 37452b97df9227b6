// One mail of a review run as clients see it: an element of the
// get_mail_review_items page and the answer of get_mail_review_body.
//
//   record::to_value(item, review_item_table())
//   record::to_value(items, record::list_of(review_item_table()))  // in list order
//
// Twelve keys, every absent value written as null; `message` and `header`
// in the MailMessage value form, `analysis` in the Analysis value form
// (which never carries the verification code). The item is made for one
// answer and not kept; its reader (open; `key`, `uid`, `state` and
// `body_state` required) serves clients of those answers.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_REVIEW_ITEM_H_
#define TOVU_DOMAIN_MAIL_REVIEW_REVIEW_ITEM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/record/table.h"

namespace tovu::domain::mail_review {

// The analysis state of a mail in a run (`ReviewItem::state`).
namespace item_state {
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view working = "working";
inline constexpr std::string_view done = "done";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view expired = "expired";
// Settled without an analysis: the server's mail cannot be read as it is
// (its header over the read limit), so no retry is made; `error` says why.
inline constexpr std::string_view unreadable = "unreadable";
}  // namespace item_state

// The state of a mail's stored body (`ReviewItem::body_state`).
namespace body_state {
inline constexpr std::string_view not_loaded = "not_loaded";  // only the headers are stored
inline constexpr std::string_view loaded = "loaded";          // fetched and decoded
inline constexpr std::string_view unreadable = "unreadable";  // fetched, text not decodable
inline constexpr std::string_view no_text = "no_text";        // fetched, no readable text part
inline constexpr std::string_view failed = "failed";          // fetching failed (`body_error`)
inline constexpr std::string_view missing = "missing";        // no longer on the server
inline constexpr std::string_view expired = "expired";        // removed by retention
}  // namespace body_state

struct ReviewItem {
  std::string key;  // the mail's key in the mail ledger (keys.h `identity`)
  std::uint32_t uid = 0;
  std::string state;  // one of item_state
  std::optional<mail_policy::MailMessage> message;  // with its body; none when not stored
  std::optional<mail_policy::MailMessage> header;   // the header copy
  std::string body_state;                            // one of body_state
  std::optional<std::string> body_error;
  std::optional<mail_policy::Analysis> analysis;  // in the run's output language
  std::optional<std::string> error;               // of the last analysis
  std::optional<std::string> summary_owner;       // the run that first analysed it, or "live"
  std::optional<std::string> notification_job;    // the job that announced it
  std::optional<std::int64_t> reminded_at;        // ms since the Unix epoch

  bool operator==(const ReviewItem&) const = default;
};

const record::Table<ReviewItem>& review_item_table();

// The header copy of a mail as the ledger stores it: the mail with an empty
// body.
mail_policy::MailMessage header_copy(const mail_policy::MailMessage& message);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_REVIEW_ITEM_H_
