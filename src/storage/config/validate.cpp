/*
 * Checks a complete settings object against the numbered rules and returns the first failure, so
 * the order of the rules decides which message a user sees when several are broken. validate runs
 * the sequence; the helpers each cover a group of neighbouring rules and return their own message.
 * The settings are only read: nothing is trimmed, clamped or normalised in place, so a value that
 * passes is kept exactly as given.
 */
#include "storage/config/validate.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/url.h"
#include "domain/calendar_ics/address.h"
#include "domain/model/speech/registered.h"
#include "storage/config/quiet_hours.h"

namespace tovu::storage::config {

namespace {

using domain::model::settings::Settings;

constexpr std::string_view kVoiceRanges = "语速范围为 0.5–2，声调 −12–12，音量 0–1";
constexpr std::string_view kProfileLanguage = "声音配置语言无效";
constexpr std::string_view kVoiceId = "音色标识无效";
constexpr std::string_view kPronunciation = "发音词典最多 100 条，每条使用 原词/读法 格式，且不能包含换行";
constexpr std::size_t kMaxPronunciationEntries = 100;
constexpr std::size_t kMaxPronunciationBytes = 512;

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view candidate : allowed) {
    if (value == candidate) return true;
  }
  return false;
}

// At most `max_bytes` of UTF-8 and no control character.
bool is_short_plain(std::string_view text, std::size_t max_bytes) {
  // The limit is in bytes, not characters: 200 bytes hold 66 Chinese characters of three bytes
  // each. Empty text passes, so a caller that needs a value must test for that itself.
  return text.size() <= max_bytes && !text::has_control(text);
}

