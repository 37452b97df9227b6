// The OpenAI-compatible provider's pure rules: target URL and key origin,
// request body, error classification.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "integrations/services/speech/openai.h"

namespace tovu::integrations::services::speech::openai {
namespace {

using provider::SpeechErrorKind;

// Pins down three pure functions with tables of literal inputs and expected outputs, so no server
// is needed. target_of folds either outcome of resolve_openai_target into one string, which lets
// addresses and refusal messages share a table. speech_settings fills the zh profile for the
// payload tests, which compare the complete JSON text, key order included. The error table feeds a
// status and a body to classify_openai_error and checks message and kind. The expected texts are
// exact, so rewording a message in the provider means changing it here too.
constexpr std::string_view kSpeechOrigin = "OpenAI TTS 服务地址已更换，请为新地址重新保存对应的 API Key";
constexpr std::string_view kSummaryOrigin = "AI 摘要服务地址已更换，请先在 AI 摘要中重新保存对应的 API Key";
constexpr std::string_view kHttps = "OpenAI TTS URL requires HTTPS, except for a local server";
constexpr std::string_view kCredentials = "OpenAI TTS URL cannot contain credentials or a fragment";

// The target URL, or the failure's message.
std::string target_of(std::string base_url, std::optional<std::string> origin = std::nullopt, bool reuse = false) {
  provider::Settings settings;
  settings.speech.openai.reuse_summary_credentials = reuse;
  // The flag also decides which settings block receives the address and origin. The other block
  // keeps its defaults, so a resolver that read the wrong one would not see the values under test.
  if (reuse) {
    settings.summary.base_url = std::move(base_url);
    settings.summary.credential_origin = std::move(origin);
  } else {
    settings.speech.openai.base_url = std::move(base_url);
    settings.speech.openai.credential_origin = std::move(origin);
  }
  auto target = resolve_openai_target(settings);
  if (!target) {
    // Checked inside the helper so that each refusal in the tables below is also held to
    // Permanent, without a kind column.
    EXPECT_EQ(target.error().kind, SpeechErrorKind::Permanent);
    return target.error().message;
  }
  // The slot names the stored key to use; it has to follow the same choice as the address, or one
  // service's key would go to the other's URL.
  EXPECT_EQ(target->credential_slot, reuse ? "summary" : "tts_openai");
  return target->url;
}

TEST(OpenAiTarget, NormalisesThePathToAudioSpeech) {
  struct Case {
    std::string base;
    std::string result;
  };
  const Case cases[] = {
      {"https://api.openai.com/v1", "https://api.openai.com/v1/audio/speech"},
      {"  https://api.openai.com/v1/chat/completions/ ", "https://api.openai.com/v1/audio/speech"},
      {"https://api.openai.com", "https://api.openai.com/v1/audio/speech"},
      {"https://api.openai.com/", "https://api.openai.com/v1/audio/speech"},
      {"https://gw.example/x/audio/speech//", "https://gw.example/x/audio/speech"},
      {"https://gw.example/proxy/openai", "https://gw.example/proxy/openai/audio/speech"},
      {"https://gw.example/v1?tenant=a", "https://gw.example/v1/audio/speech?tenant=a"},
      {"http://127.0.0.1:8000", "http://127.0.0.1:8000/v1/audio/speech"},
      {"http://localhost:9/v1", "http://localhost:9/v1/audio/speech"},
      {"http://[::1]:9/v1", "http://[::1]:9/v1/audio/speech"},
      {"not a url", "OpenAI TTS URL is invalid"},
      {"http://api.example.com/v1", std::string(kHttps)},
      {"http://10.0.0.2/v1", std::string(kHttps)},
      {"ftp://localhost/v1", std::string(kHttps)},
      {"https://user@api.example.com/v1", std::string(kCredentials)},
      {"https://:secret@api.example.com/v1", std::string(kCredentials)},
      {"https://api.example.com/v1#", std::string(kCredentials)},
  };
  for (const Case& c : cases) EXPECT_EQ(target_of(c.base), c.result) << c.base;
}

TEST(OpenAiTarget, KeyIsBoundToTheOriginItWasSavedFor) {
  // An origin is scheme, host and port without a path, so the key saved for the bare host still
  // matches the /v1 address.
  EXPECT_EQ(target_of("https://api.openai.com/v1", "https://api.openai.com"),
            "https://api.openai.com/v1/audio/speech");
  EXPECT_EQ(target_of("http://127.0.0.1:8000/v1", "http://127.0.0.1:8000"), "http://127.0.0.1:8000/v1/audio/speech");
  // No recorded origin (or a blank one): the configured address.
  EXPECT_EQ(target_of("https://other.example/v1", "  "), "https://other.example/v1/audio/speech");
  EXPECT_EQ(target_of("https://other.example/v1", "https://api.openai.com"), kSpeechOrigin);
  // The host is the same, but 8443 differs from the implied 443, and that alone makes it another
  // origin.
  EXPECT_EQ(target_of("https://api.openai.com:8443/v1", "https://api.openai.com"), kSpeechOrigin);
  // With reuse, the summary's own address and origin are compared, and the message points to the
  // summary settings instead.
  EXPECT_EQ(target_of("https://other.example/v1", "https://api.openai.com", true), kSummaryOrigin);
  EXPECT_EQ(target_of("https://api.openai.com/v1", "https://api.openai.com", true),
            "https://api.openai.com/v1/audio/speech");
}

// Fills the zh profile and leaves en at its defaults. The voice carries spaces on purpose: the
// payloads below must show it trimmed.
provider::Settings speech_settings(std::string model, float speed, std::string instructions = {}) {
  provider::Settings settings;
  settings.speech.openai.model = std::move(model);
  settings.speech.openai.instructions = std::move(instructions);
  settings.speech.openai.profiles["zh"] = {" coral ", speed};
  return settings;
}

TEST(OpenAiPayload, KeysInOrderSpeedRoundedInstructionsOnlyForMiniTts) {
  // 1.125 is exact in binary, so this is a true tie and must go up to 1.13; rounding half to even
  // would give 1.12. The instructions are dropped because tts-1 is not the mini-tts model.
  EXPECT_EQ(openai_speech_payload(speech_settings(" tts-1 ", 1.125f, "calm"), "zh", "你好"),
            R"({"model":"tts-1","input":"你好","voice":"coral","speed":1.13,"response_format":"mp3"})");
  // 1.005f is stored as slightly less than 1.005, so two decimals give 1.0 and not 1.01. The whole
  // number still keeps its ".0".
  EXPECT_EQ(openai_speech_payload(speech_settings("gpt-4o-mini-tts", 1.005f, " calm "), "zh", "hi"),
            R"({"model":"gpt-4o-mini-tts","input":"hi","voice":"coral","speed":1.0,"response_format":"mp3",)"
            R"("instructions":"calm"})");
  // Instructions of spaces alone are left out entirely, not sent as an empty string, and the quote
  // in the input is escaped.
  EXPECT_EQ(openai_speech_payload(speech_settings("gpt-4o-mini-tts", 4.0f, "  "), "zh", "a\"b"),
            R"({"model":"gpt-4o-mini-tts","input":"a\"b","voice":"coral","speed":4.0,"response_format":"mp3"})");
  // The English profile is the default onyx at 1.0.
  EXPECT_EQ(openai_speech_payload(speech_settings("tts-1", 2.0f), "en", "x"),
            R"({"model":"tts-1","input":"x","voice":"onyx","speed":1.0,"response_format":"mp3"})");
}

TEST(OpenAiErrors, StatusAndBodyChooseKindAndMessage) {
  struct Case {
    std::uint16_t status;
    std::string body;
    std::string message;
    SpeechErrorKind kind;
  };
  // A quota code in the body outranks the status: 400, 403 and 429 all turn into Quota with it.
  // The code is matched regardless of case (Billing_Not_Active), and error.type is consulted too.
  // A code that is a number, such as 42, is not an error in itself; the 429 then decides. Bodies
  // that are not JSON ("x", "<html>") fall back to the status, where 408, 429 and 5xx are
  // Transient, 402 is Quota and the rest here are Permanent.
  const Case cases[] = {
      {402, "", "OpenAI TTS 余额或额度不足（HTTP 402）", SpeechErrorKind::Quota},
      {429, R"({"error":{"code":"insufficient_quota"}})", "OpenAI TTS 额度不足或账户余额已耗尽", SpeechErrorKind::Quota},
      {400, R"({"error":{"code":"Billing_Not_Active"}})", "OpenAI TTS 额度不足或账户余额已耗尽", SpeechErrorKind::Quota},
      {403, R"({"error":{"type":"billing_hard_limit_reached"}})", "OpenAI TTS 额度不足或账户余额已耗尽",
       SpeechErrorKind::Quota},
      {429, R"({"error":{"code":42,"type":"rate_limit"}})", "OpenAI TTS 暂不可用或请求受限（HTTP 429）",
       SpeechErrorKind::Transient},
      {400, "", "OpenAI TTS 请求参数或模型无效（HTTP 400）", SpeechErrorKind::Permanent},
      {404, "x", "OpenAI TTS 请求参数或模型无效（HTTP 404）", SpeechErrorKind::Permanent},
      {413, "", "OpenAI TTS 请求参数或模型无效（HTTP 413）", SpeechErrorKind::Permanent},
      {422, "", "OpenAI TTS 请求参数或模型无效（HTTP 422）", SpeechErrorKind::Permanent},
      {401, "", "OpenAI TTS 认证失败（HTTP 401）", SpeechErrorKind::Permanent},
      {403, "", "OpenAI TTS 认证失败（HTTP 403）", SpeechErrorKind::Permanent},
      {408, "", "OpenAI TTS 暂不可用或请求受限（HTTP 408）", SpeechErrorKind::Transient},
      {500, "<html>", "OpenAI TTS 暂不可用或请求受限（HTTP 500）", SpeechErrorKind::Transient},
      {599, "", "OpenAI TTS 暂不可用或请求受限（HTTP 599）", SpeechErrorKind::Transient},
      {418, "", "OpenAI TTS 返回错误（HTTP 418）", SpeechErrorKind::Permanent},
      {302, "", "OpenAI TTS 返回错误（HTTP 302）", SpeechErrorKind::Permanent},
  };
  for (const Case& c : cases) {
    const auto error = classify_openai_error(c.status, c.body);
    EXPECT_EQ(error.message, c.message) << c.status << " " << c.body;
    EXPECT_EQ(error.kind, c.kind) << c.status << " " << c.body;
  }
}

}  // namespace
}  // namespace tovu::integrations::services::speech::openai
