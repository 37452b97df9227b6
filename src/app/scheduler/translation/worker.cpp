/*
 * Works through stored job contents in passes, translating each claimed job to its end before
 * looking at the next, so one task never has two translations open. A pass takes the job list
 * through the pass reads, claims a job in the database, reads it afresh and awaits its
 * translation. Two values tie that work to the settings it began under: the key decides whether a
 * failed job is tried again, and the credential fingerprint is handed to the translation inside
 * callbacks that compare it anew.
 */
#include "app/scheduler/translation/worker.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/scheduler/pass_reads.h"
#include "app/core/summary_guard.h"
#include "base/digest.h"
#include "base/log.h"
#include "domain/model/jobs/job.h"
#include "domain/model/settings/settings.h"
#include "integrations/content/translation.h"
#include "storage/db/database.h"
#include "storage/db/summary.h"

namespace tovu::app::scheduler::translation {

namespace {

using domain::model::jobs::Job;
namespace content = integrations::content;

void log_failure(std::string_view kind) {
  log::warn(fmt::format("TRANSLATION_STEP_FAILED category={}", kind));
}

// The translation of one claimed job, its outcome logged.
boost::asio::awaitable<void> translate_claimed(const std::shared_ptr<core::Core>& shared, Job job, std::string claim,
                                               std::string language, std::string fingerprint,
                                               const domain::model::settings::Settings& settings,
                                               const Timing& timing) {
  // The shared pointer, settings and timing are references held across suspensions, so the caller
  // must keep them alive until this ends; pass does so by awaiting at once.
  core::Core& core = *shared;
  const auto& db = core.db();
  // Set before the inputs are collected, because the job goes into that call. 4,096 context tokens
  // give pieces of 1,024, while 8,192 would give 5,120 and are capped at 4,000.
  job.content.chunk_bytes = piece_bytes(settings.summary.context_tokens);
  auto inputs = co_await db.collect_mail_inputs(job);
  if (!inputs) co_return;

  content::TranslationContext context;
  context.database = &db;
  context.job = job;
  context.events = std::move(inputs->events);
  context.language = std::move(language);
  context.claim = claim;
  context.checked_target = [&core, fingerprint]() { return core::checked_summary_target(core, fingerprint); };
  // policy_allows takes the job and fingerprint by value, so the coroutine it returns owns its
  // copies and does not depend on this lambda living on.
  context.policy_allows = [&core, job, fingerprint]() { return policy_allows(core, job, fingerprint); };
  // Two layers come back: an empty outer value means the budget ran out, an inner error means the
  // translation itself failed.
  auto translated = co_await runtime::with_timeout(content::translate(std::move(context)), timing.translation_budget);
  if (translated) {
    if (!*translated) log_failure(domain::summary_retry::text_form(translated->error().kind));
    co_return;
  }
  // The budget ran out: what was saved stays, the rest waits for the user.
  if (auto current = co_await db.job(job.id); current) {
    (void)co_await db.write_content_state(current->id, current->content.input_key, claim,
                                          current->mail_presentations, std::string(kBudgetSpent), false,
                                          current->content.translation_done, current->content.translation_total);
  }
  // A spent budget is logged under this category, also when the job could not be read back above.
  log_failure("invalid_response");
}

}  // namespace

std::string translation_key(std::string_view input_key, const domain::model::settings::Settings& settings,
                            std::string_view fingerprint) {
  // A change in one of the six fields gives a new key and so makes a failed job eligible again.
  // Going from 8,192 to 16,384 context tokens does this although the piece size stays 4,000.
  return digest::sha256_hex(fmt::format("{}:{}:{}:{}:{}:{}", input_key, settings.output_language,
                                        settings.summary.base_url, settings.summary.model,
                                        settings.summary.context_tokens, fingerprint));
}

bool worth_claiming(const Job& listed, std::string_view key) {
  return !(listed.content.translation_state == "failed" && listed.content.translation_key == key);
}

boost::asio::awaitable<bool> policy_allows(core::Core& core, Job job, std::string fingerprint) {
  auto private_job = co_await core.db().job_has_private_content(std::move(job));
  // A failed lookup counts as private content, so the answer is no whenever the store cannot tell.
  if (!private_job || *private_job) co_return false;
  co_return co_await core::summary_fingerprint(core) == fingerprint;
}

boost::asio::awaitable<void> pass(std::shared_ptr<core::Core> core, Timing timing) {
  PassReads reads;
  co_await pass(std::move(core), std::move(timing), reads);
}

boost::asio::awaitable<void> pass(std::shared_ptr<core::Core> core, Timing timing, PassReads& reads) {
  const auto& db = core->db();
  co_await reads.begin(db);
  auto active = db.summary_attempt_active();
  auto running = co_await reads.get(pass_key("running"), std::move(active));
  // An error here is treated like a running attempt: this pass claims nothing and a later one asks
  // again.
  if (!running || *running) {
    co_await reads.end(db);
    co_return;
  }
  auto listed_jobs = shared_answer(db.translation_jobs());
  auto jobs = co_await reads.get(pass_key("jobs"), std::move(listed_jobs));
  if (!jobs) co_return;
  for (const Job& listed : **jobs) {
    if (core->shutting_down()) co_return;
    // A copy, taken anew for each job: the key, the claim and the translation of one job see the
    // same settings even if the user changes them meanwhile, and the next job sees the change.
    const domain::model::settings::Settings settings = *core->settings().lock_anyway();
    if (listed.output_language != settings.output_language) continue;
    std::string fingerprint = co_await core::summary_fingerprint(*core);
    const std::string key = translation_key(listed.content.input_key, settings, fingerprint);
    if (!worth_claiming(listed, key)) continue;
    reads.writing();
    auto claim = co_await db.claim_translation(listed.id, listed.content.input_key, key, timing.now());
    // A storage error and a refused claim are handled alike; the job is passed over and the rest
    // of the list still gets its turn.
    if (!claim || !*claim) continue;
    auto job = co_await db.job(listed.id);
    if (!job) continue;  // gone or hidden since it was listed
    co_await translate_claimed(core, std::move(*job), std::move(**claim), settings.output_language,
                               std::move(fingerprint), settings, timing);
    core->changed();
  }
  co_await reads.end(db);
}

boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Timing timing) {
  // One object for the whole loop, so that answers can carry over from pass to pass; the
  // two-argument pass starts with an empty one each time.
  PassReads reads;
  while (!core->shutting_down()) {
    co_await pass(core, timing, reads);
    co_await runtime::sleep_for(timing.pause);
  }
}

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(run(std::move(core), std::move(timing)), "translation");
}

}  // namespace tovu::app::scheduler::translation
