// A mail job's key points: the row that starts (or keeps) a reading, the
// guarded AI request each step of the generation sends, and the background
// task that generates the points within its budget and stores the outcome
// under the reading's token. The task runs in the core's background tasks,
// so the core's stop ends it; it takes no permit of the original-read
// limit, since the generation keeps to one at a time by itself.
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/mail_review/read_timings.h"
#include "base/digest.h"
#include "base/runtime/timer.h"
#include "control/actions/mail_source.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/content_pipeline.h"
#include "domain/model/jobs/job.h"
#include "domain/model/settings/settings.h"
#include "integrations/reading/generate.h"
#include "integrations/reading/key.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/labels.h"
#include "storage/secrets/secrets.h"

namespace tovu::control::actions {

namespace {

using domain::model::jobs::Job;
using domain::model::settings::Settings;
using StepAnswer = std::expected<json::Value, std::string>;

constexpr std::string_view kReadingStage = "reading_points";
constexpr std::string_view kSenderOnlyStopped = "此应用仅播报发件人，正文整理已停止";
constexpr std::string_view kSettingsChanged = "要点设置已改变，请重新打开要点";
constexpr std::string_view kBudgetSpent = "要点整理达到本轮时间预算，成功步骤已缓存";
constexpr std::string_view kInputsChanged = "来源或设置已改变，旧要点结果已停止";
constexpr auto kAttemptPoll = std::chrono::seconds(1);

// The SHA-256 of the summary service's key, empty without one.
Result<std::string> key_fingerprint() {
  auto secret = storage::secrets::get_secret("summary");
  if (!secret) return fail(std::move(secret.error()));
  return *secret ? digest::sha256_hex(**secret) : std::string();
}

// The reading key of the job under the settings, with the chunk size the
// content workers derive from the settings.
std::string reading_key(Job job, const Settings& settings, std::string_view fingerprint) {
  job.content.chunk_bytes = domain::model::jobs::chunk_bytes_for(settings.summary.context_tokens);
  return integrations::reading::key(job, settings, fingerprint);
}

}  // namespace

Task<StepAnswer> reading_request_step(Core& core, std::string job_id, std::string fingerprint, std::string attempt,
                                      std::string system, json::Value input) {
  const auto& db = core.db();
  for (;;) {
    auto active = co_await db.summary_attempt_active();
    if (active && !*active) break;
    co_await runtime::sleep_for(kAttemptPoll);
  }
  auto job = co_await db.job(std::move(job_id));
  if (!job) co_return std::unexpected(std::move(job.error().message));
  auto sender_only = co_await db.job_has_private_content(std::move(*job));
  if (!sender_only) co_return std::unexpected(std::move(sender_only.error().message));
  if (*sender_only) co_return std::unexpected(std::string(kSenderOnlyStopped));
  auto targets = co_await app::core::checked_summary_target(core, std::move(fingerprint));
  if (!targets) co_return std::unexpected(std::string(kSettingsChanged));
  integrations::services::RequestLabels labels;
  labels.summary_attempt = std::move(attempt);
  auto answer = co_await integrations::services::run_content_request(std::string(kReadingStage), std::move(system),
                                                                     std::move(input), std::move(*targets),
                                                                     std::move(labels));
  if (!answer) co_return std::unexpected(std::move(answer.error().message));
  co_return std::move(*answer);
}

Task<void> reading_points_task(std::shared_ptr<Core> core, std::string job_id, Job job, std::string key,
                               std::string token, std::string language, std::string fingerprint) {
  const auto& db = core->db();
  integrations::reading::GenerationContext context;
  context.database = &db;
  context.job_id = job_id;
  context.key = key;
  context.token = token;
  context.job = std::move(job);
  context.language = std::move(language);
  context.request = [core, job_id, fingerprint, token](std::string system, json::Value input) {
    return reading_request_step(*core, job_id, fingerprint, token, std::move(system), std::move(input));
  };
  auto generated = co_await runtime::with_timeout(integrations::reading::generate(context),
                                                  app::mail_review::read_timings().reading_budget);
  integrations::reading::PointsResult result = std::unexpected(std::string(kBudgetSpent));
  if (generated) result = std::move(*generated);

  auto current = co_await db.job(job_id);
  const Settings settings = *core->settings().lock_anyway();
  const std::string now_fingerprint = key_fingerprint().value_or(std::string());
  if (!current || reading_key(*current, settings, now_fingerprint) != key) {
    result = std::unexpected(std::string(kInputsChanged));
  }
  (void)co_await db.finish_reading(job_id, key, token, std::move(result));
  core->changed();
}

Task<Answer> prepare_reading_points(Core& core, params::PrepareReadingPointsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto job = co_await core.db().job(params.id);
  if (!job) co_return failed(job.error());
  const Settings settings = *core.settings().lock_anyway();
  job->content.chunk_bytes = domain::model::jobs::chunk_bytes_for(settings.summary.context_tokens);
  auto fingerprint = key_fingerprint();
  if (!fingerprint) co_return failed(fingerprint.error());
  std::string key = reading_key(*job, settings, *fingerprint);
  auto token = co_await core.db().begin_points(params.id, key, settings.output_language, params.retry);
  if (!token) co_return failed(token.error());
  if (!*token) co_return json::Value(nullptr);
  std::string credentials = co_await app::core::summary_fingerprint(core);
  auto task = reading_points_task(core.shared_from_this(), params.id, std::move(*job), std::move(key),
                                  std::move(**token), settings.output_language, std::move(credentials));
  auto tasks = core.tasks();
  (void)tasks.spawn(std::move(task), "reading-points");
  core.changed();
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
