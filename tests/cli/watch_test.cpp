/*
 * Runs `watch` in-process against a scripted control service and checks what it prints, what it
 * returns and what it sends. Each test gives the service a handler that answers by method name,
 * often with a counter picking the n-th answer. `run_watch` collects the printed lines and the
 * final answer, and `compact` turns that answer or its error into one comparable string.
 * Afterwards the tests look up the requests the service recorded, to check their number,
 * parameters and connection.
 */
#include "cli/watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "support/scripted_control.h"

namespace tovu::cli {
namespace {

using testing::ScriptedControl;
using namespace std::chrono_literals;

// The result is dereferenced unchecked, so the text must be valid JSON; use it for literals
// written in the tests.
json::Value parsed(std::string_view text) { return *json::parse(text); }

// What one watch left behind: its final answer or error, and the lines it printed on the way, each
// with its newline.
struct Run {
  Result<json::Value> answer;
  std::vector<std::string> lines;
};

// Limits short enough for a test, with their order kept: polls are much shorter than the
// heartbeat, and the heartbeat is shorter than the time allowed without a fresh frame. At 5 ms a
// poll, at most about 30 frame requests fit into the 150 ms.
WatchTiming fast_timing() {
  return {.operation_poll = 5ms, .frame_poll = 5ms, .heartbeat = 40ms, .stale_frames = 150ms};
}

Run run_watch(const ScriptedControl& service, std::string method, json::Value params,
              std::optional<std::uint64_t> count = std::nullopt, WatchTiming timing = fast_timing()) {
  // Shared, so that every copy of the sink appends to the one vector that is read after the watch
  // has ended.
  auto lines = std::make_shared<std::vector<std::string>>();
  LineSink sink = [lines](std::string_view line) -> Result<void> {
    // Makes an own string of the view, which need not stay valid after the call.
    lines->emplace_back(line);
    return {};
  };
  WatchRequest request{.data_dir = service.data_dir(), .method = std::move(method), .params = std::move(params),
                       .count = count};
  auto created = runtime::Runtime::create({.worker_threads = 1});
  // Blocks until the watch has finished, so nothing appends to `lines` while they are copied into
  // the result.
  auto answer = runtime::block_on(**created, watch(std::move(request), sink, timing));
  return {std::move(answer), *lines};
}

// Object keys come out in alphabetical order: an answer of {"b":1,"a":2} compares as
// {"a":2,"b":1}. Expected strings must list their keys that way.
std::string compact(const Result<json::Value>& answer) {
  return answer ? json::write_compact(*answer) : "error: " + answer.error().message;
}

TEST(CliWatch, PlainRequestCarriesTheKeyAndNoRevision) {
  ScriptedControl service([](const ScriptedControl::Received& r) {
    return std::vector<std::string>{ScriptedControl::result(r, parsed(R"({"b":1,"a":2})"))};
  });
  auto created = runtime::Runtime::create({.worker_threads = 1});
  WatchRequest request{.data_dir = service.data_dir(), .method = "settings.get", .params = json::Value::object(),
                       .request_key = "k1"};
  auto answer = runtime::block_on(**created, watch(std::move(request)));
  EXPECT_EQ(compact(answer), R"({"a":2,"b":1})");
  const auto sent = service.received("settings.get");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(*sent[0].request.find("request_key"), json::Value("k1"));
  // The field is sent as an explicit null; `find` would give no value to ask if it were left out.
  EXPECT_TRUE(sent[0].request.find("expected_revision")->is_null());
}

TEST(CliWatch, EventsSkipEmptyAnswersAndEndAtTheCount) {
  auto served = std::make_shared<std::atomic<int>>(0);
  ScriptedControl service([served](const ScriptedControl::Received& r) {
    if (r.method() == "events.subscribe") return std::vector<std::string>{ScriptedControl::result(r, 41)};
    const int n = (*served)++;
    const char* answers[] = {R"({"event":null})", "[]", "{}", R"({"event":{"n":1}})", R"({"event":{"n":2}})",
                             R"({"event":{"n":3}})"};
    // The last answer repeats once the list is used up, so extra polls stay within the array.
    return std::vector<std::string>{ScriptedControl::result(r, parsed(answers[std::min(n, 5)]))};
  });
  // The first three answers hold no event and count for nothing; the fourth and fifth make up the
  // count of 2, so the event with n 3 is never printed.
  auto run = run_watch(service, "events.watch", parsed("[7]"), 2);
  EXPECT_EQ(compact(run.answer), R"({"events":2})");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"{\"watermark\":41}\n", "{\"n\":1}\n", "{\"n\":2}\n"}));

  // The watermark line shows that the subscription is made before a count of zero is refused.
  auto zero = run_watch(service, "events.watch", json::Value::object(), 0);
  EXPECT_EQ(compact(zero.answer), "error: Event count must be positive");
  EXPECT_EQ(zero.lines, (std::vector<std::string>{"{\"watermark\":41}\n"}));
}

