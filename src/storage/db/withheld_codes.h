// The verification codes TOVU judged a message to hold beyond those the
// message itself labels: codes an analysis or a refused summary named. They
// are kept beside the message they belong to (a mail by its ledger key, any
// other item by its event) and go with it, so that wherever the message is
// shown or read out again ("Play original", a review's item) those codes
// are masked or left out too. Each call runs on the database thread inside
// the caller's transaction.
#ifndef TOVU_STORAGE_DB_WITHHELD_CODES_H_
#define TOVU_STORAGE_DB_WITHHELD_CODES_H_

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::withheld_codes {

// Schema step: the tables mail_withheld_codes (by mail ledger key) and
// event_withheld_codes (by event id), each row gone with its message.
Result<void> migrate(Connection& connection);

// Adds `codes` to those kept for the mail with ledger key `key` (a mail not
// in the ledger keeps none), or for the event `event_id`; the jobs of the
// mail's events, or of the event, are indexed again (search.h), so that
// their index rows mask the codes as their texts do.
Result<void> add_for_mail(Connection& connection, std::string_view key, const std::vector<std::string>& codes);
Result<void> add_for_event(Connection& connection, std::string_view event_id, const std::vector<std::string>& codes);

// The codes kept for the mail or the event, none when there are none.
Result<std::vector<std::string>> of_mail(Connection& connection, std::string_view key);
Result<std::vector<std::string>> of_event(Connection& connection, std::string_view event_id);

// `add_for_event` for each of the events, and `add_for_mail` for the mail
// each event came from, if any.
Result<void> add_for_events(Connection& connection, const std::vector<std::string>& event_ids,
                            const std::vector<std::string>& codes);
// The codes the stored events themselves hold (withheld.h
// `withheld_codes` of each event's message), each once; an event gone or
// unreadable holds none.
Result<std::vector<std::string>> labelled_by_events(Connection& connection,
                                                    const std::vector<std::string>& event_ids);
// The codes kept for the events and for the mails they came from, each once.
Result<std::vector<std::string>> of_events(Connection& connection, const std::vector<std::string>& event_ids);
// Those and the codes the events themselves label, each once: what a job of
// these events that holds a code masks wherever its texts are shown.
Result<std::vector<std::string>> held_by_events(Connection& connection, const std::vector<std::string>& event_ids);

// The codes every text of `job` that a client is shown masks once one of
// them masks one: held_by_events of its events when the job is settled
// holding a code (summary.h holds_code) or codes are kept for its
// messages; none otherwise.
Result<std::vector<std::string>> shown_masked(Connection& connection, const domain::model::jobs::Job& job);

// The ids of the events with codes kept for them or for their mails: a
// listing of many events asks held_by_events about these only; the others
// mask nothing. (A listing of jobs reads the codes of each job from its
// search index marker, search.h.)
Result<std::set<std::string>> events_keeping_codes(Connection& connection);

// `codes` masked in the texts of a job that a client is shown: its title,
// its text, its original, its presentations, and the facts and reading
// points drawn from its messages; and in an event's title and body.
void mask_job(domain::model::jobs::Job& job, const std::vector<std::string>& codes);
void mask_event(domain::model::jobs::EventRecord& event, const std::vector<std::string>& codes);

// The codes of a stored list, the `codes` column of either table and of
// the search index markers (read by a caller's own join); a list that does
// not read holds none. codes_text writes a list so.
std::vector<std::string> codes_of(const std::optional<std::string>& stored);
std::string codes_text(const std::vector<std::string>& codes);

// `analysis` of a mail (`message`) as a review's result reads it: with the
// codes kept for the mail (`kept`) as its `named_codes`, and made that of a
// code mail when it named one (mail_review/parse_analysis.h
// `review_code_rule`). Whatever shows, counts or speaks a review's members
// reads them through this; the second form reads the codes of the mail
// with ledger key `key` itself.
void judge_for_review(std::vector<std::string> kept, const domain::mail_policy::MailMessage& message,
                      domain::mail_policy::Analysis& analysis);
Result<void> judge_for_review(Connection& connection, std::string_view key,
                              const domain::mail_policy::MailMessage& message,
                              domain::mail_policy::Analysis& analysis);

}  // namespace tovu::storage::db::withheld_codes

#endif  // TOVU_STORAGE_DB_WITHHELD_CODES_H_
