// The built `tovu` against a real service child on a private data directory.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "instance.h"
#include "support/service_process.h"
#include "support/small_file_system.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

using testing::run_tovu;
using namespace std::chrono_literals;

constexpr std::string_view kBusy =
    "TOVU: too_many_connections: Service is busy: all 16 control connections are in use; try again shortly\n";

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

class CliService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::ShortTempDir;
    std::filesystem::create_directories(resources());
    start();
  }
  static void TearDownTestSuite() {
    run_tovu({"--data-dir", data().string(), "service", "stop"});
    delete service_;
    service_ = nullptr;
    delete dir_;
  }
  static void start() {
    delete service_;
    service_ = new testing::ServiceProcess(
        {"--data-dir", data().string(), "--resources", resources().string(), "--background", "--no-workers"});
    ASSERT_TRUE(testing::eventually([] { return tovu({"service", "status"}).exit.code == 0; }, 60s));
  }
  static std::filesystem::path data() { return dir_->path() / "d"; }
  static std::filesystem::path resources() { return dir_->path() / "r"; }

  // `tovu --data-dir D` with these words and options.
  static process::Outcome tovu(std::vector<std::string> args, std::string input = {}) {
    args.insert(args.begin(), {"--data-dir", data().string()});
    return run_tovu(std::move(args), std::move(input));
  }
  static json::Value answer(std::vector<std::string> args, std::string input = {}) {
    const auto outcome = tovu(std::move(args), std::move(input));
    EXPECT_EQ(outcome.exit.code, 0) << outcome.error;
    return parsed(outcome.output);
  }

  // The two integers of the first row of `query` on the service's
  // database; -1 each when it cannot be read.
  static std::pair<int, int> counted(const char* query) {
    sqlite3* raw = nullptr;
    const std::string file = (data() / "tovu.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {-1, -1};
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, query, -1, &statement, nullptr) != SQLITE_OK) return {-1, -1};
    std::pair<int, int> counts{-1, -1};
    if (sqlite3_step(statement) == SQLITE_ROW) {
      counts = {sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)};
    }
    sqlite3_finalize(statement);
    return counts;
  }
  // Agent activities and how many of them became jobs.
  static std::pair<int, int> activities() { return counted("SELECT count(*), count(job_id) FROM agent_activity"); }
  static int stored_jobs() { return counted("SELECT count(*), 0 FROM jobs").first; }

  // The service's 16 connections, taken by clients that authenticated and
  // then say nothing.
  static std::vector<int> authenticated_connections() {
    const std::string token = testing::read_file(data() / "control/owner.token");
    const std::string hello = R"({"jsonrpc":"2.0","id":1,"method":"session.authenticate","params":{"token":")" +
                              token + R"("}})";
    const auto n = static_cast<std::uint32_t>(hello.size());
    std::string frame{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                      static_cast<char>(n)};
    frame += hello;
    std::vector<int> held;
    for (int i = 0; i < 16; ++i) {
      const int fd = testing::connect_unix(data() / "control/owner.sock");
      EXPECT_GE(fd, 0);
      if (fd < 0) break;
      held.push_back(fd);
      EXPECT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
      char reply[256];
      EXPECT_GT(::read(fd, reply, sizeof reply), 4);  // the authentication's answer
    }
    return held;
  }

  static testing::ShortTempDir* dir_;
  static testing::ServiceProcess* service_;
};

testing::ShortTempDir* CliService::dir_ = nullptr;
testing::ServiceProcess* CliService::service_ = nullptr;

TEST_F(CliService, RequestsPrintTheServicesAnswers) {
  const auto status = tovu({"service", "status"});
  EXPECT_TRUE(status.output.starts_with("{\n  \"")) << status.output;
  const json::Value settings = answer({"settings", "get"});
  ASSERT_TRUE(settings.find("revision"));
  EXPECT_EQ(answer({"call", "settings.get"}), settings);
  const json::Value actions = answer({"actions"});
  EXPECT_TRUE(actions.is_object() || actions.is_array());

  EXPECT_EQ(tovu({"playback", "mute", "--params-stdin"}, R"({"muted":false})").error,
            "TOVU: Input parameters conflict with the selected command\n");
  answer({"playback", "mute", "--params-stdin", "--request-key", "cli-mute-0"}, "{}");
  EXPECT_NE(json::write_compact(answer({"settings", "get"})).find(R"("muted":true)"), std::string::npos);
  answer({"playback", "unmute", "--request-key", "cli-unmute-0"});
  EXPECT_NE(json::write_compact(answer({"settings", "get"})).find(R"("muted":false)"), std::string::npos);
}

