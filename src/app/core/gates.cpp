#include "app/core/gates.h"

#include <ctime>

#include "domain/model/clock.h"
#include "domain/spoken/length.h"
#include "storage/config/quiet_hours.h"

namespace tovu::app::core::gates {

Moment Moment::current() {
  Moment moment;
  moment.now_ms = domain::model::now_ms();
  const time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) != nullptr) moment.local = {local.tm_hour, local.tm_min};
  return moment;
}

namespace {

bool timed_mute(const Settings& settings, const Moment& moment) {
  return settings.muted_until && moment.now_ms < *settings.muted_until;
}

bool silent_output(const Settings& settings, const Runtime& runtime) {
  return runtime.presence.output_muted || settings.speech.volume <= 0.0f;
}

bool effectively_muted(const Settings& settings, const Runtime& runtime, const Moment& moment) {
  return runtime.muted || settings.muted || timed_mute(settings, moment);
}

bool present(const Runtime& runtime) { return runtime.presence.state == "present"; }

bool quiet_now(const Settings& settings, const Moment& moment) {
  return storage::config::in_quiet_hours_at(settings, moment.local);
}

bool vip_bypass(const Job& job, const Source& source) {
  if (job.priority != "urgent" || !source.config.is_object()) return false;
  const auto* flag = source.config.find("vip_bypass_quiet");
  return flag != nullptr && flag->as_bool() == std::optional<bool>(true);
}

bool granted(const Runtime& runtime, const Job& job) { return runtime.granted_jobs.contains(job.id); }
bool manual(const Runtime& runtime, const Job& job) { return runtime.manual_grant == job.id; }

// Steps 1 to 5 of the hold: lock, silent output, mute, timed mute, pause.
Reason hold_first(const Settings& settings, const Runtime& runtime, const Moment& moment) {
  if (runtime.presence.locked) return "电脑已锁屏或休眠";
  if (silent_output(settings, runtime)) return "系统或播报音量已静音，等待恢复声音";
  if (runtime.muted || settings.muted) return "已静音，消息继续积累";
  if (timed_mute(settings, moment)) return "已临时静音，消息继续积累";
  if (runtime.paused) return "手动暂停";
  return std::nullopt;
}

// Steps 6 to 13: announcement, quiet hours, meetings, focus, headphones, presence.
Reason hold_rest(const Settings& settings, const Runtime& runtime, bool skip_quiet_hours, const Moment& moment) {
  const auto& presence = runtime.presence;
  if (!settings.presence_enabled) return "自动播报未开启，可手动播放";
  if (!skip_quiet_hours && quiet_now(settings, moment)) return "勿扰时段，消息继续积累";
  if (settings.pause_during_meetings && presence.microphone_busy) return "麦克风正在使用，会议保护中";
  if (settings.pause_during_camera && presence.camera_busy) return "摄像头正在被其他应用使用，会议保护中";
  if (settings.calendar_enabled && settings.calendar_meeting_guard && presence.calendar_busy) {
    return "日历日程进行中，会议保护中";
  }
  if (settings.respect_system_focus && presence.focus_active) return "系统专注模式已开启，消息继续积累";
  if (auto headphones = headphones_reason(settings, runtime)) return headphones;
  if (!present(runtime)) return presence.reason;
  return std::nullopt;
}

}  // namespace

bool audio_muted(const Settings& settings, const Runtime& runtime, const Moment& moment) {
  return effectively_muted(settings, runtime, moment) || silent_output(settings, runtime);
}

Reason hold_reason(const Settings& settings, const Runtime& runtime, bool skip_quiet_hours, const Moment& moment) {
  if (auto held = hold_first(settings, runtime, moment)) return held;
  return hold_rest(settings, runtime, skip_quiet_hours, moment);
}

Reason headphones_reason(const Settings& settings, const Runtime& runtime) {
  const auto& presence = runtime.presence;
  if (!settings.require_headphones) return std::nullopt;
  if (settings.output_device != "default" && !presence.output_device_available) {
    return "指定音频设备未连接，等待接入耳机后播报";
  }
  if (presence.output_builtin_speaker) return "当前为本机外放扬声器，等待接入耳机后播报";
  if (presence.output_speaker_unknown) return "无法确认当前音频输出是否为耳机，等待接入耳机后播报";
  return std::nullopt;
}