TEST(CliWatch, EventsFailWhenTheBufferOverflowed) {
  ScriptedControl service([](const ScriptedControl::Received& r) {
    if (r.method() == "events.subscribe") return std::vector<std::string>{ScriptedControl::result(r, 1)};
    // The answer carries an event as well, yet only the watermark line is printed: the resync flag
    // takes precedence.
    return std::vector<std::string>{ScriptedControl::result(r, parsed(R"({"resync_required":true,"event":{}})"))};
  });
  auto run = run_watch(service, "events.watch", json::Value::object(), 5);
  EXPECT_EQ(compact(run.answer), "error: Event buffer overflowed; resubscribe and query current state");
  EXPECT_EQ(run.lines.size(), 1u);
}

TEST(CliWatch, OperationFollowPrintsOnlyChangedRecords) {
  auto served = std::make_shared<std::atomic<int>>(0);
  ScriptedControl service([served](const ScriptedControl::Received& r) {
    if (*r.params().find("id") == json::Value("missing")) {
      // A null result is how the service reports an unknown operation. It returns ahead of the
      // counter, so it uses up no scripted record.
      return std::vector<std::string>{ScriptedControl::result(r, nullptr)};
    }
    const int n = (*served)++;
    const char* record = n < 3 ? R"({"id":"A","state":"running"})" : R"({"id":"A","state":"succeeded"})";
    return std::vector<std::string>{ScriptedControl::result(r, parsed(record))};
  });
  auto run = run_watch(service, "operations.follow", parsed(R"({"id":"A"})"));
  EXPECT_EQ(compact(run.answer), R"({"observations":2,"operation_id":"A","state":"succeeded","terminal":true})");
  EXPECT_EQ(run.lines, (std::vector<std::string>{"{\"id\":\"A\",\"state\":\"running\"}\n",
                                                 "{\"id\":\"A\",\"state\":\"succeeded\"}\n"}));
  // Three running records and one succeeded make four requests but two observations, as the
  // repeated records are not printed.
  EXPECT_EQ(service.received("operations.get").size(), 4u);

  *served = 0;
  // With the counter back at 0 the first record is running again, and a count of 1 ends the follow
  // there, before a terminal state.
  auto counted = run_watch(service, "operations.follow", parsed(R"({"id":"A"})"), 1);
  EXPECT_EQ(compact(counted.answer), R"({"observations":1,"operation_id":"A","state":"running","terminal":false})");

  EXPECT_EQ(compact(run_watch(service, "operations.follow", parsed(R"({"id":5})")).answer),
            "error: Operation ID required");
  EXPECT_EQ(compact(run_watch(service, "operations.follow", parsed(R"({"id":"A"})"), 0).answer),
            "error: Observation count must be positive");
  EXPECT_EQ(compact(run_watch(service, "operations.follow", parsed(R"({"id":"missing"})")).answer),
            "error: Operation not found");
}

// A preview service: `frames` answers the n-th frame request.
ScriptedControl preview_service(std::function<std::string(int)> frames) {
  auto served = std::make_shared<std::atomic<int>>(0);
  // Both captures are held by value because the handler outlives this function. The counter moves
  // on frame requests alone, so heartbeats in between do not shift which frame comes next.
  return ScriptedControl([served, frames](const ScriptedControl::Received& r) {
    if (r.method() == "preview.start") {
      return std::vector<std::string>{
          ScriptedControl::result(r, parsed(R"({"session":{"session_id":"p1","camera":"c"},"capability":"cap"})"))};
    }
    if (r.method() == "preview.frame") {
      return std::vector<std::string>{ScriptedControl::result(r, parsed(frames((*served)++)))};
    }
    // Heartbeats and the stop request end up here and get an empty object.
    return std::vector<std::string>{ScriptedControl::result(r, json::Value::object())};
  });
}