TEST_F(CliService, AKeyedWriteRepeatedAnswersTheSameOperationAndCanBeFollowed) {
  const json::Value first = answer({"playback", "mute", "--request-key", "cli-mute-1"});
  const json::Value again = answer({"playback", "mute", "--request-key", "cli-mute-1"});
  const json::Value* operation = first.find("operation");
  const json::Value* id = operation ? operation->find("id") : nullptr;
  ASSERT_TRUE(id && id->is_string()) << json::write_compact(first);
  ASSERT_TRUE(again.find("operation"));
  EXPECT_EQ(*again.find("operation")->find("id"), *id) << json::write_compact(again);
  const auto followed = tovu({"operations", "follow", "--params-stdin"},
                             json::write_compact(parsed(R"({"id":")" + *id->as_string() + R"("})")));
  EXPECT_EQ(followed.exit.code, 0) << followed.error;
  const auto last = followed.output.substr(followed.output.rfind('\n', followed.output.size() - 2) + 1);
  const json::Value summary = parsed(last);
  EXPECT_EQ(*summary.find("terminal"), json::Value(true)) << followed.output;
  EXPECT_EQ(*summary.find("operation_id"), *id);
  answer({"playback", "unmute", "--request-key", "cli-unmute-1"});
}

TEST_F(CliService, EventsWatchPrintsTheChangesOfAnotherCommand) {
  std::thread changes([] {
    std::this_thread::sleep_for(1500ms);
    tovu({"playback", "mute", "--request-key", "cli-mute-2"});
    tovu({"playback", "unmute", "--request-key", "cli-unmute-2"});
  });
  const auto watched = tovu({"events", "watch", "--count", "2"});
  changes.join();
  EXPECT_EQ(watched.exit.code, 0) << watched.error;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < watched.output.size();) {
    const auto end = watched.output.find('\n', at);
    lines.push_back(watched.output.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << watched.output;
  EXPECT_TRUE(lines[0].starts_with("{\"watermark\":"));
  EXPECT_EQ(lines[3], R"({"events":2})");
}

TEST_F(CliService, HookPayloadsBecomeAgentActivities) {
  struct Case {
    std::string client;
    std::string payload;
    bool announced;
  };
  const Case cases[] = {
      {"claude", R"({"hook_event_name":"Stop","session_id":"c1","turn_id":"t1","cwd":"/w/site"})", true},
      {"claude", R"({"hook_event_name":"UserPromptSubmit","session_id":"c2","turn_id":"t2","cwd":"/w/site"})", false},
      {"codex", R"({"hook_event_name":"Stop","session_id":"x1","turn_id":"t1","cwd":"/w/api"})", true},
      {"cursor", R"({"hook_event_name":"stop","status":"completed","conversation_id":"u1","generation_id":"g"})",
       true},
      {"gemini", R"({"hook_event_name":"AfterAgent","session_id":"g1","cwd":"/w/g"})", true},
      {"copilot", R"({"hook_event_name":"agentStop","sessionId":"p1","cwd":"/w/p"})", true},
      {"opencode", R"({"type":"permission.asked","directory":"/w/o","properties":{"id":"r1","sessionID":"o1"}})",
       true},
  };
  // A hook's delivery is bounded (two attempts of 450 ms); a machine busy
  // with the rest of the suite can outrun that bound, and the hook then says
  // so. Such a miss is asked again, once the service is seen to have written
  // nothing late; a delivered hook must have written its activity already.
  const std::string missed = "TOVU: notification was not delivered\n";
  auto [activities_before, jobs_before] = activities();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client + " " + c.payload);
    for (int attempt = 0;; ++attempt) {
      const auto outcome = tovu({"hook", c.client}, c.payload);
      EXPECT_EQ(outcome.exit.code, 0);
      EXPECT_EQ(outcome.output, "{}\n");
      if (outcome.error == missed && attempt < 4) {
        std::this_thread::sleep_for(2s);
        if (activities().first == activities_before) continue;
      } else {
        EXPECT_EQ(outcome.error, "");
      }
      break;
    }
    const auto [now_activities, now_jobs] = activities();
    EXPECT_EQ(now_activities, activities_before + 1);
    EXPECT_EQ(now_jobs, jobs_before + (c.announced ? 1 : 0));
    activities_before = now_activities;
    jobs_before = now_jobs;
  }
  // The same turn's Stop again adds nothing.
  EXPECT_EQ(tovu({"hook", "claude"}, cases[0].payload).exit.code, 0);
  EXPECT_EQ(activities(), std::make_pair(activities_before, jobs_before));
}

