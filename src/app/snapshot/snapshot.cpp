/*
 * Builds one JSON object describing the running service for a client. `build` first copies the
 * settings with their revision, then what it needs from the runtime, each under its own lock. With
 * the runtime lock released it awaits the credential, source, job and usage reads; most failed
 * reads end the build with their error text instead of a partial object. The runtime lock is taken
 * again for the last step, where the history lock decides between the full and the reduced answer.
 * The helpers above `build` turn missing or odd values into null or false, so keys stay present.
 */
#include "app/snapshot/snapshot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/history.h"
#include "app/host/session_host.h"
#include "base/text/unicode.h"
#include "domain/calendar_ics/address.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/services/classification/mail.h"
#include "platform/network.h"
#include "platform/native/capabilities.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/secrets/secrets.h"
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

namespace tovu::app::snapshot {

namespace {

namespace asio = boost::asio;
using domain::model::settings::Settings;

// The runtime's last return: when the user went away (when known) and
// came back, in ms.
using ReturnMarker = std::optional<std::pair<std::optional<std::int64_t>, std::int64_t>>;

// One hour in milliseconds. The comparison in `build` is strict, so a return exactly 3,600,000 ms
// ago is no longer shown.
constexpr std::int64_t kAgentReturnShown = 3'600'000;

// An empty optional becomes JSON null, while an empty string stays an empty string; clients can
// tell the two apart.
json::Value text_or_null(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

// Any one of the three is enough. A timed mute runs out without being cleared: with `muted_until`
// at 5000 the answer is true at 4999 and false at 5000.
bool muted_by(const Settings& settings, bool runtime_muted, std::int64_t now) {
  return runtime_muted || settings.muted || (settings.muted_until && *settings.muted_until > now);
}

// The settings a locked client still sees, over the defaults.
json::Value locked_settings(const Settings& copy, bool runtime_muted, std::int64_t now) {
  // Starts from default settings and copies in single fields, so a setting added later stays at
  // its default for a locked client until it is listed here.
  Settings shown;
  shown.output_language = copy.output_language;
  shown.theme = copy.theme;
  shown.show_in_dock = copy.show_in_dock;
  shown.presence_enabled = copy.presence_enabled;
  shown.camera_assist_enabled = copy.camera_assist_enabled;
  json::Value value = shown.api_value();
  // The defaults in `shown` know nothing of the current mute, so the key is overwritten with the
  // runtime's flag or a timed mute that is still running.
  value["muted"] = runtime_muted || (copy.muted_until && *copy.muted_until > now);
  // JSON has no NaN or infinity, so a volume that is not finite is sent as null.
  const double volume = copy.speech.volume;
  if (auto* speech = value.find("speech"); speech && speech->is_object()) {
    (*speech)["volume"] = std::isfinite(volume) ? json::Value(volume) : json::Value(nullptr);
  }
  return value;
}

json::Value configuration_paths(const std::filesystem::path& dir, json::Value legacy_migration, bool theme_pending) {
  json::Object configuration;
  configuration["store"] = "files";
  configuration["config_path"] = (dir / "config.toml").string();
  configuration["env_path"] = (dir / ".env").string();
  configuration["log_path"] = (dir / "logs").string();
  configuration["overrides"] = storage::config::active_overrides();
  configuration["legacy_migration"] = std::move(legacy_migration);
  configuration["client_theme_pending"] = theme_pending;
  return json::Value(std::move(configuration));
}

// Copies the run, so the result stays valid once the caller lets go of the runtime lock.
// `completed_at` is null as long as the run has no completion time.
json::Value refresh_state(const core::runtime::Runtime::Refresh& run) {
  json::Object refresh;
  refresh["id"] = run.id;
  refresh["completed_at"] = run.completed_at ? json::Value(*run.completed_at) : json::Value(nullptr);
  json::Array errors;
  for (const auto& id : run.errors) errors.emplace_back(id);
  refresh["errors"] = std::move(errors);
  refresh["running"] = run.running;
  json::Object results;
  for (const auto& [id, text] : run.results) results[id] = text;
  refresh["results"] = std::move(results);
  return json::Value(std::move(refresh));
}

json::Value text_map(const std::map<std::string, std::string>& entries) {
  json::Object object;
  for (const auto& [name, text] : entries) object[name] = text;
  return json::Value(std::move(object));
}

// Text of nothing but whitespace counts as empty, so a setting holding only spaces is treated as
// not set.
bool blank(std::string_view text) { return text::trim(text).empty(); }

// One slot's entry of the credential state, or null.
json::Value slot_entry(const json::Value& states, std::string_view slot) {
  // Returns a copy: `build` adds "verified" to it later without changing the credential state that
  // other lookups still read.
  const json::Value* entry = states.find(slot);
  return entry ? *entry : json::Value(nullptr);
}

// A missing slot, an entry that is no object, a missing flag and a flag that is not a boolean all
// give false; only a real `true` counts.
bool configured(const json::Value& states, std::string_view slot) {
  const json::Value* entry = states.find(slot);
  const json::Value* flag = entry && entry->is_object() ? entry->find("configured") : nullptr;
  return flag && flag->as_bool() == std::optional<bool>(true);
}

// Null stands both for a missing slot and for a slot without this key.
json::Value slot_key(const json::Value& states, std::string_view slot, std::string_view key) {
  const json::Value* entry = states.find(slot);
  const json::Value* value = entry && entry->is_object() ? entry->find(key) : nullptr;
  return value ? *value : json::Value(nullptr);
}

// A decimal integer with an optional sign, within 64 bits; else null.
json::Value decimal_or_null(const std::optional<std::string>& text) {
  if (!text || text->empty()) return json::Value(nullptr);
  std::string_view digits = *text;
  const bool negative = digits.front() == '-';
  if (digits.front() == '+' || negative) digits.remove_prefix(1);
  // Catches a lone sign, and also inner signs, spaces and points: "-", "1.5" and "12 " all give
  // null.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return json::Value(nullptr);
  std::int64_t value = 0;
  for (char digit : digits) {
    const int d = digit - '0';
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
    // next digit of 7 passes and gives INT64_MAX, while an 8 makes the bound 922337203685477579
    // and the text is refused.
    if (!negative && value > (INT64_MAX - d) / 10) return json::Value(nullptr);
    // Negative numbers are built up below zero, digit by digit, since the magnitude of INT64_MIN
    // does not fit a positive 64-bit value. This way "-9223372036854775808" is still accepted.
    if (negative && value < (INT64_MIN + d) / 10) return json::Value(nullptr);
    value = value * 10 + (negative ? -d : d);
  }
  return json::Value(value);
}

// The two fields are worked out separately, so neither should be derived from the other.
struct Calendar {
  bool configured = false;
  std::optional<std::string> host;
};

// Finds the calendar address in effect. A value from the env store or the secret store goes before
// the one in the settings, and a blank entry in the env file switches the settings' address off.
Calendar calendar_state(const core::Core& core, const Settings& settings, const json::Value& states) {
  std::optional<std::string> env_value;
  bool cleared = false;
  if (const auto& files = core.db().config_files()) {
    env_value = files->env()->get("TOVU_CALENDAR_ICS_URL");
    auto file_value = files->env()->file_value("TOVU_CALENDAR_ICS_URL");
    // Tells "blanked on purpose" from "never set". An entry that is present but blank, with no
    // usable value from `get`, sets `cleared`; no entry at all leaves it false, and the address in
    // the settings still counts.
    cleared = (!env_value || blank(*env_value)) && file_value && blank(*file_value);
  } else if (auto secret = storage::secrets::get_secret("calendar_ics"); secret && *secret) {
    // Reached only without config files. If the lookup yields nothing at either level, `env_value`
    // stays empty and the settings' address is tried next.
    env_value = **secret;
  }
  Calendar calendar;
  // The credential state alone is enough; otherwise an address in the settings counts, unless it
  // was cleared.
  calendar.configured = configured(states, "calendar_ics") || (!cleared && !blank(settings.calendar_ics_url));
  std::optional<std::string> effective;
  if (env_value && !blank(*env_value)) {
    effective = env_value;
  } else if (!cleared && !blank(settings.calendar_ics_url)) {
    effective = settings.calendar_ics_url;
  }
  // Only the host label goes into the snapshot, not the address itself.
  if (effective) calendar.host = domain::calendar_ics::ics_host_label(*effective);
  return calendar;
}

}  // namespace

// `core` is held by reference across many suspensions, so it must outlive the returned awaitable.
// `full_lists` picks between the whole job and event lists and the short rows with counters.
asio::awaitable<Snapshot> build(core::Core& core, bool full_lists) {
  auto& db = core.db();
  // 1. The settings copy and its revision as one consistent pair.
  Settings settings;
  std::uint64_t settings_revision = 0;
  {
    // Held until the revision is read, so a writer that takes this lock cannot get in between.
    // Otherwise a client could receive old settings labelled with a newer revision.
    auto configuration = co_await core.configuration_lock().lock();
    // The settings guard is a temporary that ends with this statement, so it is not held across
    // the `co_await` below.
    settings = *core.settings().lock_anyway();
    auto revision = co_await db.settings_revision();
    if (!revision) co_return std::unexpected(revision.error().message);
    settings_revision = *revision;
  }
  // Read once and used for mutes, the usage date and the return marker, so all of them agree on
  // the same moment.
  const std::int64_t now = domain::model::now_ms();

  // 2. What the runtime holds now.
  json::Value presence;
  json::Value playback;
  json::Object diagnostics;
  bool muted = false;
  bool paused = false;
  std::optional<std::string> playing;
  std::optional<std::string> captioned;
  ReturnMarker marker;
  {
    // Everything taken here is copied or converted, because the guard ends with this block, before
    // the next `co_await`. Later steps work on these copies while the runtime may move on.
    auto runtime = core.runtime().lock_anyway();
    marker = runtime->last_return;
    presence = domain::model::presence::to_value(runtime->presence);
    playback = domain::model::presence::to_value(runtime->playback);
    playing = runtime->playback.job_id;
    captioned = runtime->caption_job;
    // Either the runtime's own flag or the playback status can say paused; the result is written
    // into "playback" in step 9.
    paused = runtime->paused || runtime->playback.status == "paused";
    muted = muted_by(settings, runtime->muted, now);
    diagnostics["host"] = core.host() ? core.host()->status() : json::Value::object();
    diagnostics["host_errors"] = text_map(runtime->host_errors);
    diagnostics["stopping"] = runtime->stopping;
    json::Value bound(nullptr);
    json::Array addresses;
    if (runtime->api_bound) {
      // Used only to give the bound host and port the same JSON form as the server settings.
      domain::model::settings::ServerSettings server;
      server.host = runtime->api_bound->first;
      server.port = runtime->api_bound->second;
      bound = server.to_json_value();
      if (server.host == "0.0.0.0") {
        json::Value listed = platform::network::addresses(server.port);
        if (auto* items = listed.as_array()) addresses = std::move(*items);
      }
    }
    diagnostics["api_bound"] = std::move(bound);
    diagnostics["api_addresses"] = std::move(addresses);
    diagnostics["api_running"] = runtime->api_running;
    diagnostics["api_error"] = text_or_null(runtime->api_error);
    diagnostics["sms"] = runtime->sms;
    diagnostics["notification_access"] = runtime->notification_access;
    diagnostics["mail"] = text_map(runtime->mail);
  }
  const auto& env_path = core.env_path();
  std::error_code ignored;
  // The `error_code` overload does not throw; a path that cannot be examined simply counts as not
  // loaded. The flag says that a regular file is there now, not that its contents were read.
  diagnostics["env_loaded"] = env_path && std::filesystem::is_regular_file(*env_path, ignored);
  diagnostics["env_path"] = env_path ? json::Value(env_path->string()) : json::Value(nullptr);

  // 3. Credential state, the sources and what hangs on them.
  // What the client may do on this host (a file check and the notification
  // probe: on the blocking pool).
  auto read_capabilities = [resources = core.resources_dir()] { return platform::native::capabilities(resources); };
  // The callable owns its copy of the resources path, so the pool thread need not reach into
  // `core`.
  json::Value capabilities = co_await core.runtime_handle().spawn_blocking(std::move(read_capabilities));
  // `states` is looked up by slot name in all the credential steps below, so it has to be read
  // before them.
  auto states = co_await core::sources::list_sources_with_credentials(core, settings.speech);
  if (!states) co_return std::unexpected(states.error().message);
  auto sources = co_await db.sources();
  if (!sources) co_return std::unexpected(sources.error().message);
  json::Array source_values;
  source_values.reserve(sources->size());
  json::Object mail_tested;
  const auto& files = db.config_files();
  for (const auto& source : *sources) {
    json::Value value = source.to_value();
    // Points into `value`, the outgoing copy, so additions do not touch the source that is still
    // read below. It must not be used after `value` is moved into the list.
    json::Value* config = value.find("config");
    if (source.kind == "webhook") {
      auto received = co_await db.meta_value("source_last_received:" + source.id);
      if (!received) co_return std::unexpected(received.error().message);
      // Null when nothing is stored yet or the stored text is no whole number.
      if (config && config->is_object()) (*config)["last_received_at"] = decimal_or_null(*received);
    } else if (source.kind == "mail") {
      auto parsed = domain::model::jobs::MailConfig::from_value(source.config);
      // A config that does not parse is replaced by a default one, so one bad source does not fail
      // the whole snapshot.
      const domain::model::jobs::MailConfig mail = parsed ? std::move(*parsed) : domain::model::jobs::MailConfig{};
      const std::string password = core::sources::mail_password(core, mail.to_value());
      // The secret is named after the credential id, or after the source when that is empty:
      // source "s1" without a credential id is looked up as "mail:s1".
      const std::string origin(
          storage::secrets::get_secret_origin("mail:" + (mail.credential_id.empty() ? source.id : mail.credential_id)));
      // The client learns whether a password exists and where it comes from, not the password. An
      // empty password is "unavailable" only for the two listed origins; with any other origin it
      // is just not configured.
      if (config && config->is_object()) {
        (*config)["password_configured"] = !password.empty();
        (*config)["credential_origin"] = origin;
        (*config)["credential_unavailable"] =
            password.empty() && (origin == "legacy_pending" || origin == "unavailable");
      }
      auto proof = co_await db.meta_value("mail_test:" + source.id);
      if (!proof) co_return std::unexpected(proof.error().message);
      // The stored proof counts only while it equals the signature computed now from the revision
      // key, the config and the password. Without config files there is no key, and the result is
      // false.
      const bool passed = files && *proof && !(*proof)->empty() &&
                          **proof == core::sources::mail_test_signature(files->revision_key(), source.config,
                                                                        core::sources::mail_password(core, source.config));
      mail_tested[source.id] = passed;
    }
    source_values.push_back(std::move(value));
  }
  auto voice = co_await core::sources::voice_test_state(core, settings);
  if (!voice) co_return std::unexpected(voice.error().message);
  auto sample_job = co_await db.meta_value("sample_job_id");
  if (!sample_job) co_return std::unexpected(sample_job.error().message);
  auto sample_completed = co_await db.meta_value("sample_completed");
  if (!sample_completed) co_return std::unexpected(sample_completed.error().message);
  json::Object onboarding;
  onboarding["voice_tested"] = voice->passed;
  onboarding["mail_tested"] = std::move(mail_tested);
  onboarding["sample_job_id"] = text_or_null(*sample_job);
  // Only the exact text "true" counts; a missing entry or any other text gives false.
  onboarding["sample_completed"] = *sample_completed && **sample_completed == "true";

  const std::string minimax_slot(core::minimax_credential_slot(settings.speech));
  const Calendar calendar = calendar_state(core, settings, *states);
  json::Object secret_status;
  json::Object secret_origins;
  json::Object secret_revisions;
  for (std::string_view key : {"minimax", "tts_openai", "summary", "summary_fallback", "calendar_ics"}) {
    // The client sees the fixed name "minimax", but the data comes from the slot the speech
    // settings select. If that is "minimax_cn", `secret_status["minimax"]` describes "minimax_cn".
    const std::string_view slot = key == "minimax" ? std::string_view(minimax_slot) : key;
    // The calendar uses its own result because its address may come from the settings, which the
    // credential state alone need not show.
    secret_status[std::string(key)] = key == "calendar_ics" ? calendar.configured : configured(*states, slot);
    secret_origins[std::string(key)] = slot_key(*states, slot, "origin");
    secret_revisions[std::string(key)] = slot_key(*states, slot, "revision");
  }
  json::Object readiness;
  json::Array missing;
  for (auto& name : integrations::services::classification::review_missing(settings.summary,
                                                                         configured(*states, "summary"))) {
    missing.emplace_back(std::move(name));
  }
  // Must be read before `missing` is moved on the next line.
  readiness["ready"] = missing.empty();
  readiness["missing"] = std::move(missing);

  // The MiniMax credentials with, per site, whether its voice test passed.
  // The voice-test reads are storage calls, so they run here rather than
  // under the runtime lock of step 9.
  json::Object minimax;
  // All four slots appear, with null for one that has no entry.
  for (std::string_view slot : {"minimax", "minimax_cn", "minimax_global", "minimax_custom"}) {
    minimax[std::string(slot)] = slot_entry(*states, slot);
  }
  for (std::string_view site : {"cn", "global", "original"}) {
    auto speech = settings.speech.for_site(site);
    if (!speech) co_return std::unexpected(speech.error().message);
    const std::string slot(core::minimax_credential_slot(*speech));
    // A site without a credential is skipped, so its entry carries no "verified" key at all,
    // rather than false.
    if (!configured(*states, slot)) continue;
    // The voice test state is worked out from whole settings, so a copy is made in which only the
    // speech part is switched to this site.
    Settings tested = settings;
    tested.speech = std::move(*speech);
    auto passed = co_await core::sources::voice_test_state(core, std::move(tested));
    if (!passed) co_return std::unexpected(passed.error().message);
    if (auto* entry = minimax[slot].as_object()) (*entry)["verified"] = passed->passed;
  }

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
    if (playing) {
      auto shown = co_await db.current_playback_job(*playing);
      // A failed or empty lookup is not an error here: the id the runtime reported is used
      // instead.
      ids.push_back(shown && *shown ? **shown : *playing);
    }
    // The job on screen as a caption: the page names it where the player
    // would name a job that is spoken.
    if (captioned) ids.push_back(*captioned);
    // `unique` drops only neighbouring duplicates, so the ids are sorted first. A job can be
    // sample, playing and captioned at once: b, a, b becomes a, b, b and then a, b, giving one row
    // per job.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    json::Array rows;
    // With no ids the query is skipped and "jobs" is an empty array.
    if (!ids.empty()) {
      auto summaries = co_await db.message_summaries(std::move(ids));
      if (!summaries) co_return std::unexpected(summaries.error().message);
      for (const auto& summary : *summaries) rows.push_back(summary.to_json());
    }
    snapshot["jobs"] = std::move(rows);
    snapshot["events"] = json::Array{};
  }

