// The event, speech, job and health endpoints: submitting an item for the
// calling source, reading and cancelling one of its jobs, and the health
// answer.
#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "integrations/api/router.h"
#include "platform/runtime_identity.h"

namespace tovu::integrations::api {

namespace {

constexpr std::size_t kKeyMax = 200;

template <class T>
json::Value or_null(const std::optional<T>& value) {
  return value ? json::Value(*value) : json::Value(nullptr);
}

// The Idempotency-Key header: none, the key, or the refusal.
std::expected<std::optional<std::string>, Answer> idempotency(const Request& request) {
  const std::string* key = request.header("idempotency-key");
  if (!key) return std::nullopt;
  constexpr std::string_view kLength = "Idempotency-Key must contain 1 to 200 bytes";
  if (key->empty()) return std::unexpected(error(400, kLength));
  for (char c : *key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) return std::unexpected(error(400, "Invalid Idempotency-Key"));
  }
  if (key->size() > kKeyMax) return std::unexpected(error(400, kLength));
  return *key;
}

json::Object job_status(const domain::model::jobs::Job& job) {
  const bool completed = job.status == "completed";
  const bool played = completed && job.delivery_mode == "audio" && job.delivered_at.has_value();
  json::Object status;
  status.emplace("job_id", job.id);
  status.emplace("status", job.status);
  status.emplace("wait_reason", or_null(job.wait_reason));
  status.emplace("error", or_null(job.error));
  status.emplace("handled", job.handled);
  status.emplace("created_at", job.created_at);
  status.emplace("updated_at", job.updated_at);
  status.emplace("expires_at", or_null(job.expires_at));
  status.emplace("delivery_mode", or_null(job.delivery_mode));
  status.emplace("delivered_at", completed ? or_null(job.delivered_at) : json::Value(nullptr));
  status.emplace("playback_completed", played);
  status.emplace("completed_at", played ? json::Value(*job.delivered_at) : json::Value(nullptr));
  status.emplace("playback_history", job.playback_history.to_value());
  return status;
}

// The job of the calling source, or none (a failed read included).
boost::asio::awaitable<std::optional<domain::model::jobs::Job>> own_job(const ApiState& state, const Request& request,
                                                                       std::string id) {
  auto job = co_await state.host.db->job(std::move(id));
  if (!job || job->source_id != request.source->id) co_return std::nullopt;
  co_return std::move(*job);
}

boost::asio::awaitable<Answer> submit(std::shared_ptr<ApiState> state, Request request, std::string kind) {
  auto body = co_await json_body(request);
  if (!body) co_return std::move(body.error());
  std::string path;
  auto item = domain::model::jobs::Incoming::from_text_tracked(*body, path);
  if (!item) co_return shape_refusal(path, item.error().message);
  auto key = idempotency(request);
  if (!key) co_return std::move(key.error());
  const domain::model::jobs::Source source = *request.source;
  auto made = co_await state->host.ingest(source, std::move(*item), std::move(kind), std::move(*key));
  if (!made) co_return refusal(made.error(), 400);
  co_await mark_received(*state->host.db, source.id);
  state->host.changed();
  json::Object answer;
  answer.emplace("job_id", made->job.id);
  answer.emplace("status", made->job.status);
  answer.emplace("receipt_only", made->job.kind == "receipt");
  co_return json_answer(202, json::Value(std::move(answer)));
}

}  // namespace

boost::asio::awaitable<Answer> post_event(std::shared_ptr<ApiState> state, Request request) {
  return submit(std::move(state), std::move(request), "event");
}

boost::asio::awaitable<Answer> post_speak(std::shared_ptr<ApiState> state, Request request) {
  return submit(std::move(state), std::move(request), "speak");
}

boost::asio::awaitable<Answer> get_job(std::shared_ptr<ApiState> state, Request request, std::string id) {
  auto job = co_await own_job(*state, request, std::move(id));
  if (!job) co_return error(404, "Job not found");
  co_return json_answer(200, json::Value(job_status(*job)));
}

boost::asio::awaitable<Answer> cancel_job(std::shared_ptr<ApiState> state, Request request, std::string id) {
  auto job = co_await own_job(*state, request, id);
  if (!job) co_return error(404, "Job not found");
  auto acted = co_await state->host.job_action(id, "cancel");
  if (!acted) co_return error(409, acted.error().message);
  auto after = co_await own_job(*state, request, std::move(id));
  if (!after) co_return error(404, "Job not found");
  json::Object answer = job_status(*after);
  answer.emplace("cancelled", after->status == "cancelled");
  co_return json_answer(200, json::Value(std::move(answer)));
}

boost::asio::awaitable<Answer> health(std::shared_ptr<ApiState> state, Request request) {
  (void)request;
  const HealthReads reads = state->host.health();
  const bool temporarily = reads.muted_until && *reads.muted_until > domain::model::now_ms();
  json::Object answer;
  answer.emplace("status", "ok");
  answer.emplace("service", "tovu-desktop");
  answer.emplace("version", std::string(platform::kPackageVersion));
  answer.emplace("paused", reads.paused);
  answer.emplace("muted", reads.muted || temporarily);
  answer.emplace("temporarily_muted", temporarily);
  co_return json_answer(200, json::Value(std::move(answer)));
}

}  // namespace tovu::integrations::api
