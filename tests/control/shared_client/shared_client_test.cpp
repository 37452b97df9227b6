// The shared control connection against the real server in process, and
// against a scripted service for what the real one never does.
#include "control/shared_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "support/control_server.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::control {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// Holds scripted answers until opened.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return open; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// Orders a slot's filling on a runtime thread before the test's look at it.
std::mutex slots;

struct Fixture {
  explicit Fixture(ScriptedControl::Script script, SharedClientOptions options = {}) : fake(std::move(script)) {
    auto made = runtime::block_on(*runtime, SharedClient::connect(*runtime, fake.data_dir(), std::nullopt, options));
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    if (made) client = *made;
  }
  Result<json::Value> call(std::string method, json::Value params = json::Value::object()) {
    return runtime::block_on(*runtime, client->request(std::move(method), std::move(params)));
  }
  // Starts a request on the runtime; its outcome arrives in the slot.
  std::shared_ptr<std::optional<Result<json::Value>>> start(std::string method, json::Value params = json::Value::object()) {
    auto slot = std::make_shared<std::optional<Result<json::Value>>>();
    runtime->spawn(into(client, std::move(method), std::move(params), slot));
    return slot;
  }
  static boost::asio::awaitable<void> into(std::shared_ptr<SharedClient> client, std::string method,
                                           json::Value params, std::shared_ptr<std::optional<Result<json::Value>>> slot) {
    auto outcome = co_await client->request(std::move(method), std::move(params));
    std::lock_guard lock(slots);
    *slot = std::move(outcome);
  }
  ScriptedControl fake;
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::shared_ptr<SharedClient> client;
};

bool settled(const std::shared_ptr<std::optional<Result<json::Value>>>& slot) {
  return testing::eventually(
      [&] {
        std::lock_guard lock(slots);
        return slot->has_value();
      },
      10s);
}

TEST(SharedClient, RealServerAnswersItsResultsAndRefusalsOverOneConnection) {
  auto& server = testing::ControlServer::get();
  auto made = server.run(SharedClient::connect(server.runtime(), server.data_dir(), "gui"));
  ASSERT_TRUE(made.has_value()) << made.error().message;
  auto settings = server.run((*made)->request("settings.get", json::Value::object()));
  ASSERT_TRUE(settings.has_value()) << settings.error().message;
  EXPECT_TRUE(settings->is_object());
  auto refused = server.run((*made)->request("no.such.method", json::Value::object()));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().message.starts_with("method_not_found: ")) << refused.error().message;
  EXPECT_TRUE((*made)->is_open());
  auto unknown = server.run(SharedClient::connect(server.runtime(), server.data_dir() / "nowhere", std::nullopt));
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message, "Service connection directory unavailable; start the service explicitly");
}

TEST(SharedClient, NumbersRequestsFromTwoAndSendsAllSixMembers) {
  Fixture f(ScriptedControl::answer_empty);
  ASSERT_TRUE(f.call("first").has_value());
  ASSERT_TRUE(runtime::block_on(*f.runtime, f.client->request("second", json::Value::array({1}), "key-1", 7))
                  .has_value());
  const auto log = f.fake.received();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(json::write_compact(log[0].request),
            R"({"expected_revision":null,"id":2,"jsonrpc":"2.0","method":"first","params":{},"request_key":null})");
  EXPECT_EQ(json::write_compact(log[1].request),
            R"({"expected_revision":7,"id":3,"jsonrpc":"2.0","method":"second","params":[1],"request_key":"key-1"})");
}

TEST(SharedClient, SixOrdinaryRequestsAtOnceAndThePriorityLanePassesThem) {
  Gate gate;
  Fixture f([&](const Received& r) -> std::vector<std::string> {
    if (r.method() == "slow") gate.wait();
    return {ScriptedControl::result(r, r.method())};
  });
  std::vector<std::shared_ptr<std::optional<Result<json::Value>>>> slow;
  for (int i = 0; i < 7; ++i) slow.push_back(f.start("slow"));
  ASSERT_TRUE(f.fake.wait_for("slow", 6));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(f.fake.received("slow").size(), 6u);  // the seventh waits for a permit
  auto muted = f.start("set_muted");
  auto heartbeat = f.start("gui.heartbeat");
  ASSERT_TRUE(settled(muted) && settled(heartbeat));
  EXPECT_EQ(**muted, json::Value("set_muted"));
  EXPECT_EQ(**heartbeat, json::Value("gui.heartbeat"));
  gate.release();
  for (auto& slot : slow) {
    ASSERT_TRUE(settled(slot));
    EXPECT_EQ(**slot, json::Value("slow"));
  }
  EXPECT_EQ(f.fake.received("slow").size(), 7u);
}

