/*
 * Drives a job's summary through claim, failure, retry and the re-read of its mail, with the state
 * kept in the job's own stored record. begin_summary_attempt hands out a claim whose attempt id
 * must still be in the job when record_failure comes back; begin_mail_reload pairs with
 * finish_mail_reload or fail_mail_reload through a reload id in the same way. These calls load the
 * job afresh and compare the ids, so a late answer changes nothing. A finished re-read stores its
 * message in mail_summary_inputs, where collect_mail_inputs finds it for the next summary.
 * recover_summary_jobs settles what a stop cut off.
 */
#include "storage/db/summary.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "base/uuid.h"
#include "domain/mail_policy/body.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/clock.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/model/jobs/claim.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"
#include "storage/db/mail_review.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/rows.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::summary {

namespace {

using domain::model::jobs::Job;
using domain::summary_retry::SummaryFailure;
namespace job_status = domain::model::jobs::job_status;

constexpr std::int64_t kFirstRetryDelayMs = 30'000;
constexpr std::int64_t kSecondRetryDelayMs = 120'000;
// Caps the wait a failure may ask for: a request of 600 seconds is held to 300.
constexpr std::uint64_t kLongestRetryAfterSeconds = 300;
constexpr std::uint32_t kRetriedUpTo = 2;  // attempts after which a failure is still retried
// Must stay one above kRetriedUpTo. Were only kRetriedUpTo raised to 3, a third retryable failure
// would be rescheduled, begin_summary_attempt would refuse the fourth claim and record another
// failure, and the job could go round like that without ever reaching failed.
constexpr std::uint32_t kMaxAttempts = 3;

constexpr std::string_view kReloadInterrupted = "上次原文重读已中断，请重试";

bool status_is(const Job& job, std::initializer_list<std::string_view> statuses) {
  return std::find(statuses.begin(), statuses.end(), job.status) != statuses.end();
}

// Whether a part of the job's text (not the welcome greeting) was spoken.
bool spoken_part_exists(const Job& job) {
  const auto& parts = job.speech.parts;
  const std::size_t spoken = static_cast<std::size_t>(
      std::min<std::uint64_t>(job.speech.next, static_cast<std::uint64_t>(parts.size())));
  return std::any_of(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(spoken),
                     [](const auto& part) { return !part.welcome; });
}

bool is_summarised_kind(std::string_view kind) {
  return kind == "webhook_batch" || kind == "briefing" || kind == "event";
}

// A queued job counts too, so both callers also ask spoken_part_exists before they let a re-read
// replace its text.
bool reloadable_status(const Job& job) {
  return status_is(job, {job_status::failed, job_status::queued, job_status::pending_summary});
}

// The stored event the re-read is for, read as a record.
Result<domain::model::jobs::EventRecord> stored_event(Connection& connection,
                                                      std::string_view event_id) {
  auto data = query_text(connection, "SELECT data FROM events WHERE id=?1", {event_id});
  if (!data) return fail(std::move(data.error()));
  if (!*data) return fail(std::string(kNoRows));
  return domain::model::jobs::EventRecord::from_text(**data);
}

using mail_review::ledger_place;

// The re-read message must come from the mailbox place the ledger names,
// through the account the event's source still reads.
Result<void> check_reread_place(Connection& connection, const MailReloadTicket& ticket,
                                const domain::mail_policy::MailMessage& message) {
  auto place = ledger_place(connection, ticket.mail_identity);
  if (!place) return fail(std::move(place.error()));
  auto source_text = query_text(
      connection, "SELECT s.data FROM sources s JOIN events e ON e.source_id=s.id WHERE e.id=?1",
      {ticket.event_id});
  if (!source_text) return fail(std::move(source_text.error()));
  if (!*source_text) return fail(std::string(kNoRows));
  auto source = domain::model::jobs::Source::from_text(**source_text);
  if (!source) return fail(std::move(source.error()));
  auto config = domain::model::jobs::MailConfig::from_value(source->config);
  if (!config) return fail(std::move(config.error()));
  const std::string account = domain::mail_review::account(*config);
  // The mail's key names one of the folders the source watches.
  const std::vector<std::string> folders = config->mailboxes();
  // The folder is the only part that varies here; uid validity and uid come from the ledger's
  // place. One watched folder that yields the ticket's key is enough.
  const bool watched = std::ranges::any_of(folders, [&](const std::string& folder) {
    return domain::mail_review::identity(account, folder, place->uid_validity, place->uid) == ticket.mail_identity;
  });
  if (source->kind != domain::model::jobs::source_kind::mail || account != place->account || !watched) {
    return fail(std::string(kScopeChanged));
  }
  if (message.uid != place->uid || !domain::mail_policy::body::body_usable(message.body)) {
    return fail(std::string(kRereadUnusable));
  }
  return {};
}

// The job made ready for a new summary from scratch.
void reset_for_summary(Job& job, std::int64_t now) {
  job.status = job_status::pending_summary;
  // Replacing the whole retry record also drops the reload id, which ends the re-read and lets
  // begin_summary_attempt claim the job again.
  job.summary_retry = domain::summary_retry::SummaryRetry{};
  job.error.reset();
  job.wait_reason = std::string(wait_reason::queued_after_reload);
  job.ready_at = now;
  job.updated_at = now;
  job.text.clear();
  job.output_language.clear();
  job.mail_presentations.clear();
  job.summary_event_ids.clear();
  job.summary_mode.reset();
  job.content = domain::model::jobs::ContentState{};
  job.speech = domain::model::jobs::SpeechProgress{};
}

// The second read of collect_mail_inputs: the re-read message of each event
// in place of its stored copy, else the date the ledger has for its mail.
Result<MailInputs> apply_rereads(Connection& connection, std::string_view job_id,
                                 std::vector<domain::model::jobs::EventRecord> events) {
  MailInputs inputs{std::move(events), false};
  for (auto& event : inputs.events) {
    auto stored = query_text(
        connection, "SELECT message_json FROM mail_summary_inputs WHERE job_id=?1 AND event_id=?2",
        {job_id, event.id});
    if (!stored) return fail(std::move(stored.error()));
    // A re-read message replaces date, title and body at once and skips the ledger lookup below,
    // so its own date stands even where the event had one.
    if (*stored) {
      auto message = domain::record::from_text(**stored, domain::mail_policy::mail_message_table());
      if (!message) return fail(std::move(message.error()));
      event.mail_date = message->date;
      event.title = message->subject;
      event.body = "发件人：" + message->from + "\n" + message->body;
      inputs.reread_used = true;
      continue;
    }
    // The ledger is asked only when the event has no date but does have a mail key; other events
    // pass through unchanged.
    if (event.mail_date || !event.mail_identity) continue;
    // COALESCE picks the column before the date is extracted: message_json is consulted only when
    // header_json is NULL, not when header_json merely lacks a date.
    auto date = query_nullable_text(
        connection,
        "SELECT json_extract(COALESCE(header_json,message_json),'$.date') FROM mail_ledger WHERE "
        "key=?1",
        {*event.mail_identity});
    if (!date) return fail(std::move(date.error()));
    event.mail_date = std::move(*date);
  }
  return inputs;
}

}  // namespace

