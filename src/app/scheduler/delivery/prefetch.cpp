/*
 * Makes the next speech part ready while another plays and shares the result through a slot in the
 * core's prefetch table. Spawning registers the slot under its key, then starts a task that owns
 * an InflightGuard for it. The task looks in the cache, checks that the job still plays,
 * synthesises and stores, and the guard publishes the outcome and frees the key. A waiter holds
 * its own reference to the slot, so the value outlives the table entry.
 */
#include "app/scheduler/delivery/prefetch.h"

#include <utility>
#include <variant>

#include "app/core/core.h"
#include "app/scheduler/delivery/rules.h"
#include "integrations/services/speech/registry.h"

namespace tovu::app::scheduler::delivery::prefetch {
namespace {

using core::PrefetchSlot;

// Erases the entry only while it still holds this very slot, so a later prefetch under the same
// key keeps its own.
void forget(core::Core& core, const std::string& key, const std::shared_ptr<PrefetchSlot>& slot) {
  auto table = core.prefetches().lock_anyway();
  if (auto found = table->find(key); found != table->end() && found->second == slot) table->erase(found);
}

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, domain::model::settings::Settings settings,
                                  std::string fingerprint, std::string job_id, std::uint64_t revision,
                                  domain::model::jobs::SpeechPart part, InflightGuard guard) {
  if (core->shutting_down()) co_return;
  // A failed cache read is treated like a miss and falls through to synthesis.
  if (auto cached = co_await core->db().cached_audio(job_id, part.key); cached && *cached) {
    guard.deliver(std::move(**cached));
    co_return;
  }
  {
    // The plain returns from here on publish nothing themselves: the guard's destructor reports
    // the cancellation to the waiter.
    auto state = core->runtime().lock_anyway();
    if (state->revision != revision || state->muted || state->tts_billing_blocked ||
        state->playback.job_id != job_id) {
      co_return;
    }
  }
  auto credentials = co_await core->speech_credentials();
  if (!credentials) co_return;
  if (!speech_cache_scope_matches(settings, fingerprint, *credentials)) co_return;
  auto audio = co_await integrations::services::speech::provider_for(
      *credentials, credentials->settings.output_language, part.text);
  if (!audio) {
    guard.deliver(PrefetchSlot::Failed{audio.error().message});
    co_return;
  }
  (void)co_await core->db().store_audio(job_id, part.key, *audio);
  guard.deliver(std::move(*audio));
}

}  // namespace

std::string prefetch_key(std::string_view job_id, std::string_view part_key) {
  std::string key(job_id);
  key.append(":").append(part_key);
  return key;
}

InflightGuard::InflightGuard(std::shared_ptr<core::Core> core, std::string key, std::shared_ptr<PrefetchSlot> slot)
    : core_(std::move(core)), key_(std::move(key)), slot_(std::move(slot)) {}

InflightGuard::~InflightGuard() {
  if (slot_) deliver(PrefetchSlot::Failed{std::string(kCancelled)});
}

// The exchange makes delivery one-shot: a second call, or the destructor after a delivery, finds
// null and returns. Publishing comes before freeing the key, so whoever still finds the slot in
// the table gets an outcome from it.
void InflightGuard::deliver(PrefetchSlot::Value value) {
  std::shared_ptr<PrefetchSlot> slot = std::exchange(slot_, nullptr);
  if (!slot || !core_) return;
  slot->publish(std::move(value));
  forget(*core_, key_, slot);
}

void spawn_next_part_prefetch(std::shared_ptr<core::Core> core, domain::model::settings::Settings settings,
                              std::string fingerprint, std::string job_id, std::uint64_t revision,
                              domain::model::jobs::SpeechPart part) {
  std::string key = prefetch_key(job_id, part.key);
  auto slot = std::make_shared<PrefetchSlot>();
  {
    auto table = core->prefetches().lock_anyway();
    if (table->contains(key)) return;
    table->emplace(key, slot);
  }
  InflightGuard guard(core, key, slot);
  // Taken before the call below moves `core` away.
  core::Core& owner = *core;
  auto tasks = owner.tasks();
  (void)tasks.spawn(task(std::move(core), std::move(settings), std::move(fingerprint), std::move(job_id),
                                 revision, std::move(part), std::move(guard)),
                            "delivery-prefetch");
}

std::shared_ptr<PrefetchSlot> take_inflight_receiver(core::Core& core, std::string_view job_id,
                                                     std::string_view part_key) {
  auto table = core.prefetches().lock_anyway();
  auto found = table->find(prefetch_key(job_id, part_key));
  if (found == table->end()) return nullptr;
  return found->second;
}

boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>> await_inflight(std::shared_ptr<PrefetchSlot> slot) {
  if (!slot) co_return std::nullopt;
  for (;;) {
    // The version is read before the value: a publish landing between the two makes the version
    // differ from `seen`, so the wait below does not miss it.
    const std::uint64_t seen = slot->published.version();
    PrefetchSlot::Value value = slot->value();
    if (auto* audio = std::get_if<PrefetchSlot::Audio>(&value)) co_return std::move(*audio);
    if (std::holds_alternative<PrefetchSlot::Failed>(value)) co_return std::nullopt;
    (void)co_await slot->published.wait_changed(seen);
  }
}

}  // namespace tovu::app::scheduler::delivery::prefetch