// Comparisons that a NaN fails.
bool in_range(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

bool is_profile_language(std::string_view key) { return key == "zh" || key == "en"; }

// "word/reading" with text that is not blank on both sides of the first "/".
bool is_tone_entry(std::string_view entry) {
  if (!is_short_plain(entry, kMaxPronunciationBytes)) return false;
  // Only the first "/" separates, so "a/b/c" is the word "a" with the reading "b/c". "a/" and "/b"
  // fail because one side is blank.
  const std::size_t slash = entry.find('/');
  if (slash == std::string_view::npos) return false;
  return !text::trim(entry.substr(0, slash)).empty() && !text::trim(entry.substr(slash + 1)).empty();
}

bool is_pronunciation_rule(const domain::model::speech::PronunciationRule& rule) {
  // The word may not contain "/", since the first one would end it in the "word/reading" form; the
  // reading may. The extra 1 in the length counts that separator, which gives a rule the same
  // limit as a written entry: 500 + 11 + 1 = 512 bytes passes, 500 + 12 + 1 fails.
  return is_one_of(rule.scope, {"zh", "en", "all"}) && !text::trim(rule.word).empty() &&
         !text::trim(rule.pronunciation).empty() && rule.word.find('/') == std::string::npos &&
         !text::has_control(rule.word) && !text::has_control(rule.pronunciation) &&
         rule.word.size() + rule.pronunciation.size() + 1 <= kMaxPronunciationBytes;
}

// Why a service address is refused: it does not parse as a URL, or it is
// not http(s) with a host.
enum class UrlFault { none, unparsable, scheme };

UrlFault service_url_fault(std::string_view text) {
  auto parsed = url::parse(text);
  if (!parsed) return UrlFault::unparsable;
  const bool web = parsed->scheme == "http" || parsed->scheme == "https";
  if (!web || !parsed->host || parsed->host->empty()) return UrlFault::scheme;
  return UrlFault::none;
}

Result<void> check_summary(const Settings& settings) {
  const auto& summary = settings.summary;
  if (summary.context_tokens < 4096 || summary.context_tokens > 262144) {
    return fail("模型上下文预算须为4096至262144 tokens");
  }
  if (!is_one_of(summary.style, {"concise", "standard", "detailed"})) return fail("摘要风格无效");
  // An empty fallback model passes, which leaves the fallback optional.
  if (!is_short_plain(summary.fallback_model, 200)) return fail("回退模型标识无效");
  return {};
}

Result<void> check_speech_voice(const Settings& settings) {
  const auto& speech = settings.speech;
  // Speed and volume go through in_range because they can be NaN or infinite; pitch is compared
  // directly.
  if (!in_range(speech.speed, 0.5, 2.0) || speech.pitch < -12 || speech.pitch > 12 ||
      !in_range(speech.volume, 0.0, 1.0)) {
    return fail(std::string(kVoiceRanges));
  }
  // The remembered voices are held to the same speed and pitch ranges as the active one, but have
  // no volume check. An empty map passes, as does an empty voice identifier.
  for (const auto& [language, profile] : speech.profiles) {
    if (!is_profile_language(language)) return fail(std::string(kProfileLanguage));
    if (!in_range(profile.speed, 0.5, 2.0) || profile.pitch < -12 || profile.pitch > 12) {
      return fail(std::string(kVoiceRanges));
    }
    if (!is_short_plain(profile.voice_id, 256)) return fail(std::string(kVoiceId));
  }
  return {};
}

Result<void> check_times(const Settings& settings) {
  const std::uint32_t minutes = settings.calendar_pre_meeting_minutes;
  // Only these four steps are accepted, with 0 meaning that the reminder is off; 7 is refused
  // although it lies between two of them.
  if (minutes != 0 && minutes != 5 && minutes != 10 && minutes != 15) {
    return fail("会前提醒提前时间仅支持关闭、5、10 或 15 分钟");
  }
  // Retention and merge window have only an upper limit here, so 0 passes for both. The idle time
  // needs at least 15 seconds and at most 3600.
  if (settings.retention_days > 365 || settings.merge_window_seconds > 60 || settings.idle_seconds < 15 ||
      settings.idle_seconds > 3600) {
    return fail("保留天数或检测时间超出允许范围");
  }
  return {};
}

Result<void> check_shortcuts(const Settings& settings) {
  const auto& shortcuts = settings.shortcuts;
  // Pointers into the settings, so no strings are copied. A new shortcut has to be added here, and
  // the size raised, to take part in the duplicate check.
  const std::array<const std::optional<std::string>*, 5> combinations = {
      &shortcuts.check_and_speak, &shortcuts.toggle_mute, &shortcuts.toggle_pause, &shortcuts.skip_current,
      &shortcuts.replay_last};
  for (std::size_t i = 0; i < combinations.size(); ++i) {
    // Two unset shortcuts compare equal as optionals, so without this skip leaving two of them
    // empty would count as a conflict.
    if (!combinations[i]->has_value()) continue;
    // Starting after i compares each pair once and keeps a shortcut from clashing with itself.
    for (std::size_t j = i + 1; j < combinations.size(); ++j) {
      if (*combinations[j] == *combinations[i]) return fail("全局热键不能使用同一个组合键");
    }
  }
  return {};
}

Result<void> check_pronunciation(const Settings& settings) {
  const auto& dictionary = settings.speech.pronunciation_dict;
  // The count is tested before the entries are scanned, which bounds the work on an oversized
  // list. The limit holds for each list separately: 100 entries and 100 rules pass together.
  if (dictionary.tone.size() > kMaxPronunciationEntries) return fail(std::string(kPronunciation));
  for (const std::string& entry : dictionary.tone) {
    if (!is_tone_entry(entry)) return fail(std::string(kPronunciation));
  }
  if (dictionary.rules.size() > kMaxPronunciationEntries) return fail(std::string(kPronunciation));
  for (const auto& rule : dictionary.rules) {
    if (!is_pronunciation_rule(rule)) return fail(std::string(kPronunciation));
  }
  return {};
}

Result<void> check_openai(const Settings& settings) {
  const auto& openai = settings.speech.openai;
  for (const auto& [language, profile] : openai.profiles) {
    if (!is_profile_language(language)) return fail(std::string(kProfileLanguage));
    // OpenAI voices have a wider speed range than the profiles in check_speech_voice: 3.0 passes
    // here and fails there.
    if (!in_range(profile.speed, 0.25, 4.0)) return fail("OpenAI TTS 语速范围为 0.25–4.0");
    if (!is_short_plain(profile.voice_id, 128)) return fail(std::string(kVoiceId));
  }
  // Counted in Unicode scalars, so 500 Chinese characters pass although they take 1500 bytes.
  // Control characters are not tested, so the instructions may span several lines.
  if (text::scalar_count(openai.instructions) > 500) return fail("语音风格提示最多 500 个字符");
  return {};
}

Result<void> check_service_urls(const Settings& settings) {
  for (const std::string* base_url :
       {&settings.speech.base_url, &settings.speech.openai.base_url, &settings.summary.base_url}) {
    // The three addresses are parsed as written, without trimming, and the first faulty one ends
    // the check.
    switch (service_url_fault(*base_url)) {
      case UrlFault::unparsable:
        return fail("服务地址不是有效 URL");
      case UrlFault::scheme:
        return fail("服务地址须使用 HTTP 或 HTTPS");
      case UrlFault::none:
        break;
    }
  }
  // The fallback address is optional: blank text skips the check. It is trimmed before parsing, so
  // surrounding spaces do not make it invalid, but the stored text keeps them.
  const std::string_view fallback = text::trim(settings.summary.fallback_base_url);
  if (!fallback.empty()) {
    switch (service_url_fault(fallback)) {
      case UrlFault::unparsable:
        return fail("回退模型服务地址不是有效 URL");
      case UrlFault::scheme:
        return fail("回退模型服务地址须使用 HTTP 或 HTTPS");
      case UrlFault::none:
        break;
    }
  }
  return {};
}

}  // namespace

