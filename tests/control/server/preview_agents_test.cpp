// Camera preview and agent requests over the socket.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "domain/model/clock.h"
#include "platform/camera/preview.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/tokens.h"
#include "support/control_server.h"
#include "support/failing_store.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

// Stands in for the camera. The constructor installs callbacks that keep a pointer to this object,
// so it must outlive every use of the bridge; it also replaces the action dispatch with one that
// answers its own params.
struct Camera {
  // Guards the stopped list, which the bridge callback fills and the test reads.
  std::mutex mutex;
  // Session ids in the order in which their previews were stopped.
  std::vector<std::string> stopped;
  // Length of the "jpeg" text in the next captured frame. The test changes it between requests to
  // steer the frame's JSON size; it is atomic because the capture callback reads it without the
  // mutex.
  std::atomic<std::size_t> frame_size{16};
  Camera() {
    platform::camera::install_bridge(platform::camera::Bridge{
        .capture_frame = [this](const std::string& id) -> Result<json::Value> {
          json::Object frame;
          frame.emplace("id", id);
          frame.emplace("jpeg", std::string(frame_size.load(), 'j'));
          return json::Value(std::move(frame));
        },
        .stop_preview =
            [this](const std::string& id) {
              std::lock_guard lock(mutex);
              stopped.push_back(id);
            },
        .user_session_blocked = [] { return false; }});
    // The preview start answers the session id it was asked for.
    dispatch::install([](app::core::Core&, std::string, json::Value params) -> asio::awaitable<dispatch::Answer> {
      co_return params;
    });
  }
};

// For texts that are known to be valid JSON: the parse result is dereferenced unchecked.
json::Value parsed(std::string_view text) { return *json::parse(text); }

