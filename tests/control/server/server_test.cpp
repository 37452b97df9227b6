// The control server over a real socket, with the real client.
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "base/context/context.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/timer.h"
#include "base/unix_socket.h"
#include "control/dispatch.h"
#include "control/protocol.h"
#include "support/capture.h"
#include "support/control_server.h"
#include "support/failing_store.h"
#include "support/service_process.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::ControlServer;

// Writes one frame in a single blocking write: the length of the text as four bytes, highest
// first, then the text itself. A text of 300 bytes gets the header 0, 0, 1, 44. The text is not
// checked in any way, so a test can send broken JSON under a correct length. A failed write
// throws, since no error code is passed.
void send_raw(Stream& stream, std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  // The casts keep the low eight bits of each shifted value and are needed because a braced list
  // of char accepts no narrowing conversion.
  std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  frame += text;
  asio::write(stream, asio::buffer(frame));
}

// The next frame's JSON, or null once the server closed the stream.
std::optional<json::Value> read_raw(Stream& stream) {
  // Unsigned, so that a byte above 127 does not turn negative when it is widened for the length.
  unsigned char header[4];
  boost::system::error_code error;
  asio::read(stream, asio::buffer(header), error);
  // An end of stream and a read error both come back as null. A blocking read has no time limit
  // here, so a test that expects no frame relies on the server closing the connection.
  if (error) return std::nullopt;
  const std::size_t n = std::size_t{header[0]} << 24 | std::size_t{header[1]} << 16 |
                        std::size_t{header[2]} << 8 | header[3];
  // The buffer takes its full size first because asio fills exactly the bytes it is given and
  // never grows the string.
  std::string payload(n, '\0');
  asio::read(stream, asio::buffer(payload), error);
  // A stream that ends in the middle of a payload counts as closed as well; no partial text
  // reaches the parser.
  if (error) return std::nullopt;
  return *json::parse(payload);
}

// Builds the request by pasting text: `params` must already be JSON, and `method` is not escaped.
// With id 7 and method "x" the result is {"jsonrpc":"2.0","id":7,"method":"x","params":{}}. There
// is no request_key member, so keyed requests are written out by hand where they are needed.
std::string request(int id, std::string_view method, std::string_view params = "{}") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}";
}

// Opens a raw connection and authenticates it under id 1; the callers number their own requests
// from 2 up. An empty `client` leaves the member out instead of sending an empty string. The check
// is an EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// a Stream.
Stream authenticated_raw(std::string_view client = "") {
  auto& server = ControlServer::get();
  Stream stream = server.raw();
  // The object is left open here so that the client member can still be added; the closing brace
  // comes with the send.
  std::string params = R"({"token":")" + server.token() + "\"";
  if (!client.empty()) params += R"(,"client":")" + std::string(client) + "\"";
  send_raw(stream, request(1, "session.authenticate", params + "}"));
  auto reply = read_raw(stream);
  EXPECT_TRUE(reply && reply->find("result")) << (reply ? json::write_compact(*reply) : "closed");
  return stream;
}

// Gives "" for a reply without an error and for a code that is no string, so a caller can compare
// any reply with a code without first asking whether it succeeded.
std::string error_code(const json::Value& reply) {
  const json::Value* code = reply.find("error") ? reply.find("error")->find("code") : nullptr;
  return code && code->as_string() ? *code->as_string() : "";
}

// Three ways to be refused, with one and the same answer: a token that is right except for its
// missing last character, the right token next to an unknown key, and no token at all. The reply
// does not tell them apart, yet it carries the id of the request, 7.
TEST(Authentication, RefusesWrongTokensAndExtraKeysAndClosesTheConnection) {
  auto& server = ControlServer::get();
  const std::string prefix = server.token().substr(0, server.token().size() - 1);
  for (std::string params : {R"({"token":")" + prefix + "\"}",
                             R"({"token":")" + server.token() + R"(","client":"gui","extra":1})",
                             std::string(R"({"client":"gui"})")}) {
    // A connection for each case, because the refusal ends it.
    Stream stream = server.raw();
    send_raw(stream, request(7, "session.authenticate", params));
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply) << params;
    // The written JSON has its keys in alphabetical order, so the expected texts start with
    // `error` or `id`, whatever order the request used.
    EXPECT_EQ(json::write_compact(*reply),
              R"({"error":{"code":"unauthenticated","message":"Local credentials required"},"id":7,"jsonrpc":"2.0"})");
    EXPECT_FALSE(read_raw(stream)) << "the connection stays open";
  }
  // The client reports the refusal as code and message.
  Stream stream = server.raw();
  // The counterpart to the refusals: the token alone, without a client name, is enough, and the
  // answer states protocol 1.
  send_raw(stream, request(1, "session.authenticate", R"({"token":")" + server.token() + R"("})"));
  auto accepted = read_raw(stream);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(json::write_compact(*accepted),
            R"({"id":1,"jsonrpc":"2.0","result":{"authenticated":true,"protocol":1}})");
}

// The read blocks until the server hangs up, so the time it took is the server's own limit. The
// lower bound leaves 100 ms for clock differences, the upper one is wide enough for a loaded
// machine.
TEST(Authentication, ClosesAConnectionThatSendsNothingWithinThreeSeconds) {
  Stream stream = ControlServer::get().raw();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(read_raw(stream));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 2900ms);
  EXPECT_LT(waited, 10s);
}

// A frame that is no valid request is answered with id null, saying which
// member is wrong, and the connection closes.
TEST(Requests, AnInvalidLaterFrameIsAnsweredWithIdNullAndClosesTheConnection) {
  // Each pair holds a frame and the reason expected after the common prefix. The columns count
  // from 1: the duplicate key is reported at 49, the closing quote of the second value "y", and
  // the stray byte at column 35 is reported at 36, the quote behind it. That frame is an ordinary
  // literal because \xff has no meaning in a raw one. The key of 129 bytes is one over the limit
  // of 128.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"jsonrpc":"2.0","id":2,"method":"x","method":"y"})", "duplicate key at line 1 column 49"},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"actions.list"})", "`id` must be an integer or a string"},
      {"{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"\xff\"}", "invalid unicode code point at line 1 column 36"},
      {R"({"jsonrpc":"2.0","id":2,"method":"actions.list","extra":1})", "unknown member `extra`"},
      {R"({"jsonrpc":"2.0","id":2})", "missing member `method`"},
      {R"({"jsonrpc":"2.0","id":2,"method":"submit_speech","request_key":")" + std::string(129, 'k') + R"("})",
       "`request_key` must be 1 to 128 bytes without control characters"},
      {R"({"jsonrpc":"2.0","id":2,"method":"x","params":[1]})", "`params` must be an object or null"},
  };
  for (const auto& [bad, told] : cases) {
    // Authentication succeeds first, so what is refused is the later frame. It takes a new
    // connection each time because the bad frame closes the one it came on.
    Stream stream = authenticated_raw();
    send_raw(stream, bad);
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply) << bad;
    EXPECT_EQ(json::write_compact(*reply),
              R"({"error":{"code":"invalid_request","message":"Invalid control request: )" + told +
                  R"("},"id":null,"jsonrpc":"2.0"})")
        << bad;
    EXPECT_FALSE(read_raw(stream));
  }
  // The client reads that answer as the refusal of its call.
  auto& server = ControlServer::get();
  // The same key of 129 bytes goes through the real client, which has to match an answer with id
  // null to the call it has waiting.
  auto client = server.client();
  auto refused = server.run(client::call(client, "actions.list", json::Value::object(), std::string(129, 'k')));
  // An unexpected success shows up as "answered", since error() may only be read when there is no
  // value.
  EXPECT_EQ(refused ? "answered" : refused.error().message,
            "invalid_request: Invalid control request: `request_key` must be 1 to 128 bytes without control "
            "characters");
}

