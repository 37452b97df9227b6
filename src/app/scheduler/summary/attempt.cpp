#include "app/scheduler/summary/attempt.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/diagnostics.h"
#include "app/scheduler/classification/pass.h"
#include "base/log.h"
#include "base/text/utf8.h"
#include "integrations/content/content_key.h"
#include "integrations/services/ai/chat.h"
#include "storage/db/database.h"
#include "storage/db/summary_pass.h"

namespace tovu::app::scheduler::summary {

namespace {

using domain::summary_retry::SummaryFailure;
using domain::summary_retry::SummaryFailureKind;
using integrations::content::ContentSummary;

SummaryFailure failure_of(SummaryFailureKind kind, std::string_view message) {
  SummaryFailure failure;
  failure.kind = kind;
  failure.message = std::string(message);
  return failure;
}

std::size_t input_characters(const std::vector<domain::model::jobs::EventRecord>& events) {
  std::size_t count = 0;
  for (const auto& event : events) count += text::scalar_count(event.title) + text::scalar_count(event.body);
  return count;
}

boost::asio::awaitable<Outcome> summarize_job(core::Core& core, const AttemptStart& start,
                                              const std::string& fingerprint,
                                              const domain::model::settings::Settings& settings,
                                              const Timing& timing) {
  const auto& db = core.db();
  const auto& claim = start.claim;
  classification::Attempt held{claim.job_id, claim.attempt_id};
  auto classified = co_await classification::run(core, std::move(held), fingerprint, start.events, timing.heartbeat);
  if (!classified) co_return Outcome(std::move(classified.error()));
  if (*classified) co_return Outcome(Stale{});

  auto job = co_await db.job(claim.job_id);
  if (!job) co_return Outcome(SummaryFailure::from(std::move(job.error().message)));
  if (job->status != "pending_summary" || job->summary_retry.attempt_id != claim.attempt_id) {
    co_return Outcome(Stale{});
  }
  auto inputs = co_await db.collect_mail_inputs(*job);
  if (!inputs) co_return Outcome(SummaryFailure::from(std::move(inputs.error().message)));
  if (inputs->events.empty()) co_return Outcome(failure_of(SummaryFailureKind::invalid_response, kNoMessages));
  // A code the decision of one of its mails withheld is never said, whatever
  // the mail labels it.
  auto withheld = co_await db.withheld_codes_of(*job);
  if (!withheld) co_return Outcome(SummaryFailure::from(std::move(withheld.error().message)));

  integrations::content::SummaryInput input;
  input.context_key =
      integrations::content::context_key(settings.summary, settings.output_language, inputs->events, claim.job_id);
  input.language = settings.output_language;
  input.style = settings.summary.style;
  input.events = std::move(inputs->events);
  input.chunk_bytes = piece_bytes(settings.summary.context_tokens);
  input.database = &db;
  input.job_id = claim.job_id;
  input.attempt_id = claim.attempt_id;
  input.stage_refresh = timing.heartbeat;
  input.withheld = std::move(*withheld);
  // Not a coroutine itself: each call's arguments live in request_step's
  // own frame, whatever becomes of this closure.
  input.request = [&core, fingerprint](std::string job_id, std::string, std::string system, json::Value request,
                                       integrations::services::RequestLabels labels) {
    return request_step(core, std::move(job_id), fingerprint, std::move(system), std::move(request),
                        std::move(labels));
  };
  auto summary = co_await integrations::content::summarize(std::move(input));
  if (!summary) co_return Outcome(std::move(summary.error()));
  co_return Outcome(std::move(*summary));
}

void log_scheduler_failure(const Error& error) {
  log::warn(fmt::format("SUMMARY_SCHEDULER_FAILED category={}", diagnostics::category(error.message)));
}

}  // namespace

boost::asio::awaitable<Outcome> attempt(core::Core& core, const AttemptStart& start, std::string fingerprint,
                                        const Timing& timing) {
  const domain::model::settings::Settings settings = *core.settings().lock_anyway();
  auto bounded = co_await runtime::with_timeout(summarize_job(core, start, fingerprint, settings, timing),
                                                timing.attempt_limit);
  if (!bounded) co_return Outcome(SummaryFailure::timeout());
  co_return std::move(*bounded);
}

boost::asio::awaitable<integrations::content::SummaryReply> request_step(core::Core& core, std::string job_id,
                                                                         std::string fingerprint,
                                                                         std::string system, json::Value input,
                                                                         integrations::services::RequestLabels labels) {
  using Reply = integrations::content::SummaryReply;
  const auto& db = core.db();
  auto job = co_await db.job(job_id);
  if (!job) co_return Reply(std::unexpect, SummaryFailure::from(std::move(job.error().message)));
  auto private_job = co_await db.job_has_private_content(std::move(*job));
  if (!private_job) co_return Reply(std::unexpect, SummaryFailure::from(std::move(private_job.error().message)));
  if (*private_job) co_return Reply(std::unexpect, failure_of(SummaryFailureKind::configuration, kSenderOnly));
  auto targets = co_await core::checked_summary_target(core, fingerprint);
  if (!targets) co_return Reply(std::unexpect, std::move(targets.error()));
  std::string stage = labels.content_stage.value_or("");
  auto reply = co_await integrations::services::run_content_request(std::move(stage), std::move(system),
                                                                    std::move(input), std::move(*targets),
                                                                    std::move(labels));
  if (!reply) co_return reply;
  if (co_await core::summary_fingerprint(core) != fingerprint) {
    co_return Reply(std::unexpect, failure_of(SummaryFailureKind::configuration, kStepCredentialsChanged));
  }
  co_return reply;
}

boost::asio::awaitable<void> attempt_task(std::shared_ptr<core::Core> core, runtime::Limit::Permit permit,
                                          AttemptStart start, Timing timing) {
  const auto& claim = start.claim;
  log::info(fmt::format("SUMMARY_ATTEMPT_STARTED attempt={} number={} event_count={} input_characters={}",
                        claim.attempt_id, claim.attempt, start.events.size(), input_characters(start.events)));
  const auto started = std::chrono::steady_clock::now();
  const std::string fingerprint = co_await core::summary_fingerprint(*core);
  Outcome outcome = co_await attempt(*core, start, fingerprint, timing);
  if (co_await core::summary_fingerprint(*core) != fingerprint) {
    outcome = failure_of(SummaryFailureKind::configuration, kSettingsChanged);
  }
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  const auto& db = core->db();
  if (auto* failure = std::get_if<SummaryFailure>(&outcome)) {
    log::warn(fmt::format("SUMMARY_ATTEMPT_FAILED attempt={} category={} elapsed_ms={}", claim.attempt_id,
                          domain::summary_retry::text_form(failure->kind), elapsed()));
    if (core::SummaryBackoff::refusal(*failure)) {
      core->summary_backoff().refused(timing.now(), fingerprint, failure->retry_after_seconds);
    }
    if (auto recorded = co_await db.record_failure(claim, std::move(*failure), timing.now()); !recorded) {
      log_scheduler_failure(recorded.error());
    }
  } else if (auto* summary = std::get_if<ContentSummary>(&outcome)) {
    core->summary_backoff().answered();
    storage::db::summary_pass::SummarySave save;
    save.job_id = claim.job_id;
    save.event_ids = claim.event_ids;
    save.summary_event_ids = std::move(summary->source_ids);
    save.content = std::move(summary->content);
    save.mail_presentations = std::move(summary->mail_presentations);
    save.output_language = std::move(summary->language);
    save.text = std::move(summary->summary);
    save.named_codes = std::move(summary->named_codes);
    save.attempt_id = claim.attempt_id;
    save.now = timing.now();
    auto stored = co_await db.save_summary(std::move(save));
    if (!stored) {
      log_scheduler_failure(stored.error());
    } else if (*stored) {
      log::info(fmt::format("SUMMARY_ATTEMPT_SUCCEEDED attempt={} elapsed_ms={}", claim.attempt_id, elapsed()));
    } else {
      auto refused = failure_of(SummaryFailureKind::configuration, kStoreRefused);
      if (auto recorded = co_await db.record_failure(claim, std::move(refused), timing.now()); !recorded) {
        log_scheduler_failure(recorded.error());
      }
    }
  }
  core->changed();
  (void)permit;  // given back as the task ends
}

}  // namespace tovu::app::scheduler::summary
