// The MiniMax provider's request body and the decoding of its answer.
#include "integrations/services/speech/minimax.h"

#include <gtest/gtest.h>

#include <string>

#include "base/digest.h"
#include "base/json/parse.h"
#include "integrations/services/speech/mp3_probe.h"
#include "support/audio_fixtures.h"

namespace tovu::integrations::services::speech::minimax {
namespace {

using provider::SpeechErrorKind;

// The whole body is compared as text, so key order and number format are part of the check. The
// language boost is "auto" for both zh and en, and this function keeps the leading space of the
// voice id.
TEST(MiniMaxPayload, DeclaredOrderAndPronunciationOnlyWhenAny) {
  domain::model::speech::SpeechSettings speech;
  speech.model = "speech-2.8-hd";
  speech.voice_id = " Chinese (Mandarin)_Gentleman";
  // Speed is written with at most two decimals, so 1.125 becomes 1.13, while a whole value keeps
  // one decimal: 2.0f becomes 2.0.
  speech.speed = 1.125f;
  speech.pitch = -12;
  speech.volume = 0.5f;  // never sent
  EXPECT_EQ(speech_payload(speech, "zh", "你好"),
            R"({"model":"speech-2.8-hd","text":"你好","stream":false,"output_format":"hex","language_boost":"auto",)"
            R"("voice_setting":{"voice_id":" Chinese (Mandarin)_Gentleman","speed":1.13,"vol":1,"pitch":-12},)"
            R"("audio_setting":{"sample_rate":32000,"bitrate":128000,"format":"mp3","channel":1},)"
            R"("pronunciation_dict":{"tone":["TOVU/Tovu"]}})");
  // The default settings already carry one pronunciation entry. Without entries the whole
  // pronunciation_dict key is left out, not sent as an empty list.
  speech.pronunciation_dict.tone.clear();
  speech.speed = 2.0f;
  speech.pitch = 3;
  EXPECT_EQ(speech_payload(speech, "en", "x"),
            R"({"model":"speech-2.8-hd","text":"x","stream":false,"output_format":"hex","language_boost":"auto",)"
            R"("voice_setting":{"voice_id":" Chinese (Mandarin)_Gentleman","speed":2.0,"vol":1,"pitch":3},)"
            R"("audio_setting":{"sample_rate":32000,"bitrate":128000,"format":"mp3","channel":1}})");
}

std::string hex_of(const std::vector<std::uint8_t>& bytes, bool upper = false) {
  std::string hex = digest::hex_lower(bytes);
  if (upper) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return hex;
}

// The arguments are pieces of JSON text, not values. The extra piece brings its own leading comma,
// so an empty one leaves the field out and the answer stays valid JSON.
std::string answer(std::string base_resp, std::string data, std::string extra = R"(,"extra_info":{"audio_format":"mp3"})") {
  return R"({"base_resp":)" + base_resp + R"(,"data":)" + data + extra + "}";
}

TEST(MiniMaxAnswer, DecodesHexMp3AndNamesEachFault) {
  const auto mp3 = testing::mp3_tone();
  // Stops here when the tone could not be made; otherwise every later case would fail with a
  // misleading decoding error.
  ASSERT_FALSE(mp3.empty()) << "libsndfile cannot write MP3";
  ASSERT_TRUE(opens_as_mp3(mp3));
  const std::string ok_status = R"({"status_code":0,"status_msg":"success"})";
  const std::string ok_data = R"({"status":2,"audio":")" + hex_of(mp3) + R"("})";

  auto decoded = decode_minimax_response(*json::parse(answer(ok_status, ok_data)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, mp3);
  // Hex digits may be in either case, and a missing extra_info is no fault: the format is refused
  // only when it is named and is not MP3.
  decoded = decode_minimax_response(*json::parse(answer(ok_status, R"({"status":2,"audio":")" + hex_of(mp3, true) + R"("})", "")));
  ASSERT_TRUE(decoded);  // upper-case digits, no extra_info
  EXPECT_EQ(*decoded, mp3);

  struct Case {
    std::string base_resp;
    std::string data;
    std::string extra;
    std::string message;
    SpeechErrorKind kind;
  };
  const std::string mp3_extra = R"(,"extra_info":{"audio_format":"mp3"})";
  // The rows follow the order of the checks: business status, completion, format, then the audio
  // itself. The status code must be an integer that fits, so 0.0 and 18446744073709551615 count as
  // missing. Quota is recognised by code (1008, 2056) or by the message in any letter case: 1004
  // is a quota fault with "Insufficient Balance" but an ordinary failure with "auth failed". A
  // format that is not a string is passed over, so the row with 3 reaches the empty audio check.
  const Case cases[] = {
      {R"({"status_code":0.0})", ok_data, mp3_extra, "MiniMax response is missing its business status", SpeechErrorKind::Transient},
      {R"({"status_msg":"ok"})", ok_data, mp3_extra, "MiniMax response is missing its business status", SpeechErrorKind::Transient},
      {R"({"status_code":18446744073709551615})", ok_data, mp3_extra, "MiniMax response is missing its business status", SpeechErrorKind::Transient},
      {R"({"status_code":1008,"status_msg":"whatever"})", ok_data, mp3_extra, "MiniMax 语音余额或额度不足（状态码 1008）", SpeechErrorKind::Quota},
      {R"({"status_code":2056})", ok_data, mp3_extra, "MiniMax 语音余额或额度不足（状态码 2056）", SpeechErrorKind::Quota},
      {R"({"status_code":1004,"status_msg":"Insufficient Balance"})", ok_data, mp3_extra, "MiniMax 语音余额或额度不足（状态码 1004）", SpeechErrorKind::Quota},
      {R"({"status_code":1002,"status_msg":"Quota exceeded"})", ok_data, mp3_extra, "MiniMax 语音余额或额度不足（状态码 1002）", SpeechErrorKind::Quota},
      {R"({"status_code":1004,"status_msg":"auth failed"})", ok_data, mp3_extra, "MiniMax synthesis failed (business status 1004)", SpeechErrorKind::Transient},
      {R"({"status_code":-1})", ok_data, mp3_extra, "MiniMax synthesis failed (business status -1)", SpeechErrorKind::Transient},
      {ok_status, R"({"status":1,"audio":"00"})", mp3_extra, "MiniMax did not return a completed non-streaming audio result", SpeechErrorKind::Transient},
      {ok_status, R"({"status":2.0,"audio":"00"})", mp3_extra, "MiniMax did not return a completed non-streaming audio result", SpeechErrorKind::Transient},
      {ok_status, ok_data, R"(,"extra_info":{"audio_format":"wav"})", "MiniMax returned a format other than the requested MP3", SpeechErrorKind::Permanent},
      {ok_status, R"({"status":2,"audio":""})", R"(,"extra_info":{"audio_format":3})", "MiniMax returned empty audio", SpeechErrorKind::Transient},
      {ok_status, R"({"status":2,"audio":7})", mp3_extra, "MiniMax returned empty audio", SpeechErrorKind::Transient},
      {ok_status, R"({"status":2,"audio":"abc"})", mp3_extra, "MiniMax returned malformed audio encoding", SpeechErrorKind::Transient},
      {ok_status, R"({"status":2,"audio":"zz"})", mp3_extra, "MiniMax returned malformed audio encoding", SpeechErrorKind::Transient},
      {ok_status, R"({"status":2,"audio":")" + hex_of({'{', '}'}) + R"("})", mp3_extra, "MiniMax returned invalid MP3 audio", SpeechErrorKind::Transient},
  };
  // Each row goes through the JSON parser first, so a row with broken JSON stops at the assertion
  // and is not counted as a decoder fault. The kind is checked beside the message, as the same
  // quota text must always carry the Quota kind and only the wrong format is permanent here.
  for (const Case& c : cases) {
    auto parsed = json::parse(answer(c.base_resp, c.data, c.extra));
    ASSERT_TRUE(parsed) << c.message;
    auto result = decode_minimax_response(*parsed);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().kind, c.kind) << c.message;
  }
  // Two digits over the limit keep the length even, and zeros are valid hex, so neither of the
  // encoding rules can be what refuses this audio. The size message, not the one for invalid MP3,
  // also shows that the limit is applied before the audio is examined.
  auto oversized = decode_minimax_response(*json::parse(answer(ok_status, R"({"status":2,"audio":")" + std::string(kMaxHexChars + 2, '0') + R"("})")));
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error().message, "MiniMax audio exceeded 20 MB");
}

}  // namespace
}  // namespace tovu::integrations::services::speech::minimax
