// The layers in front of every handler: stop flag, capacity, time limit,
// browser origin, bearer token and source, and the request windows.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "api_fixture.h"
#include "base/runtime/change_signal.h"
#include "integrations/api/router.h"
#include "integrations/api/windows.h"

namespace tovu::testing {
namespace {

// An intake that waits until released before it hands on the item.
struct HeldIntake {
  std::atomic<int> waiting{0};
  std::atomic<bool> released{false};
  runtime::ChangeSignal release;

  void open() {
    released = true;
    release.notify();
  }
  void wrap(integrations::api::Host& host) {
    auto inner = host.ingest;
    host.ingest = [this, inner](domain::model::jobs::Source source, domain::model::jobs::Incoming item,
                                std::string kind, std::optional<std::string> key) {
      return hold(inner, std::move(source), std::move(item), std::move(kind), std::move(key));
    };
  }
  boost::asio::awaitable<Result<storage::db::jobs_store::IngestResult>> hold(
      integrations::api::Ingest inner, domain::model::jobs::Source source, domain::model::jobs::Incoming item,
      std::string kind, std::optional<std::string> key) {
    ++waiting;
    std::uint64_t seen = release.version();
    while (!released) seen = co_await release.wait_changed(seen);
    --waiting;
    co_return co_await inner(std::move(source), std::move(item), std::move(kind), std::move(key));
  }
};

std::string event_request(std::string_view token) {
  const std::string body = R"({"text":"held"})";
  return head("POST /v1/events", "Authorization: Bearer " + std::string(token) +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n") +
         body;
}

TEST_F(ApiTest, TheStopFlagAnswersBeforeAnyOtherCheck) {
  std::atomic<bool> stopping{true};
  serve(fast(), [&](integrations::api::Host& host) { host.stopping = [&] { return stopping.load(); }; });
  Call browser;
  browser.headers = {"Origin: http://example.test"};
  for (const Call& what : {Call{}, browser}) {
    const Reply reply = call(what);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.error(), "Service is stopping");
  }
  stopping = false;
  EXPECT_EQ(get("/v1/health").status, 200);
}

TEST_F(ApiTest, RunningHandlersHoldTheirPermitsAlsoAfterTheirClientsLeft) {
  HeldIntake intake;
  serve(fast(), [&](integrations::api::Host& host) { intake.wrap(host); });
  std::vector<int> clients;
  for (int i = 0; i < 64; ++i) {
    const int fd = connect_from(port);
    ASSERT_GE(fd, 0);
    send_all(fd, event_request(kTokenA));
    clients.push_back(fd);
  }
  ASSERT_TRUE(eventually([&] { return intake.waiting.load() == 64; }));
  for (int fd : clients) ::close(fd);
  std::this_thread::sleep_for(100ms);
  const Reply refused = get("/v1/health");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error(), "Request capacity reached");
  intake.open();
  EXPECT_TRUE(eventually([&] { return get("/v1/health").status == 200; }));
}

TEST_F(ApiTest, AHandlerOverTheTimeLimitAnswers408AndFreesItsPermit) {
  HeldIntake intake;
  auto limits = fast();
  limits.permits = 1;
  limits.request_time = 300ms;
  serve(limits, [&](integrations::api::Host& host) { intake.wrap(host); });
  const Reply late = post("/v1/events", R"({"text":"late"})");
  EXPECT_EQ(late.status, 408);
  EXPECT_EQ(late.error(), "Request timed out");
  // The one permit is free again: the next request is served, not refused.
  EXPECT_EQ(get("/v1/health").status, 200);
  // A body that never arrives runs into the same limit.
  const std::string slow = raw(port, head("POST /v1/events", "Authorization: Bearer " + std::string(kTokenA) +
                                                                  "\r\nContent-Type: application/json\r\n"
                                                                  "Content-Length: 100\r\n") +
                                         R"({"te)");
  EXPECT_TRUE(slow.starts_with("HTTP/1.1 408")) << slow;
  intake.open();
}

TEST_F(ApiTest, TheGuardRefusesBrowsersAndBadOrForeignTokens) {
  harness.put_source("hook-off", "webhook", false, std::string("tovu_token_of_a_disabled_source_0123456789"));
  harness.put_source("local-one", "local", true, std::string("tovu_token_of_a_local_source_0123456789ab"));
  harness.put_source("mail-one", "mail", true, std::string("tovu_token_of_a_mail_source_0123456789abcd"));
  const std::string longest(256, 'k');
  harness.put_source("hook-long", "webhook", true, longest);
  serve();
  constexpr std::string_view kRequired = "Bearer token required";
  constexpr std::string_view kInvalid = "Invalid or disabled source token";
  struct Case {
    std::string name;
    std::vector<std::string> headers;
    long status;
    std::string_view message;  // empty: a success
  };
  const std::vector<Case> cases = {
      {"origin with a valid token", {"Origin: null", "Authorization: Bearer " + std::string(kTokenA)}, 403,
       "Browser-origin requests are not enabled"},
      {"no header", {}, 401, kRequired},
      {"lower-case scheme", {"Authorization: bearer " + std::string(kTokenA)}, 401, kRequired},
      {"257 bytes", {"Authorization: Bearer " + longest + "k"}, 401, kRequired},
      {"256 bytes", {"Authorization: Bearer " + longest}, 200, ""},
      {"unknown", {"Authorization: Bearer tovu_nobody"}, 401, kInvalid},
      {"disabled", {"Authorization: Bearer tovu_token_of_a_disabled_source_0123456789"}, 401, kInvalid},
      {"kind local", {"Authorization: Bearer tovu_token_of_a_local_source_0123456789ab"}, 401, kInvalid},
      {"kind mail", {"Authorization: Bearer tovu_token_of_a_mail_source_0123456789abcd"}, 401, kInvalid},
  };
  for (const auto& c : cases) {
    Call what;
    what.headers = c.headers;
    const Reply reply = call(what);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(reply.error(), c.message) << c.name;
    }
  }
  // An unknown path is refused by the guard first, by the router after it.
  EXPECT_EQ(get("/v1/nothing", std::nullopt).status, 401);
  const Reply missing = get("/v1/nothing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error(), "Not found");
  const Reply wrong = post("/v1/health", "{}");
  EXPECT_EQ(wrong.status, 405);
  EXPECT_EQ(wrong.error(), "Method not allowed");
  Call browser;
  browser.headers = {"Origin: null"};
  EXPECT_EQ(call(browser).status, 403);
}

// What curl would not send as it stands.
TEST_F(ApiTest, TheGuardReadsTheAuthorizationHeaderAsSent) {
  serve();
  const std::string token(kTokenA);
  struct Case {
    std::string name;
    std::string headers;
    std::string status_line;
  };
  const std::vector<Case> cases = {
      {"tab after the scheme", "Authorization: Bearer\t" + token + "\r\n", "HTTP/1.1 401"},
      {"first of two is valid", "Authorization: Bearer " + token + "\r\nauthorization: Bearer x\r\n",
       "HTTP/1.1 200"},
      {"first of two is invalid", "authorization: Bearer x\r\nAuthorization: Bearer " + token + "\r\n",
       "HTTP/1.1 401"},
      {"byte above ASCII", "Authorization: Bearer " + token + "\xc3\xa9\r\n", "HTTP/1.1 401"},
      // Control bytes never reach the guard: the header does not parse.
      {"control byte", "Authorization: Bearer a\x01z\r\n", "HTTP/1.1 400"},
      {"delete byte", "Authorization: Bearer " + token + "\x7f\r\n", "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    const std::string answer = raw(port, head("GET /v1/health", c.headers));
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer;
  }
  const std::string tab = raw(port, head("GET /v1/health", "Authorization: Bearer\t" + token + "\r\n"));
  EXPECT_NE(tab.find(R"({"error":"Bearer token required"})"), std::string::npos) << tab;
  // White space around a header value is not part of it: "Bearer" and
  // spaces arrive as "Bearer", and a space after the token is dropped.
  const std::string spaces = raw(port, head("GET /v1/health", "Authorization: Bearer     \r\n"));
  EXPECT_NE(spaces.find(R"({"error":"Bearer token required"})"), std::string::npos) << spaces;
  const std::string trailing = raw(port, head("GET /v1/health", "Authorization: Bearer " + token + " \r\n"));
  EXPECT_TRUE(trailing.starts_with("HTTP/1.1 200")) << trailing;
  // A header block over 16 KiB is refused and the connection closed.
  const std::string big = raw(port, head("GET /v1/health", "X-Filler: " + std::string(17 * 1024, 'x') + "\r\n"));
  EXPECT_TRUE(big.starts_with("HTTP/1.1 431")) << big.substr(0, 80);
}

// The guard itself, given header values no HTTP parser hands on: a blank
// token, and a token with a space kept at its end, which is hashed with it.
TEST_F(ApiTest, TheGuardHashesTheTokenAsItStands) {
  auto state = std::make_shared<integrations::api::ApiState>(app::local_api::host(harness.shared()), fast());
  auto guarded = [&](std::string authorization) {
    integrations::api::Request request;
    request.method = "GET";
    request.path = "/v1/health";
    request.headers.emplace_back("authorization", std::move(authorization));
    return harness.run(integrations::api::guard(state, std::move(request)));
  };
  EXPECT_EQ(guarded("Bearer " + std::string(kTokenA)).status, 200u);
  for (const std::string& value :
       {std::string("Bearer "), std::string("Bearer  \t "), "Bearer " + std::string(kTokenA) + " "}) {
    const auto answer = guarded(value);
    EXPECT_EQ(answer.status, 401u) << value;
    EXPECT_EQ(answer.body, R"({"error":"Invalid or disabled source token"})") << value;
  }
}

TEST_F(ApiTest, WindowsCountPerAddressAndPerSource) {
  auto limits = fast();
  limits.window = 1500ms;
  limits.per_client = 4;
  limits.per_source = 3;
  serve(limits);
  auto from = [&](const std::string& address, std::optional<std::string> token) {
    Call what;
    what.from = address;
    what.token = std::move(token);
    return call(what);
  };
  // Requests refused later on still count against their address.
  EXPECT_EQ(from("127.0.0.2", std::nullopt).status, 401);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(from("127.0.0.2", std::string(kTokenA)).status, 200) << i;
  const Reply address_full = from("127.0.0.2", std::string(kTokenA));
  EXPECT_EQ(address_full.status, 429);
  EXPECT_EQ(address_full.error(), "Request limit exceeded");
  // The source made 3: from another address it is refused by its own window;
  // another source behind that address is not.
  const Reply source_full = from("127.0.0.3", std::string(kTokenA));
  EXPECT_EQ(source_full.status, 429);
  EXPECT_EQ(source_full.error(), "Source request limit exceeded");
  EXPECT_EQ(from("127.0.0.3", std::string(kTokenB)).status, 200);
  // 127.0.0.3 has made 2 (one refused by the source window, still counted).
  EXPECT_EQ(from("127.0.0.3", std::string(kTokenB)).status, 200);
  EXPECT_EQ(from("127.0.0.3", std::string(kTokenB)).status, 200);
  EXPECT_EQ(from("127.0.0.3", std::string(kTokenB)).status, 429);
  // Refusals were not recorded: once the window has passed the address
  // gets its full allowance again.
  std::this_thread::sleep_for(1600ms);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(from("127.0.0.2", std::string(kTokenA)).status, 200) << i;
}

TEST(RequestWindows, AFullTableRefusesNewKeysUntilOldOnesGoQuiet) {
  auto runtime = std::move(*runtime::Runtime::create());
  integrations::api::RequestWindows windows;
  windows.length = 300ms;
  windows.max_keys = 2;
  auto allow = [&](std::string key, std::size_t limit) {
    return runtime::block_on(*runtime, integrations::api::allow(windows, std::move(key), limit));
  };
  EXPECT_TRUE(allow("ip:a", 1));
  EXPECT_FALSE(allow("ip:a", 1));
  EXPECT_TRUE(allow("ip:b", 5));
  EXPECT_TRUE(allow("source:c", 5));  // the third key: the bound is passed only above it
  EXPECT_FALSE(allow("ip:d", 5));     // more than two active keys: a new one is refused
  EXPECT_TRUE(allow("ip:b", 5));      // known keys go on
  std::this_thread::sleep_for(350ms);
  EXPECT_TRUE(allow("ip:d", 5));      // the quiet keys were dropped
  EXPECT_EQ(windows.table.size(), 1u);
  EXPECT_TRUE(allow("ip:a", 1));      // its old request has left the window
}

}  // namespace
}  // namespace tovu::testing