TEST(CliWatch, PreviewPrintsFreshFramesAndAlwaysStops) {
  // Sequences 1, 1, 2, then none twice: three fresh frames.
  auto service = preview_service([](int n) {
    const char* frames[] = {R"({"active":true,"image":"a","sequence":1})",
                            R"({"active":true,"image":"a","sequence":1})",
                            R"({"active":true,"image":"b","sequence":2})", R"({"active":true,"sequence":3})",
                            R"({"active":true,"image":"c"})", R"({"active":true,"image":"d"})"};
    return std::string(frames[std::min(n, 5)]);
  });
  // Answers 0, 2 and 4 are printed. Answer 1 repeats sequence 1 and answer 3 has no image, while
  // answer 4 counts as fresh although it has no sequence.
  auto run = run_watch(service, "preview.watch", json::Value::object(), 3);
  EXPECT_EQ(compact(run.answer), R"({"frames":3})");
  ASSERT_EQ(run.lines.size(), 4u);
  // The session is printed without the capability, which goes only into the frame requests.
  EXPECT_EQ(run.lines[0], "{\"preview\":{\"camera\":\"c\",\"session_id\":\"p1\"}}\n");
  EXPECT_EQ(run.lines[3], "{\"active\":true,\"image\":\"c\"}\n");
  const auto frames = service.received("preview.frame");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0].params(), parsed(R"({"capability":"cap","session_id":"p1"})"));
  const auto stops = service.received("stop_camera_preview");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].params(), parsed(R"({"session_id":"p1"})"));
  // Frames are read on a second connection; the owner's carries the rest.
  EXPECT_NE(frames[0].connection, stops[0].connection);
  EXPECT_EQ(service.received("gui.heartbeat")[0].params(),
            parsed(R"({"focused":false,"minimized":false,"visible":true})"));
}

TEST(CliWatch, PreviewEndingsStopThePreview) {
  struct Case {
    const char* frame;
    const char* ending;
  };
  // The first two cases end on the frame's content, even with an image present. The other two run
  // into the 150 ms limit: sequence 4 is fresh once and then repeats, and a frame with no image is
  // never fresh.
  const Case cases[] = {
      {R"({"active":false,"image":"a"})", "error: Preview stopped; inspect the device or owner session"},
      {R"({"active":true,"image":"a","error":"busy"})", "error: Preview stopped; inspect the device or owner session"},
      {R"({"active":true,"image":"a","sequence":4})", "error: Preview did not produce fresh frames"},
      {R"({"active":true})", "error: Preview did not produce fresh frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // `c` may be captured by reference because the array outlives the service made in each round.
    auto service = preview_service([&c](int) { return std::string(c.frame); });
    auto run = run_watch(service, "preview.watch", json::Value::object());
    EXPECT_EQ(compact(run.answer), c.ending);
    EXPECT_EQ(service.received("stop_camera_preview").size(), 1u);
  }
}

TEST(CliWatch, PreviewKeepsItsOwnerAliveWithHeartbeats) {
  auto service = preview_service([](int) { return std::string(R"({"active":true})"); });
  // Frames without an image keep the watch running for the whole stale period. About six
  // heartbeats fit into 200 ms besides the first, so a minimum of 4 tolerates late ones.
  auto run = run_watch(service, "preview.watch", json::Value::object(), std::nullopt,
                       {.operation_poll = 5ms, .frame_poll = 10ms, .heartbeat = 30ms, .stale_frames = 200ms});
  EXPECT_EQ(compact(run.answer), "error: Preview did not produce fresh frames");
  // One before the start, then one about every 30 ms of the 200 ms.
  EXPECT_GE(service.received("gui.heartbeat").size(), 4u);
}

TEST(CliWatch, PreviewWithoutSessionOrCapabilitySendsNoStop) {
  struct Case {
    const char* start;
    const char* ending;
  };
  // A session id that is not a string counts as no session. In the last case the session is valid,
  // and still no stop is sent when the capability is lacking.
  const Case cases[] = {
      {R"({"capability":"c"})", "error: Preview returned no session"},
      {R"({"session":{"session_id":1},"capability":"c"})", "error: Preview returned no session"},
      {R"({"session":{"session_id":"p"}})", "error: Preview returned no capability"},
  };
  for (const Case& c : cases) {
    const char* start = c.start;
    ScriptedControl service([start](const ScriptedControl::Received& r) {
      if (r.method() == "preview.start") return std::vector<std::string>{ScriptedControl::result(r, parsed(start))};
      return std::vector<std::string>{ScriptedControl::result(r, json::Value::object())};
    });
    auto run = run_watch(service, "preview.watch", json::Value::object());
    EXPECT_EQ(compact(run.answer), c.ending);
    EXPECT_TRUE(service.received("stop_camera_preview").empty()) << start;
  }
  // The temporary service lives until the end of the full expression, and so for the whole run.
  EXPECT_EQ(compact(run_watch(ScriptedControl(), "preview.watch", json::Value::object(), 0).answer),
            "error: Frame count must be positive");
}

}  // namespace
}  // namespace tovu::cli
