// The running service on a desktop made of test servers: logind's mock on a
// private system bus and a PulseAudio server with null sinks.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "support/control_call.h"
#include "support/curl.h"
#include "support/package_fixture.h"
#include "support/service_process.h"
#include "support/tovu_process.h"
#include "tests/native/desktop_servers.h"

namespace tovu {
namespace {

namespace desktop = testing::desktop;

using testing::call;

json::Value parsed(const std::string& text) { return json::parse(text).value(); }

// Applies a settings patch (a JSON object text) at the current revision.
Result<json::Value> patch_settings(const std::filesystem::path& data, const std::string& patch) {
  auto settings = call(data, "settings.get", "settings-1");
  if (!settings) return settings;
  const json::Value* revision = settings->find("revision");
  if (revision == nullptr) return fail("no revision");
  return call(data, "update_settings", "settings-2", parsed(R"({"patch":)" + patch + "}"), revision->as_u64());
}

// The job's row in the service's snapshot, or null.
json::Value job_row(const std::filesystem::path& data, const std::string& job_id) {
  auto snapshot = call(data, "get_snapshot", "snapshot");
  if (!snapshot) return json::Value();
  const json::Value* jobs = snapshot->find("jobs");
  if (jobs == nullptr || jobs->as_array() == nullptr) return json::Value();
  for (const json::Value& job : *jobs->as_array()) {
    const json::Value* id = job.find("id");
    if (id != nullptr && id->as_string() != nullptr && *id->as_string() == job_id) return job;
  }
  return json::Value();
}

std::string text_of(const json::Value& row, const char* key) {
  const json::Value* value = row.is_object() ? row.find(key) : nullptr;
  return value != nullptr && value->as_string() != nullptr ? *value->as_string() : std::string();
}

// Whether the service's player has a running (uncorked) stream on the sink
// `sink`, as the sound server lists its sink inputs.
bool playing_on(desktop::PulseServer& pulse, const std::string& sink) {
  std::string index;
  std::istringstream sinks(pulse.pactl({"list", "short", "sinks"}).output);
  for (std::string line; std::getline(sinks, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos && line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1) == sink) {
      index = line.substr(0, tab);
    }
  }
  if (index.empty()) return false;
  std::istringstream inputs(pulse.pactl({"list", "sink-inputs"}).output);
  bool on_sink = false;
  bool running = false;
  bool ours = false;
  auto matched = [&] { return on_sink && running && ours; };
  for (std::string line; std::getline(inputs, line);) {
    if (line.starts_with("Sink Input #")) {
      if (matched()) return true;
      on_sink = running = ours = false;
    }
    if (line == "\tSink: " + index) on_sink = true;
    if (line == "\tCorked: no") running = true;
    if (line.find("application.name = \"tovu\"") != std::string::npos) ours = true;
  }
  return matched();
}

// The service on the test's desktop: its data directory under a short
// temporary folder, started as the session `session` of logind's mock
// (added here) with the environment's desktop variables and a session bus
// of its own (without one, its windows would start a bus through the X
// server that outlives the test), and its socket up.
struct DesktopService {
  testing::ShortTempDir dir;
  std::filesystem::path data = dir.path() / "d";
  desktop::SessionBus session_bus{false};
  std::optional<testing::ServiceProcess> process;

  DesktopService(desktop::LogindBus& bus, const std::string& session, std::vector<std::string> extra_args = {}) {
    added = bus.call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession",
                     {session, "seat0", "uint32 0", "root", "true"})
                .exit.success();
    const auto resources = dir.path() / "r";
    std::filesystem::create_directories(resources);
    process::Environment environment =
        process::copy_environment({"PATH", "LANG", "HOME", "DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS",
                                   "PULSE_SERVER", "DISPLAY"});
    environment.emplace_back("XDG_SESSION_ID", session);
    std::vector<std::string> args = {"--data-dir", data.string(), "--resources", resources.string(), "--background"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    process.emplace(args, environment);
    listening = testing::eventually([&] {
      const int fd = testing::connect_unix(data / "control/owner.sock");
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }, std::chrono::seconds(60));  // a sanitized start on a busy machine
  }
  bool ready() const { return session_bus.ready() && added && listening; }

