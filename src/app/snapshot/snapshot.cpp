#include "app/snapshot/snapshot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/history.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/presence.h"
#include "storage/config/overrides.h"
#include "storage/db/agents.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/list.h"
#include "storage/db/usage.h"
#include "storage/legacy_credentials/status.h"
#include "storage/paths.h"

namespace tovu::app::snapshot {

namespace {

namespace asio = boost::asio;
using domain::model::settings::Settings;

json::Value text_or_null(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

// What the client may do on this host. No notification access probe exists
// in this build: notifications count as unavailable, their status unknown.
json::Value capabilities() {
  json::Object capabilities;
  capabilities["platform"] = "macos";
  capabilities["camera_assist"] = true;
  capabilities["notifications"] = false;
  capabilities["notification_status"] = "unknown";
  capabilities["input_activity"] = true;
  capabilities["history_face_unlock"] = true;
  return json::Value(std::move(capabilities));
}

bool muted_by(const Settings& settings, bool runtime_muted, std::int64_t now) {
  return runtime_muted || settings.muted || (settings.muted_until && *settings.muted_until > now);
}

// The settings a locked client still sees, over the defaults.
json::Value locked_settings(const Settings& copy, bool runtime_muted, std::int64_t now) {
  Settings shown;
  shown.output_language = copy.output_language;
  shown.theme = copy.theme;
  shown.show_in_dock = copy.show_in_dock;
  shown.presence_enabled = copy.presence_enabled;
  shown.camera_assist_enabled = copy.camera_assist_enabled;
  json::Value value = shown.api_value();
  value["muted"] = runtime_muted || (copy.muted_until && *copy.muted_until > now);
  const double volume = copy.speech.volume;
  if (auto* speech = value.find("speech"); speech && speech->is_object()) {
    (*speech)["volume"] = std::isfinite(volume) ? json::Value(volume) : json::Value(nullptr);
  }
  return value;
}

json::Value configuration_paths(const std::filesystem::path& dir, json::Value legacy_migration) {
  json::Object configuration;
  configuration["store"] = "files";
  configuration["config_path"] = (dir / "config.toml").string();
  configuration["env_path"] = (dir / ".env").string();
  configuration["log_path"] = (dir / "logs").string();
  configuration["overrides"] = storage::config::active_overrides();
  configuration["legacy_migration"] = std::move(legacy_migration);
  configuration["client_theme_pending"] = false;
  return json::Value(std::move(configuration));
}

json::Value refresh_state() {
  json::Object refresh;
  refresh["id"] = "";
  refresh["completed_at"] = nullptr;
  refresh["errors"] = json::Array{};
  refresh["running"] = false;
  refresh["results"] = json::Object{};
  return json::Value(std::move(refresh));
}

}  // namespace

asio::awaitable<Snapshot> build(core::Core& core, bool full_lists) {
  auto& db = core.db();
  // 1. The settings copy and its revision as one consistent pair.
  Settings settings;
  std::uint64_t settings_revision = 0;
  {
    auto configuration = co_await core.configuration_lock().lock();
    settings = *core.settings().lock_anyway();
    auto revision = co_await db.settings_revision();
    if (!revision) co_return std::unexpected(revision.error().message);
    settings_revision = *revision;
  }
  const std::int64_t now = domain::model::now_ms();

  // 2. What the runtime holds now.
  json::Value presence;
  json::Value playback = domain::model::presence::to_value(domain::model::presence::Playback{});
  json::Object diagnostics;
  bool muted = false;
  bool stopping = false;
  {
    auto runtime = core.runtime().lock_anyway();
    presence = domain::model::presence::to_value(runtime->presence);
    muted = muted_by(settings, runtime->muted, now);
    stopping = runtime->stopping;
  }
  diagnostics["host"] = json::Object{};
  diagnostics["host_errors"] = json::Object{};
  diagnostics["stopping"] = stopping;
  diagnostics["api_bound"] = nullptr;
  diagnostics["api_addresses"] = json::Array{};
  diagnostics["api_running"] = false;
  diagnostics["api_error"] = nullptr;
  diagnostics["sms"] = nullptr;
  diagnostics["notification_access"] = nullptr;
  diagnostics["mail"] = json::Object{};
  diagnostics["env_loaded"] = false;
  diagnostics["env_path"] = nullptr;

  // 3. The sources and what hangs on them.
  auto sources = co_await db.sources();
  if (!sources) co_return std::unexpected(sources.error().message);
  auto sample_job = co_await db.meta_value("sample_job_id");
  if (!sample_job) co_return std::unexpected(sample_job.error().message);
  json::Array source_values;
  source_values.reserve(sources->size());
  for (const auto& source : *sources) source_values.push_back(source.to_value());
  json::Object onboarding;
  onboarding["sample_job_id"] = text_or_null(*sample_job);

  json::Object snapshot;
  // 4 and 5. Jobs and events.
  if (full_lists) {
    auto jobs = co_await db.visible_jobs();
    if (!jobs) co_return std::unexpected(jobs.error().message);
    snapshot["jobs"] = domain::model::jobs::to_value(*jobs);
    auto events = co_await db.snapshot_events();
    if (!events) co_return std::unexpected(events.error().message);
    json::Array event_values;
    event_values.reserve(events->size());
    for (const auto& event : *events) event_values.push_back(event.to_value());
    snapshot["events"] = std::move(event_values);
  } else {
    std::vector<std::string> ids;
    if (*sample_job) ids.push_back(**sample_job);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    json::Array rows;
    if (!ids.empty()) {
      auto summaries = co_await db.message_summaries(std::move(ids));
      if (!summaries) co_return std::unexpected(summaries.error().message);
      for (const auto& summary : *summaries) rows.push_back(summary.to_json());
    }
    snapshot["jobs"] = std::move(rows);
    snapshot["events"] = json::Array{};
  }

  // 6. Automation runs: the newest one in the light flavour.
  auto runs = full_lists ? co_await db.recent_runs() : co_await db.recent_automation_runs();
  if (!runs) co_return std::unexpected(runs.error().message);
  json::Array run_values;
  for (const auto& run : *runs) run_values.push_back(run.to_json_value());
  auto rules = co_await db.rules();
  if (!rules) co_return std::unexpected(rules.error().message);
  json::Array rule_values;
  for (const auto& rule : *rules) rule_values.push_back(rule.to_json_value());

  // 7. The object so far.
  snapshot["summary_readiness"] = json::Object{};
  snapshot["secret_status"] = json::Object{};
  snapshot["secret_origins"] = json::Object{};
  snapshot["secret_revisions"] = json::Object{};
  snapshot["calendar_ics_host"] = nullptr;
  snapshot["presence"] = std::move(presence);
  snapshot["playback"] = std::move(playback);
  snapshot["diagnostics"] = json::Value(std::move(diagnostics));
  snapshot["sources"] = std::move(source_values);
  snapshot["automations"] = std::move(rule_values);
  snapshot["automation_runs"] = std::move(run_values);

  // 8. Usage, configuration, counters and agents.
  auto usage = co_await db.usage_stats(storage::db::usage::local_date(now));
  if (!usage) co_return std::unexpected(usage.error().message);
  snapshot["usage_7d"] = usage->to_json();
  auto dir = storage::paths::mac_data_dir();
  if (!dir) co_return std::unexpected(dir.error().message);
  snapshot["configuration"] = configuration_paths(*dir, storage::legacy_credentials::status(*sources));
  if (!full_lists) {
    snapshot["query_contract"] = "paged-v1";
    auto counts = co_await db.message_counts();
    if (!counts) co_return std::unexpected(counts.error().message);
    snapshot["counts"] = counts->to_json();
  }
  auto agents = co_await db.agent_activity_lists();
  if (!agents) co_return std::unexpected(agents.error().message);

  // 9. The final part under the runtime lock.
  auto runtime = core.runtime().lock_anyway();
  snapshot["history_lock"] = runtime->history.status();
  const bool locked = runtime->history.is_locked();
  snapshot["settings_revision"] = settings_revision;
  snapshot["playback"]["paused"] = false;
  snapshot["playback"]["muted"] = muted;
  snapshot["refresh"] = refresh_state();
  snapshot["shortcut_error"] = nullptr;
  snapshot["tts_billing_blocked"] = nullptr;
  snapshot["minimax_credentials"] = json::Object{};
  snapshot["capabilities"] = capabilities();
  if (!locked) {
    json::Value shown = settings.api_value();
    shown["muted"] = runtime->muted;
    snapshot["settings"] = std::move(shown);
    snapshot["onboarding"] = json::Value(std::move(onboarding));
    snapshot["caption_time_picker"] = nullptr;
    snapshot["agents"] = json::Array(std::move(agents->recent));
    snapshot["agent_checks"] = json::Array(std::move(agents->checks));
    co_return json::Value(std::move(snapshot));
  }
  // Redacted for a requester whose history is locked.
  snapshot["settings"] = locked_settings(settings, runtime->muted, now);
  for (const char* list : {"jobs", "events", "sources", "automations", "automation_runs"}) {
    snapshot[list] = json::Array{};
  }
  json::Object refresh;
  refresh["running"] = false;
  refresh["results"] = json::Object{};
  snapshot["refresh"] = json::Value(std::move(refresh));
  json::Object api;
  api["api_running"] = false;
  snapshot["diagnostics"] = json::Value(std::move(api));
  snapshot["onboarding"] = json::Object{};
  json::Object counts;
  counts["unspoken"] = 0;
  counts["queued"] = 0;
  counts["total"] = 0;
  snapshot["counts"] = json::Value(std::move(counts));
  snapshot["calendar_ics_host"] = nullptr;
  snapshot["minimax_credentials"] = json::Object{};
  snapshot["presence"]["next_meeting_title"] = nullptr;
  snapshot["presence"]["next_meeting_start_ms"] = nullptr;
  snapshot["playback"]["job_id"] = nullptr;
  co_return json::Value(std::move(snapshot));
}

asio::awaitable<Snapshot> workspace(core::Core& core) { co_return co_await build(core, false); }

}  // namespace tovu::app::snapshot