TEST(Preview, StartFramesAndEndWithTheHiddenWindow) {
  // Static, because the installed callbacks still point at this object after the test body has
  // returned.
  static Camera camera;
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto gui = co_await client::connect(server.data_dir(), "gui");
    auto other = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(gui && other);
    if (!gui || !other) co_return;
    const json::Value visible = parsed(R"({"visible":true,"focused":true,"minimized":false})");
    // Sent before any heartbeat. The same request succeeds further down, once this connection has
    // reported a visible window.
    auto refused = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_EQ(refused.error().message,
              "preview_unavailable: Preview requires a visible GUI lease and an available device");
    (void)co_await client::call(*gui, "gui.heartbeat", visible);
    (void)co_await client::call(*other, "gui.heartbeat", visible);
    auto started = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_TRUE(started.has_value()) << (started ? "" : started.error().message);
    if (!started) co_return;
    // The start hands out a capability, and each frame request has to bring it back together with
    // the session id.
    const std::string capability = *started->find("capability")->as_string();
    EXPECT_EQ(json::write_compact(*started->find("session")), R"({"session_id":"cam-1"})");
    // This connection has sent the same visible heartbeat, so its window is not the obstacle: what
    // differs is that cam-1 is already running for the first connection.
    auto second = co_await client::call(*other, "preview.start", parsed(R"({"session_id":"cam-2"})"));
    EXPECT_EQ(second.error().message,
              "preview_unavailable: Preview requires a visible GUI lease and an available device");

    // Both connections send this very request. The second one thus shows the right capability and
    // session and is still refused, because the preview is bound to the connection as well.
    json::Object frame_params;
    frame_params.emplace("capability", capability);
    frame_params.emplace("session_id", "cam-1");
    const json::Value frame_request(std::move(frame_params));
    auto frame = co_await client::call(*gui, "preview.frame", frame_request);
    EXPECT_TRUE(frame.has_value()) << (frame ? "" : frame.error().message);
    if (frame) {
      EXPECT_EQ(*frame->find("id"), json::Value("cam-1"));
    }
    // The stream belongs to the first caller: the other connection is
    // refused and the preview goes on.
    auto stolen = co_await client::call(*other, "preview.frame", frame_request);
    EXPECT_EQ(stolen.error().message,
              "preview_unavailable: Preview authority expired, changed or belongs to another connection");
    // A malformed request is a parameter error and leaves the preview running; the next frame
    // request depends on that.
    auto bad = co_await client::call(*gui, "preview.frame", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_EQ(bad.error().message, "invalid_params: Invalid preview request: missing field `capability`");
    // A frame whose JSON is exactly 1,048,448 bytes passes; one more fails
    // and ends the preview of the streaming connection.
    camera.frame_size = 1'048'448 - json::write_compact(parsed(R"({"id":"cam-1","jpeg":""})")).size();
    // The size set above is the limit less the JSON of a frame with an empty "jpeg", which is 24
    // bytes: 1,048,448 - 24 = 1,048,424 letters. Each "j" is one byte and needs no escaping, so
    // the frame lands exactly on the limit.
    auto largest = co_await client::call(*gui, "preview.frame", frame_request);
    EXPECT_TRUE(largest.has_value()) << (largest ? "" : largest.error().message);
    // A separate load and store, not one atomic step; no frame request is under way at this point.
    camera.frame_size = camera.frame_size + 1;
    auto over = co_await client::call(*gui, "preview.frame", frame_request);
    EXPECT_EQ(over.error().message, "preview_unavailable: Preview frame exceeds its transport limit");
    {
      // The lock sits in a block of its own so that it is released before the next co_await. The
      // stop callback takes the same mutex and would wait for ever if it were held across the
      // suspension.
      std::lock_guard lock(camera.mutex);
      // Exactly one stop: neither the request from the other connection nor the malformed one
      // ended the preview, only the frame that was too large.
      EXPECT_EQ(camera.stopped, std::vector<std::string>{"cam-1"});
    }
    camera.frame_size = 16;
    // A new preview ends when its window is minimized.
    auto restarted = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-3"})"));
    EXPECT_TRUE(restarted.has_value());
    (void)co_await client::call(*gui, "gui.heartbeat", parsed(R"({"visible":true,"focused":true,"minimized":true})"));
    {
      std::lock_guard lock(camera.mutex);
      // The heartbeat still said visible and focused, so "minimized" alone is enough to end a
      // preview.
      EXPECT_EQ(camera.stopped.back(), "cam-3");
    }
    // The heartbeat has already ended this preview, so an explicit stop from its former owner
    // finds no lease and is refused.
    auto stop = co_await client::call(*gui, "stop_camera_preview", parsed(R"({"session_id":"cam-3"})"));
    EXPECT_EQ(stop.error().message, "preview_unavailable: Preview lease expired or belongs to another connection");
  }());
}

// Stretches one character to the 64 that ids need. The character must be a hexadecimal digit where
// the result is meant to be accepted.
std::string hex64(char c) { return std::string(64, c); }

// Builds a delivery from single characters: event 'c' becomes an id of 64 times "c", and an absent
// turn becomes JSON null. The time is taken at the call, so a signal should be built shortly
// before it is sent, as old ones are refused. Tests that look at stored rows pass a session of
// their own instead of the default 'b'.
json::Value signal(std::string_view kind, char event, std::optional<char> turn = std::nullopt,
                   char session = 'b') {
  json::Object s;
  s.emplace("client", "codex");
  s.emplace("event_id", hex64(event));
  s.emplace("kind", std::string(kind));
  s.emplace("occurred_at", domain::model::now_ms());
  s.emplace("project", "demo");
  s.emplace("project_id", hex64('a'));
  s.emplace("session", hex64(session));
  // No terminal is named, which the focus test relies on for its empty answer.
  s.emplace("terminal", nullptr);
  s.emplace("turn", turn ? json::Value(hex64(*turn)) : json::Value());
  json::Object delivery;
  delivery.emplace("signal", json::Value(std::move(s)));
  return json::Value(std::move(delivery));
}

