/*
 * Exercises the HTTP layer against a local server: building the address, sending one JSON POST,
 * mapping the outcome to a value or a SummaryFailure, and writing the log lines. The fixture
 * queues replies on the server, and its helper turns the server's address into an endpoint, runs
 * the request to its end and returns the result. Replies must be queued before the call. Request
 * counts show what was not sent, such as a followed redirect or a request with a bad key.
 */
#include "integrations/services/http/request.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "integrations/services/http/client.h"
#include "integrations/services/http/endpoint.h"
#include "support/capture.h"
#include "support/fakes/http_server.h"

namespace tovu::integrations::services::http {
namespace {

using namespace std::chrono_literals;
using testing::fakes::HttpServer;
using testing::fakes::Reply;

// Each test gets its own server and client. A test may replace client_ when it needs other time
// limits, and later calls then use the new one.
class Request : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::fakes::clear_proxy_environment();
    // Two-second limits let a test with a lost reply fail soon instead of waiting for the much
    // longer limits of the shared client.
    client_ = build_client({.timing = {.connect = 2000ms, .total = 2000ms}, .ca_pem = {}}).value();
  }

  // The request body is always an empty object, "{}", which explains the request_bytes=2 in the
  // log test. The defaults suit tests that care about neither limit, key nor labels.
  std::expected<json::Value, SummaryFailure> call(std::size_t limit = kChatResponseLimit, std::string key = "key-1",
                                                  RequestLabels labels = {}) {
    auto address = endpoint(server_.base_url(), "chat/completions").value();
    return runtime::block_on(
        request_json_detailed(client_, address, json::Value::object(), std::move(key), limit, std::move(labels)));
  }

  HttpServer server_;
  ClientHandle client_;
};

// One table covers both outcomes, because a refusal carries a text that can be compared just like
// the address.
TEST(Endpoint, BuildsTheRequestUrlOrRefusesTheBaseUrl) {
  struct Case {
    const char* base;
    const char* expected;  // href, or the error text
  };
  const Case cases[] = {
      {"https://api.example.com", "https://api.example.com/v1/chat/completions"},
      {"https://api.example.com/", "https://api.example.com/v1/chat/completions"},
      {"https://api.example.com/v1/", "https://api.example.com/v1/chat/completions"},
      {"https://gw.example.com/compatible/v4?x=1", "https://gw.example.com/compatible/v4/chat/completions?x=1"},
      {"https://api.example.com/v1/chat/completions/", "https://api.example.com/v1/chat/completions/"},
      {"  http://127.0.0.1:8080/v1  ", "http://127.0.0.1:8080/v1/chat/completions"},
      {"http://localhost:9", "http://localhost:9/v1/chat/completions"},
      {"http://[::1]:9/v1", "http://[::1]:9/v1/chat/completions"},
      {"http://192.168.1.2/v1", "Provider URL requires HTTPS, except for a local development server"},
      {"ftp://localhost/v1", "Provider URL requires HTTPS, except for a local development server"},
      {"https://user:pw@api.example.com/v1", "Provider URL cannot contain credentials or a fragment"},
      {"https://api.example.com/v1#", "Provider URL cannot contain credentials or a fragment"},
      {"not a url", "Provider URL is invalid"},
  };
  for (const auto& c : cases) {
    auto result = endpoint(c.base, "chat/completions");
    EXPECT_EQ(result ? result->href() : result.error().message, c.expected) << c.base;
  }
}

// The call accepts any valid JSON, even an array or a bare number. Checking the shape of the
// answer is left to its callers.
TEST_F(Request, SendsOneJsonPostWithTheKeyAndReturnsAnyJsonValue) {
  server_.push(Reply::json("[]"));
  server_.push(Reply::json("42"));
  EXPECT_EQ(call().value(), json::Value::array());
  EXPECT_EQ(call().value(), json::Value(42));
  const auto request = server_.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.header("authorization"), "Bearer key-1");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_FALSE(request.header("user-agent").has_value());
  // libcurl can add an Expect header on its own for larger POST bodies and then wait for the
  // server's go-ahead. The test requires that none is sent.
  EXPECT_FALSE(request.header("expect").has_value());
  EXPECT_EQ(request.body, "{}");
}