TEST(SharedClient, ServiceRefusalsAndAnswersWithoutResult) {
  struct Case {
    const char* method;
    const char* text;
  };
  const Case cases[] = {
      {"lost", "outcome_unknown: Lost"},
      {"bare", "unknown: Request failed"},
      {"numbers", "unknown: Request failed"},
      {"empty", "Invalid control response"},
  };
  Fixture f([](const Received& r) -> std::vector<std::string> {
    const json::Value id = *r.request.find("id");
    if (r.method() == "lost") return {ScriptedControl::error(r, "outcome_unknown", "Lost")};
    if (r.method() == "bare") return {R"({"jsonrpc":"2.0","id":)" + json::write_compact(id) + R"(,"error":{}})"};
    if (r.method() == "numbers") {
      return {R"({"jsonrpc":"2.0","id":)" + json::write_compact(id) + R"(,"error":{"code":5,"message":6}})"};
    }
    return {R"({"jsonrpc":"2.0","id":)" + json::write_compact(id) + "}"};
  });
  for (const Case& c : cases) {
    auto outcome = f.call(c.method);
    ASSERT_FALSE(outcome.has_value()) << c.method;
    EXPECT_EQ(outcome.error().message, c.text) << c.method;
  }
  EXPECT_TRUE(f.client->is_open());
}

TEST(SharedClient, MalformedAnswersStopTheReaderAndFailEveryWaiter) {
  const char* answers[] = {"not json", R"({"jsonrpc":"1.0","id":2,"result":{}})", R"({"jsonrpc":"2.0","id":-1})",
                           R"([1,2])", "<close>"};
  for (const char* bad : answers) {
    Fixture f([&](const Received& r) -> std::vector<std::string> {
      if (r.method() == "trigger") return {bad};
      return {};  // silence
    });
    auto waiting = f.start("waits");
    ASSERT_TRUE(f.fake.wait_for("waits", 1));
    auto triggered = f.call("trigger");
    ASSERT_TRUE(settled(waiting));
    for (const auto* outcome : {&triggered, &**waiting}) {
      ASSERT_FALSE(outcome->has_value()) << bad;
      EXPECT_EQ(outcome->error().message, kSharedClosed) << bad;
    }
    EXPECT_FALSE(f.client->is_open());
    auto later = f.call("later");
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error().message, kSharedUnavailable);
  }
}

TEST(SharedClient, AnAnswerNobodyWaitsForIsDroppedAndChunkedAnswersAreJoined) {
  const std::string big(1'500'000, 'x');
  Fixture f([&](const Received& r) -> std::vector<std::string> {
    if (r.method() == "stray") {
      return {R"({"jsonrpc":"2.0","id":999,"result":1})", ScriptedControl::result(r, "after")};
    }
    json::Value reply = control::success(*r.request.find("id"), big);
    auto frames = control::ResponseFrames::create(reply);
    std::vector<std::string> texts;
    while (auto frame = frames->next()) texts.push_back(*frame);
    return texts;
  });
  auto after = f.call("stray");
  ASSERT_TRUE(after.has_value()) << after.error().message;
  EXPECT_EQ(*after, json::Value("after"));
  auto joined = f.call("big");
  ASSERT_TRUE(joined.has_value()) << joined.error().message;
  EXPECT_EQ(*joined->as_string(), big);
  EXPECT_TRUE(f.client->is_open());
}

TEST(SharedClient, AnOversizedRequestFailsAndClosesTheConnectionForAll) {
  Fixture f([](const Received&) -> std::vector<std::string> { return {}; });
  auto waiting = f.start("waits");
  ASSERT_TRUE(f.fake.wait_for("waits", 1));
  auto oversized = f.call("big", std::string(kMaxFrame, 'y'));
  ASSERT_FALSE(oversized.has_value());
  EXPECT_EQ(oversized.error().message, kSharedWriteFailed);
  ASSERT_TRUE(settled(waiting));
  ASSERT_FALSE(waiting->value().has_value());
  EXPECT_EQ(waiting->value().error().message, kSharedClosed);
  EXPECT_FALSE(f.client->is_open());
}

TEST(SharedClient, SilenceTimesOutAndAnAbandonedRequestLeavesNoEntry) {
  Fixture f([](const Received& r) -> std::vector<std::string> {
    if (r.method() == "echo") return {ScriptedControl::result(r, "echo")};
    return {};
  }, SharedClientOptions{.answer_limit = 300ms});
  auto silent = f.call("silent");
  ASSERT_FALSE(silent.has_value());
  EXPECT_EQ(silent.error().message, kSharedTimedOut);
  // Abandoned by its caller: its late answer finds nobody and is dropped.
  const bool finished = runtime::block_on(*f.runtime, [&]() -> boost::asio::awaitable<bool> {
    auto bounded = co_await runtime::with_timeout(f.client->request("abandoned", json::Value::object()), 50ms);
    co_return bounded.has_value();
  }());
  EXPECT_FALSE(finished);
  const auto abandoned = f.fake.received("abandoned");
  ASSERT_EQ(abandoned.size(), 1u);
  f.fake.send(abandoned[0].connection, ScriptedControl::result(abandoned[0], "late"));
  auto echo = f.call("echo");
  ASSERT_TRUE(echo.has_value()) << echo.error().message;
  EXPECT_EQ(*echo, json::Value("echo"));
}

}  // namespace
}  // namespace tovu::control
