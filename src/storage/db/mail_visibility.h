// Mail visibility: for every analysed mail, whether it is a promotion or a
// verification-code mail (mail_visibility: ledger key and kind), so that
// such mail is kept away from what the user sees and hears, and the
// projection every view of a job passes through.
//
// An event's own mail is the ledger row of its mail_identity or, for an
// event without one (a mail announced in a notification job), the analysed
// mail of the jobs that list the event whose subject and body (or, for a
// header record, sender name) match the "发件人：" lines of the event.
// Which jobs list an event is kept in job_events (job id, event id), which
// triggers on `jobs` keep in step with every row's `$.event_ids`.
//
// Every function runs inside its caller's storage call, on its connection;
// a failure is the storage failure text and rolls that call back.
#ifndef TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
#define TOVU_STORAGE_DB_MAIL_VISIBILITY_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/job.h"

namespace tovu::domain::model::jobs {
struct EventRecord;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::mail_visibility {

// The stored kinds, and the kind of an event whose jobs carried mails of
// different kinds (computed, never stored).
inline constexpr std::string_view kPromotion = "promotion";
inline constexpr std::string_view kVerification = "verification";
inline constexpr std::string_view kMixed = "mixed";

// What a projected job that lost part of its mail shows.
inline constexpr std::string_view kFilteredTitle = "邮件更新 · 已过滤";
inline constexpr std::string_view kFilteredWaitReason = "邮件内容已过滤，等待重新整理；原文已保留";
inline constexpr std::string_view kFilteredMode = "filtered";
// The text of a review job whose remaining mails cannot be summarised.
inline constexpr std::string_view kHiddenReviewText = "部分旧邮件已按类型隐藏，请查看仍保留的邮件记录。";
inline constexpr std::string_view kHiddenReviewTextEnglish =
    "Some historical emails were hidden. See the retained records.";

// Schema step: creates mail_visibility when missing and refreshes the kind
// of every analysed ledger row; a row whose stored analysis does not read is
// sent back for a new analysis (analysis_state "failed" with
// "旧分析格式暂不可读，可重试；原始邮件保留"). Also indexes the ledger by
// notification job, and creates job_events with its triggers, filling it
// from every job whose data is valid JSON when it is new.
Result<void> migrate(Connection& connection);

// Records the kind of an analysed mail: "promotion" (tested first), else
// "verification"; a mail of neither kind loses its row. `message` may be
// null.
Result<void> remember(Connection& connection, std::string_view key,
                      const domain::mail_policy::Analysis& analysis,
                      const domain::mail_policy::MailMessage* message);

// Whether the ledger key is recorded as a promotion.
Result<bool> promotion_key(Connection& connection, std::string_view key);

// An event's own mail: its analysis and message (the message built from
// the event when the ledger holds none that reads).
struct FoundMail {
  domain::mail_policy::Analysis analysis;
  domain::mail_policy::MailMessage message;
};

// The own mail of an event from a mail source; none when it is not from
// one or its mail cannot be told (no matching row, or several of which not
// all are promotions).
Result<std::optional<FoundMail>> event_analysis(Connection& connection,
                                                const domain::model::jobs::EventRecord& event);
// The stored kind of the event's mail: by its mail_identity, else over the
// mails of the jobs that list it (kMixed when they differ or some have
// none); none for an ordinary mail or an event without mail.
Result<std::optional<std::string>> event_kind(Connection& connection,
                                              const domain::model::jobs::EventRecord& event);
// False when the event's own mail is a promotion or a verification mail,
// or, when it has none, its stored kind is one; true otherwise.
Result<bool> keep_event(Connection& connection, const domain::model::jobs::EventRecord& event);
// True when the event has no mail of its own and its kind is kMixed: the
// user should check it against the original.
Result<bool> mixed_unknown(Connection& connection, const domain::model::jobs::EventRecord& event);
// The events of the ids in order; ids without a row are skipped, data that
// does not read fails the call.
Result<std::vector<domain::model::jobs::EventRecord>> load_events(
    Connection& connection, const std::vector<std::string>& ids);
// The ids of the job's events that keep_event keeps, in the job's order.
Result<std::vector<std::string>> visible_event_ids(Connection& connection,
                                                   const domain::model::jobs::Job& job);

// Schema step: indexes the events that name a mail of their own by that
// mail_identity, for `reach`.
Result<void> migrate_identities(Connection& connection);
// Makes job_events_update rewrite a job's rows only when the job's id or its
// list of events changed (a store from before rewrote them on every write
// of the job's document).
Result<void> migrate_listed_events(Connection& connection);

// The events whose view a projection has to read: those listed by a job
// that some ledger row names as its notification job, and those whose
// mail_identity is the key of an analysed or classified ledger row. Any
// other event has no mail of its own and no stored kind, so it is kept as
// it is; a pass over many jobs reads this once and leaves such events
// unread (their rows are not read, so one that would not read goes
// unnoticed there).
struct Reach {
  std::unordered_set<std::string> events;
};
Result<Reach> reach(Connection& connection);
// The events of `event_ids` that the reach holds, each looked up through
// the indexes: what a storage call that projects a few jobs reads instead
// of the whole reach, which grows with the mail history.
Result<Reach> reach_of(Connection& connection, const std::vector<std::string>& event_ids);
// The reach of the events the jobs list, each looked up once: what a
// storage call reads that projects a page of jobs or the waiting ones.
Result<Reach> reach_of_jobs(Connection& connection, const std::vector<domain::model::jobs::Job>& jobs);

// The jobs a projection with `reach` may change otherwise than by the
// expiry every job takes: review jobs, webhook batches and the jobs that
// list an event the reach holds.
Result<std::unordered_set<std::string>> changed_jobs(Connection& connection, const Reach& reach);

// Where a walk of changed_jobs in pieces stands: the part it reads (the
// ledger rows by key: the jobs that list an event of an analysed row's
// mail identity, and those beside its notification job; the stored kinds
// by key: the jobs that list an event of that mail identity; the review
// jobs and webhook batches by id) and the last key or id read there.
struct ChangedCursor {
  enum class Part { ledger, kinds, jobs, done };
  Part part = Part::ledger;
  std::optional<std::string> after;
};
// The jobs of the next up to `limit` rows of the walk after `cursor`, which
// it advances (to Part::done once walked): each call a few index lookups a
// row, however long the history. Walked from the start to the end with no
// write between, the pieces together hold exactly what changed_jobs holds
// with the whole reach (a job may come in several pieces).
Result<std::vector<std::string>> changed_jobs_piece(Connection& connection, ChangedCursor& cursor,
                                                    std::size_t limit);

// The job as it is to be shown and played, or none when all its mail is
// hidden. Every job first takes its external batch's earlier expiry (a
// webhook batch that is no replay) and expires when stopped past its
// expiry. A review summary job is summarised again from the members that
// remain; a job that lost some of its events is titled kFilteredTitle
// (unless a briefing) and, unless an AI summary covers exactly the rest,
// sent back for a new summary (empty text and language, kFilteredWaitReason,
// summary_mode kFilteredMode). A "speak" job is never filtered.
Result<std::optional<domain::model::jobs::Job>> project(Connection& connection,
                                                        const domain::model::jobs::Job& job);
// The status of the projected job, none when it is hidden: as project
// answers, but a review job's members are read only until the first one
// that stays shown.
Result<std::optional<std::string>> projected_status(Connection& connection,
                                                    const domain::model::jobs::Job& job);
// The same with the reach read before, in the same storage call.
Result<std::optional<domain::model::jobs::Job>> project(Connection& connection,
                                                        const domain::model::jobs::Job& job,
                                                        const Reach& reach);

// The lookups behind event_analysis and event_kind, in no fixed order.
//
// One analysed ledger row: its analysis and its message (else headers).
struct LedgerMail {
  std::string analysis;
  std::optional<std::string> message;
  bool operator==(const LedgerMail&) const = default;
};
// The analysed rows that may be the event's own mail: the row of its
// mail_identity, or, without one, those of the jobs that list the event.
Result<std::vector<LedgerMail>> candidate_mails(Connection& connection,
                                                const domain::model::jobs::EventRecord& event);
// The stored kind (none without a row) of each ledger mail of the jobs
// that list the event.
Result<std::vector<std::optional<std::string>>> announced_kinds(Connection& connection,
                                                                std::string_view event_id);

}  // namespace tovu::storage::db::mail_visibility

#endif  // TOVU_STORAGE_DB_MAIL_VISIBILITY_H_
