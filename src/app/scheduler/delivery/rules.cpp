/*
 * Holds the small decisions that the preparing and the starting of speech share, so both judge a
 * job, its language and its cached audio alike. Apart from the subtitle release, which edits the
 * runtime under the caller's lock, the functions compute from their arguments and touch no shared
 * state.
 */
#include "app/scheduler/delivery/rules.h"

#include <algorithm>

#include "app/scheduler/delivery/job_edits.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/spoken/job_state.h"

namespace tovu::app::scheduler::delivery {

std::string welcome_greeting(const domain::model::settings::Settings& settings) {
  // Trimmed first, so a salutation of blanks gives the greeting without a name; " Ann " in English
  // gives "Welcome back, Ann."
  const std::string name(text::trim(settings.salutation));
  if (settings.output_language == "en") return name.empty() ? "Welcome back." : "Welcome back, " + name + ".";
  return name.empty() ? "欢迎回来。" : "欢迎回来，" + name + "。";
}

std::string speech_with_welcome(const domain::model::settings::Settings& settings, bool welcome,
                                std::string_view text) {
  if (!welcome) return std::string(text);
  return welcome_greeting(settings) + "\n" + std::string(text);
}

// A disabled source silences every kind of job. Kinds other than "event" and "webhook_batch" need
// nothing more; those two need summaries enabled, or a "notification" source whose config sets
// sender_only to a boolean true. A missing or non-boolean value refuses.
bool source_allows_speech(const domain::model::jobs::Source& source, std::string_view job_kind) {
  if (!source.enabled) return false;
  if (job_kind != "event" && job_kind != "webhook_batch") return true;
  if (source.summary_enabled) return true;
  if (source.kind != "notification") return false;
  if (!source.config.is_object()) return false;
  const json::Value* sender_only = source.config.find("sender_only");
  return sender_only != nullptr && sender_only->as_bool() == std::optional<bool>(true);
}

bool speech_cache_scope_matches(const domain::model::settings::Settings& prepared,
                                std::string_view prepared_fingerprint,
                                const integrations::services::speech::provider::ResolvedSpeech& current) {
  if (current.fingerprint != prepared_fingerprint) return false;
  if (current.settings.caption_mode == "only") return false;
  if (current.settings.output_language != prepared.output_language) return false;
  // Comparing the serialised speech settings covers whatever fields they write out, so a change to
  // one of them rules out the earlier audio.
  std::string now_text;
  std::string then_text;
  current.settings.speech.to_json_text(now_text);
  prepared.speech.to_json_text(then_text);
  return now_text == then_text;
}

std::optional<domain::model::settings::Settings> settings_in_its_language(
    const domain::model::settings::Settings& settings, const domain::model::jobs::Job& job) {
  if (!domain::spoken::has_output_language(job.kind, job.output_language)) return std::nullopt;
  if (job.output_language == settings.output_language) return std::nullopt;
  domain::model::settings::Settings own = settings;
  own.output_language = job.output_language;
  own.speech.apply_language_profile(job.output_language);
  return own;
}

// With three parts, next = 1 or 2 qualifies; 0 means the speech has not begun and 3 that it is
// finished.
bool between_parts(const domain::model::jobs::Job& job) {
  return job.status == "queued" && job.wait_reason == kNextPartWait && job.speech.next > 0 &&
         job.speech.next < job.speech.parts.size();
}

std::string quota_notice(const std::optional<std::string>& recorded) {
  return recorded ? *recorded : std::string(kQuotaCaptionNotice);
}

}  // namespace tovu::app::scheduler::delivery

namespace tovu::app::scheduler::delivery::subtitle {

std::uint64_t subtitle_duration_ms(std::string_view language, std::string_view caption) {
  const std::uint64_t per_char = language == "en" ? 75 : 180;
  // Counts Unicode scalars, not bytes. Ten English characters give 3750 and are raised to 4500;
  // fifty at 180 ms give exactly 12000, and longer text stays there.
  const std::uint64_t raw = 3000 + static_cast<std::uint64_t>(text::scalar_count(caption)) * per_char;
  return std::clamp<std::uint64_t>(raw, 4500, 12000);
}

// The steps are independent: a job that is not the current caption job still loses its grants.
bool release_subtitle_runtime(core::runtime::Runtime& runtime, std::string_view job_id, bool interrupted) {
  const bool paused = runtime.paused;
  if (runtime.caption_job == job_id) runtime.caption_job.reset();
  if (paused && !interrupted && !runtime.paused_caption_job) runtime.paused_caption_job = std::string(job_id);
  core::runtime::clear_manual_grant_for(runtime, job_id);
  if (auto found = runtime.granted_jobs.find(std::string(job_id)); found != runtime.granted_jobs.end()) {
    runtime.granted_jobs.erase(found);
  }
  return paused;
}

}  // namespace tovu::app::scheduler::delivery::subtitle