// What a user is told of a request the service cannot take as it was
// sent: the field and its rule, what to do first, the frame limit, or that
// the service is busy.
TEST_F(CliService, ABadRequestIsToldWhatWasWrong) {
  constexpr std::string_view kNoReview = "0b6f3a43-5a3e-4c55-9e68-7f0b3c2d1e0f";
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string error;
  } cases[] = {
      {{"sources", "create", "--params-stdin", "--request-key", "cli-kind-1"}, R"({"name":"x","kind":"bogus"})",
       "TOVU: invalid_params: Invalid action parameters: kind: unknown source kind `bogus`, expected one of `sms`, "
       "`mail`, `webhook`, `notification`\n"},
      {{"messages", "list", "--params-stdin"}, R"({"search":")" + std::string(300, 's') + R"("})",
       "TOVU: invalid_params: Invalid message query: search: must be at most 256 characters (300 given)\n"},
      {{"messages", "list", "--params-stdin"}, R"({"query":"x"})",
       "TOVU: invalid_params: Invalid message query: unknown field `query`, expected one of `source_id`, `status`, "
       "`search`, `handled`, `archived`, `before`, `limit`, `view`\n"},
      // A review's own words: what to set up first, a review that is not there.
      {{"mail", "start", "--params-stdin", "--request-key", "cli-start-1"}, R"({"id":")" + std::string(kNoReview) + R"("})",
       "TOVU: mail_review_failed: 请先在AI摘要设置中填写有效服务地址、模型与可用密钥\n"},
      {{"mail", "summarize", "--params-stdin", "--request-key", "cli-summarize-1"},
       R"({"id":")" + std::string(kNoReview) + R"("})", "TOVU: mail_review_failed: 这次回顾不存在\n"},
  };
  for (const auto& c : cases) {
    const auto outcome = tovu(c.args, c.input);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.error, c.error);
  }

  // A settings value the settings refuse.
  const json::Value settings = answer({"settings", "get"});
  const std::string revision = std::to_string(settings.find("revision")->as_u64().value_or(0));
  const auto theme = tovu({"settings", "update", "--params-stdin", "--request-key", "cli-theme-1",
                           "--expected-revision", revision},
                          R"({"patch":{"theme":"purple"}})");
  EXPECT_EQ(theme.exit.code, 1);
  EXPECT_EQ(theme.error, "TOVU: invalid_params: Invalid settings: 外观设置无效\n");

  // Just under the input limit, but over the frame limit once it is a request.
  const auto big = tovu({"playback", "speak", "--params-stdin", "--request-key", "cli-big-1"},
                        R"({"text":")" + std::string(1'048'500, 'a') + R"("})");
  EXPECT_EQ(big.exit.code, 1);
  EXPECT_TRUE(big.error.starts_with("TOVU: Request exceeds the 1 MiB control frame limit (")) << big.error;
  EXPECT_TRUE(big.error.ends_with(" of at most 1048576 bytes); nothing was sent\n")) << big.error;

  // All 16 connections taken by authenticated clients that stay.
  const std::vector<int> held = authenticated_connections();
  const auto busy = tovu({"service", "status"});
  EXPECT_EQ(busy.exit.code, 1);
  EXPECT_EQ(busy.error, kBusy);
  for (int fd : held) ::close(fd);
  EXPECT_TRUE(testing::eventually([&] { return tovu({"service", "status"}).exit.code == 0; }, 30s));
}