TEST(Agents, ReceiveRecordsOnceAndRefusesAConflictingIdentity) {
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto cli = co_await client::connect(server.data_dir());
    if (!cli) co_return;
    // A "started" signal is recorded without an announcement, hence the null job id.
    auto first = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'd'));
    EXPECT_TRUE(first.has_value()) << (first ? "" : first.error().message);
    if (first) {
      EXPECT_EQ(json::write_compact(*first), R"({"accepted":true,"job_id":null})");
    }
    // The same event with the same turn is accepted and marked as a duplicate. Its time is taken
    // anew and may differ, which does not make it another event.
    auto again = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'd'));
    if (again) {
      EXPECT_EQ(json::write_compact(*again), R"({"accepted":true,"duplicate":true,"job_id":null})");
    }
    // Same event id, but turn 'e' in place of 'd': reuse of an id for other content is refused,
    // not treated as a repetition.
    auto conflict = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'e'));
    EXPECT_EQ(conflict.error().message,
              "delivery_failed: Invalid, expired or conflicting agent notification: this event was delivered "
              "before with another turn or text");
    auto shape = co_await client::call(*cli, "agent.receive", parsed(R"({"signal":{}})"));
    EXPECT_EQ(shape.error().message, "invalid_params: Invalid agent request: signal: missing field `client`");
    auto permissions = co_await client::call(*cli, "agent.permissions", json::Value::object());
    if (permissions) {
      EXPECT_EQ(json::write_compact(*permissions), R"({"playback":false,"presence":false,"reminders":false})");
    }
    // The request lacks an id as well, yet the answer is the lock: a connection opened without
    // "gui" is turned away before its parameters matter.
    auto dismiss = co_await client::call(*cli, "agent.dismiss", json::Value::object());
    EXPECT_EQ(dismiss.error().message, "history_locked: Unlock TOVU to manage agent preferences");
  }());
}