// Inside params a key given twice keeps its last value, as everywhere
// JSON text is first read into a value; the request is served and the
// connection goes on.
TEST(Requests, AKeyGivenTwiceInsideParamsKeepsItsLastValue) {
  // The two orders must give different answers to prove which value won. With "none" last the ID
  // is a string that names no operation, so the result is null; with 5 last it is no string and
  // the parameters are refused. The second request on the same stream also shows that the first
  // left it open.
  Stream stream = authenticated_raw();
  send_raw(stream, R"({"jsonrpc":"2.0","id":2,"method":"operations.get","params":{"id":5,"id":"none"}})");
  auto reply = read_raw(stream);
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::write_compact(*reply), R"({"id":2,"jsonrpc":"2.0","result":null})");
  send_raw(stream, R"({"jsonrpc":"2.0","id":3,"method":"operations.get","params":{"id":"none","id":5}})");
  auto last_refused = read_raw(stream);
  ASSERT_TRUE(last_refused);
  EXPECT_EQ(json::write_compact(*last_refused),
            R"({"error":{"code":"invalid_params","message":"Operation ID required"},"id":3,"jsonrpc":"2.0"})");
}

// A request over the frame limit is refused by the client before anything
// is written: the same connection serves the next call.
TEST(Client, ARequestOverTheFrameLimitIsRefusedBeforeItIsSent) {
  auto& server = ControlServer::get();
  auto client = server.client();
  json::Object params;
  // The value alone fills the limit of 1048576 bytes; the text the client writes around it adds
  // 113, which makes the 1048689 in the message. A change to the members of a request changes that
  // number.
  params.emplace("id", std::string(kMaxFrame, 'x'));
  auto refused = server.run(client::call(client, "operations.get", json::Value(std::move(params))));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "Request exceeds the 1 MiB control frame limit (1048689 of at most 1048576 "
                                     "bytes); nothing was sent");
  // Had part of the large request gone out, the server would still be waiting for the rest of that
  // frame and this call would fail.
  auto next = server.run(client::call(client, "history.status", json::Value::object()));
  EXPECT_TRUE(next.has_value()) << (next ? "" : next.error().message);
}

// Walks one connection through successes and refusals in turn, so it also shows that an error
// answer to a well-formed request leaves the connection usable.
TEST(Requests, ClientCallsServerMethods) {
  auto& server = ControlServer::get();
  // The coroutine reaches its captures through the lambda object, a temporary that lives until the
  // end of this statement. That is long enough because run returns only when the coroutine has
  // ended. Inside a coroutine ASSERT does not compile, as it uses a plain return; hence the pairs
  // of EXPECT and co_return.
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(connected.has_value());
    if (!connected) co_return;
    auto names = co_await client::call(*connected, "actions.list", json::Value::object());
    EXPECT_TRUE(names.has_value());
    if (names) {
      // The size with the first and last names pins the list and its order: an action added,
      // removed or moved to either end must be changed here too.
      EXPECT_EQ(names->as_array()->size(), 96u);
      EXPECT_EQ((*names->as_array())[0], json::Value("set_muted"));
      EXPECT_EQ(names->as_array()->back(), json::Value("automations.run"));
    }
    // Null parameters serve as well as an empty object for a method that needs none.
    auto history = co_await client::call(*connected, "history.status", json::Value());
    EXPECT_EQ(json::write_compact(*history), R"({"enabled":false,"locked":false})");
    auto heartbeat = co_await client::call(*connected, "gui.heartbeat",
                                           *json::parse(R"({"visible":true,"focused":true,"minimized":false})"));
    EXPECT_EQ(json::write_compact(*heartbeat), R"({"expires_in_seconds":15})");
    auto bad = co_await client::call(*connected, "gui.heartbeat", *json::parse(R"({"visible":true})"));
    EXPECT_EQ(bad.error().message, "invalid_params: Invalid GUI heartbeat: missing field `focused`");
    // A 1 is not taken for true, and the message names the field in front of the reason. In the
    // case before, the first missing field in the list, `focused`, is the one reported.
    auto wrong = co_await client::call(*connected, "gui.heartbeat",
                                       *json::parse(R"({"visible":true,"focused":1,"minimized":false})"));
    EXPECT_EQ(wrong.error().message,
              "invalid_params: Invalid GUI heartbeat: focused: invalid type: integer `1`, expected a boolean");
    // 500 is refused rather than cut down to 100.
    auto page = co_await client::call(*connected, "operations.list", *json::parse(R"({"limit":500})"));
    EXPECT_EQ(page.error().message, "invalid_params: Invalid operation query: limit: must be from 1 to 100");
    auto unknown = co_await client::call(*connected, "no.such", json::Value());
    EXPECT_EQ(unknown.error().message, "method_not_found: Unknown control method");
    // A request key is given, so the refusal can only concern the missing expected_revision.
    auto settings = co_await client::call(*connected, "update_settings", json::Value::object(), "k1");
    EXPECT_EQ(settings.error().message,
              "revision_required: Read settings and supply expected_revision before saving");
    // An ID that names no operation is a success with null, not an error; only an ID of the wrong
    // type is refused.
    auto missing = co_await client::call(*connected, "operations.get", *json::parse(R"({"id":"none"})"));
    EXPECT_TRUE(missing.has_value() && missing->is_null());
    auto status = co_await client::call(*connected, "service.status", json::Value::object());
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().message);
    if (status) {
      EXPECT_EQ(*status->find("protocol"), json::Value(1));
      // The whole list is compared, so a further feature reported as unavailable fails here.
      EXPECT_EQ(json::write_compact(*status->find("unavailable")), R"(["windows_host"])");
      const json::Value* index = status->find("search_index");  // no layout to rebuild
      EXPECT_EQ(index ? json::write_compact(*index) : "<none>", R"("ready")");
    }
    auto current = co_await client::call(*connected, "settings.get", json::Value::object());
    EXPECT_TRUE(current.has_value() && current->find("revision")) << (current ? "" : current.error().message);
  }());
}

