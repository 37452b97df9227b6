#include "app/scheduler/notifications/worker.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "TovuNative/banners.h"
#include "app/core/core.h"
#include "app/live_sms/blocking.h"
#include "app/scheduler/intake_refusal.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/text/number.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/sender.h"
#include "platform/notifications/access.h"
#include "storage/db/database.h"

namespace tovu::app::scheduler::notifications {

namespace {

using domain::model::jobs::Incoming;
using domain::model::jobs::Source;
using platform::notifications::CapturedNotification;
using platform::notifications::NotificationCollection;

constexpr std::string_view kConnected = "已连接";
constexpr int kAccessMaxAge = 15;

Sources with_defaults(Sources sources) {
  if (!sources.access) sources.access = [] { return platform::notifications::access_status(kAccessMaxAge); };
  if (!sources.collect) {
    sources.collect = [](std::int64_t since) { return platform::notifications::collect_since(since); };
  }
  return sources;
}

std::optional<std::int64_t> whole_number(const Result<std::optional<std::string>>& stored) {
  if (!stored || !*stored) return std::nullopt;
  return text::parse_integer<std::int64_t>(**stored);
}

std::int64_t saturating_sub(std::int64_t value, std::int64_t less) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  return value < lowest + less ? lowest : value - less;
}

json::Value probe_fallback() {
  json::Object record;
  record.emplace("available", false);
  record.emplace("status", "error");
  record.emplace("message", std::string(kProbeFailed));
  record.emplace("apps", json::Array{});
  return json::Value(std::move(record));
}

void set_message(core::Core& core, std::string text) {
  core.runtime().lock_anyway()->notification_access["message"] = std::move(text);
}

void set_last_collection(core::Core& core, const json::Value& collection) {
  core.runtime().lock_anyway()->notification_access["last_collection"] = collection;
}

// The first enabled notification source whose `bundle_id` names the
// application, ASCII letters compared without regard to case.
const Source* source_for(const std::vector<Source>& sources, std::string_view application) {
  for (const Source& source : sources) {
    if (!source.enabled || source.kind != "notification") continue;
    const json::Value* bundle = source.config.find("bundle_id");
    const std::string* id = bundle ? bundle->as_string() : nullptr;
    if (id && text::equals_ignoring_ascii_case(*id, application)) return &source;
  }
  return nullptr;
}

Incoming item_of(const Source& source, const CapturedNotification& notification) {
  Incoming item;
  item.title = notification.title;
  item.body = cut_body(notification.body);
  std::optional<std::string_view> sender;
  if (notification.sender) sender = *notification.sender;
  item.conversation_id = domain::notification_policy::conversation_key(source, notification.title, sender);
  item.event_id = notification.id;
  item.occurred_at = notification.timestamp;
  return item;
}

json::Value origins_of(const std::vector<CapturedNotification>& items) {
  std::map<std::string, std::uint64_t> counted;
  for (const auto& item : items) {
    std::string label = origin_label(item.source);
    auto found = counted.find(label);
    if (found != counted.end()) {
      ++found->second;
    } else if (counted.size() < kMostLabels) {
      counted.emplace(std::move(label), 1);
    }
  }
  json::Object origins;
  for (auto& [label, count] : counted) origins.emplace(label, count);
  return json::Value(std::move(origins));
}

// Forgets the refusals of notifications this collection no longer offers.
void forget_gone(WorkerState& state, const std::vector<CapturedNotification>& items) {
  std::set<std::string_view> offered;
  for (const auto& item : items) offered.insert(item.id);
  std::erase_if(state.refusals, [&](const auto& entry) { return !offered.contains(entry.first); });
}

// Hands the matched notifications to the intake in time order and answers
// the cursor: past every handled or set-aside notification, just before
// the first one the intake refused.
boost::asio::awaitable<std::int64_t> hand_over(core::Core& core, WorkerState& state,
                                               const std::vector<CapturedNotification>& items,
                                               const std::vector<Source>& sources, json::Value& collection) {
  std::int64_t cursor = state.since;
  std::uint64_t matched = 0;
  std::uint64_t set_aside = 0;
  for (const CapturedNotification& notification : items) {
    const Source* source = source_for(sources, notification.source);
    if (!source) {
      cursor = std::max(cursor, notification.timestamp);
      continue;
    }
    ++matched;
    if (auto known = state.refusals.find(notification.id);
        known != state.refusals.end() && known->second >= kRefusalsBeforeSetAside) {
      ++set_aside;
      cursor = std::max(cursor, notification.timestamp);
      continue;
    }
    auto taken = co_await core.ingest(*source, item_of(*source, notification), "event", std::nullopt);
    if (taken) {
      state.refusals.erase(notification.id);
      cursor = std::max(cursor, notification.timestamp);
      continue;
    }
    const std::string& error = taken.error().message;
    if (refuses_item(error) && ++state.refusals[notification.id] >= kRefusalsBeforeSetAside) {
      log::warn("NOTIFICATION_INGEST_SET_ASIDE id=" + notification.id);
      ++set_aside;
      cursor = std::max(cursor, notification.timestamp);
      continue;
    }
    set_message(core, "通知保存失败，将重试：" + error);
    cursor = std::min(cursor, saturating_sub(notification.timestamp, 1));
    break;
  }
  collection["matched_items"] = matched;
  collection["set_aside"] = set_aside;
  co_return cursor;
}

// Tells every notification source the outcome of the pass.
boost::asio::awaitable<void> report(core::Core& core, std::uint64_t revision) {
  std::string outcome(kChecked);
  {
    auto state = core.runtime().lock_anyway();
    const json::Value* message = state->notification_access.find("message");
    if (message && message->as_string()) outcome = *message->as_string();
  }
  auto listed = co_await core.db().sources();
  if (!listed) co_return;
  const bool failed = outcome != kConnected && outcome != kChecked;
  for (const Source& source : *listed) {
    if (source.kind == "notification") core.finish_activity(outcome, source.id, revision, failed);
  }
}

}  // namespace