  // A failed test shows what the service said and logged.
  ~DesktopService() {
    if (!process || !::testing::Test::HasFailure()) return;
    process->signal(SIGTERM);
    const process::Outcome outcome = process->wait();
    std::string logged;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(data / "logs", error)) {
      std::ifstream file(entry.path());
      logged += "== " + entry.path().filename().string() + "\n" +
                std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ADD_FAILURE() << "service exit " << outcome.exit.code.value_or(-1) << "\nstderr:\n" << outcome.error << "\nlogs:\n" << logged;
  }

  bool added = false;
  bool listening = false;
};

TEST(ServiceDesktop, LockRefusesTheCheckAndTheSoundServerListsItsOutputs) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  DesktopService service(bus, "s3", {"--no-workers"});
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;
  const std::string session = "/org/freedesktop/login1/session/s3";

  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"true"}).exit.success());
  // The socket carries action failures redacted; the dispatcher's own
  // tests hold the text ("请先解锁电脑").
  auto refused = call(data, "check_and_speak", "check-1");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().message.starts_with("action_failed")) << refused.error().message;
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"false"}).exit.success());
  auto started = call(data, "check_and_speak", "check-2");
  EXPECT_TRUE(started.has_value()) << started.error().message;

  auto devices = call(data, "get_output_devices", "devices-1");
  ASSERT_TRUE(devices.has_value()) << devices.error().message;
  const std::string listed = json::write_compact(*devices);
  EXPECT_NE(listed.find(R"({"id":"speaker","is_default":true,"name":"speaker"})"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"({"id":"other","is_default":false,"name":"other"})"), std::string::npos) << listed;

  auto permissions = call(data, "get_permissions", "permissions-1");
  ASSERT_TRUE(permissions.has_value()) << permissions.error().message;
  const std::string* detail = permissions->find("full_disk_detail")->as_string();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->find("原生权限检查失败"), std::string::npos) << *detail;

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

