// The MiniMax provider against the loopback HTTP fake.
#include <gtest/gtest.h>

#include <string>

#include "base/digest.h"
#include "base/runtime/runtime.h"
#include "integrations/services/http/client.h"
#include "integrations/services/speech/minimax.h"
#include "integrations/services/speech/registry.h"
#include "support/capture.h"
#include "support/speech_send.h"

namespace tovu::integrations::services::speech::minimax {
namespace {

using provider::SpeechErrorKind;
using testing::fakes::Reply;

// Points the speech settings at the local fake server. Tests queue replies on server_ before they
// speak, and compare the result with mp3_, the audio that the success answer carries.
class MiniMaxSend : public testing::SpeechSendTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the address of server_ is read two lines below.
    SpeechSendTest::SetUp();
    settings_.speech.provider = "minimax";
    // The address stops at /v1; the sender adds the rest, and the request arrives at /v1/t2a_v2.
    settings_.speech.base_url = server_.base_url() + "/v1";
    settings_.speech.voice_id = "English_Trustworthy_Man";
    settings_.speech.speed = 1.0f;
    settings_.speech.pitch = 0;
    client_ = http::build_client().value();
  }

  // The audio is mp3_ in hex, so a correct decoder must give back exactly those bytes.
  std::string success_answer() const {
    return R"({"base_resp":{"status_code":0,"status_msg":"success"},"data":{"status":2,"audio":")" +
           digest::hex_lower(mp3_) + R"("},"extra_info":{"audio_format":"mp3"}})";
  }

  // The default text has spaces around it on purpose: it is sent as "Hi", and the usage report
  // counts 2 characters, not 4.
  provider::SpeechResult speak(std::string_view text = " Hi ") {
    return runtime::block_on(send(settings_, "mm-key", "en", text, client_));
  }

  // Kept for the whole test, so successive calls may reuse a connection.
  http::ClientHandle client_;
};

TEST_F(MiniMaxSend, PostsTheBodyAndDecodesTheAudio) {
  // Must exist before the call, or the usage report would not be captured.
  testing::UsageCapture usage;
  server_.push(Reply::json(success_answer()));
  auto audio = speak();
  ASSERT_TRUE(audio) << audio.error().message;
  EXPECT_EQ(*audio, mp3_);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v1/t2a_v2");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer mm-key");
  EXPECT_EQ(requests[0].body,
            R"({"model":"speech-2.8-hd","text":"Hi","stream":false,"output_format":"hex","language_boost":"auto",)"
            R"("voice_setting":{"voice_id":"English_Trustworthy_Man","speed":1.0,"vol":1,"pitch":0},)"
            R"("audio_setting":{"sample_rate":32000,"bitrate":128000,"format":"mp3","channel":1},)"
            R"("pronunciation_dict":{"tone":["TOVU/Tovu"]}})");
  const auto reports = usage.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "minimax");
  EXPECT_EQ(reports[0].kind, "tts");
  EXPECT_EQ(reports[0].input_chars, 2);
}

// No reply is queued for the refused cases, and the request count at the end proves that none of
// them reached the server.
TEST_F(MiniMaxSend, ChecksBeforeAnyRequest) {
  struct Case {
    float speed;
    std::int32_t pitch;
    std::string voice;
    std::string base_url;
    std::string message;
  };
  const std::string range = "MiniMax speed must be 0.5–2 and pitch must be -12–12";
  const std::string local = server_.base_url() + "/v1";
  // Each row sets all four fields and has a single fault, so nothing carries over from the row
  // before. Speeds 2.01 and 0.49 lie just outside the range, as do pitches 13 and -13. A voice id
  // of spaces counts as missing.
  const Case cases[] = {
      {2.01f, 0, "v", local, range},
      {0.49f, 0, "v", local, range},
      {1.0f, 13, "v", local, range},
      {1.0f, -13, "v", local, range},
      {1.0f, 0, "  ", local, "MiniMax model and voice ID are required"},
      {1.0f, 0, "v", "http://api.example.com/v1", "Provider URL requires HTTPS, except for a local development server"},
      {1.0f, 0, "v", "https://user:pw@api.example.com/v1", "Provider URL cannot contain credentials or a fragment"},
  };
  for (const Case& c : cases) {
    settings_.speech.speed = c.speed;
    settings_.speech.pitch = c.pitch;
    settings_.speech.voice_id = c.voice;
    settings_.speech.base_url = c.base_url;
    auto audio = speak();
    ASSERT_FALSE(audio) << c.message;
    EXPECT_EQ(audio.error().message, c.message);
    EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  }
  // The settings still hold the last row's refused address, so getting the text message here also
  // shows that the text is checked before the address.
  auto blank = speak(" \n ");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message, "Speech text must contain between 1 and 10,000 characters");
  EXPECT_EQ(server_.request_count(), 0u);
  // The edges themselves are accepted.
  settings_.speech.speed = 2.0f;
  settings_.speech.pitch = -12;
  settings_.speech.voice_id = "v";
  // Puts the server's own address back, since the loop left a refused one behind.
  settings_.speech.base_url = local;
  server_.push(Reply::json(success_answer()));
  EXPECT_TRUE(speak());
}