// The rules in their order; the numbers are the ones operators and tests
// refer to.
Result<void> validate(const Settings& settings) {
  // 1: agent preferences.
  if (auto checked = settings.agents.validate(); !checked) return checked;
  // 2 to 4: the summary section.
  if (auto checked = check_summary(settings); !checked) return checked;
  // 5 to 7: languages, appearance and salutation.
  if (!is_one_of(settings.output_language, {"zh", "en"})) return fail("摘要与播报语言无效");
  if (!is_one_of(settings.theme, {"dark", "light", "system"})) return fail("外观设置无效");
  // The length is in Unicode scalars, so 40 Chinese characters pass and 41 fail, whatever their
  // size in bytes.
  if (text::scalar_count(settings.salutation) > 40 || text::has_control(settings.salutation)) {
    return fail("称呼最多 40 个字符，不能包含换行或控制字符");
  }
  // 8: the local HTTP API listens on loopback or on every address.
  if (!is_one_of(settings.server.host, {"127.0.0.1", "0.0.0.0"}) || settings.server.port == 0) {
    return fail("接口地址必须为 127.0.0.1 或 0.0.0.0，端口须大于零");
  }
  // 9 and 10: speech provider and calendar subscription.
  if (!domain::model::speech::is_registered(settings.speech.provider)) {
    return fail("不支持的语音服务商");
  }
  // Only whether the address can be normalised matters here. The normalised form is dropped, and
  // the error text of the calendar code is passed on unchanged.
  if (auto address = domain::calendar_ics::normalize_ics_url(settings.calendar_ics_url); !address) {
    return fail(std::move(address.error()));
  }
  // 11: captions.
  if (!is_one_of(settings.caption_mode,
                 {"off", "only", "always", "billing_fallback_only", "when_muted_or_unavailable"})) {
    return fail("字幕显示模式无效");
  }
  // 12 and 13: the active voice and the remembered voices.
  if (auto checked = check_speech_voice(settings); !checked) return checked;
  // 14 and 15: calendar reminder, retention and detection times.
  if (auto checked = check_times(settings); !checked) return checked;
  // 16 and 17: shortcuts and camera.
  if (auto checked = check_shortcuts(settings); !checked) return checked;
  // Unlike the voice identifiers, this one may not be empty, and is_short_plain would accept empty
  // text, hence the separate test.
  if (settings.camera_device_id.empty() || !is_short_plain(settings.camera_device_id, 512)) {
    return fail("摄像头设备标识无效");
  }
  // 18 and 19: the pronunciation dictionary.
  if (auto checked = check_pronunciation(settings); !checked) return checked;
  // 20 and 21: the OpenAI voices and style instructions.
  if (auto checked = check_openai(settings); !checked) return checked;
  // 22 and 23: service addresses.
  if (auto checked = check_service_urls(settings); !checked) return checked;
  // 24: quiet hours.
  if (!parse_quiet_time(settings.quiet_start) || !parse_quiet_time(settings.quiet_end)) {
    // Both times must parse even while the schedule is switched off, so turning it on later cannot
    // meet an unreadable time. "7:05" is accepted as well as "07:05".
    return fail("勿扰时间须使用 HH:MM");
  }
  return {};
}

}  // namespace tovu::storage::config