  // 6. Automation runs: the newest one in the light flavour.
  // (No co_await inside ?: : GCC 12 destroys the chosen result early.)
  Result<std::vector<domain::model::jobs::AutomationRun>> runs = fail("Automation runs not read");
  // Both branches replace the placeholder error, so the check after them judges a real read.
  if (full_lists) {
    runs = co_await db.recent_runs();
  } else {
    runs = co_await db.recent_automation_runs();
  }
  if (!runs) co_return std::unexpected(runs.error().message);
  json::Array run_values;
  for (const auto& run : *runs) run_values.push_back(run.to_json_value());
  // A stored rule that does not read is passed over (and logged): the rest
  // of the snapshot still shows.
  auto rules = co_await db.readable_rules();
  // Reached when the read as a whole fails, not for a single rule that was passed over.
  if (!rules) co_return std::unexpected(rules.error().message);
  json::Array rule_values;
  for (const auto& rule : *rules) rule_values.push_back(rule.to_json_value());

  // 7. The object so far.
  snapshot["summary_readiness"] = json::Value(std::move(readiness));
  snapshot["secret_status"] = json::Value(std::move(secret_status));
  snapshot["secret_origins"] = json::Value(std::move(secret_origins));
  snapshot["secret_revisions"] = json::Value(std::move(secret_revisions));
  snapshot["calendar_ics_host"] = text_or_null(calendar.host);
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
  snapshot["configuration"] = configuration_paths(*dir, storage::legacy_credentials::status(*sources),
                                                  files && files->theme_pending());
  if (!full_lists) {
    snapshot["query_contract"] = "paged-v1";
    auto counts = co_await db.message_counts();
    if (!counts) co_return std::unexpected(counts.error().message);
    snapshot["counts"] = counts->to_json();
  }
  auto agents = co_await db.agent_activity_lists();
  if (!agents) co_return std::unexpected(agents.error().message);
  // The agents' activity while the user was away, for an hour after the
  // return.
  json::Value agent_return(nullptr);
  // A return with an unknown departure time has no interval to count, so it is left at null. With
  // departure at 1000 and return at 5000 the counts are asked for those two times.
  if (marker && marker->first && now - marker->second < kAgentReturnShown) {
    auto counts = co_await db.agent_return_counts(*marker->first, marker->second);
    if (!counts) co_return std::unexpected(counts.error().message);
    agent_return = std::move(*counts);
  }
  std::optional<std::string> shown_job;
  // Looked up for both flavours, since the earlier lookup runs only in the light one. On failure
  // `shown_job` stays empty and "playback" keeps the id copied in step 2.
  if (playing) {
    auto shown = co_await db.current_playback_job(*playing);
    if (shown && *shown) shown_job = **shown;
  }