TEST_F(MiniMaxSend, HttpAndBusinessFailures) {
  Reply oversized;
  // Only the headers are sent. The announced length is enough for the refusal, so no body of that
  // size has to be built.
  oversized.raw = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 42008577\r\n\r\n";
  // 402 is a quota fault; 401 and 404 are permanent, as trying again would not help, while 429 and
  // 503 are transient. The last two rows fail inside a well-formed JSON answer. The 1008 row has
  // no data at all, so the business status must be read first. In the last row, 7b7d is valid hex
  // for "{}", which gets past the decoding and fails as MP3.
  const Failure failures[] = {
      {Reply::json("{}", 402), "MiniMax 语音余额或额度不足（HTTP 402）", SpeechErrorKind::Quota},
      {Reply::json("{}", 401), "Provider returned HTTP 401", SpeechErrorKind::Permanent},
      {Reply::json("{}", 429), "Provider returned HTTP 429", SpeechErrorKind::Transient},
      {Reply::json("{}", 503), "Provider returned HTTP 503", SpeechErrorKind::Transient},
      {Reply::json("{}", 404), "Provider returned HTTP 404", SpeechErrorKind::Permanent},
      {Reply::text(200, "<html>"), "Provider returned invalid JSON", SpeechErrorKind::Permanent},
      {oversized, "Provider response exceeded the size limit", SpeechErrorKind::Permanent},
      {Reply::json(R"({"base_resp":{"status_code":1008,"status_msg":"x"}})"), "MiniMax 语音余额或额度不足（状态码 1008）",
       SpeechErrorKind::Quota},
      {Reply::json(R"({"base_resp":{"status_code":0},"data":{"status":2,"audio":"7b7d"}})"),
       "MiniMax returned invalid MP3 audio", SpeechErrorKind::Transient},
  };
  expect_failures(failures, [&] { return speak(); });
  // A fresh connection: libcurl sends again once when a reused one dies.
  client_ = http::build_client().value();
  Reply dropped = Reply::text(200);
  // The server closes the connection without an answer. The user sees the same text as for a
  // failed connection, and the fault is transient, so another try is allowed.
  dropped.drop = true;
  server_.push(dropped);
  auto audio = speak();
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "Could not connect to provider; check its URL and network connection");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Transient);
}

// Calls minimax_provider with resolved speech, which sends a fixed sentence through the same steps
// as normal speech. The size in its message is that of the decoded audio, not of the hex text,
// which is twice as long.
TEST_F(MiniMaxSend, ConnectionTestThroughTheRegistry) {
  server_.push(Reply::json(success_answer()));
  provider::ResolvedSpeech speech{settings_, "mm-key", ""};
  auto tested = runtime::block_on(minimax_provider(speech, "en"));
  ASSERT_TRUE(tested) << tested.error().message;
  EXPECT_EQ(*tested, "MiniMax returned valid MP3 audio (" + std::to_string(mp3_.size()) + " bytes)");
  EXPECT_NE(server_.requests().at(0).body.find(R"("text":"TOVU connection test.")"), std::string::npos);
  // No reply is queued for this second call: the missing voice id must be refused before anything
  // is sent.
  speech.settings.speech.voice_id = "";
  tested = runtime::block_on(minimax_provider(speech, "en"));
  ASSERT_FALSE(tested);
  EXPECT_EQ(tested.error().message, "MiniMax model and voice ID are required");
}

}  // namespace
}  // namespace tovu::integrations::services::speech::minimax
