// The realtime session through the provider's send, against the loopback
// WebSocket fake (plain and over TLS with the test CA).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "integrations/services/speech/openai.h"
#include "integrations/services/speech/realtime.h"
#include "support/capture.h"
#include "support/fakes/test_ca.h"
#include "support/fakes/websocket_server.h"

namespace tovu::integrations::services::speech::openai {
namespace {

using provider::SpeechErrorKind;
using testing::fakes::Reply;
using testing::fakes::ServerOptions;
using testing::fakes::TestCa;
using testing::fakes::WebSocketServer;
using testing::fakes::WebSocketSession;

// Drives the provider's send through complete WebSocket sessions and checks what is sent, returned
// and reported as usage. Each server runs a script that plays the remote side: it reads the
// client's session.update, answers session.updated, reads response.create and then sends events.
// speak stores the endpoint in options_ and blocks until send ends, so the server's records can be
// read right afterwards. The model and the default address select the realtime path, while the
// endpoint decides where it really connects. The remaining tests make the connection, the
// handshake or the session fail and check message and kind.
constexpr std::string_view kUpdated = R"({"type":"session.updated"})";
constexpr std::string_view kDone = R"({"type":"response.done","response":{"status":"completed"}})";

std::string delta(std::string_view base64) {
  return R"({"type":"response.output_audio.delta","delta":")" + std::string(base64) + "\"}";
}

// Reads session.update, answers session.updated, reads response.create and
// sends `events`.
testing::fakes::WebSocketScript script(std::vector<std::string> events) {
  // The events are captured by copy because the script runs after this function has returned; a
  // reference would point to a dead parameter.
  return [events](WebSocketSession& session) {
    // Each read keeps the two sides in step. If the client has already left, the script stops
    // instead of sending into a closed session.
    if (!session.read_text()) return;
    session.send_text(std::string(kUpdated));
    if (!session.read_text()) return;
    for (const std::string& event : events) session.send_text(event);
    session.read();  // until the client leaves
  };
}

class RealtimeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.speech.provider = "openai";
    settings_.speech.openai.model = " tts-1 ";  // on the OpenAI endpoint: the realtime path
    settings_.speech.openai.profiles["en"] = {"onyx", 1.0f};
  }

  // Replaces just the realtime endpoint, so other options a test has set, such as realtime_bound,
  // stay in force. The text has spaces around it, which the sent event and the reported character
  // count must not contain.
  provider::SpeechResult speak(const realtime::Endpoint& endpoint, std::string_view key = "sk-rt") {
    options_.realtime = endpoint;
    return runtime::block_on(send(settings_, key, "en", "  Hello there. ", options_));
  }

  static realtime::Endpoint plain(const WebSocketServer& server) {
    return {.scheme = "ws", .host = "127.0.0.1", .port = server.port(), .ca_pem = std::nullopt};
  }

  provider::Settings settings_;
  SendOptions options_;
};

