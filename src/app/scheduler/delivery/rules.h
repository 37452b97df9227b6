// The small rules every delivery applies: the greeting put in front of the
// speech after the user's return, which jobs a source lets speak, whether
// audio made earlier may still be played, the settings a job is spoken with
// once it has begun, how long a caption stays, and the notice shown when
// the speech account has run out.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_RULES_H_
#define TOVU_APP_SCHEDULER_DELIVERY_RULES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/runtime_state.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"
#include "integrations/services/speech/provider.h"

namespace tovu::app::scheduler::delivery {

inline constexpr std::string_view kQuotaCaptionNotice = "语音余额或额度不足，已切换为纯字幕显示";

// The greeting, a line feed and `text` when `welcome`; else `text`.
std::string speech_with_welcome(const domain::model::settings::Settings& settings, bool welcome,
                                std::string_view text);
// The greeting alone.
std::string welcome_greeting(const domain::model::settings::Settings& settings);

bool source_allows_speech(const domain::model::jobs::Source& source, std::string_view job_kind);

// Whether audio prepared under `prepared` and `prepared_fingerprint` may be
// played under `current`.
bool speech_cache_scope_matches(const domain::model::settings::Settings& prepared,
                                std::string_view prepared_fingerprint,
                                const integrations::services::speech::provider::ResolvedSpeech& current);

// A job that began to be spoken is spoken to its end in the language it
// began in, whatever language the settings changed to meanwhile: what is
// spoken next follows the new language. The settings for the job: none
// when `settings` speak its language (or it has none), else a copy in the
// job's output language with that language's voice.
std::optional<domain::model::settings::Settings> settings_in_its_language(
    const domain::model::settings::Settings& settings, const domain::model::jobs::Job& job);
// Whether the job waits in line for the next part of the speech it began.
bool between_parts(const domain::model::jobs::Job& job);

// The recorded message, or the standard notice.
std::string quota_notice(const std::optional<std::string>& recorded);

}  // namespace tovu::app::scheduler::delivery

namespace tovu::app::scheduler::delivery::subtitle {

// 3000 ms plus 75 ms ("en") or 180 ms per character, within 4500..12000.
std::uint64_t subtitle_duration_ms(std::string_view language, std::string_view text);

// What the runtime forgets when the job's caption ends (the caller holds
// the runtime lock): the caption job when it is this job; the manual grant
// and the granted entry of this job. A caption that ended on its own while
// paused by hand, with no paused caption recorded, is recorded as the
// paused caption. Answers the manual-pause flag as it was.
bool release_subtitle_runtime(core::runtime::Runtime& runtime, std::string_view job_id, bool interrupted);

}  // namespace tovu::app::scheduler::delivery::subtitle

#endif  // TOVU_APP_SCHEDULER_DELIVERY_RULES_H_