// The jobs the start-up recovery may settle (the partial index
// jobs_start_recovery): waiting or failed, with an error, a running
// attempt or a running re-read.
#define TOVU_START_RECOVERY                                                                    \
  "status IN ('pending_summary','failed') AND (json_extract(data,'$.error') IS NOT NULL OR "   \
  "json_extract(data,'$.summary_retry.attempt_id') IS NOT NULL OR "                             \
  "json_extract(data,'$.summary_retry.mail_reload_id') IS NOT NULL)"

// The jobs table must exist before this runs, since the index is built on it. The index condition
// and the query in recover_summary_jobs share one macro because SQLite uses a partial index only
// when the query implies its condition, and INDEXED BY makes the statement fail otherwise. IF NOT
// EXISTS keeps an index already built under this name, so a changed condition needs a new name or
// a drop first.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS mail_summary_inputs(job_id TEXT NOT NULL REFERENCES jobs(id) ON "
      "DELETE CASCADE,event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,message_json "
      "TEXT NOT NULL,refreshed_at INTEGER NOT NULL,PRIMARY KEY(job_id,event_id));"
      "CREATE INDEX IF NOT EXISTS jobs_start_recovery ON jobs(status) WHERE " TOVU_START_RECOVERY ";");
}

// Ends the running attempt and picks the job's next state, in memory only; the caller writes it.
// retry.attempts was already raised when the attempt was claimed. For a kind worth retrying,
// attempts = 1 waits 30 s, attempts = 2 waits 120 s, and attempts = 3 fails as retry_exhausted.
// Any other kind fails at once as needs_attention.
void record_failure(Job& job, const SummaryFailure& failure, std::int64_t now) {
  auto& retry = job.summary_retry;
  retry.attempt_id.reset();
  retry.started_at.reset();
  retry.failure_kind = std::string(domain::summary_retry::text_form(failure.kind));
  job.error = failure.message;
  job.updated_at = now;
  const bool retried = domain::summary_retry::worth_retrying(failure.kind) &&
                       retry.attempts <= kRetriedUpTo;
  if (!retried) {
    job.status = job_status::failed;
    job.wait_reason = std::string(domain::summary_retry::worth_retrying(failure.kind)
                                      ? wait_reason::retry_exhausted
                                      : wait_reason::needs_attention);
    return;
  }
  std::int64_t delay = retry.attempts == 2 ? kSecondRetryDelayMs : kFirstRetryDelayMs;
  // A requested wait can lengthen the delay but never shorten it: after a first attempt, 10
  // seconds still gives 30,000 ms, while 200 seconds gives 200,000 ms. Capping before the
  // multiplication keeps the product small.
  if (failure.retry_after_seconds) {
    const auto asked = std::min(*failure.retry_after_seconds, kLongestRetryAfterSeconds);
    delay = std::max(static_cast<std::int64_t>(asked) * 1000, delay);
  }
  // Saturating, so that a time near the end of the range does not wrap into the past and make the
  // job ready at once.
  job.ready_at = domain::model::jobs::saturating_add(now, delay);
  job.status = job_status::pending_summary;
  job.wait_reason = std::string(wait_reason::retry_scheduled);
}