TEST_F(RealtimeSession, SpeaksThroughTheSessionAndReturnsWav) {
  testing::UsageCapture usage;
  WebSocketServer server([](WebSocketSession& session) {
    // Audio before session.updated, binary frames and pings are ignored.
    session.send_text(delta("AAAA"));
    session.send_binary("\x01\x02");
    session.ping();
    if (!session.read_text()) return;
    session.send_text(std::string(kUpdated));
    if (!session.read_text()) return;
    session.send_text(delta("AQID"));
    // Also carries a "delta" field, but of text. Audio has to be picked by the event's type, not
    // by the presence of that field.
    session.send_text(R"({"type":"response.output_audio.transcript.delta","delta":"Hello"})");
    session.send_text(delta("BA=="));
    session.send_text(std::string(kDone));
    session.read();
  });
  auto audio = speak(plain(server));
  ASSERT_TRUE(audio) << audio.error().message;
  // 44 header bytes plus the four samples' bytes from the two audio deltas, AQID and BA==.
  ASSERT_EQ(audio->size(), 48u);
  EXPECT_EQ(std::string(audio->begin(), audio->begin() + 4), "RIFF");
  EXPECT_EQ(std::vector<std::uint8_t>(audio->begin() + 44, audio->end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  const auto handshakes = server.handshakes();
  ASSERT_EQ(handshakes.size(), 1u);
  EXPECT_EQ(handshakes[0].target, "/v1/realtime?model=gpt-realtime-2.1-mini");
  EXPECT_EQ(handshakes[0].header("authorization"), "Bearer sk-rt");
  const auto frames = server.received();
  // At least two, since the first two are all that is compared; anything the client sends after
  // them is left open.
  ASSERT_GE(frames.size(), 2u);
  // Compares with what the builder yields for the same settings, which shows it is sent unchanged.
  // The next check names literal values, because this one would pass even if the builder were
  // wrong.
  EXPECT_EQ(frames[0].data, json::write_compact(realtime::session(settings_.speech.openai, "en")));
  EXPECT_NE(frames[0].data.find(R"("speed":1.0,"voice":"cedar")"), std::string::npos);
  EXPECT_EQ(frames[1].data,
            R"({"response":{"conversation":"none","input":[{"content":[{"text":"Hello there.","type":"input_text"}],)"
            R"("role":"user","type":"message"}]},"type":"response.create"})");
  const auto reports = usage.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "openai");
  // "Hello there." has 12 characters once the outer spaces are gone. The report shows the text's
  // length, not the audio's.
  EXPECT_EQ(reports[0].input_chars, 12);
}

TEST_F(RealtimeSession, OverTlsWithTheTestCaByNameAndByAddress) {
  const TestCa ca = TestCa::create();
  WebSocketServer server(script({delta("AQI="), std::string(kDone)}), ServerOptions{.tls = ca});
  // The certificate has to be valid for a DNS name and for an IP address, which TLS checks as
  // different kinds of names. Both sessions use the same server.
  for (std::string host : {"localhost", "127.0.0.1"}) {
    auto audio = speak({.scheme = "wss", .host = host, .port = server.port(), .ca_pem = ca.ca_pem});
    ASSERT_TRUE(audio) << host << ": " << audio.error().message;
    EXPECT_EQ(audio->size(), 46u);
  }
}

TEST_F(RealtimeSession, PeerMustBeTrustedAndNamed) {
  testing::UsageCapture usage;
  // The client is given this very CA, so trust is not in question. The certificate names
  // other.example alone, and the name check is what must fail.
  const TestCa other = TestCa::create("DNS:other.example");
  WebSocketServer wrong_name(script({delta("AQI="), std::string(kDone)}), ServerOptions{.tls = other});
  for (std::string host : {"localhost", "127.0.0.1"}) {
    auto audio = speak({.scheme = "wss", .host = host, .port = wrong_name.port(), .ca_pem = other.ca_pem});
    ASSERT_FALSE(audio) << host;
    EXPECT_EQ(audio.error().message, "OpenAI Realtime connection failed");
    EXPECT_EQ(audio.error().kind, SpeechErrorKind::Transient);
  }
  // The right name, but a CA the system's trust store does not know.
  const TestCa ca = TestCa::create();
  WebSocketServer untrusted(script({delta("AQI="), std::string(kDone)}), ServerOptions{.tls = ca});
  auto audio = speak({.scheme = "wss", .host = "localhost", .port = untrusted.port(), .ca_pem = std::nullopt});
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI Realtime connection failed");
  // No WebSocket handshake arrived at either server, so the Authorization header with the key was
  // not sent to a peer that failed the check.
  EXPECT_TRUE(wrong_name.handshakes().empty());
  EXPECT_TRUE(untrusted.handshakes().empty());
  EXPECT_TRUE(usage.reports().empty());
}

TEST_F(RealtimeSession, RefusedHandshakeIsClassifiedByItsStatusAndBody) {
  WebSocketServer server(script({}));
  // The server answers the upgrade with an ordinary HTTP response. Its status and body are
  // classified like those of a speech request, so the user sees the same messages on both paths.
  server.refuse_with(Reply::json(R"({"error":{"message":"bad key"}})", 401));
  auto audio = speak(plain(server));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI TTS 认证失败（HTTP 401）");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  // The quota code outranks the 429, which alone would be Transient.
  server.refuse_with(Reply::json(R"({"error":{"code":"insufficient_quota"}})", 429));
  audio = speak(plain(server));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Quota);
}

