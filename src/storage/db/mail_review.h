// The mail ledger and the mail review tables: one ledger row per mail
// message identity (mail_ledger, unique on account, mailbox, UID validity
// and UID), one row per review run (mail_reviews) with its members
// (mail_review_members) and the time its analysis began
// (mail_review_started), translated analyses and failed translations
// (mail_language_cache), and the view mail_review_localized that shows
// every run its members with the analysis in the run's own output language
// (a mail whose translation failed as failed, with that failure's text).
//
// A member of a run is read from the twelve member columns of that view
// (kMemberColumns, in that order) with `item`, and turned into the entry
// clients see with `decoded`: the stored message and headers parsed, the
// analysis parsed (none when it does not read), and a verification-code
// mail masked with a fixed summary. What a review page is sent of an entry
// also has that mail's codes masked everywhere (`withhold_codes`), so that
// no code reaches it.
// The storage calls on runs (review_progress, review_member_items,
// review_original, update_review) are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_MAIL_REVIEW_H_
#define TOVU_STORAGE_DB_MAIL_REVIEW_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"

namespace tovu::storage::db {
class Connection;
class Statement;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_review {

// The member columns every member statement selects, in the order `item`
// reads them.
inline constexpr std::string_view kMemberColumns =
    "l.key,l.uid,l.analysis_state,l.message_json,l.analysis_json,l.error,l.summary_owner,"
    "l.notification_job,l.reminded_at,l.header_json,l.body_state,l.body_error";

// A page of review_member_items: the 50 entries a client shows, and one
// more that tells it more exist.
inline constexpr std::size_t kMemberPageRows = 51;

// The summaries that replace a verification-code mail's own.
inline constexpr std::string_view kMaskedSummary = "历史验证码通知，不会自动复制。";
inline constexpr std::string_view kMaskedSummaryEnglish =
    "Historical verification code notification; it will not be copied automatically.";

// One member row as stored.
struct RawItem {
  std::string key;
  std::uint32_t uid = 0;
  std::string analysis_state;
  std::optional<std::string> message_json;
  std::optional<std::string> analysis_json;
  std::optional<std::string> error;
  std::optional<std::string> summary_owner;
  std::optional<std::string> notification_job;
  std::optional<std::int64_t> reminded_at;
  std::optional<std::string> header_json;
  std::string body_state;
  std::optional<std::string> body_error;
};

// A decoded member: what the mail actions answer for one mail of a run.
using ReviewEntry = domain::mail_review::ReviewItem;

// The counts of review_progress.
struct ReviewCounts {
  std::int64_t total = 0;     // members of the run
  std::int64_t finished = 0;  // analysis "done", "expired" or "unreadable"
  std::int64_t failed = 0;    // analysis "failed"

  bool operator==(const ReviewCounts&) const = default;
};

// What the history list counts of a run's members in one pass: the counts
// of review_progress, header_only_count's, and the analysed (done with an
// analysis) and unsettled (not done, expired, unreadable or failed)
// members the reuse test starts from.
struct MemberTally {
  ReviewCounts counts;
  std::uint64_t header_only = 0;
  std::uint64_t analysed = 0;
  std::uint64_t unsettled = 0;
};
Result<MemberTally> member_tally(Connection& connection, const std::string& run_id);

// Schema step, in order: the ledger, its identity index and the review
// tables; the header columns (header_json, body_state, body_error) added
// when the ledger lacks them; headers derived from stored messages
// (body_state "loaded"); expired analyses without a message marked
// body_state "expired"; the language cache; the view dropped and created
// afresh.
Result<void> migrate(Connection& connection);

// Reads the current row of a member statement; a NULL in `key`,
// `analysis_state` or `body_state`, or a column of another type, is the
// column reader's error.
Result<RawItem> item(const Statement& row);

// Parses the stored texts. A stored message or header that does not read
// fails with the reader's message; an analysis that does not read counts as
// none. An analysis that, with the stored message (else the headers, else
// nothing), shows a verification mail is masked: category "low",
// kMaskedSummary (kMaskedSummaryEnglish when its language is "en") and a
// "verification_code" purpose with the analysis' evidence. Nothing is
// written back.
Result<ReviewEntry> decoded(RawItem raw);

// The codes TOVU judged the entry's mail to hold (withheld_codes.h), put
// into its analysis's `named_codes`; an entry without analysis stays as it
// is.
Result<void> attach_withheld_codes(Connection& connection, ReviewEntry& entry);

// What a client is sent of a decoded entry: the codes its mail holds
// (mail_review/parse_analysis.h `held_codes`: those its analysis named and,
// in a mail that holds a code, every code of the mail, of the stored
// message, else of the headers) masked in the subject and body of the
// message and the headers and in the texts of the analysis and its
// presentation. Other entries stay as they are. The review runner reads
// entries without this.
void withhold_codes(ReviewEntry& entry);

// What loading one member's body came to (store_mail_body).
struct BodyLoad {
  struct Missing {};  // the server no longer has the mail
  struct Failed {
    std::string text;  // stored as the row's body_error
  };
  std::variant<domain::mail_policy::MailMessage, Missing, Failed> outcome;
};

// The reason stored with body_state "missing".
inline constexpr std::string_view kRemovedFromServer = "邮件已从服务器移除";
// store_mail_body for a key that is no longer a member of the run.
inline constexpr std::string_view kRunCleared = "回顾记录已清理，停止加载";
// queue_review_run's refusals.
inline constexpr std::string_view kReviewRunning = "这次回顾正在运行";
inline constexpr std::string_view kNothingNew = "没有新增邮件，已复用上次结果";
// The ledger and run errors the start-up recovery writes.
inline constexpr std::string_view kAnalysisInterrupted = "上次分析中断，可重试";
inline constexpr std::string_view kReviewInterrupted =
    "上次回顾中断，点击重试继续；已完成项不会重复分析";

// The body_state of a freshly fetched mail, from its body bytes alone:
// "no_text" behind the decoder's no-text placeholder prefix, "unreadable"
// behind its undecodable-text prefix, else "loaded".
std::string body_state(const domain::mail_policy::MailMessage& message);

// The stored run of the id: kNoRows without a row, the reader's message
// for a record that does not read.
Result<domain::mail_review::ReviewRun> read_run(Connection& connection, std::string_view id);
// Every stored run, in the order the database gives; the first record
// that does not read fails the whole read.
Result<std::vector<domain::mail_review::ReviewRun>> all_runs(Connection& connection);
// Replaces the run's record whole.
Result<void> write_run(Connection& connection, const domain::mail_review::ReviewRun& run);

// Where a ledger row's mail lives: its account, UID validity and UID
// (kNoRows for a key without a row).
struct LedgerPlace {
  std::string account;
  std::uint32_t uid_validity = 0;
  std::uint32_t uid = 0;
};
Result<LedgerPlace> ledger_place(Connection& connection, std::string_view key);

// The member counts every run query shares: members, those done with an
// analysis in the run's language, and those settled as unreadable; with
// no other member nothing is left to analyse (`all_settled`).
struct AnalysedCount {
  std::uint64_t members = 0;
  std::uint64_t analysed = 0;
  std::uint64_t unreadable = 0;

  bool all_settled() const { return analysed + unreadable == members; }
};
Result<AnalysedCount> analysed_count(Connection& connection, std::string_view run_id);

}  // namespace tovu::storage::db::mail_review

#endif  // TOVU_STORAGE_DB_MAIL_REVIEW_H_