bool is_code_refusal(const SummaryFailure& failure) {
  return failure.message == domain::mail_policy::kSpokenCodeRejection;
}

// Puts a job whose summary was refused for a code into the final state skipped. The codes are
// those the refusal named plus those labelled in the job's events. It writes both the withheld
// codes and the job, so callers run it inside a transaction; otherwise a failed job write would
// leave the codes recorded and the job still waiting.
Result<void> settle_code_refusal(Connection& connection, Job& job, const std::vector<std::string>& named_codes,
                                 std::int64_t now) {
  namespace mail_policy = domain::mail_policy;
  std::vector<std::string> codes = named_codes;
  auto labelled = withheld_codes::labelled_by_events(connection, job.event_ids);
  if (!labelled) return fail(std::move(labelled.error()));
  mail_policy::add_codes(codes, *labelled);
  // The codes are kept for the events before the job is touched, so a failure here returns with
  // the job still as it was given.
  if (auto kept = withheld_codes::add_for_events(connection, job.event_ids, codes); !kept) return kept;
  auto& retry = job.summary_retry;
  retry.attempt_id.reset();
  retry.started_at.reset();
  retry.failure_kind = std::string(domain::summary_retry::text_form(domain::summary_retry::SummaryFailureKind::invalid_response));
  job.status = std::string(job_status::skipped);
  job.wait_reason = std::string(wait_reason::holds_code);
  job.error.reset();
  job.text.clear();
  // Title and presentations stay in the job but masked, using the combined list, so a code known
  // only from an event's label is hidden as well.
  job.title = mail_policy::mask_codes(job.title, codes);
  for (auto& presentation : job.mail_presentations) domain::mail_review::mask_presentation(presentation, codes);
  job.updated_at = now;
  return write_job(connection, job);
}