// From a write the store failed for its own sake until the next write it
// takes, the status reports the store as not ready, with the reason;
// nothing else of the report changes.
TEST(Status, TellsOfAStoreThatTakesNoWritesUntilOneSucceeds) {
  auto& server = ControlServer::get();
  const storage::db::Database& db = server.state().core->db();
  // Inserts one row and returns whether the store took it. The key counts up in a static because
  // the database outlives a repeated run of the test within one process, and a key used before
  // could fail for a reason other than the fault.
  auto write = [&db] {
    static int writes = 0;  // a new row each time, in every run of the test
    const std::string key = "status-probe-" + std::to_string(++writes);
    return db.call_blocking([key](storage::db::Connection& c) {
      return storage::db::execute(c, "INSERT INTO meta(key,value) VALUES(?1,?2)",
                                  {key, testing::text_needing_pages()});
    });
  };
  // Opens a connection of its own for each report, so no report depends on what an earlier
  // connection saw.
  auto status = [&server] {
    json::Value report;
    server.run([&]() -> asio::awaitable<void> {
      auto connected = co_await client::connect(server.data_dir());
      if (!connected) co_return;
      auto answer = co_await client::call(*connected, "service.status", json::Value::object());
      EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
      if (answer) report = std::move(*answer);
    }());
    return report;
  };
  // A successful write comes first, because readiness follows the last write; the report taken
  // next is the sound one that the later ones are measured against.
  ASSERT_TRUE(write());
  const json::Value sound = status();
  ASSERT_EQ(json::write_compact(*sound.find("readiness")), R"({"control":true,"storage":true})");
  for (auto [fault, reason] : {std::pair{StoreFault::no_space, "no space left"},
                               std::pair{StoreFault::read_only, "read-only"}}) {
    {
      // The fault lasts as long as this object, so the braces around it end the fault before the
      // steps that follow.
      testing::FailingStore failing(db, fault);
      // The write has to be tried and fail: this is what makes the next report say that storage is
      // not ready.
      EXPECT_FALSE(write());
      json::Value failed = status();
      EXPECT_EQ(json::write_compact(*failed.find("readiness")),
                std::string(R"({"control":true,"storage":false,"storage_reason":")") + reason + "\"}");
      // Readiness has just been checked and host is left out of the comparison; with both taken
      // from the sound report, everything else must match it exactly.
      failed["readiness"] = *sound.find("readiness");
      failed["host"] = *sound.find("host");
      EXPECT_EQ(json::write_compact(failed), json::write_compact(sound));
    }
    // Reads alone do not tell that the store takes writes again.
    EXPECT_EQ(*status().find("readiness")->find("storage"), json::Value(false));
    // The fault is gone by now, yet only this write brings the readiness back. It also gives the
    // next fault in the loop a sound start.
    ASSERT_TRUE(write());
    EXPECT_EQ(json::write_compact(*status().find("readiness")), R"({"control":true,"storage":true})");
  }
}

// The watermark is the number from which the subscription counts: the first event after it has seq
// + 1. Numbers only have meaning together with boot_id, which is why the event and the watermark
// must agree on it.
TEST(Events, SubscribeFollowsTheWatermarkAndLagAsksForResync) {
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    auto early = co_await client::call(*connected, "events.next", json::Value());
    EXPECT_EQ(early.error().message, "invalid_request: Subscribe before receiving events");
    auto watermark = co_await client::call(*connected, "events.subscribe", json::Value());
    EXPECT_TRUE(watermark.has_value());
    if (!watermark) co_return;
    const std::uint64_t seq = *watermark->find("seq")->as_u64();
    server.state().events->invalidate("workspace");
    auto next = co_await client::call(*connected, "events.next", json::Value());
    EXPECT_EQ(*next->find("event")->find("seq"), json::Value(seq + 1));
    EXPECT_EQ(*next->find("event")->find("boot_id"), *watermark->find("boot_id"));
    EXPECT_EQ(*next->find("event")->find("resource"), json::Value("workspace"));
    // With nothing new to tell, the call still succeeds, with a null event, so a client can simply
    // ask again.
    auto none = co_await client::call(*connected, "events.next", json::Value());
    EXPECT_EQ(json::write_compact(*none), R"({"event":null})");
    // These events take the numbers seq + 2 to seq + 130, one more than the 128 that are kept. The
    // oldest, seq + 2, is lost, so the next call asks for a resync, and the call after that goes
    // on with the oldest one left, seq + 3.
    for (int i = 0; i < 129; ++i) server.state().events->invalidate("runtime");
    auto lagged = co_await client::call(*connected, "events.next", json::Value());
    EXPECT_EQ(json::write_compact(*lagged), R"({"resync_required":true})");
    auto resumed = co_await client::call(*connected, "events.next", json::Value());
    EXPECT_EQ(*resumed->find("event")->find("seq"), json::Value(seq + 3));
  }());
}

// A dispatcher the tests steer: counts runs, can hold an action until
// released, and answers what `answers` says.
struct FakeDispatcher {
  // Counts every dispatch of any action. The dispatcher is shared by the tests of the process, so
  // a test compares with a count taken beforehand, not with a fixed number.
  std::atomic<int> runs{0};
  // Wakes the held actions. Set `hold` to false before notifying, or actions that arrive
  // afterwards wait again.
  runtime::ChangeSignal release;
  std::atomic<bool> hold{false};
  // Length of the string get_snapshot answers with; 0 turns this off and the action echoes its
  // parameters. A test that sets it has to put it back to 0.
  std::atomic<std::size_t> answer_size{0};
  // Starts true and is only ever cleared, so one resumption without the request's session is
  // enough to fail the test that reads it.
  std::atomic<bool> context_seen_everywhere{true};
  // The workers seen by get_permissions. Guarded by `threads_mutex` while the dispatch runs; read
  // without it only after the call has been answered.
  std::set<std::thread::id> threads;
  std::mutex threads_mutex;

