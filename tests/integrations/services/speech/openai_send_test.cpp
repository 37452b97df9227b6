// The OpenAI-compatible provider's plain speech request against the
// loopback HTTP fake.
#include <gtest/gtest.h>

#include <string>

#include "base/runtime/runtime.h"
#include "integrations/services/http/client.h"
#include "integrations/services/speech/openai.h"
#include "support/capture.h"
#include "support/speech_send.h"

namespace tovu::integrations::services::speech::openai {
namespace {

using provider::SpeechErrorKind;
using testing::fakes::Reply;

// Runs the provider's send over real HTTP and checks both what reaches the server and what the
// caller gets back. A test queues replies on the inherited server_, calls speak, which blocks
// until the coroutine ends, and then inspects the result or the recorded requests. SetUp starts
// from the base fixture and then fills settings_ with a mini-tts model and a zh profile, so tests
// state just what differs. The server's address is a loopback one, which keeps requests on the
// plain speech path and lets http pass the HTTPS rule. options_ carries a client with two-second
// limits, so a hanging request fails a test instead of blocking it.
class OpenAiSend : public testing::SpeechSendTest {
 protected:
  void SetUp() override {
    // The base fixture's setup comes first, because the lines after it use server_ and settings_,
    // which it provides.
    SpeechSendTest::SetUp();
    settings_.speech.provider = "openai";
    // The address has no path, so the resolver has to add /v1/audio/speech; the target checked in
    // the first test depends on it.
    settings_.speech.openai.base_url = server_.base_url();  // http://127.0.0.1:P
    settings_.speech.openai.model = "gpt-4o-mini-tts";
    settings_.speech.openai.instructions = "calm";
    settings_.speech.openai.profiles["zh"] = {"coral", 1.125f};
    http::ClientOptions quick;
    quick.timing.connect = std::chrono::milliseconds(2000);
    quick.timing.total = std::chrono::milliseconds(2000);
    options_.client = http::build_client(quick).value();
  }

  // The default text has spaces around it, so tests that use it also cover trimming. block_on
  // finishes within this expression, so the views passed in outlive the coroutine that reads them.
  provider::SpeechResult speak(std::string_view text = " 你好 ", std::string_view key = "sk-test") {
    return runtime::block_on(send(settings_, key, "zh", text, options_));
  }

  SendOptions options_;
};

TEST_F(OpenAiSend, PostsTheBodyAndReturnsTheMp3) {
  testing::UsageCapture usage;
  server_.push(Reply::text(200, mp3_text()));
  auto audio = speak();
  ASSERT_TRUE(audio) << audio.error().message;
  EXPECT_EQ(*audio, mp3_);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/audio/speech");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer sk-test");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // The text arrives trimmed, 1.125 has become 1.13, and the instructions come last because the
  // model is a mini-tts one.
  EXPECT_EQ(requests[0].body, R"({"model":"gpt-4o-mini-tts","input":"你好","voice":"coral","speed":1.13,)"
                              R"("response_format":"mp3","instructions":"calm"})");
  const auto reports = usage.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "openai");
  EXPECT_EQ(reports[0].kind, "tts");
  // Counts characters after trimming, not bytes: 你好 is 2 characters but 6 bytes in UTF-8.
  EXPECT_EQ(reports[0].input_chars, 2);
  // One sum stands for three checks: a speech request reports no output characters and no tokens
  // in either direction.
  EXPECT_EQ(reports[0].output_chars + reports[0].tokens_in + reports[0].tokens_out, 0);

  // Chunked bodies are gathered the same way.
  Reply chunked = Reply::text(200, mp3_text());
  // A chunked reply has no Content-Length, so the client can't learn the size up front and must
  // collect until the last chunk.
  chunked.chunked = true;
  server_.push(chunked);
  audio = speak();
  ASSERT_TRUE(audio) << audio.error().message;
  EXPECT_EQ(*audio, mp3_);
}