// Keeps `count` connections that say nothing open until `crowding` ends,
// opening each again as soon as the service drops it; `opened` counts the
// openings.
void crowd(const std::filesystem::path& socket, std::size_t count, const std::atomic<bool>& crowding,
           std::atomic<int>& opened) {
  std::vector<pollfd> connections(count, pollfd{-1, POLLIN, 0});
  while (crowding) {
    for (pollfd& connection : connections) {
      if (connection.fd >= 0) continue;
      connection.fd = testing::connect_unix(socket);
      if (connection.fd >= 0) ++opened;
    }
    if (::poll(connections.data(), connections.size(), 20) <= 0) continue;
    for (pollfd& connection : connections) {
      if (connection.revents == 0) continue;
      char answer[512];
      if (::read(connection.fd, answer, sizeof answer) > 0) continue;  // the close comes next
      ::close(connection.fd);
      connection.fd = -1;
    }
  }
  for (const pollfd& connection : connections) ::close(connection.fd);
}

// The 16 connections taken by clients that stay and say nothing more, and 24
// more that say nothing and come back as soon as they are dropped: a read
// and a write are told that the service is busy, and the write stored
// nothing.
TEST_F(CliService, ACrowdedSocketAnswersBusyAndAWriteStoresNothing) {
  const int jobs = stored_jobs();
  ASSERT_GE(jobs, 0);
  const std::vector<int> held = authenticated_connections();
  std::atomic<bool> crowding = true;
  std::atomic<int> opened = 0;
  std::thread silent(crowd, data() / "control/owner.sock", 24, std::cref(crowding), std::ref(opened));
  EXPECT_TRUE(testing::eventually([&] { return opened >= 24; }));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto status = tovu({"service", "status"});
    EXPECT_EQ(status.exit.code, 1);
    EXPECT_EQ(status.error, kBusy) << attempt;
    const auto speech = tovu({"call", "submit_speech", "--params-stdin", "--request-key",
                              "cli-crowded-" + std::to_string(attempt)},
                             R"({"text":"crowded"})");
    EXPECT_EQ(speech.exit.code, 1);
    EXPECT_EQ(speech.error, kBusy) << attempt;
  }
  crowding = false;
  silent.join();
  for (int fd : held) ::close(fd);
  EXPECT_TRUE(testing::eventually([&] { return tovu({"service", "status"}).exit.code == 0; }, 30s));
  EXPECT_EQ(stored_jobs(), jobs);
}

TEST_F(CliService, StopIsConfirmedByTheFreeLockAndStartRestartBringItBack) {
  EXPECT_EQ(answer({"service", "stop"}), parsed(R"({"state":"stopped"})"));
  EXPECT_TRUE(instance::acquire_lock(data()));
  service_->wait();
  EXPECT_EQ(answer({"service", "stop"}), parsed(R"({"already_stopped":true,"state":"stopped"})"));
  EXPECT_EQ(tovu({"settings", "get"}).exit.code, 1);

  const json::Value started = answer({"service", "start", "--resources", resources().string(), "--service-binary",
                                      testing::program_path("tovu-service"), "--no-workers"});
  EXPECT_EQ(*started.find("started"), json::Value(true)) << json::write_compact(started);
  EXPECT_EQ(tovu({"service", "status"}).exit.code, 0);
  const json::Value restarted = answer({"service", "restart", "--resources", resources().string(),
                                        "--service-binary", testing::program_path("tovu-service"), "--no-workers"});
  EXPECT_EQ(*restarted.find("started"), json::Value(true)) << json::write_compact(restarted);
  EXPECT_EQ(tovu({"service", "status"}).exit.code, 0);
}

