// The start of one spoken part of a job the delivery pass chose: the job's
// text split into parts under its speech key, its progress planned (a
// welcome part first after the user's return), the job claimed, the part's
// audio taken from the cache, from a prefetch in flight or synthesised,
// then prepared and resumed on the player once the last checks pass (the
// job, its policy and source read again; the lock and the output mute from
// the pass's native snapshot), with the next part fetched ahead. The system
// voice's part plays from its first block of samples on, while the rest is
// made; its whole audio is cached (and counted) after the start, and a
// start given up on the way stores nothing of it. Speech that cannot be made falls back to a
// caption, goes back to the queue with a reason, or fails the job. A job
// another action changes between the last checks and its mark as playing
// is lost to that action, not failed: it goes back to the queue.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_SPEAK_H_
#define TOVU_APP_SCHEDULER_DELIVERY_SPEAK_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::integrations::services::speech::system {
class SystemVoice;
}

namespace tovu::app::scheduler::delivery {

inline constexpr std::string_view kSystemVoiceCaption = "系统语音不可用，已切换为字幕";
inline constexpr std::string_view kSpeechScopeChanged = "语音设置或凭据已更新，等待重新准备";
inline constexpr std::string_view kSpeechAccountChanged = "语音凭据已更新，等待重新合成";
inline constexpr std::string_view kContentChanged = "播报内容已更新，等待重新准备";
inline constexpr std::string_view kOutputMuted = "系统或播报音量已静音，等待恢复声音";
inline constexpr std::string_view kScreenLocked = "电脑已锁屏或休眠";

// Shows the job as a caption with the notice; true when it was delivered.
using ShowCaption =
    std::function<boost::asio::awaitable<Result<bool>>(core::Core&, domain::model::jobs::Job, std::string notice)>;

// Runs once the last checks before the start have passed, just before the
// job is marked playing (tests pause the pass there); none in the service.
using BeforeStart = std::function<boost::asio::awaitable<void>(const std::string& job_id)>;
// The system voice that speaks, when not the registry's (tests).
using SystemVoiceRef = std::shared_ptr<const integrations::services::speech::system::SystemVoice>;

// What the start of a part tells the pass.
enum class PartOutcome {
  worked,          // a part started, or the job was handed on (caption, failure, interruption)
  next_candidate,  // nothing was started for this job
};

// The speech key: token_hash of the compact JSON array [the speech settings
// (provider, original_endpoint, base_url, model, voice_id, speed, volume in
// that order), the text, the output language, the account fingerprint].
std::string speech_key(const domain::model::settings::Settings& settings, std::string_view text,
                       std::string_view fingerprint);

// `revision` is the runtime revision under which the pass's gates let the
// job go; the part starts only while it holds. Once the job is claimed, a
// start that fails before its audio plays lets the player go again (the
// job back in line, as when the last checks fail), so no job is left
// "synthesizing" with nobody delivering it; the failure is still answered.
boost::asio::awaitable<Result<PartOutcome>> start_part(std::shared_ptr<core::Core> core,
                                                       const domain::model::settings::Settings& settings,
                                                       const domain::model::jobs::Source& source,
                                                       std::string fingerprint, domain::model::jobs::Job job,
                                                       std::uint64_t revision, const json::Value& snapshot,
                                                       const ShowCaption& show_caption,
                                                       const BeforeStart& before_start = {},
                                                       const SystemVoiceRef& voice = {});

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_SPEAK_H_
