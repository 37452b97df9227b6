/*
 * Takes a summary attempt's events in turn and has each mail that is still pending classified and
 * stored. run passes one event at a time to classify_one, which reads the job, source and target
 * anew before the request, repeats the stage write while the request runs, and compares the
 * configuration fingerprint again before it stores the result. The attempt and fingerprint stay
 * fixed for the whole pass, so a configuration that changes meanwhile ends it with a failure and
 * no result is stored for that mail.
 */
#include "app/scheduler/classification/pass.h"

#include <functional>
#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "base/runtime/heartbeat.h"
#include "domain/mail_review/event_message.h"
#include "integrations/services/classification/mail.h"
#include "storage/db/ai_recovery.h"
#include "storage/db/database.h"

namespace tovu::app::scheduler::classification {

namespace {

using domain::model::jobs::EventRecord;
using domain::summary_retry::SummaryFailure;
using domain::summary_retry::SummaryFailureKind;
namespace classify = integrations::services::classification;

// Sets the kind outright, for stops caused by changed settings. Storage errors go through
// from_error instead, where SummaryFailure::from gets only the message text.
SummaryFailure configuration(std::string_view message) {
  SummaryFailure failure;
  failure.kind = SummaryFailureKind::configuration;
  failure.message = std::string(message);
  return failure;
}

SummaryFailure from_error(Error error) { return SummaryFailure::from(std::move(error.message)); }

// One mail of the job; true when its stored classification cancelled the
// job.
boost::asio::awaitable<Outcome> classify_one(core::Core& core, const Attempt& attempt,
                                             const std::string& fingerprint, const EventRecord& event,
                                             runtime::Clock::duration heartbeat, bool& job_moved_on) {
  const auto& db = core.db();
  auto pending = co_await db.classification_pending(event.mail_identity);
  if (!pending) co_return std::unexpected(from_error(std::move(pending.error())));
  if (!*pending) co_return false;

  auto job = co_await db.job(attempt.job_id);
  if (!job) co_return std::unexpected(from_error(std::move(job.error())));
  // Read again for each mail, because the reviews before it take time and the job may have left
  // "pending_summary" since. The false alone would mean "go on with the next mail", so
  // job_moved_on tells run to end the pass.
  if (job->status != "pending_summary") {
    job_moved_on = true;
    co_return false;
  }

  auto source = co_await db.source(event.source_id);
  if (!source) co_return std::unexpected(from_error(std::move(source.error())));
  if (!*source) co_return std::unexpected(SummaryFailure::from("来源不存在"));
  if (!(*source)->enabled || !(*source)->summary_enabled) co_return std::unexpected(configuration(kNoLongerAllowed));
  auto targets = co_await core::checked_summary_target(core, fingerprint);
  if (!targets) co_return std::unexpected(configuration(kNoLongerAllowed));

  std::optional<std::string_view> date;
  if (event.mail_date) date = *event.mail_date;
  auto message = domain::mail_review::event_message(event.title, event.source, event.body, date);

  // The key read with the job goes into this stage write and into each one the beat makes, so all
  // of them name the content this review started from.
  const std::string input_key = job->content.input_key;
  auto staged = co_await db.update_content(attempt.job_id, attempt.attempt_id, input_key, std::string(kStage));
  if (!staged) co_return std::unexpected(from_error(std::move(staged.error())));

  std::string language = core.settings().lock_anyway()->output_language;
  // Not a coroutine itself: the review's frame holds its own copies.
  integrations::services::RequestLabels labels;
  labels.summary_attempt = attempt.attempt_id;
  std::function<boost::asio::awaitable<classify::MailReview>()> review =
      [targets = std::move(*targets), language = std::move(language), message = std::move(message),
       labels = std::move(labels)]() { return classify::review_live_mail(targets, language, message, labels); };
  std::optional<SummaryFailure> refused;
  // A beat can hand back only a text, so the whole failure is kept in `refused`. The captures by
  // reference hold because this frame waits for while_beating to end.
  runtime::Beat beat = [&]() -> boost::asio::awaitable<std::optional<std::string>> {
    auto refreshed =
        co_await db.update_content(attempt.job_id, attempt.attempt_id, input_key, std::string(kStage));
    if (refreshed) co_return std::nullopt;
    refused = from_error(std::move(refreshed.error()));
    co_return refused->message;
  };
  auto reviewed = co_await runtime::while_beating(std::move(review), heartbeat, std::move(beat));
  // Two layers: the outer error means a beat gave up, and reading `refused` relies on that, since
  // nothing else sets it. The inner error is the review's own.
  if (!reviewed) co_return std::unexpected(std::move(*refused));
  if (!*reviewed) co_return std::unexpected(std::move(reviewed->error().failure));

  // Has to stand between the review and the write: the request may have run for long, and an
  // answer obtained under another configuration must not reach apply_classification.
  if (co_await core::summary_fingerprint(core) != fingerprint) {
    co_return std::unexpected(configuration(kCredentialsChanged));
  }
  storage::db::ai_recovery::Classification stored;
  stored.analysis = std::move(**reviewed);
  stored.job_id = attempt.job_id;
  stored.attempt_id = attempt.attempt_id;
  stored.event = event;
  auto cancelled = co_await db.apply_classification(std::move(stored));
  if (!cancelled) co_return std::unexpected(from_error(std::move(cancelled.error())));
  core.changed();
  co_return *cancelled;
}

}  // namespace

boost::asio::awaitable<Outcome> run(core::Core& core, Attempt attempt, std::string fingerprint,
                                    std::vector<EventRecord> events, runtime::Clock::duration heartbeat) {
  // The events, attempt and fingerprint are held by value in this frame, so the references
  // classify_one keeps across its awaits stay valid.
  for (const EventRecord& event : events) {
    if (event.source_kind != "mail") continue;
    bool job_moved_on = false;
    auto one = co_await classify_one(core, attempt, fingerprint, event, heartbeat, job_moved_on);
    if (!one) co_return one;
    if (job_moved_on) co_return false;
    // For example, with an event that is no mail, a mail no longer pending and a mail whose result
    // cancels the job, the first is skipped, the second yields false and the third ends the pass
    // with true.
    if (*one) co_return true;
  }
  co_return false;
}

}  // namespace tovu::app::scheduler::classification
