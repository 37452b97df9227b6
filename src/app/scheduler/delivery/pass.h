// One delivery pass: the decision core of the output path. It turns due
// reminder plans into jobs, lifts an expired timed mute, ends a stale
// check-and-speak run, tracks whether the user can be reached (marking the
// return backlog when they no longer can, building the return briefing
// when they are back), then supervises the job that plays or picks the
// next ready job its gates allow and speaks or captions it; every ready
// job it holds back gets the reason as its wait reason.
//
//   auto worked = co_await delivery::run(core, hooks);
#ifndef TOVU_APP_SCHEDULER_DELIVERY_PASS_H_
#define TOVU_APP_SCHEDULER_DELIVERY_PASS_H_

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string_view>

#include "app/scheduler/delivery/speak.h"
#include "base/error.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {
class PassReads;
}

namespace tovu::app::scheduler::delivery {

inline constexpr std::string_view kRefreshTimedOut = "刷新超时，后台会继续重试";
inline constexpr std::string_view kNoSummaryHold = "未启用 AI 整理；消息已保留，不自动播报原文";
inline constexpr std::string_view kSenderOnlyHold = "此应用仅播报发件人，正文播报已停止";
inline constexpr std::string_view kCaptionOnlyNotice = "纯字幕模式";
inline constexpr std::string_view kCaptionUnavailable = "桌面字幕暂不可用，等待重试";
inline constexpr std::string_view kNothingToSay = "没有可播报文本";

struct PassHooks {
  // Caption delivery in place of subtitle::show (tests).
  ShowCaption show_caption;
  // Runs just before a job whose checks passed is marked playing (tests).
  BeforeStart before_start;
  // The system voice in place of the registry's (tests).
  SystemVoiceRef system_voice;
  // Runs after each window of the return briefing a pass builds (tests
  // bring a new item then); none in the service.
  std::function<boost::asio::awaitable<void>(core::Core&)> after_briefing_window;
};

// True when the pass acted (supervised, started a part or a caption, or
// handed a job on); false when a caption is pending or nothing was to do
// (unless a reminder job was made or a timed mute lifted).
boost::asio::awaitable<Result<bool>> run(std::shared_ptr<core::Core> core, const PassHooks& hooks = {});
// The same, reusing the store answers the previous pass kept in `reads`
// (pass_reads.h) while nobody wrote the store since.
boost::asio::awaitable<Result<bool>> run(std::shared_ptr<core::Core> core, const PassHooks& hooks, PassReads& reads);

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_PASS_H_
