/*
 * Checks which conditions hold back speech and captions, and with what reason. Each table case
 * changes one fresh World, in which nothing holds, and compares the answers of hold_reason,
 * gate_for_source and caption_block_reason. The later tests change a single World step by step, so
 * each of their expectations rests on the changes made before it. Time is passed in as a Moment,
 * which keeps the results independent of the clock.
 */
#include "app/core/gates.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovu::app::core::gates {
namespace {

constexpr std::int64_t kNow = 1'800'000'000'000;

// The baseline for the cases: a present user, a normal job with text in the settings' output
// language, and noon as local time. A case therefore shows the effect of its own change alone.
struct World {
  Settings settings;
  Runtime runtime;
  Job job;
  Source source;
  // The local hour and minute are given apart from kNow: timed mutes are compared with the first
  // value, quiet hours with the second. Changing one does not move the other.
  Moment moment{kNow, {12, 0}};
  World() {
    runtime.presence.state = "present";
    runtime.presence.reason = "";
    job.id = "j1";
    job.kind = "event";
    job.text = "hello";
    job.output_language = settings.output_language;
    job.priority = "normal";
    // Must be an object, since the VIP test inserts its switch through as_object().
    source.config = json::Value::object();
  }
};

// In the three expectations nullopt means that nothing holds, while an empty string means held
// without a reason to show; the two must not be merged. The columns differ on purpose: mute, zero
// volume, meetings and the headphone rule stop speech but leave captions free, whereas absence, a
// locked screen and quiet hours stop both. A manual grant for the job opens only gate_for_source.
struct Case {
  const char* name;
  std::function<void(World&)> arrange;
  std::optional<std::string> hold;    // hold_reason, quiet hours counted
  std::optional<std::string> gate;    // gate_for_source
  std::optional<std::string> caption; // caption_block_reason
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"nothing holds", [](World&) {}, std::nullopt, std::nullopt, std::nullopt},
      {"away", [](World& w) { w.runtime.presence.state = "away"; w.runtime.presence.reason = "键鼠已空闲，等待你回来"; },
       "键鼠已空闲，等待你回来", "键鼠已空闲，等待你回来", "键鼠已空闲，等待你回来"},
      {"unknown presence with an empty reason still holds", [](World& w) { w.runtime.presence.state = "unknown"; },
       "", "", ""},
      {"screen locked while muted: the lock wins",
       [](World& w) { w.runtime.presence.locked = true; w.settings.muted = true; },
       "电脑已锁屏或休眠", "电脑已锁屏或休眠", "电脑已锁屏或休眠"},
      {"muted", [](World& w) { w.runtime.muted = true; }, "已静音，消息继续积累", "已静音，消息继续积累", std::nullopt},
      {"volume zero", [](World& w) { w.settings.speech.volume = 0.0f; }, "系统或播报音量已静音，等待恢复声音",
       "系统或播报音量已静音，等待恢复声音", std::nullopt},
      {"volume just above zero", [](World& w) { w.settings.speech.volume = 0.01f; }, std::nullopt, std::nullopt,
       std::nullopt},
      {"timed mute ending now does not hold", [](World& w) { w.settings.muted_until = kNow; }, std::nullopt,
       std::nullopt, std::nullopt},
      {"timed mute one millisecond ahead", [](World& w) { w.settings.muted_until = kNow + 1; },
       "已临时静音，消息继续积累", "已临时静音，消息继续积累", std::nullopt},
      {"quiet hours across midnight, before midnight",
       [](World& w) {
         // The start is later than the end, so the period wraps past midnight: 23:30 lies in it
         // because it is after 22:00, although it is also after 7:00.
         w.settings.quiet_schedule_enabled = true;
         w.settings.quiet_start = "22:00";
         // Written without a leading zero, unlike the other cases; both forms have to be accepted.
         w.settings.quiet_end = "7:00";
         w.moment.local = {23, 30};
       },
       "勿扰时段，消息继续积累", "勿扰时段，消息继续积累", "勿扰期间暂缓显示字幕"},
      {"quiet hours across midnight, after midnight",
       [](World& w) {
         w.settings.quiet_schedule_enabled = true;
         w.settings.quiet_start = "22:00";
         w.settings.quiet_end = "07:00";
         // The last minute that is still held; together with the next case it fixes the end as
         // exclusive.
         w.moment.local = {6, 59};
       },
       "勿扰时段，消息继续积累", "勿扰时段，消息继续积累", "勿扰期间暂缓显示字幕"},
      {"quiet hours over at their end",
       [](World& w) {
         w.settings.quiet_schedule_enabled = true;
         w.settings.quiet_start = "22:00";
         w.settings.quiet_end = "07:00";
         // At 07:00 exactly the period is over, just as a timed mute that ends at kNow no longer
         // holds.
         w.moment.local = {7, 0};
       },
       std::nullopt, std::nullopt, std::nullopt},
      {"meeting: microphone busy", [](World& w) { w.runtime.presence.microphone_busy = true; },
       "麦克风正在使用，会议保护中", "麦克风正在使用，会议保护中", std::nullopt},
      {"meeting: calendar busy without the guard switched on",
       [](World& w) { w.runtime.presence.calendar_busy = true; }, std::nullopt, std::nullopt, std::nullopt},
      {"meeting: calendar busy with the guard",
       [](World& w) {
         w.runtime.presence.calendar_busy = true;
         // The calendar counts only with this switch on; the case before has the same busy
         // calendar without it and is not held.
         w.settings.calendar_enabled = true;
       },
       "日历日程进行中，会议保护中", "日历日程进行中，会议保护中", std::nullopt},
      {"headphones required on the built-in speaker",
       [](World& w) {
         w.settings.require_headphones = true;
         w.runtime.presence.output_builtin_speaker = true;
       },
       "当前为本机外放扬声器，等待接入耳机后播报", "当前为本机外放扬声器，等待接入耳机后播报", std::nullopt},
      {"a replay waits for a manual go", [](World& w) { w.job.replay_of = "j0"; }, std::nullopt,
       "重播等待手动继续", "等待手动显示字幕"},
      {"a granted replay is still held", [](World& w) { w.job.replay_of = "j0"; w.runtime.granted_jobs = {"j1"}; },
       std::nullopt, "重播等待手动继续", std::nullopt},
      {"the manual grant passes a held presence",
       [](World& w) { w.runtime.presence.state = "away"; w.runtime.manual_grant = "j1"; }, "", std::nullopt, ""},
      {"a speak job in another language", [](World& w) { w.job.kind = "speak"; w.job.output_language = "other"; },
       std::nullopt, "摘要语言或整理状态已改变，等待重新整理", std::nullopt},
      {"a speak job without a language", [](World& w) { w.job.kind = "speak"; w.job.output_language = ""; },
       std::nullopt, std::nullopt, std::nullopt},
      {"a blank mail review", [](World& w) { w.job.kind = "mail_review"; w.job.text = "   "; }, std::nullopt,
       "旧汇总过长，请重新检查范围并整理", std::nullopt},
      {"a mail review of 1,201 characters",
       [](World& w) { w.job.kind = "mail_review"; w.job.text = std::string(1201, 'a'); }, std::nullopt,
       "旧汇总过长，请重新检查范围并整理", std::nullopt},
      {"caption mode only", [](World& w) { w.settings.caption_mode = "only"; }, std::nullopt, "仅通过字幕显示",
       std::nullopt},
      {"stopping", [](World& w) { w.runtime.stopping = true; }, std::nullopt, "后台正在停止", "电脑已锁屏或休眠"},
  };
  return table;
}