TEST_F(Request, TurnsEveryStatusIntoItsKindAndMessage) {
  struct Case {
    unsigned status;
    SummaryFailureKind kind;
    const char* retry_after;  // header sent, or null
    std::optional<std::uint64_t> seconds;
  };
  // 401 and 403 point to the key, 402, 404 and 302 to the settings, and 408, 425 and the 5xx codes
  // to a service that is unavailable for now. Retry-After is read as whole seconds only: "30"
  // gives 30 and "+5" gives 5, while an HTTP date or "-1" gives no value without changing the
  // kind.
  const Case cases[] = {
      {401, SummaryFailureKind::authentication, nullptr, std::nullopt},
      {403, SummaryFailureKind::authentication, nullptr, std::nullopt},
      {402, SummaryFailureKind::configuration, nullptr, std::nullopt},
      {404, SummaryFailureKind::configuration, nullptr, std::nullopt},
      {408, SummaryFailureKind::unavailable, nullptr, std::nullopt},
      {425, SummaryFailureKind::unavailable, nullptr, std::nullopt},
      {429, SummaryFailureKind::rate_limited, "30", 30},
      {429, SummaryFailureKind::rate_limited, "Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
      {429, SummaryFailureKind::rate_limited, "+5", 5},
      {500, SummaryFailureKind::unavailable, nullptr, std::nullopt},
      {503, SummaryFailureKind::unavailable, "-1", std::nullopt},
      {302, SummaryFailureKind::configuration, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    Reply reply = Reply::json("{\"error\":\"x\"}", c.status);
    if (c.retry_after) reply.headers.emplace_back("Retry-After", c.retry_after);
    // The redirect points back to the same server, so following it would show as one request more
    // than there are rows.
    if (c.status == 302) reply.headers.emplace_back("Location", server_.base_url() + "/elsewhere");
    server_.push(reply);
    auto result = call();
    ASSERT_FALSE(result.has_value()) << c.status;
    EXPECT_EQ(result.error().kind, c.kind) << c.status;
    // The message holds the status alone. The error text in the reply body is not passed on.
    EXPECT_EQ(result.error().message, "Provider returned HTTP " + std::to_string(c.status));
    EXPECT_EQ(result.error().retry_after_seconds, c.seconds) << c.status;
  }
  EXPECT_EQ(server_.request_count(), std::size(cases)) << "the redirect is not followed";
}

// The limit is inclusive: a body of 4096 bytes passes and one of 4097 is refused.
TEST_F(Request, EnforcesTheResponseLimitWithAndWithoutContentLength) {
  const std::size_t limit = 4096;
  // Makes a JSON string of exactly the given size, with two bytes for the quotes and the rest
  // letters. The size must be at least 2, as the unsigned subtraction would wrap below that.
  auto body_of = [](std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; };
  // A chunked reply does not announce its length, so the limit has to hold while the bytes arrive
  // and not just against Content-Length.
  for (const bool chunked : {false, true}) {
    Reply exact = Reply::json(body_of(limit));
    exact.chunked = chunked;
    Reply over = Reply::json(body_of(limit + 1));
    over.chunked = chunked;
    server_.push(exact);
    server_.push(over);
    auto accepted = call(limit);
    ASSERT_TRUE(accepted.has_value()) << chunked;
    // The parsed string has lost its two quotes, so 4096 bytes on the wire give 4094 characters.
    EXPECT_EQ(accepted->as_string()->size(), limit - 2);
    auto refused = call(limit);
    ASSERT_FALSE(refused.has_value()) << chunked;
    EXPECT_EQ(refused.error().kind, SummaryFailureKind::invalid_response);
    EXPECT_EQ(refused.error().message, "Provider response exceeded the size limit");
  }
}

TEST_F(Request, RefusesInvalidJson) {
  server_.push(Reply::json("{not json"));
  auto result = call();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, SummaryFailureKind::invalid_response);
  EXPECT_EQ(result.error().message, "Provider returned invalid JSON");
}

TEST_F(Request, RefusesAKeyThatWouldSplitTheHeaderBeforeAnyTraffic) {
  // The keys contain a line feed, a carriage return, a DEL and a NUL. The last one is built with
  // an explicit length of 4, because a plain literal would end at the NUL and leave the harmless
  // "sk".
  for (const std::string& key : {std::string("sk-1\nX-Injected: 1"), std::string("sk\r"), std::string("sk\x7f"),
                                std::string("sk\0x", 4)}) {
    auto result = call(kChatResponseLimit, key);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, SummaryFailureKind::configuration);
    EXPECT_EQ(result.error().message, "Provider API key contains a control character");
  }
  // The key is checked before a connection is used, so none of the four calls reached the server.
  EXPECT_EQ(server_.request_count(), 0u);
  server_.push(Reply::json("1"));
  EXPECT_TRUE(call(kChatResponseLimit, "sk\tab").has_value()) << "a tab is allowed";
}