boost::asio::awaitable<std::optional<std::int64_t>> enabled_at(const storage::db::Database& db) {
  co_return whole_number(co_await db.meta_value(std::string(kEnabledAtKey)));
}

std::string origin_label(std::string_view source) {
  if (source.size() > kLongestLabel) return "unknown";
  for (const char c : source) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-' || c == ':';
    if (!plain) return "unknown";
  }
  return std::string(source);
}

std::string cut_body(std::string_view body) {
  if (text::scalar_count(body) <= kLongestBody) return std::string(body);
  std::string cut(text::truncate_scalars(body, kCutBody));
  cut += kCutMarker;
  return cut;
}

boost::asio::awaitable<WorkerState> start(std::shared_ptr<core::Core> core, const Timing& timing) {
  WorkerState state;
  const std::optional<std::int64_t> cursor = whole_number(co_await core->db().meta_value(std::string(kCursorKey)));
  state.enabled_at = co_await enabled_at(core->db());
  state.since = cursor ? *cursor : std::max<std::int64_t>(timing.now(), 0);
  if (state.enabled_at && *state.enabled_at > state.since) state.since = *state.enabled_at;
  co_return state;
}

boost::asio::awaitable<PassEnd> pass(std::shared_ptr<core::Core> core, WorkerState& state, const Sources& given,
                                     const Timing& timing) {
  const Sources sources = with_defaults(given);
  const std::uint64_t revision = core->check_generation();
  const bool enabled = core->settings().lock_anyway()->notifications_enabled;
  tovu_notifications_enable(enabled ? 1 : 0);

  auto probed = co_await live_sms::blocking(*core, sources.access, kProbeFailed);
  json::Value access = probed ? std::move(*probed) : probe_fallback();
  const json::Value* available = access.find("available");
  const bool readable = available && *available == json::Value(true);
  core->runtime().lock_anyway()->notification_access = std::move(access);
  set_last_collection(*core, state.last_collection);

  if (enabled && readable) {
    const std::optional<std::int64_t> now_enabled = co_await enabled_at(core->db());
    if (now_enabled && now_enabled != state.enabled_at) state.since = *now_enabled;
    state.enabled_at = now_enabled;
    std::int64_t lower = saturating_sub(state.since, kLookBackMs);
    if (state.enabled_at) lower = std::max(lower, saturating_sub(*state.enabled_at, 1));

    auto work = [collect = sources.collect, lower] { return collect(lower); };
    auto collected = co_await live_sms::blocking(*core, std::move(work), kCollectFailed);
    if (!collected) {
      set_message(*core, collected.error().message);
    } else if (!*collected) {
      set_message(*core, collected->error().message);
    } else {
      NotificationCollection& found = **collected;
      json::Value collection = platform::notifications::stats_value(found);
      collection["checked_at"] = std::max<std::int64_t>(timing.now(), 0);
      collection["since"] = lower;
      collection["origins"] = origins_of(found.items);
      collection["matched_items"] = 0;
      {
        auto runtime = core->runtime().lock_anyway();
        json::Value& record = runtime->notification_access;
        if (found.database_error) {
          // No history database at all (as on a system that keeps none) is
          // no read error: the probe's "not_found" stands, and the banners
          // are all there is to check.
          record["message"] = found.database_found
                                  ? "通知历史读取失败，当前仅尝试采集可见横幅：" + *found.database_error
                                  : std::string(kChecked);
          record["database"] = false;
          record["database_status"] = found.database_found ? "read_error" : "not_found";
          record["status"] = "banner_only";
        } else {
          record["message"] = std::string(kChecked);
        }
      }
      std::stable_sort(found.items.begin(), found.items.end(),
                       [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
      auto listed = co_await core->db().sources();
      if (!listed) {
        set_message(*core, listed.error().message);
        co_return PassEnd::sources_failed;
      }
      forget_gone(state, found.items);
      const std::int64_t cursor = co_await hand_over(*core, state, found.items, *listed, collection);
      collection["cursor"] = cursor;
      state.last_collection = collection;
      set_last_collection(*core, collection);
      if (auto saved = co_await core->db().set_meta_value(std::string(kCursorKey), std::to_string(cursor))) {
        state.since = cursor;
      } else {
        set_message(*core, "通知游标保存失败，将重试：" + saved.error().message);
      }
    }
  }
  if (core->check_generation() != revision) co_return PassEnd::again;
  co_await report(*core, revision);
  co_return PassEnd::done;
}

boost::asio::awaitable<void> run(std::shared_ptr<core::Core> core, Sources sources, Timing timing) {
  sources = with_defaults(std::move(sources));
  WorkerState state = co_await start(core, timing);
  while (!core->shutting_down()) {
    const PassEnd end = co_await pass(core, state, sources, timing);
    if (end == PassEnd::again) continue;
    const std::uint64_t seen = core->credentials_revoked().version();
    if (end == PassEnd::done) core->changed();
    if (end == PassEnd::sources_failed) {
      co_await runtime::sleep_for(timing.notification_pause);
      continue;
    }
    auto wake = core->credentials_revoked().wait_changed(seen);
    (void)co_await runtime::with_timeout(std::move(wake), timing.notification_pause);
  }
}

::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(run(std::move(core), std::move(sources), std::move(timing)), "notifications");
}

}  // namespace tovu::app::scheduler::notifications