TEST_F(OpenAiSend, ChecksBeforeAnyRequest) {
  struct Case {
    std::string text;
    std::string model;
    float speed;
    std::string key;
    std::string message;
  };
  // Each 字 takes 3 bytes in UTF-8, so the longest accepted text is 30,000 bytes. A limit counted
  // in bytes would refuse it.
  std::string chinese_max, chinese_over;
  for (int i = 0; i < 10'000; ++i) chinese_max += "字";
  chinese_over = chinese_max + "字";
  // Each row breaks a single rule and keeps the other values valid, so the message shows which
  // check fired. NaN has its own row because it compares false with everything: a test of the form
  // "below 0.25 or above 4.0" would let it through. The line break in the last key would end the
  // header value early.
  const Case cases[] = {
      {"   ", "tts-1", 1.0f, "k", "Speech text must contain between 1 and 10,000 characters"},
      {chinese_over, "tts-1", 1.0f, "k", "Speech text must contain between 1 and 10,000 characters"},
      {"x", "  ", 1.0f, "k", "OpenAI TTS model and voice are required"},
      {"x", "tts-1", 4.01f, "k", "OpenAI TTS speed must be between 0.25 and 4.0"},
      {"x", "tts-1", 0.24f, "k", "OpenAI TTS speed must be between 0.25 and 4.0"},
      {"x", "tts-1", std::numeric_limits<float>::quiet_NaN(), "k", "OpenAI TTS speed must be between 0.25 and 4.0"},
      {"x", "tts-1", 1.0f, "sk\nInjected: 1", "Invalid OpenAI credential"},
  };
  for (const Case& c : cases) {
    // Model and speed are both overwritten on each pass, so no row inherits a bad value from the
    // one before.
    settings_.speech.openai.model = c.model;
    settings_.speech.openai.profiles["zh"].speed = c.speed;
    auto audio = speak(c.text, c.key);
    ASSERT_FALSE(audio) << c.message;
    EXPECT_EQ(audio.error().message, c.message);
    EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  }
  // Counted after the whole table: a single request from any row would show up here.
  EXPECT_EQ(server_.request_count(), 0u);
  // 10,000 Chinese characters and speed 4.0 are accepted.
  settings_.speech.openai.profiles["zh"].speed = 4.0f;
  // The last row left tts-1 as the model, which is valid, so just the speed needed raising for
  // this call.
  server_.push(Reply::text(200, mp3_text()));
  EXPECT_TRUE(speak(chinese_max));
}

TEST_F(OpenAiSend, EachFailureClassHasItsTextAndKind) {
  Reply oversized;
  // Announces 20,971,521 bytes, one more than 20 MiB, and sends no body. The expected size message
  // therefore has to come from the header alone; waiting for the body would give a read error or a
  // timeout.
  oversized.raw = "HTTP/1.1 200 OK\r\nContent-Length: 20971521\r\n\r\n";
  // The padding fills exactly the part that is read. Leading spaces are legal JSON, so a client
  // that read further would find the quota code and answer Quota; here the 429 alone decides.
  Reply quota_late = Reply::json(std::string(8192, ' ') + R"({"error":{"code":"insufficient_quota"}})", 429);
  // The 302 is reported as an error and not followed. A 200 doesn't settle the matter either: an
  // empty body is Transient, while a body that isn't MP3 is Permanent.
  const Failure failures[] = {
      {Reply::text(402, "{}"), "OpenAI TTS 余额或额度不足（HTTP 402）", SpeechErrorKind::Quota},
      {Reply::json(R"({"error":{"code":"insufficient_quota"}})", 429), "OpenAI TTS 额度不足或账户余额已耗尽",
       SpeechErrorKind::Quota},
      // Only the first 8,192 bytes of an error body are read.
      {quota_late, "OpenAI TTS 暂不可用或请求受限（HTTP 429）", SpeechErrorKind::Transient},
      {Reply::text(400), "OpenAI TTS 请求参数或模型无效（HTTP 400）", SpeechErrorKind::Permanent},
      {Reply::text(401), "OpenAI TTS 认证失败（HTTP 401）", SpeechErrorKind::Permanent},
      {Reply::text(500, "<html>oops</html>"), "OpenAI TTS 暂不可用或请求受限（HTTP 500）", SpeechErrorKind::Transient},
      {Reply::text(418), "OpenAI TTS 返回错误（HTTP 418）", SpeechErrorKind::Permanent},
      {Reply::text(302), "OpenAI TTS 返回错误（HTTP 302）", SpeechErrorKind::Permanent},
      {oversized, "OpenAI TTS audio exceeded 20 MB", SpeechErrorKind::Transient},
      {Reply::text(200, ""), "OpenAI TTS returned empty audio", SpeechErrorKind::Transient},
      {Reply::json(R"({"audio":"none"})"), "OpenAI TTS returned invalid MP3 audio", SpeechErrorKind::Permanent},
  };
  expect_failures(failures, [&] { return speak(); });
}

TEST_F(OpenAiSend, StreamedAudioIsCutAtTwentyMebibytes) {
  // One byte over the limit, sent in chunks. With no length announced, the limit has to be
  // enforced on the bytes as they arrive, unlike the oversized case above.
  Reply big = Reply::text(200, std::string(provider::kMaxAudioBytes + 1, 'x'));
  big.chunked = true;
  server_.push(big);
  auto audio = speak();
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI TTS audio exceeded 20 MB");
}

TEST_F(OpenAiSend, TransportFailures) {
  http::ClientOptions impatient;
  // Lowers the total limit alone, well under the fixture's two seconds, so the stalled reply runs
  // into it quickly.
  impatient.timing.total = std::chrono::milliseconds(300);
  SendOptions stalled_options;
  stalled_options.client = http::build_client(impatient).value();
  Reply stalled = Reply::text(200);
  stalled.stall = true;
  server_.push(stalled);
  // Calls send directly because speak would use the fixture's client and its longer limit.
  auto audio = runtime::block_on(send(settings_, "sk", "zh", "x", stalled_options));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI TTS request timed out");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Transient);

  // The connection goes away without a response, which must read as a connection problem and not
  // as a timeout.
  Reply dropped = Reply::text(200);
  dropped.drop = true;
  server_.push(dropped);
  audio = speak();
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "Could not connect to OpenAI TTS; check its URL and network connection");

  Reply cut;
  // Promises 5000 bytes and delivers 3. The headers have already arrived with a 200, so the
  // failure belongs to reading the audio, and the partial bytes must not be returned.
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nabc";
  server_.push(cut);
  audio = speak();
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "Could not read OpenAI TTS audio stream");
}