TEST_F(Request, ClassifiesTimeOutsAndConnectionFailures) {
  Reply stall;
  stall.stall = true;
  server_.push(stall);
  // The 150 ms total limit makes the stalled reply time out quickly. This client stays in place
  // for the rest of the test.
  client_ = build_client({.timing = {.connect = 2000ms, .total = 150ms}, .ca_pem = {}}).value();
  auto timed_out = call();
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error(), SummaryFailure::timeout());

  // The server lives only in the inner block. Its address stays well formed after that, but
  // nothing listens there any more, so the connection is refused.
  std::string closed_url;
  {
    HttpServer gone;
    closed_url = gone.base_url();
  }
  auto address = endpoint(closed_url, "chat/completions").value();
  auto refused = runtime::block_on(request_json_detailed(client_, address, json::Value::object(), "k", 10));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, SummaryFailureKind::connection);
  EXPECT_EQ(refused.error().message, "Could not connect to provider; check its URL and network connection");

  // Here the connection is accepted and then closed without a reply. That counts as a connection
  // failure too, not as a time-out.
  Reply dropped;
  dropped.drop = true;
  server_.push(dropped);
  auto cut = call();
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind, SummaryFailureKind::connection);
}

TEST_F(Request, ADroppedCallEndsItsTransferBeforeItReturns) {
  Reply stall;
  stall.stall = true;
  server_.push(stall);
  auto address = endpoint(server_.base_url(), "chat/completions").value();
  // The local variable does not hide the namespace of the same name, because a name before :: is
  // looked up among namespaces and types only.
  auto runtime = runtime::Runtime::create().value();
  // The outer limit of 100 ms expires well before the client's own 2000 ms, so the request is
  // abandoned from outside and does not end by itself.
  auto bounded = runtime::block_on(
      *runtime, runtime::with_timeout(request_json_detailed(client_, address, json::Value::object(), "k", 10), 100ms));
  EXPECT_FALSE(bounded.has_value());
  EXPECT_EQ(server_.request_count(), 1u);
  // The value is read straight after the return, without waiting. Cancelling must therefore finish
  // the transfer first, not leave it to end in the background.
  EXPECT_EQ(server_.in_flight(), 0u) << "the connection is closed when the call is gone";
}

