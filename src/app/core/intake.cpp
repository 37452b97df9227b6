// Item intake: the last check before an item becomes a job, the end of one
// source's check in a check-and-speak run, and queued automation events.
#include "app/core/core.h"
#include "app/core/log_sync.h"
#include "base/log.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/incoming.h"

namespace tovu::app::core {

namespace db = storage::db;

inline constexpr std::string_view kServiceStopping = "Service is stopping";
inline constexpr std::string_view kSourceDisabled = "来源已停用";

boost::asio::awaitable<Result<db::jobs_store::IngestResult>> Core::ingest(
    domain::model::jobs::Source source, domain::model::jobs::Incoming item, std::string kind,
    std::optional<std::string> idempotency_key, bool completes_operation) {
  if (shutting_down()) co_return fail(std::string(kServiceStopping));
  if (!source.enabled) co_return fail(std::string(kSourceDisabled));
  const std::uint64_t merge_window = settings_.lock_anyway()->merge_window_seconds;
  db::jobs_store::Ingest request{std::move(item), std::move(source), std::move(kind),
                                 std::move(idempotency_key), merge_window, completes_operation};
  // The commit does not wait for the disk: the delivery pass takes the new
  // job up while the log is synced beside the database thread, and the
  // caller hears of the item once it is durable.
  auto stored = co_await db_.ingest(std::move(request), db::CommitWait::none);
  if (!stored) co_return fail(stored.error());
  if (stored->created) changed();
  auto synced = co_await sync_log(*this);
  if (!synced) co_return fail(std::move(synced.error()));
  co_return stored;
}

boost::asio::awaitable<Result<db::jobs_store::IngestResult>> Core::submit_speech(std::string text,
                                                                                 bool completes_operation) {
  auto source = co_await db_.source("local-ui");
  if (!source) co_return fail(source.error());
  if (!*source) co_return fail("来源不存在");
  domain::model::jobs::Incoming item;
  item.text = std::move(text);
  co_return co_await ingest(std::move(**source), std::move(item), "speak", std::nullopt,
                            completes_operation);
}

void Core::finish_activity(std::string message, std::string source_id, std::uint64_t generation,
                           bool failed) {
  {
    auto state = runtime_.lock_anyway();
    if (check_generation() != generation) return;
    if (state->refresh.pending.erase(source_id) == 0) return;
    if (failed) state->refresh.errors.insert(source_id);
    state->refresh.results[std::move(source_id)] = std::move(message);
    state->refresh.running = !state->refresh.pending.empty();
    if (!state->refresh.running) state->refresh.completed_at = domain::model::now_ms();
  }
  changed();
}

boost::asio::awaitable<void> Core::record_automation_intent(std::optional<std::string> source_id,
                                                            json::Value payload, std::string event_name) {
  auto event_id = uuid::generate_v4_hyphenated();
  if (!event_id) {
    log::error("AUTOMATION_INTENT_FAILED; detail=redacted");
    co_return;
  }
  auto published = co_await db_.publish_event(std::move(*event_id), std::move(event_name),
                                              std::move(source_id), std::move(payload));
  if (!published) log::error("AUTOMATION_INTENT_FAILED; detail=redacted");
}

}  // namespace tovu::app::core