  // Replaces the process's dispatch handler. The handler keeps `this`, so the object must outlive
  // every request that can still reach it. The checks run in a fixed order: the sized snapshot and
  // get_permissions answer before `hold` and `fail` are looked at.
  void install() {
    dispatch::install([this](app::core::Core&, std::string action, json::Value params)
                          -> asio::awaitable<dispatch::Answer> {
      ++runs;
      if (action == "get_snapshot" && answer_size.load() > 0) {
        co_return json::Value(std::string(answer_size.load(), 'x'));
      }
      if (action == "get_permissions") {
        // Resumes repeatedly, on whichever worker, at least 40 times and
        // until both workers ran it (a loaded machine may leave one idle
        // for a while); the context follows.
        for (int i = 0;; ++i) {
          std::size_t workers = 0;
          {
            // The lock ends with this block, before the sleep below. A coroutine may resume on
            // another thread, and a mutex must be unlocked by the thread that locked it.
            std::lock_guard lock(threads_mutex);
            threads.insert(std::this_thread::get_id());
            workers = threads.size();
          }
          if (!context::active_session_id()) context_seen_everywhere = false;
          // With both workers seen early it stops in the round where i is 40. With one worker idle
          // it goes on to i = 10000, at least ten seconds of 1 ms sleeps, and then ends anyway, so
          // the test fails on its count instead of hanging.
          if (i >= 40 && (workers >= 2 || i >= 10000)) break;
          co_await runtime::sleep_for(1ms);
        }
        co_return json::Value(true);
      }
      if (hold.load()) {
        // The version is read before the wait, so a notify that falls between the two lines still
        // counts as a change.
        const auto seen = release.version();
        co_await release.wait_changed(seen);
      }
      // A string becomes the text of the error; any other value, such as the 1 used below, gives a
      // fixed text that is not ASCII. Clients see neither, only the general message for a failed
      // action.
      if (const json::Value* fail = params.find("fail")) {
        co_return std::unexpected(std::string(fail->as_string() ? *fail->as_string() : "内部错误"));
      }
      // Echoes the parameters, so that a test can recognise its own request in the answer.
      co_return params;
    });
  }
};

// Makes and installs the one dispatcher on the first call; later calls return the same object. It
// is never deleted, because the installed handler points to it for the rest of the process. A test
// that relies on the fake must call this before its first action, even if it does not use the
// result.
FakeDispatcher& dispatcher() {
  static FakeDispatcher* fake = [] {
    auto* made = new FakeDispatcher();
    made->install();
    return made;
  }();
  return *fake;
}

TEST(Actions, AKeyedWriteRunsOnceAndItsKeyRefusesOtherParameters) {
  auto& fake = dispatcher();
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    auto unkeyed = co_await client::call(*connected, "set_muted", *json::parse(R"({"muted":true})"));
    EXPECT_EQ(unkeyed.error().message, "request_key_required: Stable request key required for this action");
    // Taken after the refused call without a key, so the count below covers the keyed calls only.
    const int before = fake.runs.load();
    // A keyed write is answered with an envelope: the operation that records it, and under `value`
    // what the dispatcher returned.
    auto first = co_await client::call(*connected, "set_muted", *json::parse(R"({"muted":true})"), "mute-1");
    EXPECT_TRUE(first.has_value()) << (first ? "" : first.error().message);
    if (!first) co_return;
    EXPECT_EQ(*first->find("operation")->find("state"), json::Value("succeeded"));
    EXPECT_EQ(json::write_compact(*first->find("value")), R"({"muted":true})");
    // The same key with the same parameters leads back to the same operation. The value is not
    // given again, which result_available says, and the count of runs below proves that the
    // handler was not called a second time.
    auto again = co_await client::call(*connected, "set_muted", *json::parse(R"({"muted":true})"), "mute-1");
    EXPECT_EQ(*again->find("result_available"), json::Value(false));
    EXPECT_EQ(*again->find("operation")->find("id"), *first->find("operation")->find("id"));
    EXPECT_EQ(fake.runs.load(), before + 1);
    // The key stays bound to its first parameters even though that operation has already finished.
    // A change of one value is enough for the conflict.
    auto other = co_await client::call(*connected, "set_muted", *json::parse(R"({"muted":false})"), "mute-1");
    EXPECT_EQ(other.error().message,
              "request_key_conflict: Request key was already used with different parameters");
    // A failing handler: the operation fails, the client sees the mapped pair.
    auto failed = co_await client::call(*connected, "set_muted", *json::parse(R"({"fail":1})"), "mute-2");
    EXPECT_EQ(failed.error().message, "action_failed: Action failed; inspect redacted service diagnostics");
    // A page of one holds the newest operation, here the one that has just failed under mute-2;
    // the refused conflict left no later record.
    auto record = co_await client::call(*connected, "operations.list", *json::parse(R"({"limit":1})"));
    EXPECT_EQ(*(*record->find("items")->as_array())[0].find("state"), json::Value("failed"));
    // An unkeyed read runs without an operation and answers its bare value.
    auto read = co_await client::call(*connected, "get_snapshot", *json::parse(R"({"a":1})"), "ignored");
    EXPECT_EQ(json::write_compact(*read), R"({"a":1})");
  }());
}

TEST(Actions, AFailureIsLoggedOnceByItsActionAndCategoryWithoutItsText) {
  dispatcher();
  auto& server = ControlServer::get();
  // Both texts carry the same marker, which must not appear in the log. The second is recognised
  // as a timeout; the first fits no finer category and is logged as redacted_error.
  const struct {
    std::string text;
    std::string category;
  } cases[] = {
      {"salutation holds a control character: user-secret-42", "redacted_error"},
      {"request to https://user-secret-42.example timed out", "timeout"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the lines counted below belong to this failure alone.
    testing::LogCapture log;
    server.run([&]() -> asio::awaitable<void> {
      auto connected = co_await client::connect(server.data_dir());
      if (!connected) co_return;
      json::Object params;
      // The text goes to the dispatcher as the error to fail with. The request key is built from
      // the category and so differs between the cases; a shared key with other parameters would be
      // refused as a conflict before the action ran.
      params.emplace("fail", c.text);
      auto failed = co_await client::call(*connected, "set_muted", json::Value(std::move(params)),
                                          "fail-" + c.category);
      EXPECT_EQ(failed.error().message, "action_failed: Action failed; inspect redacted service diagnostics");
    }());
    std::vector<std::string> marked;
    for (const auto& line : log.lines()) {
      // Every captured line is searched, not just the marked one, so the marker may not slip out
      // through another message either.
      EXPECT_EQ(line.find("user-secret-42"), std::string::npos) << line;
      if (line.starts_with("CONTROL_ACTION_FAILED")) marked.push_back(line);
    }
    // Comparing the whole list asks for exactly one such line: a missing one and a repeated one
    // both fail.
    EXPECT_EQ(marked, std::vector<std::string>{"CONTROL_ACTION_FAILED action=set_muted category=" + c.category});
  }
}

// The handler resumes many times and on both workers, and must find its session after each
// resumption. That would fail if the context were merely kept per thread and not set again when
// the coroutine moves.
TEST(Actions, TheDispatchSeesItsRequestOnEveryWorkerAndOtherTasksSeeNone) {
  auto& fake = dispatcher();
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    auto answer = co_await client::call(*connected, "get_permissions", json::Value::object());
    EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
  }());
  EXPECT_TRUE(fake.context_seen_everywhere.load());
  EXPECT_EQ(fake.threads.size(), 2u) << "the dispatch ran on both workers";
  // A task spawned outside any request has no session, while request_active() is expected to
  // answer true there. Joining before the check keeps the captured local alive and makes its value
  // final.
  bool outside = true;
  server.runtime()
      .spawn([&]() -> asio::awaitable<void> {
        outside = !context::active_session_id() && context::request_active();
        co_return;
      }())
      .join_blocking();
  EXPECT_TRUE(outside);
}