TEST_F(OpenAiSend, AbandoningTheRequestDropsIt) {
  Reply stalled = Reply::text(200);
  stalled.stall = true;
  server_.push(stalled);
  // This local hides the namespace's name, yet runtime::TaskEnd below still resolves, since a name
  // before :: is looked up among namespaces and types, not variables.
  auto runtime = runtime::Runtime::create().value();
  // The lambda captures nothing and takes its data by value, so the copies live in the coroutine
  // frame. Captures would live in the temporary lambda, which is gone once this statement ends,
  // while the task runs on.
  auto task = runtime->spawn(
      [](provider::Settings settings, SendOptions options) -> boost::asio::awaitable<void> {
        auto audio = co_await send(settings, "sk", "zh", "x", options);
        ADD_FAILURE() << "the request ended by itself";
      }(settings_, options_),
      "speak");
  // Waits until the request has reached the server. An earlier abort could cancel the task before
  // it connected, and the test would then prove nothing about closing.
  ASSERT_TRUE(server_.wait_for_in_flight(1));
  // Has to come before the client's two-second limit, or the request would end with a timeout and
  // hit the ADD_FAILURE.
  task.abort();
  EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::cancelled);
  EXPECT_TRUE(server_.wait_for_in_flight(0)) << "the connection is closed";
}

TEST_F(OpenAiSend, ConnectionTestNamesMp3) {
  server_.push(Reply::text(200, mp3_text()));
  OpenAiCompatibleProvider provider(options_);
  auto tested = runtime::block_on(provider.connection_test(settings_, "sk", "zh"));
  ASSERT_TRUE(tested) << tested.error().message;
  // The size is taken from the fixture's sample, so the sample can change without touching this
  // text.
  EXPECT_EQ(*tested, "OpenAI TTS returned valid MP3 audio (" + std::to_string(mp3_.size()) + " bytes)");
  // The test sends a fixed English sentence, whatever the profile's language.
  EXPECT_NE(server_.requests().at(0).body.find(R"("input":"TOVU connection test.")"), std::string::npos);
  // The second round shows that a failed test passes on the same classified message as ordinary
  // speech.
  server_.push(Reply::text(401));
  tested = runtime::block_on(provider.connection_test(settings_, "sk", "zh"));
  ASSERT_FALSE(tested);
  EXPECT_EQ(tested.error().message, "OpenAI TTS 认证失败（HTTP 401）");
}

}  // namespace
}  // namespace tovu::integrations::services::speech::openai