TEST_F(Request, LogsItsFixedLinesWithTheLabelsOrTheirDefaults) {
  // The optional lets the capture end before the checks run. The lines are copied out first, since
  // they are read from the capture.
  std::optional<testing::LogCapture> capture(std::in_place);
  server_.push(Reply::json("{}"));
  server_.push(Reply::json("{}", 429));
  // The counter is shared by the whole process, so the expected numbers are taken relative to its
  // current value: the first call logs that value and the second logs one more.
  const auto first = request_number.load();
  ASSERT_TRUE(call().has_value());
  ASSERT_FALSE(call(kChatResponseLimit, "k", RequestLabels{"a-1", "merging"}).has_value());
  const std::vector<std::string> lines = capture->lines();
  capture.reset();
  const auto n = std::to_string(first);
  const auto m = std::to_string(first + 1);
  // The successful call writes five lines and the failed one three, so the second request starts
  // at index 5.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "PROVIDER_REQUEST_STARTED attempt=unscoped request=" + n + " stage=other request_bytes=2");
  EXPECT_TRUE(lines[1].starts_with("PROVIDER_HEADERS_RECEIVED attempt=unscoped request=" + n + " stage=other elapsed_ms="));
  // Elapsed times vary from run to run, so such lines are compared by their start and end only.
  // The two response bytes at the end are the "{}" of the reply.
  EXPECT_TRUE(lines[2].starts_with("PROVIDER_REQUEST_COMPLETED attempt=unscoped elapsed_ms="));
  EXPECT_TRUE(lines[2].ends_with("request_bytes=2 response_bytes=2"));
  EXPECT_TRUE(lines[3].starts_with("PROVIDER_PHASE_TIMING attempt=unscoped request=" + n + " stage=other wait_headers_ms="));
  EXPECT_TRUE(lines[4].starts_with("PROVIDER_JSON_PARSED attempt=unscoped request=" + n + " stage=other elapsed_ms="));
  EXPECT_TRUE(lines[4].ends_with("valid=true"));
  EXPECT_EQ(lines[5], "PROVIDER_REQUEST_STARTED attempt=a-1 request=" + m + " stage=merging request_bytes=2");
  EXPECT_TRUE(lines[7].starts_with("PROVIDER_REQUEST_FAILED attempt=a-1 phase=http_status category=rate_limited status=429 elapsed_ms="));
  EXPECT_TRUE(lines[7].ends_with("request_bytes=2"));
}

// Uses the client directly, without the JSON layer. The caller collects the status and the body
// through callbacks and gets no SummaryFailure.
TEST_F(Request, TheClientRunsPlainTransfersWithTheirCallbacks) {
  server_.push(Reply::text(200, "audio-bytes"));
  TransferSpec spec;
  spec.url = server_.base_url() + "/v1/get_voice";
  spec.get = true;
  spec.headers = {"Authorization: Bearer k"};
  long status = 0;
  std::string body;
  // Returning true lets the transfer go on. The callbacks write to locals by reference, so the
  // test has to outlast the transfer, which the wait on the future below ensures.
  spec.on_headers_done = [&](long code, std::int64_t) {
    status = code;
    return true;
  };
  spec.on_body = [&](std::string_view chunk) {
    body.append(chunk);
    return true;
  };
  // The end is reported through a callback, and the promise hands it to the test's thread. Waiting
  // on it also makes the earlier writes to status and body visible here.
  std::promise<TransferEnd> ended;
  client_->start(std::move(spec), [&](TransferEnd end) { ended.set_value(end); });
  const TransferEnd end = ended.get_future().get();
  // Zero is libcurl's code for success. It says nothing about the HTTP status, which is checked on
  // its own.
  EXPECT_EQ(end.curl_code, 0);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "audio-bytes");
  EXPECT_EQ(server_.requests().at(0).method, "GET");
  EXPECT_EQ(server_.requests().at(0).target, "/v1/get_voice");
}

// Both calls must give the same object, not just equal settings, so that callers share one client.
// The time limits pinned here are those used outside the tests with a short-lived client.
TEST(SharedClient, IsBuiltOnceAndSharedByEveryCall) {
  auto first = client();
  auto second = client();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ((*first)->timing().total, 60'000ms);
  EXPECT_EQ((*first)->timing().connect, 10'000ms);
  EXPECT_EQ((*first)->timing().idle, 90s);
}

}  // namespace
}  // namespace tovu::integrations::services::http
