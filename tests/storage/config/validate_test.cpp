/*
 * Tests the settings rules one by one at the edges of what they accept. Each table row edits a
 * default Settings, and the outcome is either "ok" or the message of the first rule that fails.
 * Rows are grouped by rule number, usually with the last accepted value beside the first refused
 * one. Messages are compared in full, so a change of wording has to be made here as well. The
 * default document must pass, because the rows build on it.
 */
#include "storage/config/validate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tovu::storage::config {
namespace {

using domain::model::settings::Settings;

// NaN compares false with every number, so a check written as "below the minimum or above the
// maximum" would let it through. The rows using it require a refusal.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Gives success and failure one form, so a row needs a single expected string. Only one message
// comes back, even when several fields are wrong.
std::string outcome(const Settings& settings) {
  auto checked = validate(settings);
  return checked ? "ok" : checked.error().message;
}

// `count` characters of three bytes each.
std::string han(std::size_t count) {
  // Tells limits in characters from limits in bytes: 40 of these take 120 bytes and are still
  // accepted as a salutation, while 41 are refused.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "字";
  return text;
}

// The entries are all the same, which is accepted: only their number and form matter to the
// dictionary rows.
std::vector<std::string> tones(std::size_t count) { return std::vector<std::string>(count, "a/b"); }

// As with the tones, repeated rules are accepted. The members are word, reading and scope; the
// scopes accepted in the rows are "all", "en" and "zh".
std::vector<domain::model::speech::PronunciationRule> rules(std::size_t count) {
  return std::vector<domain::model::speech::PronunciationRule>(count, {"word", "reading", "all"});
}

// One edit and its expected outcome. Rule and what appear only in the failure text, so a wrong
// number there does not change the result; 0 marks the row that spans several rules.
struct Case {
  int rule;
  std::string what;
  // Runs on fresh default settings. Some edits capture a local string by reference, so the table
  // must not outlive the test body.
  std::function<void(Settings&)> edit;
  std::string expected;  // "ok" or the message
};

// The ground for the table below: if the defaults failed, rows expecting "ok" would fail for
// reasons unrelated to their edits.
TEST(ValidateSettings, TheDefaultDocumentPasses) { EXPECT_EQ(outcome(Settings{}), "ok"); }

TEST(ValidateSettings, EachRuleAtItsEdges) {
  // Given both for a project id of the wrong form and for two rules with the same project.
  const std::string agents = "Invalid agent project preferences";
  // Both ends are included: 4096 and 262144 pass, 4095 and 262145 do not.
  const std::string context = "模型上下文预算须为4096至262144 tokens";
  const std::string salutation = "称呼最多 40 个字符，不能包含换行或控制字符";
  // The host must be one of these two addresses as written; "localhost" is refused. One message
  // covers host and port.
  const std::string server = "接口地址必须为 127.0.0.1 或 0.0.0.0，端口须大于零";
  // Used for the general speech values and for the language profiles, so rules 12 and 13 can be
  // told apart only by the row.
  const std::string ranges = "语速范围为 0.5–2，声调 −12–12，音量 0–1";
  // Profiles may exist for zh and en only. Having none at all is accepted for rule 13.
  const std::string language = "声音配置语言无效";
  // Shared by two rules with different limits: 256 bytes for a voice in the speech profiles, 128
  // bytes in the OpenAI ones. Control characters such as 0x7F are refused as well.
  const std::string voice = "音色标识无效";
  const std::string meeting = "会前提醒提前时间仅支持关闭、5、10 或 15 分钟";
  // One message for three fields: retention up to 365 days, merge window up to 60 seconds, idle
  // time from 15 to 3600 seconds.
  const std::string times = "保留天数或检测时间超出允许范围";
  // Shortcuts are compared as exact text. Setting one equal to another is refused, yet the same
  // keys in lower case pass as different.
  const std::string shortcut = "全局热键不能使用同一个组合键";
  // The id must be there, stay within 512 bytes and hold no control character such as a line feed.
  const std::string camera = "摄像头设备标识无效";
  // Shared by the tone entries and the rules. A tone splits at its first slash, so "a/b/c" has the
  // reading "b/c"; for the same reason a rule may have a slash in its reading but not in its word.
  // The limit of 512 bytes includes the slash: 1 for the word, 1 for the separator and 510 for the
  // reading. The ideographic space U+3000 counts as blank.
  const std::string dictionary = "发音词典最多 100 条，每条使用 原词/读法 格式，且不能包含换行";
  // Wider than the range of 0.5 to 2 for the other speeds, so 0.25 and 4 are fine here and wrong
  // there.
  const std::string openai_speed = "OpenAI TTS 语速范围为 0.25–4.0";
  const std::string not_url = "服务地址不是有效 URL";
  const std::string not_web = "服务地址须使用 HTTP 或 HTTPS";
  // The fallback address has its own two messages. Unlike the main addresses it may be blank, and
  // blanks around it are ignored.
  const std::string fallback_not_url = "回退模型服务地址不是有效 URL";
  const std::string fallback_not_web = "回退模型服务地址须使用 HTTP 或 HTTPS";
  // Hours and minutes may have one or two digits, so "7:05" and "8:0" pass. Three digits, seconds,
  // a leading blank, hour 24 and minute 60 are refused.
  const std::string quiet = "勿扰时间须使用 HH:MM";
  // A project id of 64 characters that the agent rules accept; "abc" in a later row is too short.
  const std::string id(64, 'a');

  // Fixed words are matched with their case: "Standard" and "Dark" are refused. Lengths are in
  // bytes unless the row says characters.
  const Case cases[] = {
      {1, "a valid project rule", [&](Settings& s) { s.agents.rules.push_back({id, "", {}}); }, "ok"},
      {1, "a repeated project", [&](Settings& s) { s.agents.rules.assign(2, {id, "", {}}); }, agents},
      {1, "a short project id", [](Settings& s) { s.agents.rules.push_back({"abc", "", {}}); }, agents},
      {2, "4096 tokens", [](Settings& s) { s.summary.context_tokens = 4096; }, "ok"},
      {2, "262144 tokens", [](Settings& s) { s.summary.context_tokens = 262144; }, "ok"},
      {2, "4095 tokens", [](Settings& s) { s.summary.context_tokens = 4095; }, context},
      {2, "262145 tokens", [](Settings& s) { s.summary.context_tokens = 262145; }, context},
      {3, "detailed", [](Settings& s) { s.summary.style = "detailed"; }, "ok"},
      {3, "another case", [](Settings& s) { s.summary.style = "Standard"; }, "摘要风格无效"},
      {4, "200 bytes", [](Settings& s) { s.summary.fallback_model = std::string(200, 'm'); }, "ok"},
      {4, "201 bytes", [](Settings& s) { s.summary.fallback_model = std::string(201, 'm'); },
       "回退模型标识无效"},
      {4, "a tab", [](Settings& s) { s.summary.fallback_model = "gpt\t4"; }, "回退模型标识无效"},
      {5, "en", [](Settings& s) { s.output_language = "en"; }, "ok"},
      {5, "fr", [](Settings& s) { s.output_language = "fr"; }, "摘要与播报语言无效"},
      {6, "dark", [](Settings& s) { s.theme = "dark"; }, "ok"},
      {6, "Dark", [](Settings& s) { s.theme = "Dark"; }, "外观设置无效"},
      {7, "40 characters", [](Settings& s) { s.salutation = han(40); }, "ok"},
      {7, "empty", [](Settings& s) { s.salutation.clear(); }, "ok"},
      {7, "41 characters", [](Settings& s) { s.salutation = han(41); }, salutation},
      {7, "a line break", [](Settings& s) { s.salutation = "先\n生"; }, salutation},
      {8, "every address", [](Settings& s) { s.server.host = "0.0.0.0"; }, "ok"},
      {8, "port 65535", [](Settings& s) { s.server.port = 65535; }, "ok"},
      {8, "localhost", [](Settings& s) { s.server.host = "localhost"; }, server},
      {8, "port 0", [](Settings& s) { s.server.port = 0; }, server},
      {9, "system", [](Settings& s) { s.speech.provider = "system"; }, "ok"},
      {9, "openai", [](Settings& s) { s.speech.provider = "openai"; }, "ok"},
      {9, "a credential slot", [](Settings& s) { s.speech.provider = "tts_openai"; }, "不支持的语音服务商"},
      {9, "the display name", [](Settings& s) { s.speech.provider = "MiniMax"; }, "不支持的语音服务商"},
      {10, "blank", [](Settings& s) { s.calendar_ics_url = "  "; }, "ok"},
      {10, "webcal", [](Settings& s) { s.calendar_ics_url = "webcal://cal.example.com/a.ics"; }, "ok"},
      {10, "plain http", [](Settings& s) { s.calendar_ics_url = "http://cal.example.com/a.ics"; },
       "日历订阅链接仅支持 https:// 或 webcal://"},
      {11, "when muted", [](Settings& s) { s.caption_mode = "when_muted_or_unavailable"; }, "ok"},
      {11, "never", [](Settings& s) { s.caption_mode = "never"; }, "字幕显示模式无效"},
      {12, "slowest and lowest",
       [](Settings& s) {
         // The lower limits are included. The three can be set together because a pass proves them
         // all; the refused rows below change one field each, so the message can be traced to it.
         s.speech.speed = 0.5f;
         s.speech.pitch = -12;
         s.speech.volume = 0.0f;
       },
       "ok"},
      {12, "fastest and highest",
       [](Settings& s) {
         // The upper limits, also included; 1.01 as volume and 13 as pitch are refused.
         s.speech.speed = 2.0f;
         s.speech.pitch = 12;
         s.speech.volume = 1.0f;
       },
       "ok"},
      {12, "speed 0.49", [](Settings& s) { s.speech.speed = 0.49f; }, ranges},
      {12, "speed NaN", [](Settings& s) { s.speech.speed = kNan; }, ranges},
      {12, "speed infinite", [](Settings& s) { s.speech.speed = kInf; }, ranges},
      {12, "pitch 13", [](Settings& s) { s.speech.pitch = 13; }, ranges},
      {12, "volume 1.01", [](Settings& s) { s.speech.volume = 1.01f; }, ranges},
      {12, "volume NaN", [](Settings& s) { s.speech.volume = kNan; }, ranges},
      {13, "no profiles", [](Settings& s) { s.speech.profiles.clear(); }, "ok"},
      {13, "a third language", [](Settings& s) { s.speech.profiles["fr"] = {}; }, language},
      {13, "profile speed NaN", [](Settings& s) { s.speech.profiles["en"].speed = kNan; }, ranges},
      {13, "profile pitch -13", [](Settings& s) { s.speech.profiles["zh"].pitch = -13; }, ranges},
      {13, "voice of 256 bytes", [](Settings& s) { s.speech.profiles["zh"].voice_id = std::string(256, 'v'); },
       "ok"},
      {13, "voice of 257 bytes", [](Settings& s) { s.speech.profiles["zh"].voice_id = std::string(257, 'v'); },
       voice},
      {13, "voice with a control", [](Settings& s) { s.speech.profiles["en"].voice_id = "a\x7F"; }, voice},
      {13, "keys in ascending order",
       [](Settings& s) {
         // Gives the language message, not the voice message, only as long as "de" is checked
         // before "en". Walking the profiles in another order could change the answer.
         s.speech.profiles["de"] = {};                  // visited first
         s.speech.profiles["en"].voice_id = "a\x01";  // would fail later
       },
       language},
      {14, "off", [](Settings& s) { s.calendar_pre_meeting_minutes = 0; }, "ok"},
      {14, "15 minutes", [](Settings& s) { s.calendar_pre_meeting_minutes = 15; }, "ok"},
      {14, "1 minute", [](Settings& s) { s.calendar_pre_meeting_minutes = 1; }, meeting},
      {14, "20 minutes", [](Settings& s) { s.calendar_pre_meeting_minutes = 20; }, meeting},
      {15, "the upper limits",
       [](Settings& s) {
         // Each value sits exactly on its limit; one more in any of them is refused by the rows
         // below.
         s.retention_days = 365;
         s.merge_window_seconds = 60;
         s.idle_seconds = 3600;
       },
       "ok"},
      {15, "idle 15 seconds", [](Settings& s) { s.idle_seconds = 15; }, "ok"},
      {15, "unbounded presence times",
       [](Settings& s) {
         // These two fields have no upper limit here, so code that adds to them or converts them
         // must be ready for 2^64 - 1.
         s.identity_ttl_seconds = std::numeric_limits<std::uint64_t>::max();
         s.away_poll_seconds = std::numeric_limits<std::uint64_t>::max();
       },
       "ok"},
      {15, "366 days", [](Settings& s) { s.retention_days = 366; }, times},
      {15, "merge 61 seconds", [](Settings& s) { s.merge_window_seconds = 61; }, times},
      {15, "idle 14 seconds", [](Settings& s) { s.idle_seconds = 14; }, times},
      {15, "idle 3601 seconds", [](Settings& s) { s.idle_seconds = 3601; }, times},
      {15, "idle at the largest value", [](Settings& s) { s.idle_seconds = UINT64_MAX; }, times},
      {16, "unset shortcuts never collide",
       [](Settings& s) {
         // Three empty optionals compare equal, so the check has to skip unset shortcuts or this
         // row would be refused as a collision.
         s.shortcuts.check_and_speak.reset();
         s.shortcuts.toggle_mute.reset();
         s.shortcuts.replay_last.reset();
       },
       "ok"},
      {16, "letter case differs", [](Settings& s) { s.shortcuts.replay_last = "control+alt+shift+m"; }, "ok"},
      {16, "two the same", [](Settings& s) { s.shortcuts.replay_last = s.shortcuts.toggle_mute; }, shortcut},
      {16, "first and last the same", [](Settings& s) { s.shortcuts.replay_last = "Control+Alt+Shift+O"; },
       shortcut},
      {17, "512 bytes", [](Settings& s) { s.camera_device_id = std::string(512, 'c'); }, "ok"},
      {17, "empty", [](Settings& s) { s.camera_device_id.clear(); }, camera},
      {17, "513 bytes", [](Settings& s) { s.camera_device_id = std::string(513, 'c'); }, camera},
      {17, "a line feed", [](Settings& s) { s.camera_device_id = "cam\n"; }, camera},
      {18, "no entries", [](Settings& s) { s.speech.pronunciation_dict.tone.clear(); }, "ok"},
      {18, "100 entries", [](Settings& s) { s.speech.pronunciation_dict.tone = tones(100); }, "ok"},
      {18, "a second slash", [](Settings& s) { s.speech.pronunciation_dict.tone = {"a/b/c"}; }, "ok"},
      {18, "512 bytes", [](Settings& s) { s.speech.pronunciation_dict.tone = {"a/" + std::string(510, 'b')}; },
       "ok"},
      {18, "101 entries", [](Settings& s) { s.speech.pronunciation_dict.tone = tones(101); }, dictionary},
      {18, "513 bytes", [](Settings& s) { s.speech.pronunciation_dict.tone = {"a/" + std::string(511, 'b')}; },
       dictionary},
      {18, "no slash", [](Settings& s) { s.speech.pronunciation_dict.tone = {"ab"}; }, dictionary},
      {18, "blank word", [](Settings& s) { s.speech.pronunciation_dict.tone = {" /b"}; }, dictionary},
      {18, "blank reading", [](Settings& s) { s.speech.pronunciation_dict.tone = {"a/\u3000"}; }, dictionary},
      {18, "a line break", [](Settings& s) { s.speech.pronunciation_dict.tone = {"a\n/b"}; }, dictionary},
      {19, "100 rules", [](Settings& s) { s.speech.pronunciation_dict.rules = rules(100); }, "ok"},
      {19, "a slash in the reading",
       [](Settings& s) { s.speech.pronunciation_dict.rules = {{"word", "a/b", "en"}}; }, "ok"},
      {19, "512 bytes with the separator",
       [](Settings& s) { s.speech.pronunciation_dict.rules = {{"w", std::string(510, 'r'), "zh"}}; }, "ok"},
      {19, "101 rules", [](Settings& s) { s.speech.pronunciation_dict.rules = rules(101); }, dictionary},
      {19, "513 bytes with the separator",
       [](Settings& s) { s.speech.pronunciation_dict.rules = {{"w", std::string(511, 'r'), "zh"}}; },
       dictionary},
      {19, "another scope", [](Settings& s) { s.speech.pronunciation_dict.rules = {{"w", "r", "fr"}}; },
       dictionary},
      {19, "blank word", [](Settings& s) { s.speech.pronunciation_dict.rules = {{" ", "r", "all"}}; },
       dictionary},
      {19, "blank reading", [](Settings& s) { s.speech.pronunciation_dict.rules = {{"w", "", "all"}}; },
       dictionary},
      {19, "a slash in the word", [](Settings& s) { s.speech.pronunciation_dict.rules = {{"a/b", "r", "all"}}; },
       dictionary},
      {19, "a control in the reading",
       [](Settings& s) { s.speech.pronunciation_dict.rules = {{"w", "r\r", "all"}}; }, dictionary},
      {20, "speeds 0.25 and 4",
       [](Settings& s) {
         // Both ends of the OpenAI range are included, and 0.24 falls just below it.
         s.speech.openai.profiles["zh"].speed = 0.25f;
         s.speech.openai.profiles["en"].speed = 4.0f;
       },
       "ok"},
      {20, "voice of 128 bytes",
       [](Settings& s) { s.speech.openai.profiles["en"].voice_id = std::string(128, 'v'); }, "ok"},
      {20, "a third language", [](Settings& s) { s.speech.openai.profiles["ja"] = {}; }, language},
      {20, "speed 0.24", [](Settings& s) { s.speech.openai.profiles["zh"].speed = 0.24f; }, openai_speed},
      {20, "speed NaN", [](Settings& s) { s.speech.openai.profiles["zh"].speed = kNan; }, openai_speed},
      {20, "voice of 129 bytes",
       [](Settings& s) { s.speech.openai.profiles["en"].voice_id = std::string(129, 'v'); }, voice},
      {21, "500 characters", [](Settings& s) { s.speech.openai.instructions = han(500); }, "ok"},
      {21, "501 characters", [](Settings& s) { s.speech.openai.instructions = han(501); },
       "语音风格提示最多 500 个字符"},
      {22, "http with a port", [](Settings& s) { s.summary.base_url = "http://10.0.0.2:8000/v1"; }, "ok"},
      {22, "speech: not a URL", [](Settings& s) { s.speech.base_url = "api.minimaxi.com"; }, not_url},
      {22, "speech: ftp", [](Settings& s) { s.speech.base_url = "ftp://api.minimaxi.com"; }, not_web},
      {22, "openai: no host", [](Settings& s) { s.speech.openai.base_url = "mailto:a@example.com"; }, not_web},
      {22, "summary: empty", [](Settings& s) { s.summary.base_url.clear(); }, not_url},
      {22, "speech before openai",
       [](Settings& s) {
         // The two faults have different messages, which shows the order: the speech address is
         // checked first and gives the web message, whereas "nope" would give the URL message.
         s.speech.base_url = "ftp://x.example";
         s.speech.openai.base_url = "nope";
       },
       not_web},
      {23, "blank fallback", [](Settings& s) { s.summary.fallback_base_url = " \t"; }, "ok"},
      {23, "trimmed fallback", [](Settings& s) { s.summary.fallback_base_url = "\u3000https://gw.example/v1 "; },
       "ok"},
      {23, "fallback: not a URL", [](Settings& s) { s.summary.fallback_base_url = "gw.example"; },
       fallback_not_url},
      {23, "fallback: ws", [](Settings& s) { s.summary.fallback_base_url = "wss://gw.example"; },
       fallback_not_web},
      {24, "one-digit hour", [](Settings& s) { s.quiet_start = "7:05"; }, "ok"},
      {24, "one-digit minute", [](Settings& s) { s.quiet_end = "8:0"; }, "ok"},
      {24, "last minute of the day", [](Settings& s) { s.quiet_end = "23:59"; }, "ok"},
      {24, "hour 24", [](Settings& s) { s.quiet_start = "24:00"; }, quiet},
      {24, "minute 60", [](Settings& s) { s.quiet_end = "08:60"; }, quiet},
      {24, "with seconds", [](Settings& s) { s.quiet_start = "23:00:00"; }, quiet},
      {24, "a leading blank", [](Settings& s) { s.quiet_start = " 7:00"; }, quiet},
      {24, "three-digit hour", [](Settings& s) { s.quiet_start = "007:00"; }, quiet},
      {24, "empty", [](Settings& s) { s.quiet_end.clear(); }, quiet},
      {0, "the first failing rule answers",
       [](Settings& s) {
         // Breaks rules 24, 6 and 12 at once. Rule 6, the theme, has the lowest number and
         // answers, so the order of the checks is part of what callers see; moving a rule can
         // change which message appears.
         s.quiet_start = "late";
         s.theme = "neon";
         s.speech.speed = kNan;
       },
       "外观设置无效"},
  };
  for (const Case& c : cases) {
    // New on each pass, so no edit carries over into the next row.
    Settings settings;
    c.edit(settings);
    // Does not stop at a mismatch, so one run reports all failing rows by rule and description.
    EXPECT_EQ(outcome(settings), c.expected) << "rule " << c.rule << ": " << c.what;
  }
}

}  // namespace
}  // namespace tovu::storage::config