Reason gate_for_source(const Settings& settings, const Runtime& runtime, const Job& job, const Source& source,
                       const Moment& moment) {
  const bool vip = vip_bypass(job, source);
  if (runtime.stopping) return "后台正在停止";
  if (settings.caption_mode == "only" || job.caption_only) return "仅通过字幕显示";
  bool check_language = true;
  if (job.kind == "mail_review") {
    if (!domain::spoken::validate_length(job.text)) return "旧汇总过长，请重新检查范围并整理";
  } else if ((job.kind == "caption_test" || job.kind == "reminder" || job.kind == "speak") &&
             job.output_language.empty()) {
    check_language = false;
  }
  if (check_language && (job.output_language != settings.output_language ||
                         job.summary_mode == "original" || job.summary_mode == "fallback")) {
    return "摘要语言或整理状态已改变，等待重新整理";
  }
  if (auto held = hold_first(settings, runtime, moment)) return held;
  if (manual(runtime, job)) return std::nullopt;
  if (job.replay_of) return "重播等待手动继续";
  if (granted(runtime, job)) return std::nullopt;
  return hold_rest(settings, runtime, vip, moment);
}

Reason caption_block_reason(const Settings& settings, const Runtime& runtime, const Job& job,
                            const Moment& moment) {
  const auto& presence = runtime.presence;
  if (runtime.stopping || presence.locked) return "电脑已锁屏或休眠";
  if (runtime.paused) return "手动暂停";
  if (settings.caption_mode == "off") return "字幕已关闭，等待重新开启";
  if (quiet_now(settings, moment) || (settings.respect_system_focus && presence.focus_active)) {
    return "勿扰期间暂缓显示字幕";
  }
  if (!present(runtime)) return presence.reason;
  if (job.kind == "caption_test" || manual(runtime, job) || granted(runtime, job) ||
      (settings.presence_enabled && !job.replay_of)) {
    return std::nullopt;
  }
  return "等待手动显示字幕";
}

Reason subtitle_fallback_notice(const Settings& settings, const Runtime& runtime, bool quota_exhausted,
                                const Moment& moment) {
  const auto& presence = runtime.presence;
  if (settings.caption_mode == "off" || runtime.stopping || presence.locked || runtime.paused ||
      !settings.presence_enabled || quiet_now(settings, moment) ||
      (settings.respect_system_focus && presence.focus_active) || !present(runtime)) {
    return std::nullopt;
  }
  if (quota_exhausted) return "语音余额或额度不足，已切换为纯字幕显示";
  const bool muted = effectively_muted(settings, runtime, moment) || silent_output(settings, runtime);
  if (settings.caption_mode == "only") return "纯字幕模式";
  if (settings.caption_mode == "always") {
    if (muted) return "当前静音，已切换为纯字幕显示";
    return std::nullopt;
  }
  if (settings.caption_mode == "when_muted_or_unavailable") {
    if (muted || (settings.pause_during_meetings && presence.microphone_busy) ||
        (settings.pause_during_camera && presence.camera_busy) ||
        (settings.calendar_enabled && settings.calendar_meeting_guard && presence.calendar_busy) ||
        headphones_reason(settings, runtime)) {
      return "当前静音或处于防打扰保护，已切换为纯字幕显示";
    }
  }
  return std::nullopt;
}

bool job_bypasses_backlog(const Settings& settings, const Runtime& runtime, const Job& job, const Source& source,
                          bool consider_fallback, const Moment& moment) {
  if (manual(runtime, job)) return true;
  if (consider_fallback) {
    const bool blocked = runtime.tts_billing_blocked.has_value();
    if (subtitle_fallback_notice(settings, runtime, blocked, moment)) {
      if (blocked) return true;
      if (gate_for_source(settings, runtime, job, source, moment)) return true;
    }
  }
  if (vip_bypass(job, source)) {
    if (!hold_reason(settings, runtime, false, moment)) return false;
    return !gate_for_source(settings, runtime, job, source, moment);
  }
  return false;
}

bool summary_bypasses_backlog(const Settings& settings, const Runtime& runtime, const Job& job,
                              const Source& source, bool consider_fallback, const Moment& moment) {
  if (manual(runtime, job)) return true;
  if (runtime.stopping) return false;
  if (consider_fallback &&
      subtitle_fallback_notice(settings, runtime, runtime.tts_billing_blocked.has_value(), moment)) {
    return true;
  }
  if (vip_bypass(job, source)) {
    if (!hold_reason(settings, runtime, false, moment)) return false;
    return !hold_reason(settings, runtime, true, moment);
  }
  return false;
}

}  // namespace tovu::app::core::gates