TEST(DeliveryGates, EachConditionHoldsWithItsReason) {
  for (const Case& c : cases()) {
    // Built anew for each case, so no change leaks into the next one.
    World w;
    c.arrange(w);
    EXPECT_EQ(hold_reason(w.settings, w.runtime, false, w.moment), c.hold) << c.name;
    EXPECT_EQ(gate_for_source(w.settings, w.runtime, w.job, w.source, w.moment), c.gate) << c.name;
    EXPECT_EQ(caption_block_reason(w.settings, w.runtime, w.job, w.moment), c.caption) << c.name;
  }
}

// The bypass needs the urgent priority and the source's own switch, and it lifts quiet hours only.
TEST(DeliveryGates, AnUrgentVipJobPassesQuietHoursButNotMute) {
  World w;
  w.settings.quiet_schedule_enabled = true;
  w.settings.quiet_start = "22:00";
  w.settings.quiet_end = "07:00";
  w.moment.local = {23, 0};
  w.job.priority = "urgent";
  w.source.config.as_object()->insert_or_assign("vip_bypass_quiet", true);
  // hold_reason sees neither job nor source, so it still reports quiet hours here while
  // gate_for_source lets this job through.
  EXPECT_EQ(hold_reason(w.settings, w.runtime, false, w.moment), "勿扰时段，消息继续积累");
  EXPECT_EQ(gate_for_source(w.settings, w.runtime, w.job, w.source, w.moment), std::nullopt);
  EXPECT_TRUE(job_bypasses_backlog(w.settings, w.runtime, w.job, w.source, true, w.moment));
  w.runtime.muted = true;
  EXPECT_FALSE(job_bypasses_backlog(w.settings, w.runtime, w.job, w.source, true, w.moment));
  // The text "true" is no switch.
  w.runtime.muted = false;
  // Only a JSON boolean turns the bypass on; with a string in its place the quiet hours hold the
  // same urgent job again.
  w.source.config.as_object()->insert_or_assign("vip_bypass_quiet", "true");
  EXPECT_EQ(gate_for_source(w.settings, w.runtime, w.job, w.source, w.moment), "勿扰时段，消息继续积累");
}

TEST(DeliveryGates, SubtitleFallbackNotices) {
  World w;
  EXPECT_EQ(subtitle_fallback_notice(w.settings, w.runtime, false, w.moment), std::nullopt);  // "always", not muted
  // The third argument alone brings the notice about voice balance or quota, with sound otherwise
  // on.
  EXPECT_EQ(subtitle_fallback_notice(w.settings, w.runtime, true, w.moment), "语音余额或额度不足，已切换为纯字幕显示");
  w.runtime.muted = true;
  EXPECT_EQ(subtitle_fallback_notice(w.settings, w.runtime, false, w.moment), "当前静音，已切换为纯字幕显示");
  // The mute from the step before is still set, so this also shows that caption mode "only" takes
  // precedence over the mute notice.
  w.settings.caption_mode = "only";
  EXPECT_EQ(subtitle_fallback_notice(w.settings, w.runtime, false, w.moment), "纯字幕模式");
  // Stopping silences every notice, even with the caption mode, the mute and the quota flag all
  // set.
  w.runtime.stopping = true;
  EXPECT_EQ(subtitle_fallback_notice(w.settings, w.runtime, true, w.moment), std::nullopt);
  EXPECT_FALSE(summary_bypasses_backlog(w.settings, w.runtime, w.job, w.source, true, w.moment));
  // Matches the id of the World's job. The runtime is still marked as stopping, and the grant lets
  // the summary past the backlog nevertheless.
  w.runtime.manual_grant = "j1";
  EXPECT_TRUE(summary_bypasses_backlog(w.settings, w.runtime, w.job, w.source, true, w.moment));
}

}  // namespace
}  // namespace tovu::app::core::gates