bool holds_code(const Job& job) {
  if (job.wait_reason && *job.wait_reason == wait_reason::holds_code) return true;
  // Searches for the rejection inside the error, so a longer message that contains it counts;
  // is_code_refusal asks for an exact match.
  return job.error && job.error->find(domain::mail_policy::kSpokenCodeRejection) != std::string::npos;
}

// True means the job was changed and still has to be written by the caller. An expiry equal to now
// has already passed, a job without one never expires here, and the error text is kept.
bool expire_stopped(Job& job, std::int64_t now) {
  if (job.handled || job.deleted || !status_is(job, {job_status::interrupted, job_status::failed}) ||
      !job.expires_at || *job.expires_at > now) {
    return false;
  }
  job.status = job_status::expired;
  job.wait_reason.reset();
  return true;
}

// Covers the rows after rows.after up to and including rows.through, so adjoining windows neither
// skip nor repeat a job. The rows are decoded in full before the first write, which keeps the
// updates from disturbing a running SELECT over the same index.
Result<void> recover_summary_jobs(Connection& connection, JobRows rows) {
  // Only a job with an error, a running attempt or a running re-read can
  // be any of the cases below. Their partial index is sought by status and
  // row: a window reads none of the other jobs, so that a start does not
  // read the whole history (from the disk, after a reboot).
  auto statement = prepare_bound(connection,
                                 "SELECT data FROM jobs INDEXED BY jobs_start_recovery WHERE rowid>?1 AND "
                                 "rowid<=?2 AND " TOVU_START_RECOVERY,
                                 {rows.after, rows.through});
  if (!statement) return fail(std::move(statement.error()));
  auto jobs = decoded_rows(*statement, &parse_job);
  if (!jobs) return fail(std::move(jobs.error()));
  for (Job& job : *jobs) {
    auto& retry = job.summary_retry;
    // A summary an earlier version refused for a code, waiting for a retry
    // that can only be refused again: settled now, the code-like words of
    // its title taken for the codes it named.
    if (job.error && *job.error == domain::mail_policy::kSpokenCodeRejection && !retry.attempt_id &&
        !retry.mail_reload_id) {
      std::vector<std::string> named;
      for (const auto& token : domain::mail_policy::code_tokens(job.title)) {
        const std::string& word = token.value;  // in ASCII, whatever form the title writes it in
        // Requires a digit besides code_like, so a word made of letters alone stays readable in
        // the title.
        if (token.code_like && word.find_first_of("0123456789") != std::string::npos) named.push_back(word);
      }
      auto settled = transaction(
          connection, [&] { return settle_code_refusal(connection, job, named, domain::model::now_ms()); });
      if (!settled) return settled;
      continue;
    }
    // Tested before the attempt because begin_mail_reload clears the attempt id: a job with a
    // reload id is in its re-read, not in a summary.
    if (retry.mail_reload_id) {
      // The re-read's own error and time stay as the failed read left them.
      retry.mail_reload_id.reset();
      retry.mail_reload_started_at.reset();
      retry.mail_reload_error = std::string(kReloadInterrupted);
      retry.failure_kind = "mail_read";
      job.status = std::string(job_status::failed);
      job.wait_reason = std::string(wait_reason::needs_attention);
    } else if (retry.attempt_id) {
      // The cut-off attempt counts as a timeout and was already counted when claimed, so repeated
      // stops use up the attempts instead of retrying without end.
      record_failure(job, SummaryFailure::timeout(), domain::model::now_ms());
    } else if (job.status == job_status::pending_summary && job.error && retry.attempts == 0 &&
               is_summarised_kind(job.kind)) {
      job.status = std::string(job_status::failed);
      job.wait_reason = std::string(wait_reason::needs_attention);
      retry.failure_kind = "legacy_failure";
    } else {
      // Jobs that already failed and jobs waiting for a scheduled retry keep their state and are
      // not rewritten.
      continue;
    }
    if (auto written = write_job(connection, job); !written) return written;
  }
  return {};
}