// A service on a small disk of its own, whose database's log has grown and
// is reused from its start, so that the database still commits once the
// disk is full.
class CliStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    service_.emplace(std::vector<std::string>{"--data-dir", data_, "--resources", resources_.path().string(),
                                              "--background", "--no-workers"});
    ASSERT_TRUE(testing::eventually([&] { return tovu({"service", "status"}).exit.code == 0; }, 60s));
    // Enough writes for the log to have grown, and to be reused from its start.
    for (int i = 0; i < 12; ++i) {
      std::string text;
      for (int n = 0; n < 600; ++n) text += "spoken text " + std::to_string(i) + " ";
      const auto spoken = tovu({"playback", "speak", "--params-stdin", "--request-key", "grow-" + std::to_string(i)},
                               R"({"text":")" + text + R"("})");
      ASSERT_EQ(spoken.exit.code, 0) << spoken.error;
    }
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(set_theme(i % 2 ? "light" : "dark", "theme-" + std::to_string(i)).exit.code, 0);
    }
  }
  void TearDown() override {
    if (service_) tovu({"service", "stop"});
  }

  process::Outcome tovu(std::vector<std::string> args, std::string input = {}) {
    args.insert(args.begin(), {"--data-dir", data_});
    return run_tovu(std::move(args), std::move(input));
  }
  std::string readiness() { return json::write_compact(*parsed(tovu({"service", "status"}).output).find("readiness")); }
  process::Outcome set_theme(std::string_view theme, std::string key) {
    const json::Value settings = parsed(tovu({"settings", "get"}).output);
    const std::string revision = std::to_string(settings.find("revision")->as_u64().value_or(0));
    return tovu({"settings", "update", "--params-stdin", "--request-key", std::move(key), "--expected-revision", revision},
                R"({"patch":{"theme":")" + std::string(theme) + R"("}})");
  }

  static constexpr std::string_view kReady = R"({"control":true,"storage":true})";
  static constexpr std::string_view kFull = R"({"control":true,"storage":false,"storage_reason":"no space left"})";
  static constexpr std::string_view kRefused =
      "TOVU: storage_unavailable: TOVU could not store the change: no space left\n";

  testing::SmallFileSystem disk_{8 << 20};
  std::string data_ = (disk_.path() / "d").string();
  testing::ShortTempDir resources_;
  std::optional<testing::ServiceProcess> service_;
};

// A disk that fills while the database's log still has room to reuse: the
// settings file's write is refused for want of space, and the status says
// that the store takes no writes until a write succeeds again.
TEST_F(CliStorage, ASettingsWriteRefusedOnAFullDiskLeavesTheStoreNotReady) {
  EXPECT_EQ(readiness(), kReady);
  disk_.fill();
  const auto refused = set_theme("dark", "theme-full");
  EXPECT_EQ(refused.exit.code, 1);
  EXPECT_EQ(refused.error, kRefused);
  EXPECT_EQ(readiness(), kFull);
  // Reads alone do not tell that the store takes writes again.
  disk_.free();
  EXPECT_EQ(readiness(), kFull);
  EXPECT_EQ(set_theme("light", "theme-after").exit.code, 0);
  EXPECT_EQ(readiness(), kReady);
}

