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
#include "support/control_server.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

struct Camera {
  std::mutex mutex;
  std::vector<std::string> stopped;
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

json::Value parsed(std::string_view text) { return *json::parse(text); }

TEST(Preview, StartFramesAndEndWithTheHiddenWindow) {
  static Camera camera;
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto gui = co_await client::connect(server.data_dir(), "gui");
    auto other = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(gui && other);
    if (!gui || !other) co_return;
    const json::Value visible = parsed(R"({"visible":true,"focused":true,"minimized":false})");
    auto refused = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_EQ(refused.error().message,
              "preview_unavailable: Preview requires a visible GUI lease and an available device");
    (void)co_await client::call(*gui, "gui.heartbeat", visible);
    (void)co_await client::call(*other, "gui.heartbeat", visible);
    auto started = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_TRUE(started.has_value()) << (started ? "" : started.error().message);
    if (!started) co_return;
    const std::string capability = *started->find("capability")->as_string();
    EXPECT_EQ(json::write_compact(*started->find("session")), R"({"session_id":"cam-1"})");
    auto second = co_await client::call(*other, "preview.start", parsed(R"({"session_id":"cam-2"})"));
    EXPECT_EQ(second.error().message,
              "preview_unavailable: Preview requires a visible GUI lease and an available device");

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
    auto bad = co_await client::call(*gui, "preview.frame", parsed(R"({"session_id":"cam-1"})"));
    EXPECT_EQ(bad.error().message, "invalid_params: Invalid preview request");
    // A frame whose JSON is exactly 1,048,448 bytes passes; one more fails
    // and ends the preview of the streaming connection.
    camera.frame_size = 1'048'448 - json::write_compact(parsed(R"({"id":"cam-1","jpeg":""})")).size();
    auto largest = co_await client::call(*gui, "preview.frame", frame_request);
    EXPECT_TRUE(largest.has_value()) << (largest ? "" : largest.error().message);
    camera.frame_size = camera.frame_size + 1;
    auto over = co_await client::call(*gui, "preview.frame", frame_request);
    EXPECT_EQ(over.error().message, "preview_unavailable: Preview frame exceeds its transport limit");
    {
      std::lock_guard lock(camera.mutex);
      EXPECT_EQ(camera.stopped, std::vector<std::string>{"cam-1"});
    }
    camera.frame_size = 16;
    // A new preview ends when its window is minimized.
    auto restarted = co_await client::call(*gui, "preview.start", parsed(R"({"session_id":"cam-3"})"));
    EXPECT_TRUE(restarted.has_value());
    (void)co_await client::call(*gui, "gui.heartbeat", parsed(R"({"visible":true,"focused":true,"minimized":true})"));
    {
      std::lock_guard lock(camera.mutex);
      EXPECT_EQ(camera.stopped.back(), "cam-3");
    }
    auto stop = co_await client::call(*gui, "stop_camera_preview", parsed(R"({"session_id":"cam-3"})"));
    EXPECT_EQ(stop.error().message, "preview_unavailable: Preview lease expired or belongs to another connection");
  }());
}

std::string hex64(char c) { return std::string(64, c); }

json::Value signal(std::string_view kind, char event, std::optional<char> turn = std::nullopt) {
  json::Object s;
  s.emplace("client", "codex");
  s.emplace("event_id", hex64(event));
  s.emplace("kind", std::string(kind));
  s.emplace("occurred_at", domain::model::now_ms());
  s.emplace("project", "demo");
  s.emplace("project_id", hex64('a'));
  s.emplace("session", hex64('b'));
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
    auto first = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'd'));
    EXPECT_TRUE(first.has_value()) << (first ? "" : first.error().message);
    if (first) {
      EXPECT_EQ(json::write_compact(*first), R"({"accepted":true,"job_id":null})");
    }
    auto again = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'd'));
    if (again) {
      EXPECT_EQ(json::write_compact(*again), R"({"accepted":true,"duplicate":true,"job_id":null})");
    }
    auto conflict = co_await client::call(*cli, "agent.receive", signal("started", 'c', 'e'));
    EXPECT_EQ(conflict.error().message,
              "delivery_failed: Invalid, expired or conflicting agent notification");
    auto report_without_text = co_await client::call(*cli, "agent.receive", signal("report", 'f'));
    EXPECT_EQ(report_without_text.error().message,
              "delivery_failed: Invalid, expired or conflicting agent notification");
    auto shape = co_await client::call(*cli, "agent.receive", parsed(R"({"signal":{}})"));
    EXPECT_EQ(shape.error().message, "invalid_params: Invalid agent request");
    auto permissions = co_await client::call(*cli, "agent.permissions", json::Value::object());
    if (permissions) {
      EXPECT_EQ(json::write_compact(*permissions), R"({"playback":false,"presence":false,"reminders":false})");
    }
    auto dismiss = co_await client::call(*cli, "agent.dismiss", json::Value::object());
    EXPECT_EQ(dismiss.error().message, "history_locked: Unlock TOVU to manage agent preferences");
  }());
}

}  // namespace
}  // namespace tovu::control