#undef TOVU_START_RECOVERY

// An empty attempt id equals no text, so a job without a running attempt never holds. A re-read
// started meanwhile also ends the hold, since it clears the id.
bool attempt_holds(const Job& job, std::string_view attempt_id) {
  return job.status == job_status::pending_summary && !job.handled && !job.deleted &&
         job.summary_retry.attempt_id == attempt_id;
}

// The limit itself is not yet beyond: with held = 1000, a distance of 1000 is false and 1001 is
// true. A clock set back counts as no time elapsed. held must not be negative, as the cast would
// make it huge.
bool elapsed_beyond(std::int64_t since, std::int64_t now, std::int64_t held) {
  if (now <= since) return false;
  // Unsigned arithmetic gives the distance without overflow.
  const std::uint64_t elapsed = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(since);
  return elapsed > static_cast<std::uint64_t>(held);
}

}  // namespace tovu::storage::db::summary

namespace tovu::storage::db {

using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;

// An empty answer means there is nothing to summarise now, which is not an error. The caller's
// event ids must equal the job's, order included, so that a summary is never started over a list
// that has changed since.
boost::asio::awaitable<Result<std::optional<summary::SummaryClaim>>>
Database::begin_summary_attempt(std::string job_id, std::vector<std::string> event_ids,
                                std::int64_t now) const {
  using Answer = Result<std::optional<summary::SummaryClaim>>;
  auto work = [job_id = std::move(job_id), event_ids = std::move(event_ids),
               now](Connection& connection) -> Answer {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    auto private_job = notification_policy::has_private(connection, *job);
    if (!private_job) return fail(std::move(private_job.error()));
    const auto none = std::optional<summary::SummaryClaim>();
    auto& retry = job->summary_retry;
    if (*private_job || job->status != job_status::pending_summary || job->handled ||
        job->event_ids != event_ids || job->ready_at > now || retry.mail_reload_id) {
      return none;
    }
    if (retry.attempt_id) {
      // An attempt younger than kAttemptHeldMs still belongs to its holder; one that is older, or
      // has no start time, is given up as timed out. That call only schedules the retry or fails
      // the job, and a later call makes the new claim once ready_at has come.
      if (retry.started_at && !summary::elapsed_beyond(*retry.started_at, now, summary::kAttemptHeldMs)) {
        return none;
      }
      summary::record_failure(*job, domain::summary_retry::SummaryFailure::timeout(), now);
      if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
      return none;
    }
    // Guards a waiting job whose attempts are used up: record_failure sees 3 attempts, beyond the
    // 2 it retries, and moves it to failed.
    if (retry.attempts >= summary::kMaxAttempts) {
      summary::record_failure(*job, domain::summary_retry::SummaryFailure::timeout(), now);
      if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
      return none;
    }
    auto attempt_id = uuid::generate_v4_hyphenated();
    if (!attempt_id) return fail(std::move(attempt_id.error()));
    // Counted at the claim rather than at the end, so an attempt that never reports back is
    // counted too.
    retry.attempts += 1;
    retry.attempt_id = *attempt_id;
    retry.started_at = now;
    retry.failure_kind.reset();
    job->error.reset();
    job->wait_reason = std::string(summary::wait_reason::in_progress);
    job->updated_at = now;
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    return summary::SummaryClaim{job->id, job->event_ids, std::move(*attempt_id), retry.attempts};
  };
  co_return co_await call(std::move(work));
}

// Reports against a claim. If the attempt was given up, replaced or cleared by a re-read, the ids
// differ and the call succeeds without writing, so a late failure cannot overwrite the state of a
// newer attempt.
boost::asio::awaitable<Result<void>> Database::record_failure(
    summary::SummaryClaim claim, domain::summary_retry::SummaryFailure failure,
    std::int64_t now) const {
  auto work = [claim = std::move(claim), failure = std::move(failure),
               now](Connection& connection) -> Result<void> {
    auto job = job_from(connection, claim.job_id);
    if (!job) return fail(std::move(job.error()));
    if (job->status != job_status::pending_summary || job->handled ||
        job->event_ids != claim.event_ids || job->summary_retry.attempt_id != claim.attempt_id) {
      return {};
    }
    // Asked before the general rule, which would fail the job or schedule a retry; a code refusal
    // ends in skipped instead.
    if (summary::is_code_refusal(failure)) {
      return transaction(connection,
                         [&] { return summary::settle_code_refusal(connection, *job, failure.named_codes, now); });
    }
    summary::record_failure(*job, failure, now);
    return write_job(connection, *job);
  };
  co_return co_await call(std::move(work));
}

// Works in two storage calls: the first fetches the events, the second lays the re-read messages
// and ledger dates over them.
boost::asio::awaitable<Result<summary::MailInputs>> Database::collect_mail_inputs(Job job) const {
  auto events = co_await visible_event(job);
  if (!events) co_return fail(std::move(events.error()));
  auto work = [job_id = job.id, events = std::move(*events)](Connection& connection) mutable {
    return summary::apply_rereads(connection, job_id, std::move(events));
  };
  co_return co_await call(std::move(work));
}

// Marks the job as being re-read and returns a ticket with what finish_mail_reload compares later.
// The checks come before any change, so a refusal leaves the stored job alone. Only briefing and
// event jobs qualify, not webhook_batch.
boost::asio::awaitable<Result<summary::MailReloadTicket>> Database::begin_mail_reload(
    std::string job_id, std::string event_id, std::int64_t now) const {
  auto work = [job_id = std::move(job_id), event_id = std::move(event_id),
               now](Connection& connection) -> Result<summary::MailReloadTicket> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    auto& retry = job->summary_retry;
    if (job->handled || job->deleted || (job->expires_at && *job->expires_at <= now) ||
        !summary::reloadable_status(*job) || summary::spoken_part_exists(*job) ||
        (job->kind != "briefing" && job->kind != "event")) {
      return fail(std::string(summary::kNoReloadNeeded));
    }
    if (retry.mail_reload_id) return fail(std::string(summary::kReloadRunning));
    // Only an attempt still within its holding time blocks the re-read. An older one is dropped
    // below, and its late result no longer finds its id in the job.
    if (retry.attempt_id && retry.started_at &&
        !summary::elapsed_beyond(*retry.started_at, now, summary::kAttemptHeldMs)) {
      return fail(std::string(summary::kSummaryRunning));
    }
    if (std::find(job->event_ids.begin(), job->event_ids.end(), event_id) == job->event_ids.end()) {
      return fail(std::string(summary::kNotInJob));
    }
    auto event = summary::stored_event(connection, event_id);
    if (!event) return fail(std::move(event.error()));
    if (!event->mail_identity) return fail(std::string(summary::kNoServerLocation));
    auto reload_id = uuid::generate_v4_hyphenated();
    if (!reload_id) return fail(std::move(reload_id.error()));
    retry.mail_reload_id = *reload_id;
    retry.mail_reload_started_at = now;
    retry.attempt_id.reset();
    retry.started_at.reset();
    retry.mail_reload_error.reset();
    job->wait_reason = std::string(summary::wait_reason::mail_refresh);
    job->archived = false;
    // Even a failed or queued job becomes pending here, yet no summary starts on the old mail,
    // because begin_summary_attempt refuses while the reload id is set.
    job->status = job_status::pending_summary;
    job->updated_at = now;
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    return summary::MailReloadTicket{job->id,        event_id,  std::move(*reload_id),
                                     job->event_ids, *event->mail_identity, job->text};
  };
  co_return co_await call(std::move(work));
}