// Room for the database's writes but not for the environment file's: each
// write of a secret or a source token is refused as the store's fault, and
// the status says so until a file of the store is written again, the
// settings file as well as the environment file.
TEST_F(CliStorage, AnEnvironmentFileWriteRefusedOnAFullDiskLeavesTheStoreNotReady) {
  const std::string key(6600, 'k');  // .env takes two pages from here on
  auto set_key = [&](std::string request_key) {
    const json::Value secrets = parsed(tovu({"secrets", "status"}).output);
    const std::string revision = std::to_string(secrets.find("summary")->find("revision")->as_u64().value_or(0));
    return tovu({"secrets", "set", "--params-stdin", "--request-key", std::move(request_key), "--expected-revision",
                 revision},
                R"({"name":"summary","value":")" + key + R"("})");
  };
  ASSERT_EQ(set_key("key-1").exit.code, 0);
  const auto hook = tovu({"sources", "create", "--params-stdin", "--request-key", "hook-1"},
                         R"({"name":"Hook","kind":"webhook"})");
  ASSERT_EQ(hook.exit.code, 0) << hook.error;
  const json::Value hook_source = *parsed(hook.output).find("value")->find("source");
  const std::string hook_id = *hook_source.find("id")->as_string();
  const std::string hook_revision = std::to_string(hook_source.find("revision")->as_u64().value_or(0));
  ASSERT_GT(std::filesystem::file_size(std::filesystem::path(data_) / ".env"), 6600u);
  EXPECT_EQ(readiness(), kReady);

  disk_.fill(4096);
  const struct {
    const char* what;
    std::function<process::Outcome()> request;
  } cases[] = {
      {"a provider key", [&] { return set_key("key-full"); }},
      {"a new API source", [&] {
         return tovu({"sources", "create", "--params-stdin", "--request-key", "hook-full"},
                     R"({"name":"Hook 2","kind":"webhook"})");
       }},
      {"a new source token", [&] {
         return tovu({"sources", "rotate-token", "--params-stdin", "--request-key", "rotate-full",
                      "--expected-revision", hook_revision},
                     R"({"id":")" + hook_id + R"("})");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refused = c.request();
    EXPECT_EQ(refused.exit.code, 1);
    EXPECT_EQ(refused.error, kRefused);
    EXPECT_EQ(readiness(), kFull);
  }
  disk_.free();
  EXPECT_EQ(readiness(), kFull);
  EXPECT_EQ(set_theme("light", "theme-after").exit.code, 0);
  EXPECT_EQ(readiness(), kReady);
  EXPECT_EQ(set_key("key-after").exit.code, 0);
  EXPECT_EQ(readiness(), kReady);
}

// A new data directory (no `.env` yet) whose disk is full before any
// client read its credentials: the reads that need no write answer, the
// status says the store takes no writes, and once space is back the same
// states are stored as they were answered.
TEST(CliNewStore, ReadsOfCredentialsAnswerOnAFullDisk) {
  testing::SmallFileSystem disk(8 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
  const std::string data = (disk.path() / "d").string();
  testing::ShortTempDir resources;
  auto tovu = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-dir", data});
    return run_tovu(std::move(args));
  };
  testing::ServiceProcess service(
      {"--data-dir", data, "--resources", resources.path().string(), "--background", "--no-workers"});
  ASSERT_TRUE(testing::eventually([&] { return tovu({"service", "status"}).exit.code == 0; }, 60s));
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(data) / ".env"));

  disk.fill();
  const auto secrets = tovu({"secrets", "status"});
  EXPECT_EQ(secrets.exit.code, 0) << secrets.error;
  const auto sources = tovu({"sources", "list"});
  EXPECT_EQ(sources.exit.code, 0) << sources.error;
  EXPECT_NE(json::write_compact(parsed(sources.output)).find(R"("id":"local-ui")"), std::string::npos) << sources.output;
  EXPECT_EQ(json::write_compact(*parsed(tovu({"service", "status"}).output).find("readiness")),
            R"({"control":true,"storage":false,"storage_reason":"no space left"})");

  disk.free();
  const auto stored = tovu({"secrets", "status"});
  EXPECT_EQ(stored.exit.code, 0) << stored.error;
  EXPECT_EQ(stored.output, secrets.output);
  EXPECT_EQ(json::write_compact(*parsed(tovu({"service", "status"}).output).find("readiness")),
            R"({"control":true,"storage":true})");
  tovu({"service", "stop"});
}

// Last: the history stays protected by a password from here on.
TEST_F(CliService, UnlockFromStandardInputHoldsForThatCommandOnly) {
  answer({"history", "password", "--params-stdin", "--request-key", "cli-password-1"}, R"({"password":"password-7"})");
  const std::string locked = "TOVU: history_locked: Unlock history on this connection\n";
  EXPECT_EQ(tovu({"settings", "get"}).error, locked);
  const json::Value settings = answer({"settings", "get", "--unlock-stdin"}, R"({"password":"password-7"})");
  EXPECT_TRUE(settings.find("revision"));
  EXPECT_EQ(tovu({"settings", "get"}).error, locked);
  const auto wrong = tovu({"settings", "get", "--unlock-stdin"}, R"({"password":"password-8","params":{}})");
  EXPECT_EQ(wrong.exit.code, 1);
  EXPECT_EQ(wrong.error.find("password-8"), std::string::npos);
}

}  // namespace
}  // namespace tovu