// With workers on, the default sink muted holds a played item with the
// muted reason and nothing reaches the sink; unmuted, the item is spoken
// into it and completes. (The item is played by hand, with automatic
// delivery off.)
TEST(ServiceDesktop, APlayedItemWaitsWhileTheDefaultSinkIsMutedAndIsSpokenIntoItOnceUnmuted) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  DesktopService service(bus, "s4");
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;

  auto voice = patch_settings(data, R"({"speech":{"provider":"system"},"presence_enabled":false})");
  ASSERT_TRUE(voice.has_value()) << voice.error().message;
  auto submitted = call(data, "submit_speech", "submit-1", parsed(R"({"text":"声音恢复了。"})"));
  ASSERT_TRUE(submitted.has_value()) << submitted.error().message;
  const json::Value* made = submitted->find("value");
  ASSERT_NE(made, nullptr) << json::write_compact(*submitted);
  const std::string job = text_of(*made, "id");
  ASSERT_FALSE(job.empty()) << json::write_compact(*submitted);

  // The hold shows once the service reads the sink as muted; the play
  // comes after it so that it cannot start before the mute is seen.
  const std::string muted_hold = "系统或播报音量已静音，等待恢复声音";
  ASSERT_TRUE(pulse.pactl({"set-sink-mute", "speaker", "1"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] { return text_of(job_row(data, job), "wait_reason") == muted_hold; }));
  json::Value play = json::Value::object();
  play["id"] = job;
  play["action"] = "play";
  auto played = call(data, "job_action", "play-1", play);
  ASSERT_TRUE(played.has_value()) << played.error().message;
  ASSERT_TRUE(testing::eventually([&] { return text_of(job_row(data, job), "wait_reason") == muted_hold; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const json::Value held = job_row(data, job);
  EXPECT_EQ(text_of(held, "status"), "queued") << json::write_compact(held);
  EXPECT_EQ(text_of(held, "wait_reason"), muted_hold) << json::write_compact(held);
  EXPECT_FALSE(playing_on(pulse, "speaker"));

  ASSERT_TRUE(pulse.pactl({"set-sink-mute", "speaker", "0"}).exit.success());
  EXPECT_TRUE(testing::eventually([&] { return playing_on(pulse, "speaker"); }))
      << json::write_compact(job_row(data, job));
  EXPECT_TRUE(testing::eventually([&] { return text_of(job_row(data, job), "status") == "completed"; }))
      << json::write_compact(job_row(data, job));

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

// The presence snapshot's state, reason and basis, or empty texts.
struct Presence {
  std::string state, reason, basis;
};
Presence presence_of(const std::filesystem::path& data) {
  auto snapshot = call(data, "get_snapshot", "snapshot");
  if (!snapshot || !snapshot->find("presence")) return {};
  const json::Value& presence = *snapshot->find("presence");
  return {text_of(presence, "state"), text_of(presence, "reason"), text_of(presence, "basis")};
}

// With workers on a desktop of an X server and logind's mock: input makes
// the user present, `idle_seconds` without input away, and the screen lock
// "locked", which cuts off the item being spoken and puts it back in line;
// after the unlock and new input it is spoken again.
TEST(ServiceDesktop, PresenceFollowsInputIdleTimeAndTheScreenLock) {
  using namespace std::chrono_literals;
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  DesktopService service(bus, "s5");
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;
  const std::string session = "/org/freedesktop/login1/session/s5";
  auto saved = patch_settings(data, R"({"speech":{"provider":"system"},"idle_seconds":15,"caption_mode":"off"})");
  ASSERT_TRUE(saved.has_value()) << saved.error().message;

  ASSERT_TRUE(x.xdotool({"mousemove", "10", "10"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] {
    const Presence now = presence_of(data);
    return now.state == "present" && now.basis == "input";
  }));
  const auto idle_from = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing::eventually([&] { return presence_of(data).state == "away"; }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - idle_from, 13s);
  EXPECT_EQ(presence_of(data).reason, "键鼠已空闲，等待你回来");

  ASSERT_TRUE(x.xdotool({"mousemove", "30", "30"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] { return presence_of(data).state == "present"; }));
  auto submitted = call(data, "submit_speech", "submit-1",
                        parsed(R"({"text":"第一句话说得很慢。第二句话也说得很慢。第三句话还是说得很慢。"})"));
  ASSERT_TRUE(submitted.has_value()) << submitted.error().message;
  const std::string job = text_of(*submitted->find("value"), "id");
  ASSERT_FALSE(job.empty());
  ASSERT_TRUE(testing::eventually([&] { return playing_on(pulse, "speaker"); }, 10s))
      << json::write_compact(job_row(data, job));

  // From here on each return of the user is dispatched to this rule.
  auto rule = call(data, "save_automation", "save-rule-1",
                   parsed(R"({"rule":{"id":"","name":"Returns","trigger":"presence.returned","enabled":true,)"
                          R"("executable":"/bin/true","args":[],"timeout_seconds":5}})"));
  ASSERT_TRUE(rule.has_value()) << rule.error().message;
  const auto returns = [&] {
    auto page = call(data, "get_automation_runs", "runs-" + std::to_string(std::rand()));
    const json::Value* value = page && page->find("value") ? page->find("value") : (page ? &*page : nullptr);
    const json::Value* items = value ? value->find("items") : nullptr;
    std::size_t count = 0;
    if (items && items->as_array()) {
      for (const json::Value& run : *items->as_array()) count += text_of(run, "event") == "presence.returned";
    }
    return count;
  };

  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"true"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] { return presence_of(data).state == "locked"; }));
  EXPECT_TRUE(testing::eventually([&] { return text_of(job_row(data, job), "status") == "queued"; }))
      << json::write_compact(job_row(data, job));
  EXPECT_TRUE(testing::eventually([&] { return !playing_on(pulse, "speaker"); }));

  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"false"}).exit.success());
  // The user stays at the keyboard while the item is spoken again.
  int moves = 0;
  const auto typing = [&] {
    const int n = moves++;
    if (n % 20 == 0) (void)x.xdotool({"mousemove", std::to_string(50 + (n / 20) % 2), "50"});
  };
  ASSERT_TRUE(testing::eventually([&] {
    typing();
    return presence_of(data).state == "present";
  })) << presence_of(data).reason;
  EXPECT_TRUE(testing::eventually([&] {
    typing();
    return playing_on(pulse, "speaker");
  }, 10s)) << json::write_compact(job_row(data, job));
  EXPECT_TRUE(testing::eventually([&] {
    typing();
    return text_of(job_row(data, job), "status") == "completed";
  }, 60s)) << json::write_compact(job_row(data, job));
  EXPECT_GE(returns(), 1u);

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

