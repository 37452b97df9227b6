/*
 * Carries out one step of a summary: a stored value that still passes its check is reused,
 * otherwise the service is asked and its checked reply stored. run_step drives this, marking the
 * stage before it looks at stored steps and again before a correction. summary_request sends each
 * request and keeps refreshing the stage while it waits. A failure at any point ends the step and
 * goes back to the caller as a SummaryFailure.
 */
#include "integrations/content/content_step.h"

#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/json/write.h"
#include "base/log.h"
#include "base/runtime/heartbeat.h"
#include "integrations/content/prompts.h"
#include "storage/db/content.h"
#include "storage/db/database.h"

namespace tovu::integrations::content {

namespace {

SummaryFailure failure(Error error) { return SummaryFailure::from(std::move(error.message)); }

// Stages whose rejected reply earns a second request; in the others the first rejection ends the
// step.
bool corrects(std::string_view stage) { return stage == "extracting" || stage == "merging"; }

}  // namespace

// "extracting:3" gives "extracting"; a key without a colon is its own stage, since substr takes
// the whole rest when find returns npos. The result views into step_key.
std::string_view stage_of(std::string_view step_key) {
  return step_key.substr(0, step_key.find(':'));
}

boost::asio::awaitable<std::expected<void, SummaryFailure>> mark_stage(const SummaryRun& run,
                                                                       std::string stage) {
  const auto& in = run.input;
  auto marked = co_await in.database->update_content(in.job_id, in.attempt_id, in.context_key,
                                                     std::move(stage));
  if (!marked) co_return std::unexpected(failure(std::move(marked.error())));
  co_return std::expected<void, SummaryFailure>();
}

// The result has two layers: the outer error means the stage could not be refreshed, the inner
// SummaryReply holds the request's own outcome. Callers must test both.
boost::asio::awaitable<std::expected<SummaryReply, SummaryFailure>> summary_request(
    const SummaryRun& run, std::string stage, std::string system, json::Value input) {
  // The call keeps its own copies: it may outlive this step when dropped.
  services::RequestLabels labels;
  labels.summary_attempt = run.input.attempt_id;
  labels.content_stage = stage;
  std::function<boost::asio::awaitable<SummaryReply>()> work =
      [request = run.input.request, job_id = run.input.job_id, attempt_id = run.input.attempt_id,
       system = std::move(system), input = std::move(input),
       labels = std::move(labels)]() -> boost::asio::awaitable<SummaryReply> {
    co_return co_await request(job_id, attempt_id, system, input, labels);
  };
  // A beat can report only a message, so the full failure is kept here for the return below. The
  // beat holds references to this and to run, so both must last until the wait ends.
  std::optional<SummaryFailure> refused;
  runtime::Beat beat = [&run, &refused, stage]() -> boost::asio::awaitable<std::optional<std::string>> {
    auto marked = co_await mark_stage(run, stage);
    if (marked) co_return std::nullopt;
    refused = std::move(marked.error());
    co_return refused->message;
  };
  auto reply = co_await runtime::while_beating(std::move(work), run.input.stage_refresh, std::move(beat));
  // An empty reply is taken to mean that a beat returned a message, which it does only after
  // setting refused.
  if (!reply) co_return std::unexpected(std::move(*refused));
  co_return std::expected<SummaryReply, SummaryFailure>(std::move(*reply));
}

boost::asio::awaitable<SummaryReply> run_step(SummaryRun& run, std::string step_key,
                                              std::string system, json::Value input,
                                              StepCheck check) {
  const auto& in = run.input;
  const std::string stage(stage_of(step_key));
  if (auto marked = co_await mark_stage(run, stage); !marked) {
    co_return std::unexpected(std::move(marked.error()));
  }
  auto stored = co_await in.database->step(in.job_id, in.context_key, step_key);
  if (!stored) co_return std::unexpected(failure(std::move(stored.error())));
  // The outer layer was the database's error; this one tells whether a value is stored under the
  // key.
  if (*stored) {
    json::Value value = std::move(**stored);
    // Stored values pass the same check as fresh replies. One that fails is cleared, and the step
    // goes on as if nothing had been stored.
    if (check(value)) {
      log::info(fmt::format("CONTENT_CACHE_HIT attempt={} stage={}", in.attempt_id, stage));
      co_return value;
    }
    auto cleared = co_await in.database->clear_steps(in.job_id, in.attempt_id, in.context_key, step_key);
    if (!cleared) co_return std::unexpected(failure(std::move(cleared.error())));
  }
  // Measured before take_call, so an oversized input uses up no call; a reused value never gets
  // this far.
  if (json::write_compact(input).size() > kMaxStepInputBytes) {
    co_return std::unexpected(SummaryFailure::from(std::string(kStepInputTooLarge)));
  }
  // Set once outside the loop, so the logged time of a corrected step covers both requests.
  const auto started = std::chrono::steady_clock::now();
  std::optional<std::string> correction;
  // Runs at most twice: a second rejection finds correction set and returns.
  for (;;) {
    std::string system_text =
        correction ? prompts::correction_system(stage, system, *correction) : system;
    // Taken on every pass, so a corrected step uses two calls and may run out of budget before the
    // second.
    if (auto taken = take_call(run, kStepBudgetSpent); !taken) {
      co_return std::unexpected(std::move(taken.error()));
    }
    log::info(fmt::format("CONTENT_STEP_STARTED attempt={} stage={} correction={}", in.attempt_id,
                          stage, correction.has_value()));
    // The input is passed as a copy because a correction sends it again.
    auto sent = co_await summary_request(run, stage, std::move(system_text), input);
    if (!sent) co_return std::unexpected(std::move(sent.error()));
    if (!*sent) co_return std::unexpected(std::move(sent->error()));
    json::Value value = std::move(**sent);
    auto checked = check(value);
    if (checked) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - started);
      log::info(fmt::format("CONTENT_STEP_VALIDATED attempt={} stage={} elapsed_ms={} output_bytes={}",
                            in.attempt_id, stage, elapsed.count(), json::write_compact(value).size()));
      auto saved = co_await in.database->save_step(in.job_id, in.context_key, step_key,
                                                   in.attempt_id, value);
      if (!saved) co_return std::unexpected(failure(std::move(saved.error())));
      // The save can succeed as a database call and still report false; the step then fails even
      // though its reply passed the check.
      if (!*saved) {
        co_return std::unexpected(SummaryFailure::from(std::string(storage::db::content::kStepsStopped)));
      }
      co_return value;
    }
    if (!corrects(stage) || correction) {
      co_return std::unexpected(SummaryFailure::from(std::move(checked.error().message)));
    }
    // The check's message becomes part of the next system text, telling the service what was wrong
    // with its reply.
    correction = std::move(checked.error().message);
    if (auto marked = co_await mark_stage(run, stage); !marked) {
      co_return std::unexpected(std::move(marked.error()));
    }
  }
}

}  // namespace tovu::integrations::content