// With the dispatcher holding, the writes with ids 10 and 11 stay in flight and take the two
// priority places, so 12 is refused. Its refusal is the first reply to arrive, because the other
// two cannot finish yet.
TEST(Admission, TheThirdPriorityRequestIsRefusedAndTheConnectionStaysOpen) {
  auto& fake = dispatcher();
  fake.hold = true;
  Stream stream = authenticated_raw();
  std::string batch;
  for (int i = 0; i < 3; ++i) {
    send_raw(stream, R"({"jsonrpc":"2.0","id":)" + std::to_string(10 + i) +
                         R"(,"method":"set_muted","params":{"muted":true},"request_key":"hold-)" +
                         std::to_string(i) + "\"}");
  }
  auto refused = read_raw(stream);
  ASSERT_TRUE(refused);
  EXPECT_EQ(json::write_compact(*refused),
            R"({"error":{"code":"too_many_requests","message":"Control request capacity reached"},"id":12,"jsonrpc":"2.0"})");
  // Ordinary requests are counted apart from priority ones, so this one is answered while both
  // writes are still held.
  send_raw(stream, request(13, "actions.list"));  // an ordinary request still runs
  auto listed = read_raw(stream);
  ASSERT_TRUE(listed);
  EXPECT_EQ(*listed->find("id"), json::Value(13));
  // Cleared before the notify, so an action dispatched from now on does not wait for a release
  // that has already happened.
  fake.hold = false;
  fake.release.notify();
  // A set, because the two released writes may answer in either order.
  std::set<std::uint64_t> answered;
  for (int i = 0; i < 2; ++i) {
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply);
    answered.insert(*reply->find("id")->as_u64());
  }
  EXPECT_EQ(answered, (std::set<std::uint64_t>{10, 11}));
}

TEST(Admission, NineEventsNextOnOneConnectionRefuseOneWhileAHeartbeatIsAdmitted) {
  auto& server = ControlServer::get();
  Stream stream = authenticated_raw("gui");
  // The subscription has to come first; without it events.next is refused at once and holds no
  // place.
  send_raw(stream, request(2, "events.subscribe"));
  ASSERT_TRUE(read_raw(stream));
  // Every permit of the service is free again (the subscription's went
  // back before its reply).
  ASSERT_TRUE(testing::eventually(
      [&] { return server.state().ordinary.available() == control::server::kOrdinaryPermits; }));
  // No event is pending, so each of these waits and keeps its place. Ids 100 to 107 fill the
  // connection's eight ordinary places and 108 is the one refused.
  for (int i = 0; i < 9; ++i) send_raw(stream, request(100 + i, "events.next"));
  send_raw(stream, request(200, "gui.heartbeat", R"({"visible":true,"focused":false,"minimized":false})"));
  int refused = 0, heartbeat = 0;
  // The refusal and the heartbeat may come in either order, so they are told apart by code and id.
  // The eight waiting calls stay silent until there are events.
  for (int i = 0; i < 2; ++i) {
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply);
    if (error_code(*reply) == "too_many_requests") {
      ++refused;
      EXPECT_EQ(*reply->find("id"), json::Value(108));
    } else if (*reply->find("id") == json::Value(200)) {
      ++heartbeat;
    }
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(heartbeat, 1);
  // One event for each waiting call, which lets all eight answer and leaves nothing in flight when
  // the stream closes.
  for (int i = 0; i < 8; ++i) server.state().events->invalidate("workspace");
  for (int i = 0; i < 8; ++i) {
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->find("result"));
  }
}

// A client that sends its next request on reading a reply finds the
// permits of the answered request free: one preview frame at a time is
// never refused for capacity, however fast the next one follows.
TEST(Admission, ARequestSentOnReadingTheLastReplyIsAdmitted) {
  Stream stream = authenticated_raw("gui");
  // The fault this guards against is a race between sending a reply and freeing its permit, so one
  // round could pass by luck. The capability is not a real one; whatever the answer to it is, only
  // a refusal for capacity fails the test.
  for (int i = 0; i < 300; ++i) {
    send_raw(stream, request(100 + i, "preview.frame", R"({"capability":"none","session_id":"cam"})"));
    auto reply = read_raw(stream);
    ASSERT_TRUE(reply);
    ASSERT_NE(error_code(*reply), "too_many_requests") << "round " << i;
  }
}

// Eight connections with eight held requests each make 64, the whole of the service's ordinary
// permits, without any connection going over its own limit of eight.
TEST(Admission, SixtyFourOrdinaryRequestsFillTheServiceWhilePriorityStillRuns) {
  auto& fake = dispatcher();
  fake.hold = true;
  std::vector<Stream> streams;
  for (int c = 0; c < 8; ++c) {
    // The streams are kept in the vector so that the connections, and with them the requests, stay
    // open until the end. The ids may repeat, as each connection has its own.
    streams.push_back(authenticated_raw());
    for (int i = 0; i < 8; ++i) send_raw(streams.back(), request(100 + i, "get_reminders"));
  }
  // Every connection has its own eight in flight; the service is full.
  Stream ninth = authenticated_raw("gui");
  // Sending returns before the server has read the requests, so the test waits until the last
  // permit is really taken.
  auto admitted_all = testing::eventually([&] { return ControlServer::get().state().ordinary.available() == 0; });
  ASSERT_TRUE(admitted_all);
  send_raw(ninth, request(7, "get_reminders"));
  auto refused = read_raw(ninth);
  ASSERT_TRUE(refused);
  EXPECT_EQ(error_code(*refused), "too_many_requests");
  EXPECT_EQ(*refused->find("id"), json::Value(7));
  // A heartbeat counts as priority and does not need one of the exhausted permits.
  send_raw(ninth, request(8, "gui.heartbeat", R"({"visible":true,"focused":false,"minimized":false})"));
  auto heartbeat = read_raw(ninth);
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(json::write_compact(*heartbeat), R"({"id":8,"jsonrpc":"2.0","result":{"expires_in_seconds":15}})");
  fake.hold = false;
  fake.release.notify();
  // Reading the 64 answers makes sure that every held action has finished before the next test
  // uses the shared dispatcher.
  for (auto& stream : streams) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(read_raw(stream));
  }
}