// True means the message was stored and the job reset; false means the ticket is out of date and
// nothing was written. An error from the place check leaves the reload id in the job, so
// fail_mail_reload can still settle it with the same ticket.
boost::asio::awaitable<Result<bool>> Database::finish_mail_reload(
    summary::MailReloadTicket ticket, domain::mail_policy::MailMessage message,
    std::int64_t now) const {
  auto work = [ticket = std::move(ticket), message = std::move(message),
               now](Connection& connection) -> Result<bool> {
    // One transaction, so that the stored message and the job reset to use it take effect together
    // or not at all.
    return transaction(connection, [&]() -> Result<bool> {
      auto job = job_from(connection, ticket.job_id);
      if (!job) return fail(std::move(job.error()));
      // Text and event ids are compared as well as the reload id, so a job whose content changed
      // during the fetch is not wiped by the reset.
      if (job->summary_retry.mail_reload_id != ticket.reload_id || job->handled || job->deleted ||
          job->event_ids != ticket.event_ids || job->text != ticket.text ||
          !summary::reloadable_status(*job) || summary::spoken_part_exists(*job)) {
        return false;
      }
      if (auto checked = summary::check_reread_place(connection, ticket, message); !checked) {
        return fail(std::move(checked.error()));
      }
      const std::string message_json =
          domain::record::to_text(message, domain::mail_policy::mail_message_table());
      // Keyed by job and event, so a second re-read of the same mail replaces the first message
      // and its time.
      if (auto stored = execute_bound(
              connection,
              "INSERT INTO mail_summary_inputs(job_id,event_id,message_json,refreshed_at) "
              "VALUES(?1,?2,?3,?4) ON CONFLICT(job_id,event_id) DO UPDATE SET "
              "message_json=excluded.message_json,refreshed_at=excluded.refreshed_at",
              {ticket.job_id, ticket.event_id, message_json, now});
          !stored) {
        return fail(std::move(stored.error()));
      }
      summary::reset_for_summary(*job, now);
      if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
      return true;
    });
  };
  co_return co_await call(std::move(work));
}

// Settles a re-read that did not succeed, and does nothing when the reload id is no longer the
// job's. The status becomes failed, which stops new summary attempts but still counts as
// reloadable, so the re-read can be asked for again.
boost::asio::awaitable<Result<void>> Database::fail_mail_reload(std::string job_id,
                                                                std::string reload_id,
                                                                std::string message,
                                                                std::int64_t now) const {
  auto work = [job_id = std::move(job_id), reload_id = std::move(reload_id),
               message = std::move(message), now](Connection& connection) -> Result<void> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    auto& retry = job->summary_retry;
    if (retry.mail_reload_id != reload_id || job->handled || job->deleted ||
        (job->status != job_status::pending_summary && job->status != job_status::failed)) {
      return {};
    }
    retry.mail_reload_id.reset();
    retry.mail_reload_started_at.reset();
    // The specific message goes into the retry record, while the job's own error gets the fixed
    // wording kRereadFailed.
    retry.mail_reload_error = message;
    retry.failure_kind = "mail_read";
    job->status = job_status::failed;
    job->error = std::string(summary::kRereadFailed);
    job->wait_reason = std::string(summary::wait_reason::needs_attention);
    job->updated_at = now;
    return write_job(connection, *job);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