// On a display the spoken item's caption is at the top of the screen; a
// click on its skip button stops the item, which then reads "skipped".
// Captions go up only while the user is judged present (recent input).
// The test's sound server is a null sink, which on a loaded machine can take
// a whole sound in many times faster than it plays; an item that played out
// before the click was handled says nothing of the button, so that round is
// run again with a new item, at most three rounds (a skip that does nothing
// leaves the item playing past the wait, or every round played out).
TEST(ServiceDesktop, ASpokenItemsCaptionIsShownAndItsSkipButtonSkipsIt) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  DesktopService service(bus, "s6");
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;
  auto voice = patch_settings(data, R"({"speech":{"provider":"system"},"caption_mode":"always"})");
  ASSERT_TRUE(voice.has_value()) << voice.error().message;

  std::string job;
  for (int round = 1; round <= 3; ++round) {
    const std::string n = std::to_string(round);
    ASSERT_TRUE(x.xdotool({"mousemove", std::to_string(10 + round), "10"}).exit.success());
    auto submitted = call(data, "submit_speech", "submit-" + n,
                          parsed(R"({"text":"这是一条很长的播报，用来在播放的时候点击字幕上的跳过按钮。它会一直说下去，直到有人把它停下来为止。)"
                                 R"(这是第)" + n + R"(遍，它还会一直说下去，直到有人点了跳过为止。"})"));
    ASSERT_TRUE(submitted.has_value()) << submitted.error().message;
    job = text_of(*submitted->find("value"), "id");
    ASSERT_FALSE(job.empty()) << json::write_compact(*submitted);
    auto let_through = call(data, "check_and_speak", "check-" + n);
    ASSERT_TRUE(let_through.has_value()) << let_through.error().message;

    // The caption window is one window for every item: it stands for this
    // item once the item plays.
    std::string geometry;
    ASSERT_TRUE(testing::eventually(
        [&] {
          const std::string status = text_of(job_row(data, job), "status");
          if (status != "playing" && status != "completed") return false;
          geometry = x.xdotool({"search", "--onlyvisible", "--name", "TOVU caption", "getwindowgeometry"}).output;
          return geometry.find("Geometry") != std::string::npos;
        },
        std::chrono::milliseconds(20000)))
        << json::write_compact(job_row(data, job));
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(geometry.substr(geometry.find("Position: ")).c_str(), "Position: %d,%d", &left, &top), 2);
    ASSERT_EQ(std::sscanf(geometry.substr(geometry.find("Geometry: ")).c_str(), "Geometry: %dx%d", &width, &height), 2);
    EXPECT_EQ(top, 16);
    EXPECT_EQ(left, (640 - width) / 2);
    ASSERT_TRUE(x.xdotool({"mousemove", std::to_string(left + width - 166 + 34), std::to_string(top + height - 38 + 13),
                           "click", "1"})
                    .exit.success());
    std::string status;
    ASSERT_TRUE(testing::eventually([&] {
      status = text_of(job_row(data, job), "status");
      return status == "skipped" || status == "completed";
    })) << json::write_compact(job_row(data, job));
    if (status == "skipped") break;
  }
  EXPECT_EQ(text_of(job_row(data, job), "status"), "skipped") << json::write_compact(job_row(data, job));

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu

namespace tovu {
namespace {

using testing::curl;

// The speak example of the connections view, run with curl against the
// service with its workers: the item is accepted, spoken by the system
// voice into the null sink and reported as played to its end.
TEST(ServiceDesktop, TheLocalApiSpeakExampleIsSpokenToItsEnd) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  DesktopService service(bus, "s7");
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  const std::uint16_t port = probe.local_endpoint().port();
  probe.close();
  auto saved = patch_settings(data, R"({"speech":{"provider":"system"},"caption_mode":"off",)"
                                    R"("server":{"enabled":true,"host":"127.0.0.1","port":)" +
                                        std::to_string(port) + "}}");
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  auto diagnostics = call(data, "diagnostics.get", "diagnostics-1");
  ASSERT_TRUE(diagnostics.has_value()) << diagnostics.error().message;
  EXPECT_EQ(*diagnostics->find("api_running"), json::Value(true));
  EXPECT_EQ(json::write_compact(*diagnostics->find("api_bound")),
            R"({"enabled":true,"host":"127.0.0.1","port":)" + std::to_string(port) + "}");