TEST(Chunking, LargeAnswersArriveInChunksAndTooLargeOnesAreRefused) {
  auto& fake = dispatcher();
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    // The first size is one byte more than a frame can hold, so the answer has to be split; the
    // second stays 64 bytes under the content limit, which leaves room for the JSON around the
    // string. The client must join the chunks into one string of the same length.
    for (std::size_t size : {kMaxFrame + 1, kMaxContent - 64}) {
      fake.answer_size = size;
      auto big = co_await client::call(*connected, "get_snapshot", json::Value::object());
      EXPECT_TRUE(big.has_value()) << (big ? "" : big.error().message);
      if (big) {
        EXPECT_EQ(big->as_string()->size(), size);
      }
    }
    // At this length the two quotes of the JSON string alone take the answer over the limit.
    fake.answer_size = kMaxContent;
    auto over = co_await client::call(*connected, "get_snapshot", json::Value::object());
    EXPECT_EQ(over.error().message, "response_too_large: Requested content exceeds the response limit");
    // Back to echoing, since the dispatcher is shared with the other tests.
    fake.answer_size = 0;
  }());
}

TEST(Chunking, HistoryLockedDuringAChunkedAnswerStopsTheTransfer) {
  auto& fake = dispatcher();
  auto& server = ControlServer::get();
  app::core::Core& core = *server.state().core;
  // Puts the shared core into the locked state. The guard from lock_anyway is a temporary and is
  // released at the end of this statement, so it is not held while the server works on the
  // requests below.
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("$argon2id$stored"));
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    // "get_snapshot" is public: only the transfer itself checks history,
    // and only for an answer that goes out in chunks.
    const std::size_t whole = kMaxFrame - std::string(R"({"id":2,"jsonrpc":"2.0","result":""})").size();
    fake.answer_size = whole;
    auto one_frame = co_await client::call(*connected, "get_snapshot", json::Value::object());
    EXPECT_TRUE(one_frame.has_value()) << (one_frame ? "" : one_frame.error().message);
    // One character more makes 1048577 bytes, the smallest answer that must go out in chunks, and
    // so the first that meets the check for locked history.
    fake.answer_size = whole + 1;
    auto chunked = co_await client::call(*connected, "get_snapshot", json::Value::object());
    EXPECT_EQ(chunked.error().message, "history_locked: Authorization changed during content transfer");
    fake.answer_size = 0;
  }());
  // Unlocks the history again for the tests that share this server.
  core.runtime().lock_anyway()->history = app::history::HistoryLock();
}

// Each step repairs what the last one was refused for and meets the next check, so the order of
// the messages shows the order of the checks: directory, credential file, socket, and only then
// the token itself. The steps build on each other and cannot be reordered.
TEST(Client, RefusesUnsafeDirectoriesAndTokens) {
  auto& server = ControlServer::get();
  // A writable array, because mkdtemp puts the chosen name in place of the X characters.
  char pattern[] = "/tmp/tovu-cli-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  auto connect = [&]() { return server.run(client::connect(dir)); };
  EXPECT_EQ(connect().error().message, "Service connection directory unavailable; start the service explicitly");
  // The target is the real server's directory, which is fine when used directly; it is the link
  // that gets refused.
  std::filesystem::create_symlink(server.data_dir() / "control", dir / "control");
  EXPECT_EQ(connect().error().message, "Unsafe service connection directory");
  std::filesystem::remove(dir / "control");
  std::filesystem::create_directory(dir / "control");
  // Mode 0750: access for the group is enough for a refusal, even without the right to write.
  std::filesystem::permissions(dir / "control", std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec);
  EXPECT_EQ(connect().error().message, "Unsafe service connection directory");
  std::filesystem::permissions(dir / "control", std::filesystem::perms::owner_all);
  EXPECT_EQ(connect().error().message, "Local connection credential unavailable");
  // The link leads to a valid token, yet it gives the same answer as a missing file.
  std::filesystem::create_symlink(server.data_dir() / "control/owner.token", dir / "control/owner.token");
  EXPECT_EQ(connect().error().message, "Local connection credential unavailable");
  std::filesystem::remove(dir / "control/owner.token");
  ASSERT_TRUE(storage::private_files::write(dir / "control/owner.token", std::string(31, 'a'), std::nullopt));
  // Without a service the short token is not looked at.
  EXPECT_EQ(connect().error().message, "Service is stopped or unavailable; no automatic start was attempted");
  // Mode 0440: the file can be read by the group. There is still no socket, so this message shows
  // that the file's mode is checked before a connection is tried.
  std::filesystem::permissions(dir / "control/owner.token",
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(connect().error().message, "Unsafe local connection credential");
  std::filesystem::remove_all(dir);
}

// A stand-in for the service on a data directory of its own: it takes one
// connection and runs `script` on it in a thread of its own; the connection
// closes when the script returns.
class OnePeer {
 public:
  using Script = std::function<void(Stream&)>;
  // The socket is bound and listening before the thread starts, so a client may connect as soon as
  // the constructor returns. The accept in the thread blocks without a limit: a test must connect
  // once, or the destructor waits forever.
  explicit OnePeer(Script script) {
    char pattern[] = "/tmp/tovu-peer-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    EXPECT_TRUE(storage::private_files::directory(dir_ / "control").has_value());
    EXPECT_TRUE(storage::private_files::write(dir_ / "control/owner.token", std::string(40, 'p'), std::nullopt)
                    .has_value());
    acceptor_.emplace(context_, asio::local::stream_protocol::endpoint((dir_ / "control/owner.sock").string()));
    thread_ = std::thread([this, script = std::move(script)] {
      // Local to the thread's function, so the connection is closed before the thread ends; this
      // is what finish relies on.
      Stream stream(context_);
      acceptor_->accept(stream);
      script(stream);
    });
  }
  ~OnePeer() {
    // The thread uses the acceptor and the context of this object, so it must have ended before
    // they are destroyed.
    finish();
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
  }
  // Returns once the script has ended and the connection is closed.
  void finish() {
    // The check allows a second call: a test may finish the peer early, and the destructor calls
    // this again.
    if (thread_.joinable()) thread_.join();
  }
  const std::filesystem::path& data_dir() const { return dir_; }

  // Reads the authentication and accepts it.
  static void authenticate(Stream& stream) {
    (void)read_raw(stream);
    // The id must be 1, the one the client gives to its authentication.
    send_raw(stream, R"({"id":1,"jsonrpc":"2.0","result":{"authenticated":true,"protocol":1}})");
  }

 private:
  std::filesystem::path dir_;
  // Serves only blocking calls, so it is never run.
  asio::io_context context_;
  // Optional because the path of its endpoint is known only once the constructor has made the
  // directory.
  std::optional<asio::local::stream_protocol::acceptor> acceptor_;
  std::thread thread_;
};

// The id is null because this refusal answers no particular request; it is sent without one having
// been read.
constexpr std::string_view kBusyUnread =
    R"({"error":{"code":"too_many_connections","message":"Service is busy: all 16 control connections are in )"
    R"(use; try again shortly"},"id":null,"jsonrpc":"2.0"})";

