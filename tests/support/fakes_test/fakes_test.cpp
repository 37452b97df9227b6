// The loopback fakes themselves: scripting, recording, the in-flight gauge,
// HTTPS with the test CA and the WebSocket server.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "integrations/services/http/client.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/http_server.h"
#include "support/fakes/test_ca.h"
#include "support/fakes/websocket_server.h"

namespace tovu::testing::fakes {
namespace {

namespace http = integrations::services::http;
namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::asio::awaitable;

class Fakes : public ::testing::Test {
 protected:
  void SetUp() override { clear_proxy_environment(); }

  // Sends an empty JSON object with the key "k" and blocks for the outcome; the first test sees
  // these on the server as the body "{}" and the header "Bearer k".
  std::expected<json::Value, http::SummaryFailure> post(const http::ClientHandle& client, const std::string& url) {
    auto address = http::endpoint(url, "chat/completions");
    EXPECT_TRUE(address.has_value());
    return runtime::block_on(http::request_json_detailed(client, *address, json::Value::object(), "k", 1024));
  }
};

TEST_F(Fakes, HttpServerAnswersItsScriptInOrderAndRecordsEachRequest) {
  HttpServer server;
  server.push(Reply::json("1"));
  server.push(Reply::json("2"));
  // The handler is asked only once the pushed replies are used up, so it answers the third
  // request, not the first two.
  server.set_handler([](const RecordedRequest& request) { return Reply::json("\"" + request.target + "\""); });
  auto client = http::build_client().value();
  EXPECT_EQ(post(client, server.base_url()).value(), json::Value(1));
  EXPECT_EQ(post(client, server.base_url()).value(), json::Value(2));
  // The path "/x" replaces the "/v1" that the bare base URL gets: the targets are
  // /v1/chat/completions before and /x/chat/completions here.
  EXPECT_EQ(post(client, server.base_url() + "/x").value(), json::Value("/x/chat/completions"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/chat/completions");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer k");
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(server.connections_accepted(), 1u) << "the client reuses its connection";
}

TEST_F(Fakes, HeldRepliesCountAsInFlightUntilTheirGateOpens) {
  HttpServer server;
  Gate gate;
  Reply held = Reply::json("true");
  // Both pushed replies share this gate, so a single open() releases the two of them.
  held.hold = gate;
  server.push(held);
  server.push(held);
  auto runtime = runtime::Runtime::create().value();
  auto client = http::build_client().value();
  auto address = http::endpoint(server.base_url(), "chat/completions").value();
  std::vector<runtime::TaskHandle> tasks;
  for (int i = 0; i < 2; ++i) {
    // The client and address are parameters, not captures, because a coroutine keeps its
    // parameters in its own frame. Captures would live in the lambda object, which is destroyed at
    // the end of this statement while the task may still be running.
    tasks.push_back(runtime->spawn([](http::ClientHandle c, url::Url u) -> awaitable<void> {
      auto reply = co_await http::request_json_detailed(c, u, json::Value::object(), "k", 1024);
      EXPECT_TRUE(reply.has_value());
    }(client, address)));
  }
  // Opening the gate only after both requests are held is what makes the peak of 2 certain rather
  // than a matter of timing.
  ASSERT_TRUE(server.wait_for_in_flight(2));
  gate.open();
  for (auto& task : tasks) EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::completed);
  // Waits instead of reading the gauge once, since a client having its reply does not prove that
  // the server has finished counting it down. The peak checked next stays at 2 after the gauge
  // falls to 0.
  EXPECT_TRUE(server.wait_for_in_flight(0));
  EXPECT_EQ(server.max_in_flight(), 2u);
}

TEST_F(Fakes, HttpsNeedsTheTestCaAsTrustStore) {
  const TestCa ca = TestCa::create();
  HttpServer server(ServerOptions{.tls = ca});
  server.set_handler([](const RecordedRequest&) { return Reply::json("{\"ok\":true}"); });
  auto trusting = http::build_client({.timing = {}, .ca_pem = ca.ca_pem}).value();
  EXPECT_TRUE(post(trusting, server.base_url()).has_value());
  // This client trusts a second CA with the same subject name but another key, so the refusal
  // depends on the signature and not on the name.
  auto unaware = http::build_client({.timing = {}, .ca_pem = TestCa::create().ca_pem}).value();
  auto refused = post(unaware, server.base_url());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, http::SummaryFailureKind::connection);
  // Still 1, from the trusting client: the other one gave up during the TLS handshake, before it
  // sent any HTTP request.
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(Fakes, ChatFakeAnswersByPromptAndMarkerBeforeArrivalOrder) {
  ChatFake chat;
  // The unkeyed answer is queued first on purpose: the first request below still gets a keyed one,
  // which shows that keys go before arrival order.
  chat.answer(ChatFake::completion("{\"n\":1}"));
  chat.answer_when("Extract", "failed validation", ChatFake::completion("{\"n\":\"fix\"}"));
  chat.answer_when("Extract", "", ChatFake::completion("{\"n\":\"first\"}"));
  auto client = http::build_client().value();
  auto send = [&](const std::string& system) {
    json::Value body = json::Value::object();
    body["model"] = "m";
    body["messages"] = json::Value::array({json::Value(json::Object{{"role", "system"}, {"content", system}}),
                                           json::Value(json::Object{{"role", "user"}, {"content", "{}"}})});
    auto address = http::endpoint(chat.base_url(), "chat/completions").value();
    auto reply = runtime::block_on(http::request_json_detailed(client, address, body, "k", 4096));
    // Any failed request becomes an empty string, which is how the unanswered fourth call shows up
    // below.
    return reply ? *reply->find("choices")->as_array()->at(0).find("message")->find("content")->as_string()
                 : std::string();
  };
  // The prompt lacks "failed validation", so the first keyed entry is passed over and the one with
  // the empty marker answers. The second call contains the marker and takes the entry left, and
  // the third matches no key and falls back to the unkeyed answer.
  EXPECT_EQ(send("Extract facts"), "{\"n\":\"first\"}");
  EXPECT_EQ(send("Extract facts\nThe previous extraction failed validation: x"), "{\"n\":\"fix\"}");
  EXPECT_EQ(send("Something else"), "{\"n\":1}");
  EXPECT_EQ(send("Extract facts"), "");  // keyed entries are used once; nothing left
  EXPECT_EQ(chat.unanswered(), 1u);
  const auto requests = chat.requests();
  // The unanswered request is recorded too, which makes four.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].system_prompt, "Extract facts\nThe previous extraction failed validation: x");
  EXPECT_EQ(requests[1].user_content, "{}");
  EXPECT_EQ(requests[1].model, "m");
}

// The client half of echo_once(). The stream must already be connected and, for wss, through its
// TLS handshake.
template <class Stream>
void echo_round_trip(Stream& ws, const std::string& host_port) {
  // The decorator runs while the upgrade request is being built, so it has to be set before
  // handshake().
  ws.set_option(beast::websocket::stream_base::decorator(
      [](beast::websocket::request_type& request) { request.set("Authorization", "Bearer k"); }));
  ws.handshake(host_port, "/v1/realtime?model=m");
  // The temporary string lives until the end of this statement, which is long enough because
  // write() blocks until the data is sent.
  ws.write(asio::buffer(std::string("hello")));
  beast::flat_buffer buffer;
  ws.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()), "echo:hello");
  beast::error_code ec;
  // read() appends to the buffer, so the echoed text is cleared first.
  buffer.clear();
  // This read meets the server's close frame and answers it. The server's close() waits for that
  // answer, so without this read the script would not return promptly.
  ws.read(buffer, ec);
  EXPECT_EQ(ec, beast::websocket::error::closed);
}