  // 9. The final part under the runtime lock.
  auto runtime = core.runtime().lock_anyway();
  // The guard now lives until the function returns, so no `co_await` may be added below; whatever
  // needs storage has to be fetched above.
  snapshot["history_lock"] = runtime->history.status();
  // Read at the end and not in step 2, so that a history lock set while the build was waiting
  // still reduces this answer.
  const bool locked = runtime->history.is_locked();
  snapshot["settings_revision"] = settings_revision;
  // Written after "playback" was moved into the snapshot in step 7; done earlier, the move would
  // replace the whole object and lose these keys.
  snapshot["playback"]["paused"] = paused;
  snapshot["playback"]["muted"] = muted;
  snapshot["presence"]["basis"] = runtime->presence_basis;
  if (shown_job) snapshot["playback"]["job_id"] = *shown_job;
  snapshot["refresh"] = refresh_state(runtime->refresh);
  snapshot["shortcut_error"] = text_or_null(runtime->shortcut_error);
  snapshot["tts_billing_blocked"] =
      runtime->tts_billing_blocked ? json::Value(runtime->tts_billing_blocked->second) : json::Value(nullptr);
  snapshot["minimax_credentials"] = json::Value(std::move(minimax));
  snapshot["capabilities"] = std::move(capabilities);
  if (!locked) {
    json::Value shown = settings.api_value();
    // This is the runtime's flag alone, whereas "muted" under "playback" also takes in the stored
    // and the timed mute.
    shown["muted"] = runtime->muted;
    snapshot["settings"] = std::move(shown);
    snapshot["onboarding"] = json::Value(std::move(onboarding));
    snapshot["caption_time_picker"] = runtime->caption_time_picker.value_or(json::Value(nullptr));
    snapshot["agents"] = json::Array(std::move(agents->recent));
    snapshot["agent_checks"] = json::Array(std::move(agents->checks));
    // Only while the return the counts belong to is still the latest and
    // the user is still there.
    if (runtime->last_return == marker && runtime->presence.state == "present") {
      // Without a match the key is absent. It can also be present as null, when step 8 took no
      // counts.
      snapshot["agent_return"] = std::move(agent_return);
    }
    co_return json::Value(std::move(snapshot));
  }
  // Redacted for a requester whose history is locked.
  snapshot["settings"] = locked_settings(settings, runtime->muted, now);
  // The lists were already filled, so reducing means overwriting. A key set earlier in the build
  // goes out to a locked client as it is unless it is replaced in this part.
  for (const char* list : {"jobs", "events", "sources", "automations", "automation_runs"}) {
    snapshot[list] = json::Array{};
  }
  // Built anew instead of trimmed, which drops the id, the completion time, the error ids and the
  // result texts.
  json::Object refresh;
  refresh["running"] = runtime->refresh.running;
  refresh["results"] = json::Object{};
  snapshot["refresh"] = json::Value(std::move(refresh));
  json::Object api;
  api["api_running"] = runtime->api_running;
  // Replaces all diagnostics gathered in step 2 with the single running flag.
  snapshot["diagnostics"] = json::Value(std::move(api));
  snapshot["onboarding"] = json::Object{};
  json::Object counts;
  counts["unspoken"] = 0;
  counts["queued"] = 0;
  counts["total"] = 0;
  // Set in both flavours, so a locked full snapshot has "counts" although an unlocked one does
  // not.
  snapshot["counts"] = json::Value(std::move(counts));
  snapshot["calendar_ics_host"] = nullptr;
  snapshot["minimax_credentials"] = json::Object{};
  // Only the meeting details are blanked; the rest of "presence" stays visible.
  snapshot["presence"]["next_meeting_title"] = nullptr;
  snapshot["presence"]["next_meeting_start_ms"] = nullptr;
  // Has to come after `shown_job` was written above, or the id would be back in the answer.
  snapshot["playback"]["job_id"] = nullptr;
  co_return json::Value(std::move(snapshot));
}

asio::awaitable<Snapshot> workspace(core::Core& core) { co_return co_await build(core, false); }

}  // namespace tovu::app::snapshot