// A connection the service closes before it answers the authentication
// carried nothing of the caller's: connect says so, whether the service
// read the authentication or not.
TEST(Client, AConnectionClosedBeforeItIsAuthenticatedSaysNothingWasSent) {
  auto& server = ControlServer::get();
  // The two scripts end the connection in ways the client's socket can report differently: closing
  // with unread data may show as a reset, closing after the read as a plain end of stream. The
  // message must be the same for both.
  const OnePeer::Script scripts[] = {[](Stream&) {}, [](Stream& stream) { (void)read_raw(stream); }};
  for (const auto& script : scripts) {
    OnePeer peer(script);
    auto connected = server.run(client::connect(peer.data_dir()));
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(connected.error().message,
              "Service closed the connection before authenticating it; nothing was sent; try again shortly");
  }
}

// A service that takes the connection but gives no answer to the
// authentication within the handshake's 3 s (stopped, or too slow to accept
// or to read) did not close anything: connect says that the handshake timed
// out, once its time is up.
TEST(Client, AnAuthenticationLeftUnansweredSaysTheHandshakeTimedOut) {
  auto& server = ControlServer::get();
  // Runs one connect against the given directory and checks both the message and the time. The
  // time matters: an early failure with the same text would not show that the client waited its
  // full handshake. The lambda returns nothing, so ASSERT may be used in it.
  const auto timed_out = [&](const std::filesystem::path& data_dir) {
    const auto started = std::chrono::steady_clock::now();
    auto connected = server.run(client::connect(data_dir));
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(connected.error().message, "Owner authentication handshake timed out; Service readiness is not confirmed");
    EXPECT_GE(waited, 2900ms);  // gave up at the handshake's deadline
  };
  {
    SCOPED_TRACE("read, never answered");
    std::promise<void> connected;
    // Shared because the script is stored in a std::function, which needs a callable that can be
    // copied, and a plain future cannot be.
    std::shared_future<void> connect_ended = connected.get_future().share();
    OnePeer peer([connect_ended](Stream& stream) {
      (void)read_raw(stream);
      // Keeps the connection open until connect has given up; returning earlier would close it and
      // lead to the message for a closed connection instead.
      connect_ended.wait();
    });
    // Declared after the peer and therefore destroyed before it: the promise is fulfilled first,
    // the script returns, and the peer's destructor can join its thread. In the opposite order
    // that join would never end.
    struct Release {
      std::promise<void>& connected;
      ~Release() { connected.set_value(); }
    } release{connected};
    timed_out(peer.data_dir());
  }
  {
    SCOPED_TRACE("never accepted, as by a stopped service");
    char pattern[] = "/tmp/tovu-slow-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    ASSERT_TRUE(storage::private_files::directory(dir / "control").has_value());
    ASSERT_TRUE(storage::private_files::write(dir / "control/owner.token", std::string(40, 'p'), std::nullopt));
    asio::io_context context;
    // Listening is enough for a client to connect and write: the system queues the connection and
    // buffers the bytes, although nothing here ever accepts it.
    asio::local::stream_protocol::acceptor listening(
        context, asio::local::stream_protocol::endpoint((dir / "control/owner.sock").string()));
    timed_out(dir);
    std::filesystem::remove_all(dir);
  }
}

// After the authentication, a call says whether its request went out: one
// the service closed the connection on, or did not read in time, was not
// sent; an answer the service left before it closed is read all the same;
// only a request sent whole leaves the outcome open.
TEST(Client, ACallTellsWhetherItsRequestWasSent) {
  auto& server = ControlServer::get();
  // What the peer does after it has accepted the authentication. `refuse` leaves an answer behind
  // without reading a request; `nothing` alone closes at once or, when the case is held, leaves
  // the request unread.
  const OnePeer::Script nothing = [](Stream&) {};
  const OnePeer::Script read_request = [](Stream& stream) { (void)read_raw(stream); };
  const OnePeer::Script refuse = [](Stream& stream) { send_raw(stream, kBusyUnread); };
  const struct {
    const char* name;
    OnePeer::Script after_authentication;
    bool closed_first;  // the call starts once the peer has closed
    bool held;          // then the peer holds the connection until the call ends
    // Length of the id parameter. Ten bytes fit into the socket's buffer at once. With kMaxFrame -
    // 200 the request stays under the frame limit, so the client does not refuse it itself, but it
    // is too much to be buffered while the peer is not reading, and the write stalls.
    std::size_t request_bytes;
    std::string failure;
  } cases[] = {
      {"closed before the request", nothing, true, false, 10,
       "Service closed the connection before the request was sent; nothing was sent"},
      {"refused before the request", refuse, true, false, 10,
       "too_many_connections: Service is busy: all 16 control connections are in use; try again shortly"},
      {"not read in time", nothing, false, true, kMaxFrame - 200,
       "Control request could not be sent in time; nothing was sent"},
      {"read and closed", read_request, false, false, 10, "Service connection closed"},
      {"read and not answered in time", read_request, false, true, 10,
       "Control request timed out; query the operation before repeating"},
  };
  for (const auto& c : cases) {
    std::promise<void> called;
    std::shared_future<void> call_ended = called.get_future().share();
    // `c` is captured by reference, which holds because the peer is destroyed at the end of each
    // round, while the table lives on.
    OnePeer peer([&c, call_ended](Stream& stream) {
      OnePeer::authenticate(stream);
      c.after_authentication(stream);
      if (c.held) call_ended.wait();
    });
    // Let go before the peer is waited for, however the case ends.
    struct Release {
      std::promise<void>& called;
      ~Release() { called.set_value(); }
    } release{called};
    auto connected = server.run(client::connect(peer.data_dir()));
    ASSERT_TRUE(connected.has_value()) << c.name << ": " << connected.error().message;
    // Joins the peer's thread, so the connection is certainly closed when the call starts. No case
    // may set both this and `held`: the script would wait for the promise that is fulfilled only
    // at the end of the round.
    if (c.closed_first) peer.finish();
    // Set after connect, so it shortens only the call. The two cases that run into the limit then
    // take 300 ms each.
    connected->call_limit = 300ms;
    json::Object params;
    params.emplace("id", std::string(c.request_bytes, 'x'));
    auto answer = server.run(client::call(*connected, "operations.get", json::Value(std::move(params))));
    ASSERT_FALSE(answer.has_value()) << c.name;
    EXPECT_EQ(answer.error().message, c.failure) << c.name;
  }
}