WebSocketScript echo_once() {
  return [](WebSocketSession& session) {
    auto text = session.read_text();
    // If the client sends no text frame, the reply is a bare "echo:".
    session.send_text("echo:" + text.value_or(""));
    session.close();
  };
}

TEST_F(Fakes, WebSocketServerRunsItsScriptOverWsAndWss) {
  asio::io_context io;
  {
    WebSocketServer server(echo_once());
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    beast::websocket::stream<asio::ip::tcp::socket&> ws(socket);
    echo_round_trip(ws, "127.0.0.1");
    // The echo proves only that the script replied; this wait shows that it also returned.
    ASSERT_TRUE(server.wait_for_sessions_ended(1));
    ASSERT_EQ(server.handshakes().size(), 1u);
    EXPECT_EQ(server.handshakes()[0].target, "/v1/realtime?model=m");
    EXPECT_EQ(server.handshakes()[0].header("authorization"), "Bearer k");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].data, "hello");
  }
  const TestCa ca = TestCa::create();
  WebSocketServer server(echo_once(), ServerOptions{.tls = ca});
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.add_certificate_authority(asio::buffer(ca.ca_pem));
  // Set before the stream is built, because a TLS stream takes its settings from the context at
  // creation. Without verify_peer the handshake would succeed whatever the certificate check
  // found.
  tls.set_verify_mode(asio::ssl::verify_peer);
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
  beast::websocket::stream<asio::ssl::stream<asio::ip::tcp::socket&>> ws(socket, tls);
  ws.next_layer().set_verify_callback(asio::ssl::host_name_verification("localhost"));
  // TLS has to be up before the WebSocket handshake, which travels inside it.
  ws.next_layer().handshake(asio::ssl::stream_base::client);
  echo_round_trip(ws, "localhost");
}

TEST_F(Fakes, WebSocketServerCanRefuseTheUpgrade) {
  WebSocketServer server(echo_once());
  // Set before the client connects, so it applies to the first upgrade.
  server.refuse_with(Reply::json("{\"error\":{\"code\":\"rate_limit_exceeded\"}}", 429));
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), server.port()});
  beast::websocket::stream<asio::ip::tcp::socket&> ws(socket);
  beast::websocket::response_type response;
  beast::error_code ec;
  // This overload hands back the server's HTTP response even when the upgrade fails, so the status
  // and body can be checked.
  ws.handshake(response, "127.0.0.1", "/", ec);
  EXPECT_TRUE(ec);
  EXPECT_EQ(response.result_int(), 429u);
  EXPECT_EQ(response.body(), "{\"error\":{\"code\":\"rate_limit_exceeded\"}}");
  // A refused upgrade is recorded like an accepted one.
  EXPECT_EQ(server.handshakes().size(), 1u);
}

}  // namespace
}  // namespace tovu::testing::fakes