// A delivery out of its rules is the caller's to mend: the answer names
// the field and the rule; a report of 10000 characters is still taken.
TEST(Agents, ADeliveryOutOfItsRulesSaysWhichFieldAndRule) {
  auto& server = ControlServer::get();
  // Takes the delivery by value, so the caller's copy is unchanged, and puts the text beside
  // "signal", not inside it.
  auto with_text = [](json::Value delivery, std::string text) {
    delivery["text"] = std::move(text);
    return delivery;
  };
  // 200 seconds old against a limit of 120, which leaves a wide margin for the time the test
  // itself takes.
  json::Value stale = signal("started", '1', std::nullopt, '2');
  stale["signal"]["occurred_at"] = domain::model::now_ms() - 200'000;
  json::Value bad_session = signal("started", '1', std::nullopt, '2');
  bad_session["signal"]["session"] = "not-hex";
  // Each row breaks a single rule. Faults of the text are told as an invalid agent message, faults
  // inside the signal as an invalid or expired agent signal; the common "invalid_params: " is
  // added in the loop.
  const std::pair<json::Value, std::string> refused[] = {
      {signal("report", 'f'), "Invalid agent message: text: required for a report"},
      {with_text(signal("started", 'f'), "hi"), "Invalid agent message: text: only a report carries one"},
      {with_text(signal("report", 'f'), "   "), "Invalid agent message: text: must not be blank"},
      {with_text(signal("report", 'f'), std::string(10'001, 'x')),
       "Invalid agent message: text: must be at most 10000 characters (10001 given)"},
      {stale, "Invalid or expired agent signal: occurred_at: more than 120 seconds ago"},
      {bad_session, "Invalid or expired agent signal: session: must be 64 hexadecimal digits"},
  };
  server.run([&]() -> asio::awaitable<void> {
    auto cli = co_await client::connect(server.data_dir());
    if (!cli) co_return;
    for (const auto& [delivery, told] : refused) {
      auto answer = co_await client::call(*cli, "agent.receive", delivery);
      EXPECT_EQ(answer ? "accepted" : answer.error().message, "invalid_params: " + told);
    }
    // Exactly at the limit, one character less than the refused text above.
    const json::Value report = with_text(signal("report", 'a'), std::string(10'000, 'x'));
    auto longest = co_await client::call(*cli, "agent.receive", report);
    EXPECT_TRUE(longest.has_value()) << (longest ? "" : longest.error().message);
  }());
}

// An event the store cannot take for its own sake (here: it refuses every
// write) is not the agent's fault, and says so; the same event is taken
// once the store takes writes again.
TEST(Agents, AnEventTheStoreCannotTakeIsAStorageFailure) {
  auto& server = ControlServer::get();
  // An event of its own in every run of the test.
  static int runs = 0;
  json::Value event = signal("started", '8', std::nullopt, '9');
  // The counter gives a new event id when the test is repeated in one process. With a fixed id the
  // store would already know the event from the earlier run.
  event["signal"]["event_id"] = storage::db::token_hash("store-fault-" + std::to_string(++runs));
  auto receive = [&server, &event] {
    // Starts as a failure, so a connection that does not come about is not mistaken for an
    // accepted event. The coroutine may write to this local by reference because run returns only
    // when it has finished.
    Result<json::Value> answer = fail("not connected");
    server.run([&]() -> asio::awaitable<void> {
      auto cli = co_await client::connect(server.data_dir());
      if (cli) answer = co_await client::call(*cli, "agent.receive", event);
    }());
    return answer;
  };
  {
    // The fault lasts as long as this object, so the block has to close before the event is sent a
    // second time.
    testing::FailingStore read_only(server.state().core->db(), StoreFault::read_only);
    auto refused = receive();
    EXPECT_EQ(refused ? "accepted" : refused.error().message,
              "storage_unavailable: TOVU could not store the item; try again later");
  }
  auto taken = receive();
  EXPECT_TRUE(taken.has_value()) << (taken ? "" : taken.error().message);
}

// The activity id of a Codex event of a session.
std::string activity_id(char session, char event) {
  // Repeats the derivation of the stored ids in two steps. For activity_id('1', '2') the key is
  // the hash of "Codex::" and 64 times "1"; the id is the hash of that key, a colon and 64 times
  // "2". If the stored derivation changes, the queries that use this id find no row.
  const std::string key = storage::db::token_hash("Codex::" + hex64(session));
  return storage::db::token_hash(key + ":" + hex64(event));
}

// One text column of the first row, "" without a row or for NULL.
std::string scalar(std::string sql, std::string param) {
  auto& server = ControlServer::get();
  // The lambda owns both strings, and the view passed as the parameter points into its own copy,
  // which lives as long as the query runs.
  auto work = [sql = std::move(sql), param = std::move(param)](storage::db::Connection& connection) {
    return storage::db::query_nullable_text(connection, sql, {std::string_view(param)});
  };
  auto value = server.state().core->db().call_blocking(std::move(work));
  EXPECT_TRUE(value.has_value()) << (value ? "" : value.error().message);
  // A failed query also gives "", but it has been reported by the EXPECT above.
  return value && *value ? **value : std::string();
}

// The built-in source of the local user interface, which the core's start
// saves when it is missing.
void save_local_ui() {
  // The agent tests that expect a job call this first, since announcements are filed under this
  // source. OR IGNORE keeps a row that the core has already saved, unlike a replacing insert.
  domain::model::jobs::Source source;
  source.id = "local-ui";
  source.name = "TOVU";
  source.kind = std::string(domain::model::jobs::source_kind::local);
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = json::Value::object();
  source.created_at = domain::model::now_ms();
  auto work = [data = source.to_text()](storage::db::Connection& connection) {
    return storage::db::execute(connection, "INSERT OR IGNORE INTO sources(id,data) VALUES('local-ui',?1)", {data});
  };
  auto saved = ControlServer::get().state().core->db().call_blocking(std::move(work));
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
}

// An error, a missing "job_id" and a null one all give "", so an empty text means that no job was
// made.
std::string job_of(const Result<json::Value>& outcome) {
  if (!outcome) return {};
  const json::Value* id = outcome->find("job_id");
  return id && id->as_string() ? *id->as_string() : std::string();
}

TEST(Agents, ReceiveAnnouncesOnceAndRetiresTheEarlierRequest) {
  auto& server = ControlServer::get();
  // Counts the announcement jobs that the activity rows of one session point to. The session is
  // matched by its hashed key, not by the raw 64 characters.
  const std::string jobs_of_session =
      "SELECT CAST(count(*) AS TEXT) FROM jobs WHERE json_extract(data,'$.source_id')='local-ui' AND "
      "id IN (SELECT job_id FROM agent_activity WHERE session=?1)";
  const std::string session_key = storage::db::token_hash("Codex::" + hex64('1'));
  // Declared outside the coroutine, because the database is queried with these ids after it has
  // finished.
  std::string asked;
  std::string answered_job;
  std::string test_job;
  save_local_ui();
  server.run([&]() -> asio::awaitable<void> {
    auto cli = co_await client::connect(server.data_dir());
    if (!cli) co_return;
    auto permission = co_await client::call(*cli, "agent.receive", signal("permission", '2', 'd', '1'));
    EXPECT_TRUE(permission.has_value()) << (permission ? "" : permission.error().message);
    asked = job_of(permission);
    EXPECT_FALSE(asked.empty());
    auto again = co_await client::call(*cli, "agent.receive", signal("permission", '2', 'd', '1'));
    EXPECT_TRUE(again.has_value());
    if (again) {
      // The repetition answers with the job of the first delivery, so a caller that retries still
      // learns the right id.
      EXPECT_EQ(json::write_compact(*again), R"({"accepted":true,"duplicate":true,"job_id":")" + asked + R"("})");
    }
    // An event of its own, '3', in the same session and turn as the request; this is what links
    // the answer to the permission it settles.
    auto answered = co_await client::call(*cli, "agent.receive", signal("answered", '3', 'd', '1'));
    EXPECT_TRUE(answered.has_value()) << (answered ? "" : answered.error().message);
    answered_job = job_of(answered);
    // Sent in session '7', so that its job does not enter the count for session '1'.
    auto check = co_await client::call(*cli, "agent.receive", signal("test", '6', std::nullopt, '7'));
    EXPECT_TRUE(check.has_value()) << (check ? "" : check.error().message);
    test_job = job_of(check);
  }());
  // A test signal is shown as a caption only.
  EXPECT_EQ(scalar("SELECT json_extract(data,'$.kind')||json_extract(data,'$.caption_only') FROM jobs WHERE id=?1",
                   test_job),
            "caption_test1");
  // One job for the request, none for its repetition; the answer retired
  // the request and cancelled its announcement.
  EXPECT_EQ(scalar("SELECT status FROM jobs WHERE id=?1", asked), "cancelled");
  // The request is no longer pending but is not marked dismissed either: the answer settled it,
  // not the user. The dismiss test expects the opposite mark.
  EXPECT_EQ(scalar("SELECT CAST(pending AS TEXT) FROM agent_activity WHERE id=?1", activity_id('1', '2')), "0");
  EXPECT_EQ(scalar("SELECT CAST(dismissed AS TEXT) FROM agent_activity WHERE id=?1", activity_id('1', '2')), "0");
  // One job for the request, and a second one if the answer was given a job too. The repeated
  // permission must not add to either number.
  EXPECT_EQ(scalar(jobs_of_session, session_key), answered_job.empty() ? "1" : "2");
  EXPECT_EQ(scalar("SELECT json_extract(data,'$.priority') FROM jobs WHERE id=?1", asked), "urgent");
  EXPECT_EQ(scalar("SELECT json_extract(data,'$.kind') FROM jobs WHERE id=?1", asked), "speak");
  // The title joins the client's display name and the project of the signal with a middle dot.
  EXPECT_EQ(scalar("SELECT json_extract(data,'$.title') FROM jobs WHERE id=?1", asked), "Codex \u00b7 demo");
  // A permission request waits 1.5 seconds longer than other announcements.
  EXPECT_EQ(scalar("SELECT CAST(ready_at-created_at AS TEXT) FROM jobs WHERE id=?1", asked), "1500");
}

// Follows one request for input from its announcement to its dismissal, which has to reach both
// the activity row and the job.
TEST(Agents, DismissFinishesTheAnnouncement) {
  auto& server = ControlServer::get();
  std::string job;
  save_local_ui();
  server.run([&]() -> asio::awaitable<void> {
    auto cli = co_await client::connect(server.data_dir());
    auto gui = co_await client::connect(server.data_dir(), "gui");
    if (!cli || !gui) co_return;
    auto input = co_await client::call(*cli, "agent.receive", signal("input", '5', 'e', '4'));
    EXPECT_TRUE(input.has_value()) << (input ? "" : input.error().message);
    job = job_of(input);
    EXPECT_FALSE(job.empty());
    json::Object params;
    // Dismissal names the activity, not the job, so the id is derived here from session '4' and
    // event '5'.
    params.emplace("id", activity_id('4', '5'));
    const json::Value request(std::move(params));
    // The refused attempt comes first and must change nothing, as the GUI connection then
    // dismisses the same row.
    auto refused = co_await client::call(*cli, "agent.dismiss", request);
    EXPECT_EQ(refused.error().message, "history_locked: Unlock TOVU to manage agent preferences");
    auto dismissed = co_await client::call(*gui, "agent.dismiss", request);
    EXPECT_TRUE(dismissed.has_value()) << (dismissed ? "" : dismissed.error().message);
    if (dismissed) {
      EXPECT_EQ(json::write_compact(*dismissed), R"({"ok":true})");
    }
    // A row that is no longer pending is left alone.
    auto twice = co_await client::call(*gui, "agent.dismiss", request);
    EXPECT_TRUE(twice.has_value());
  }());
  EXPECT_EQ(scalar("SELECT status FROM jobs WHERE id=?1", job), "cancelled");
  // The two flags are joined to one text: pending 0 and dismissed 1 read "01".
  EXPECT_EQ(scalar("SELECT pending||dismissed FROM agent_activity WHERE id=?1", activity_id('4', '5')), "01");
}

TEST(Agents, FocusAnswersTheEmptyTextWithoutATerminal) {
  auto& server = ControlServer::get();
  save_local_ui();
  server.run([&]() -> asio::awaitable<void> {
    auto cli = co_await client::connect(server.data_dir());
    auto gui = co_await client::connect(server.data_dir(), "gui");
    if (!cli || !gui) co_return;
    // Creates the pending row that the focus requests refer to, in session '7' with event '8'.
    auto input = co_await client::call(*cli, "agent.receive", signal("input", '8', 'e', '7'));
    EXPECT_TRUE(input.has_value()) << (input ? "" : input.error().message);
    json::Object params;
    params.emplace("id", activity_id('7', '8'));
    const json::Value request(std::move(params));
    auto focused = co_await client::call(*gui, "agent.focus", request);
    EXPECT_TRUE(focused.has_value()) << (focused ? "" : focused.error().message);
    if (focused) {
      // A pending activity without a terminal is still a success, with an empty text in place of a
      // terminal; the errors below are for rows that cannot be focused.
      EXPECT_EQ(json::write_compact(*focused), R"({"terminal":""})");
    }
    (void)co_await client::call(*gui, "agent.dismiss", request);
    // The row still exists, but after the dismissal it is no longer pending, and focus now refuses
    // it.
    auto dismissed = co_await client::call(*gui, "agent.focus", request);
    EXPECT_EQ(dismissed ? std::string("answered") : dismissed.error().message,
              "unavailable: Agent service unavailable");
    json::Object unknown_params;
    // A well-formed id that no activity has. It gets the same answer as the dismissed one, so a
    // client cannot tell the two cases apart.
    unknown_params.emplace("id", hex64('9'));
    const json::Value unknown_request(std::move(unknown_params));
    auto unknown = co_await client::call(*gui, "agent.focus", unknown_request);
    EXPECT_EQ(unknown ? std::string("answered") : unknown.error().message,
              "unavailable: Agent service unavailable");
  }());
}

}  // namespace
}  // namespace tovu::control