TEST_F(RealtimeSession, ServerEventsAndEarlyEndsFailTheSession) {
  struct Case {
    testing::fakes::WebSocketScript script;
    std::string message;
  };
  // Two rows end the connection without an event: one closes it before session.updated, the other
  // drops it after some audio. Both give the same message, and the two bytes already received are
  // not returned as a result. An "incomplete" response counts as a failure too, classed as 503.
  const Case cases[] = {
      {script({delta("AQI="), R"({"type":"error","error":{"code":"rate_limit_exceeded"}})"}),
       "OpenAI TTS 暂不可用或请求受限（HTTP 429）"},
      {script({R"({"type":"response.done","response":{"status":"incomplete"}})"}),
       "OpenAI TTS 暂不可用或请求受限（HTTP 503）"},
      {script({"not json"}), "Invalid Realtime event"},
      {script({std::string(kDone)}), "Invalid Realtime PCM audio"},
      {[](WebSocketSession& session) {
         session.read_text();
         session.close();
       },
       "OpenAI Realtime disconnected before completion"},
      {[](WebSocketSession& session) {
         session.read_text();
         session.send_text(std::string(kUpdated));
         session.read_text();
         session.send_text(delta("AQI="));
         session.drop();
       },
       "OpenAI Realtime disconnected before completion"},
  };
  for (const Case& c : cases) {
    // A new server for each row, so one script's state or connection can't affect the next.
    WebSocketServer server(c.script);
    auto audio = speak(plain(server));
    ASSERT_FALSE(audio) << c.message;
    EXPECT_EQ(audio.error().message, c.message);
    // Holds for all rows, including the malformed event and the missing audio, which are treated
    // as a bad session and not as a wrong setting.
    EXPECT_EQ(audio.error().kind, SpeechErrorKind::Transient) << c.message;
  }
  // Nothing listening.
  realtime::Endpoint closed = {.scheme = "ws", .host = "127.0.0.1", .port = 1, .ca_pem = std::nullopt};
  auto audio = speak(closed);
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI Realtime connection failed");
}

TEST_F(RealtimeSession, KeyThatCannotBeAHeaderIsRefusedBeforeConnecting) {
  WebSocketServer server(script({}));
  // The key becomes part of the Authorization header, where CR LF would end the line and turn the
  // rest into a header of its own. It is refused as a whole, not shortened to its first line.
  auto audio = speak(plain(server), "sk-rt\r\nX-Injected: 1");
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "Invalid OpenAI credential");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Permanent);
  // The check comes before the connection, so the server must have seen nothing at all.
  EXPECT_EQ(server.handshakes().size(), 0u);
}

TEST_F(RealtimeSession, BoundedInTime) {
  testing::UsageCapture usage;
  // Set on options_ before speak, which leaves it alone. A short bound keeps the test quick, as
  // the server below will not answer.
  options_.realtime_bound = std::chrono::milliseconds(200);
  WebSocketServer server([](WebSocketSession& session) {
    session.read_text();
    session.read();  // never answers; returns once the client has gone
  });
  auto audio = speak(plain(server));
  ASSERT_FALSE(audio);
  EXPECT_EQ(audio.error().message, "OpenAI Realtime request timed out");
  EXPECT_EQ(audio.error().kind, SpeechErrorKind::Transient);
  // The second read in the script returns when the client is gone, so the session's end shows that
  // the timeout also closed the connection and didn't just give up waiting.
  EXPECT_TRUE(server.wait_for_sessions_ended(1)) << "the connection is dropped";
  EXPECT_TRUE(usage.reports().empty());
}

TEST_F(RealtimeSession, LargestAudioArrivesInOneDelta) {
  // 20,971,476 bytes become 27,961,968 characters, with no padding because the bound divides by 3.
  // Any limit on message size in the client must leave room for this plus the JSON around it.
  const std::string pcm_base64(realtime::kMaxPcmBytes / 3 * 4, 'A');
  WebSocketServer server(script({delta(pcm_base64), std::string(kDone)}));
  auto audio = speak(plain(server));
  ASSERT_TRUE(audio) << audio.error().message;
  // Header included, this is exactly 20 MiB, the largest audio that passes.
  EXPECT_EQ(audio->size(), realtime::kMaxPcmBytes + 44);
}

}  // namespace
}  // namespace tovu::integrations::services::speech::openai