  auto created = call(data, "create_source", "source-1", parsed(R"({"name":"脚本","kind":"webhook"})"));
  ASSERT_TRUE(created.has_value()) << created.error().message;
  const json::Value* made = created->find("value");
  ASSERT_NE(made, nullptr) << json::write_compact(*created);
  const std::string token = text_of(*made, "token");
  ASSERT_FALSE(token.empty()) << json::write_compact(*created);
  // A new source starts switched off; the user switches it on.
  json::Value source = *made->find("source");
  source["enabled"] = true;
  json::Object enable;
  enable.emplace("source", std::move(source));
  auto enabled = call(data, "save_source", "source-2", json::Value(std::move(enable)));
  ASSERT_TRUE(enabled.has_value()) << enabled.error().message;
  ASSERT_TRUE(x.xdotool({"mousemove", "10", "10"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] { return presence_of(data).state == "present"; }));

  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  const std::string accepted =
      curl({"--fail-with-body", base + "/v1/speak", "-H", "Authorization: Bearer " + token, "-H",
            "Idempotency-Key: 3b0f7c1e-8d1a-4d47-9a41-5f2a7e0c9d11", "-H", "Content-Type: application/json",
            "--data", R"({"text":"代码已经整理完成了","ttl_seconds":3600})"});
  auto answer = json::parse(accepted);
  ASSERT_TRUE(answer.has_value()) << accepted;
  const std::string job = text_of(*answer, "job_id");
  ASSERT_FALSE(job.empty()) << accepted;

  // Followed as a script would, twice a second (well inside the request windows).
  json::Value status;
  for (int i = 0; i < 60 && text_of(status, "status") != "completed"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto read = json::parse(curl({"--fail-with-body", base + "/v1/jobs/" + job, "-H", "Authorization: Bearer " + token}));
    if (read) status = *read;
  }
  ASSERT_EQ(text_of(status, "status"), "completed") << json::write_compact(status);
  EXPECT_EQ(text_of(status, "delivery_mode"), "audio") << json::write_compact(status);
  EXPECT_EQ(*status.find("playback_completed"), json::Value(true)) << json::write_compact(status);
  // Nothing left to play: no stream of the service runs on (playing
  // silence), so the sound server can idle.
  EXPECT_TRUE(testing::eventually([&] { return !playing_on(pulse, "speaker"); }, std::chrono::seconds(3)))
      << pulse.pactl({"list", "sink-inputs"}).output;

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu

namespace tovu {
namespace {

// A coding agent's speech through `tovu mcp` on the desktop with the
// service's workers: it waits as Claude Code's report and is spoken by the
// system voice to its end.
TEST(ServiceDesktop, SpeechOfACodingAgentThroughTheMcpServerIsSpokenAsItsReport) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  DesktopService service(bus, "s8");
  ASSERT_TRUE(service.ready());
  const auto& data = service.data;
  auto saved = patch_settings(data, R"({"speech":{"provider":"system"},"caption_mode":"off"})");
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  ASSERT_TRUE(x.xdotool({"mousemove", "10", "10"}).exit.success());
  ASSERT_TRUE(testing::eventually([&] { return presence_of(data).state == "present"; }));

  const auto served = testing::run_tovu(
      {"--data-dir", data.string(), "mcp"},
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})"
      "\n"
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tovu_speak","arguments":)"
      R"({"text":"The build is green.","project":"site"}}})"
      "\n");
  ASSERT_EQ(served.exit.code, 0) << served.error;
  const auto answer = json::parse(served.output.substr(served.output.find('\n') + 1));
  ASSERT_TRUE(answer.has_value()) << served.output;
  const json::Value& result = *answer->find("result");
  ASSERT_EQ(*result.find("isError"), json::Value(false)) << served.output;
  const auto accepted = json::parse(*result.find("content")->as_array()->at(0).find("text")->as_string());
  ASSERT_TRUE(accepted.has_value());
  const std::string job = text_of(*accepted, "job_id");
  ASSERT_FALSE(job.empty()) << served.output;

  auto workspace = call(data, "workspace.get", "workspace-1");
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message;
  bool reported = false;
  for (const json::Value& agent : *workspace->find("agents")->as_array()) {
    if (text_of(agent, "job_id") != job) continue;
    reported = text_of(agent, "client") == "claude" && text_of(agent, "kind") == "report";
  }
  EXPECT_TRUE(reported) << json::write_compact(*workspace->find("agents"));
  EXPECT_EQ(text_of(job_row(data, job), "text"), "The build is green.");
  EXPECT_TRUE(testing::eventually([&] { return text_of(job_row(data, job), "status") == "completed"; }, std::chrono::seconds(60)))
      << json::write_compact(job_row(data, job));
  EXPECT_EQ(text_of(job_row(data, job), "delivery_mode"), "audio");

  service.process->signal(SIGTERM);
  EXPECT_EQ(service.process->wait().exit.code, 0);
}

}  // namespace
}  // namespace tovu
