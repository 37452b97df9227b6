// ensure_running with the real tovu-service, and its stop over the socket.
#include "control/lifecycle.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "base/json/write.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "instance.h"
#include "support/service_process.h"

namespace tovu::control::lifecycle {
namespace {

using testing::ShortTempDir;

// Gives a test its own directory, so its data directory and instance lock are shared with no other
// test. Members are destroyed in reverse order, which ends the runtime before the directory it
// worked in is removed.
struct Fixture {
  ShortTempDir dir;
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::filesystem::path data() const { return dir.path() / "data"; }
  std::filesystem::path resources() const { return dir.path() / "res"; }
  // Creates the resources directory on each call but never the data directory: a test that needs
  // the data directory before the service runs has to make it itself.
  Options options(std::filesystem::path binary = testing::program_path("tovu-service")) const {
    std::filesystem::create_directories(resources());
    return Options{.data_dir = data(), .resources = resources(), .service_binary = binary,
                   .gui_app = std::nullopt, .no_workers = true};
  }
  // Blocks the test thread until the coroutine finishes, so the caller gets a refusal as an error
  // value and can go on to another call.
  Result<json::Value> ensure(Options options) {
    return runtime::block_on(*runtime, ensure_running(std::move(options)));
  }
};

// Waits for the released child to end; its exit status.
int reap(pid_t pid) {
  // Holds the raw wait status, not the exit code: on Linux an exit with code 3 reads 768 here, so
  // callers decode it with WIFEXITED and WEXITSTATUS. The wait has no time limit, and it works
  // because the service is a child of this process.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(EnsureRunning, StartsTheServiceFindsItRunningAndItStopsAfterItsStopReply) {
  Fixture f;
  auto started = f.ensure(f.options());
  ASSERT_TRUE(started.has_value()) << started.error().message;
  EXPECT_EQ(*started->find("started"), json::Value(true));
  // Kept for reap at the end, since the answer for a service that already runs carries no pid.
  const auto pid = static_cast<pid_t>(*started->find("pid")->as_u64());
  EXPECT_EQ(*started->find("service")->find("protocol"), json::Value(1));
  EXPECT_EQ(*started->find("service")->find("workers_enabled"), json::Value(false));

  // Same data directory as before, so this call has to find the first service instead of starting
  // a second one.
  auto again = f.ensure(f.options());
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(*again->find("already_running"), json::Value(true));
  EXPECT_FALSE(again->find("pid"));

  // The lambda temporary lives until block_on returns, so its reference captures stay valid across
  // the suspensions. Inside it EXPECT is paired with co_return, because a fatal ASSERT expands to
  // a plain return, which a coroutine cannot contain.
  runtime::block_on(*f.runtime, [&]() -> boost::asio::awaitable<void> {
    auto client = co_await client::connect(f.data());
    EXPECT_TRUE(client.has_value());
    if (!client) co_return;
    auto stopped = co_await client::call(*client, "service.stop", json::Value::object());
    EXPECT_TRUE(stopped.has_value());
    if (stopped) {
      EXPECT_EQ(json::write_compact(*stopped), R"({"state":"stopping"})");
    }
  }());
  const int status = reap(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Read after the process has been reaped, so the last lines it logged are in the file.
  EXPECT_NE(testing::read_file(f.data() / "logs/tovu-service.log").find("SERVICE_STOP_COMPLETE"), std::string::npos);
}

TEST(EnsureRunning, AStopWhoseReplyCannotBeWrittenStillStopsTheService) {
  Fixture f;
  auto started = f.ensure(f.options());
  ASSERT_TRUE(started.has_value()) << started.error().message;
  const auto pid = static_cast<pid_t>(*started->find("pid")->as_u64());
  runtime::block_on(*f.runtime, [&]() -> boost::asio::awaitable<void> {
    auto client = co_await client::connect(f.data());
    EXPECT_TRUE(client.has_value());
    if (!client) co_return;
    // The request goes out and the connection closes before any reply.
    json::Object request;
    // Built by hand because client::call would wait for the answer, and this test needs the
    // connection gone before one is read.
    request.emplace("id", 9);
    request.emplace("jsonrpc", "2.0");
    request.emplace("method", "service.stop");
    auto sent = co_await write_frame(client->stream, json::Value(std::move(request)));
    EXPECT_TRUE(sent.has_value());
    client->stream.close();
  }());
  // Returns only if the service ended although nobody was left to take its reply; a stop that hung
  // on the reply would block here.
  const int status = reap(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(EnsureRunning, LeavesStorageThatAnotherProcessOwnsAlone) {
  Fixture f;
  // flock creates a missing lock file but not a missing directory.
  std::filesystem::create_directories(f.data());
  // The lock belongs to the open file: another process holds it.
  process::Command holder;
  holder.program = "/usr/bin/flock";
  // The lock is held while sleep runs; the 30 seconds bound how long a holder can outlive a broken
  // test.
  holder.arguments = {"-x", (f.data() / "instance.lock").string(), "/bin/sleep", "30"};
  auto child = process::spawn(holder);
  ASSERT_TRUE(child.has_value());
  // spawn returns before flock has taken the lock, so the test polls until its own attempt fails.
  // An attempt that succeeds is a temporary, which gives the lock back before the next try.
  ASSERT_TRUE(testing::eventually([&] { return !instance::acquire_lock(f.data()).has_value(); }));
  auto refused = f.ensure(f.options());
  // Ends the holder before the assertions, because a failing ASSERT leaves the test at once and
  // would skip this.
  child->kill();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            "An executor owns storage but control is unavailable; inspect startup/recovery state before starting again");
}

TEST(EnsureRunning, ReportsAServiceThatExitsBeforeItIsReady) {
  Fixture f;
  const auto script = f.dir.path() / "exit3";
  testing::write_file(script, "#!/bin/sh\nexit 3\n");
  // Without the execute permission the script could not be started at all, and the case would no
  // longer be the one of a process that starts and exits with code 3.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  auto failed = f.ensure(f.options(script));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "Service exited before ready (code 3); inspect its private logs");
  // Uses the same data directory as the failed start above, so it also shows that the first
  // failure left nothing behind that passes for a running service.
  auto missing = f.ensure(f.options(f.dir.path() / "no-such-service"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().message.starts_with("Cannot start configured Service executable: "))
      << missing.error().message;
}

}  // namespace
}  // namespace tovu::control::lifecycle
