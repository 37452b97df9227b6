// The job actions that make a job audible because the user asked: "play"
// and "replay" (speak a waiting job now, let an unfinished one go on, or
// speak a finished one again as a replay) and "play_original" (the event's
// original text as a new item, a word for a code in place of each
// verification code of its messages). Each ends by giving one job the manual
// grant. Part of the job actions (job_action.h), which load the job and
// refuse deleted jobs and briefing members first.
#ifndef TOVU_APP_CORE_PLAYBACK_MANUAL_PLAY_H_
#define TOVU_APP_CORE_PLAYBACK_MANUAL_PLAY_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core
namespace tovu::app::core::runtime {
struct Runtime;
}  // namespace tovu::app::core::runtime

namespace tovu::app::core::playback {

inline constexpr std::size_t kOriginalBudgetChars = 10'000;

// The refusals while another job plays: of a job let go on or put back in
// line, of a finished job spoken again, and of "play_original"; and of
// "play" of the job that is being heard (playing, not paused).
inline constexpr std::string_view kOtherPlaying = "已有内容正在播放，请先暂停或结束";
inline constexpr std::string_view kThisPlaying = "这条消息正在播放";
inline constexpr std::string_view kStopBeforeReplay = "请先结束当前播放再重播";
inline constexpr std::string_view kStopFirst = "请先结束当前播放";

// The words of a refusal of "play", "replay" or "play_original" that tells
// the user what to do first (unlock the computer, choose the original from
// its message, ...), when `failure` is one; a store's text is none.
std::optional<std::string_view> refusal_words(std::string_view failure);

// Whether the job action's after-action step follows: not after a replay
// that made a new job.
enum class Followup { after_action, done };

// "play" or "replay" of the loaded job.
boost::asio::awaitable<Result<Followup>> play(Core& core, domain::model::jobs::Job job, std::string_view action);
// "play_original" of the loaded job.
boost::asio::awaitable<Result<void>> play_original(Core& core, domain::model::jobs::Job job);

// The manual grant for the job (the caller holds the runtime lock): the
// job plays next; the paused caption and the pause go.
void grant(runtime::Runtime& runtime, const std::string& job_id);

// What "play_original" reads out of an original, as a listener hears it:
// its HTML entities as the characters they stand for ("&middot;" as "·"),
// each link by its words alone ("[Help](<https://…>)" as "Help"), a mail's
// "发件人：" sender line by the sender's name without the address (in
// English beginning "From: "), and each of `codes` in any form said as "the
// code" in English ("en"), "验证码" otherwise.
std::string spoken_original(std::string_view original, const std::vector<std::string>& codes,
                            std::string_view language);

// Not handled, not ended, and a briefing, without text yet, or with spoken
// parts left.
bool has_unspoken_rest(const domain::model::jobs::Job& job);

}  // namespace tovu::app::core::playback

#endif  // TOVU_APP_CORE_PLAYBACK_MANUAL_PLAY_H_