// A stand-in for the service whose socket has no room for one more
// connection: it listens with the smallest queue, which connections of its
// own fill and hold. With `accept_after`, it then takes those out of the
// queue, takes the next connection and answers its authentication and one
// call; without, it never accepts.
class FullQueuePeer {
 public:
  // Fills the queue before it returns, so a client that connects afterwards finds it full from the
  // start. With no time given, no thread is started and the queue stays full until the destructor.
  explicit FullQueuePeer(std::optional<std::chrono::milliseconds> accept_after) {
    char pattern[] = "/tmp/tovu-full-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    EXPECT_TRUE(storage::private_files::directory(dir_ / "control").has_value());
    EXPECT_TRUE(storage::private_files::write(dir_ / "control/owner.token", std::string(40, 'p'), std::nullopt)
                    .has_value());
    const std::filesystem::path socket = dir_ / "control/owner.sock";
    // Opened, bound and set to listen one by one, because the short form used in OnePeer does not
    // let the length of the queue be chosen.
    acceptor_.emplace(context_);
    acceptor_->open();
    acceptor_->bind(asio::local::stream_protocol::endpoint(socket.string()));
    acceptor_->listen(0);
    // Even a queue of length 0 can take a connection, so the loop does not assume a number but
    // connects until the system answers EAGAIN. The bound of 64 ends the loop if that never comes;
    // `full_` then stays false, which the tests check first.
    for (int i = 0; i < 64 && !full_; ++i) {
      auto queued = unix_socket::try_connect(socket);
      if (queued) waiting_.push_back(*queued);
      full_ = !queued && queued.error() == EAGAIN;
    }
    if (!accept_after) return;
    // Started last, when `waiting_` is complete; from here on the constructor no longer touches
    // it.
    thread_ = std::thread([this, after = *accept_after] {
      std::this_thread::sleep_for(after);
      // Connections are accepted in the order in which they were queued, so taking as many as were
      // put in leaves the client's as the next one. Each is closed at once on this side.
      for (std::size_t i = 0; i < waiting_.size(); ++i) {
        Stream queued(context_);
        acceptor_->accept(queued);
      }
      Stream stream(context_);
      acceptor_->accept(stream);
      OnePeer::authenticate(stream);
      (void)read_raw(stream);
      // Id 2 is the client's first call after its authentication.
      send_raw(stream, R"({"id":2,"jsonrpc":"2.0","result":{"state":"running"}})");
      (void)read_raw(stream);  // until the client closes
    });
  }
  ~FullQueuePeer() {
    // The thread still reads `waiting_` and the acceptor, so it is joined before the descriptors
    // are closed.
    if (thread_.joinable()) thread_.join();
    for (int fd : waiting_) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  bool full() const { return full_; }
  const std::filesystem::path& data_dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  asio::io_context context_;
  std::optional<asio::local::stream_protocol::acceptor> acceptor_;
  // Plain descriptors owned by this object. They stay open to hold their places in the queue and
  // are closed by the destructor.
  std::vector<int> waiting_;
  bool full_ = false;
  std::thread thread_;
};

// A socket whose queue is full takes no connection; the client asks again
// through the handshake's 3 s. When the service makes room in time, the
// connection and its call go through; when it never does, the service is
// busy and nothing was sent.
TEST(Client, ASocketWithAFullQueueIsAskedAgainThenBusy) {
  auto& server = ControlServer::get();
  {
    FullQueuePeer peer(std::nullopt);
    // Without a full queue the client would simply connect, and the rest would prove nothing about
    // asking again.
    ASSERT_TRUE(peer.full());
    const auto started = std::chrono::steady_clock::now();
    auto connected = server.run(client::connect(peer.data_dir()));
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(connected.error().message,
              "Service is busy: its control socket takes no more connections for now; nothing was sent; try again "
              "shortly");
    EXPECT_GE(waited, 2500ms);  // asked again until the handshake's time was up
  }
  {
    // Room is made after 800 ms, well within the 3 s, so the first attempts fail and a later one
    // must succeed.
    FullQueuePeer peer(800ms);
    ASSERT_TRUE(peer.full());
    auto connected = server.run(client::connect(peer.data_dir()));
    ASSERT_TRUE(connected.has_value()) << connected.error().message;
    auto status = server.run(client::call(*connected, "service.status", json::Value::object()));
    ASSERT_TRUE(status.has_value()) << status.error().message;
    EXPECT_EQ(json::write_compact(*status), R"({"state":"running"})");
  }
}

// The local API's listener as the runtime records it, and the job that
// plays, linked to a player action's operation as its observed target.
TEST(Actions, DiagnosticsShowTheBoundApiAndAPlayerActionLinksThePlayingJob) {
  // Called for its effect only: player_action has to reach the fake, which echoes it without a
  // real player.
  dispatcher();
  auto& server = ControlServer::get();
  app::core::Core& core = *server.state().core;
  {
    // The guard is confined to this block, so the lock is free again when the requests below need
    // the same state.
    auto runtime = core.runtime().lock_anyway();
    runtime->api_running = true;
    runtime->api_bound = std::make_pair(std::string("0.0.0.0"), std::uint16_t{17654});
    runtime->playback.job_id = "job-playing";
  }
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    auto diagnostics = co_await client::call(*connected, "diagnostics.get", json::Value::object());
    EXPECT_TRUE(diagnostics.has_value()) << (diagnostics ? "" : diagnostics.error().message);
    if (!diagnostics) co_return;
    EXPECT_EQ(*diagnostics->find("api_running"), json::Value(true));
    // The address recorded as a pair comes back as an object, with `enabled` added to host and
    // port.
    EXPECT_EQ(json::write_compact(*diagnostics->find("api_bound")), R"({"enabled":true,"host":"0.0.0.0","port":17654})");
    auto played = co_await client::call(*connected, "player_action", *json::parse(R"({"action":"pause"})"), "link-1");
    EXPECT_TRUE(played.has_value()) << (played ? "" : played.error().message);
    if (!played) co_return;
    // The operation is fetched again by its ID, since the link to the job is looked for in the
    // stored record and not in the answer to the action.
    json::Object by_id;
    by_id.emplace("id", *played->find("operation")->find("id"));
    auto operation = co_await client::call(*connected, "operations.get", json::Value(std::move(by_id)));
    EXPECT_TRUE(operation.has_value());
    if (!operation) co_return;
    // The record is searched as text, so the test depends on the job ID and the member name being
    // there, not on where they stand.
    const std::string written = json::write_compact(*operation);
    EXPECT_NE(written.find(R"("job-playing")"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("observed_target")"), std::string::npos) << written;
  }());
  // The core is shared by the tests of the process, so the made-up listener and job are taken out
  // again.
  auto runtime = core.runtime().lock_anyway();
  runtime->api_running = false;
  runtime->api_bound.reset();
  runtime->playback.job_id.reset();
}

}  // namespace
}  // namespace tovu::control
