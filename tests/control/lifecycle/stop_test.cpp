// The stop confirmation: each outcome, with the real service and with a
// scripted one while the test holds the instance lock through a file of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "control/lifecycle.h"
#include "instance.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::control::lifecycle {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// Compared as text with the compact JSON of the outcome, so key order and spacing count.
constexpr const char* kAlready = R"({"already_stopped":true,"state":"stopped"})";
constexpr const char* kStopped = R"({"state":"stopped"})";

// Folds the outcome into one string, the compact JSON on success or else the error message, so a
// single comparison covers both and a mismatch prints what came back.
struct Stopper {
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::string stop(const std::filesystem::path& dir, StopOptions options = {}) {
    auto outcome = runtime::block_on(*runtime, lifecycle::stop(dir, options));
    return outcome ? json::write_compact(*outcome) : outcome.error().message;
  }
};

TEST(StopConfirmation, NoReachableServiceIsStoppedUnlessSomethingHoldsTheLock) {
  testing::ShortTempDir dir;
  Stopper s;
  const auto missing = dir.path() / "missing";
  { std::ofstream(dir.path() / "plain") << "x"; }
  // Paths whose lock cannot be looked up, each for its own reason: nothing there, a regular file
  // used as a directory, a NUL inside the name and a name far over the usual 255 byte limit. The
  // explicit length 8 keeps the NUL and the b after it; without it the string would end after six
  // characters. Each counts as already stopped, not as an error.
  const std::filesystem::path unexaminable[] = {missing, dir.path() / "plain/below",
                                                std::filesystem::path(std::string("/tmp/a\0b", 8)),
                                                std::filesystem::path("/" + std::string(5000, 'n'))};
  for (const auto& path : unexaminable) EXPECT_EQ(s.stop(path), kAlready);
  // Asking for a stop must not create the directory it asks about.
  EXPECT_FALSE(std::filesystem::exists(missing));

  const auto present = dir.path() / "present";
  std::filesystem::create_directories(present);
  EXPECT_EQ(s.stop(present), kAlready);
  // The test process itself plays the executor here: it holds the lock but serves no control
  // socket.
  auto held = instance::acquire_lock(present);
  ASSERT_TRUE(held.has_value());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(s.stop(present), "Executor exists but control is unavailable; stop is not confirmed");
  // With no control to ask there is no request to confirm, so the answer must come promptly
  // instead of after a wait for the lock.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

TEST(StopConfirmation, TheRealServiceStopsAndReleasesItsStorage) {
  testing::ShortTempDir dir;
  Stopper s;
  const auto data = dir.path() / "data";
  std::filesystem::create_directories(dir.path() / "res");
  auto started = runtime::block_on(
      *s.runtime, ensure_running(Options{.data_dir = data, .resources = dir.path() / "res",
                                         .service_binary = testing::program_path("tovu-service"),
                                         .gui_app = std::nullopt, .no_workers = true}));
  ASSERT_TRUE(started.has_value()) << started.error().message;
  // Proves the lock is really taken while the service runs; otherwise the successful acquire after
  // the stop would show nothing.
  EXPECT_FALSE(instance::acquire_lock(data).has_value());
  EXPECT_EQ(s.stop(data), kStopped);
  // The acquired lock is a temporary and is released at the end of this statement. If it were
  // kept, the next stop would find the storage held and answer that control is unavailable.
  EXPECT_TRUE(instance::acquire_lock(data).has_value());
  EXPECT_EQ(s.stop(data), kAlready);
}

// Crosses what the request got (an answer, an error, silence) with whether the lock comes free. A
// freed lock gives "stopped" even after a refusal; a kept one gives an error whose wording depends
// on whether the request was answered.
TEST(StopConfirmation, TheLockDecidesWhateverTheStopRequestGot) {
  struct Case {
    const char* name;
    ScriptedControl::Script script;
    bool release_after_a_moment;
    const char* outcome;
  };
  auto answered = [](const Received& r) -> std::vector<std::string> {
    return {ScriptedControl::result(r, json::Value::object())};
  };
  auto refused = [](const Received& r) -> std::vector<std::string> {
    return {ScriptedControl::error(r, "internal", "No")};
  };
  // No frames to send back, so the request stays open until the answer limit runs out.
  auto silent = [](const Received&) -> std::vector<std::string> { return {}; };
  const Case cases[] = {
      {"answered, released", answered, true, kStopped},
      {"answered, kept", answered, false,
       "Stop requested but executor has not released storage; do not start another executor"},
      {"refused, kept", refused, false,
       "Stop outcome is unconfirmed and storage is still owned; inspect logs before another start"},
      {"silent, kept", silent, false,
       "Stop outcome is unconfirmed and storage is still owned; inspect logs before another start"},
      {"refused, released", refused, true, kStopped},
  };
  for (const Case& c : cases) {
    ScriptedControl fake(c.script);
    // Taken before the stop is asked for, so the scripted service appears to own its storage as a
    // real one would.
    auto lock = instance::acquire_lock(fake.data_dir());
    ASSERT_TRUE(lock.has_value());
    std::thread releaser;
    if (c.release_after_a_moment) {
      // Captures the lock by reference, so the thread has to be joined before this iteration ends
      // and the lock goes out of scope.
      releaser = std::thread([&] {
        std::this_thread::sleep_for(300ms);
        *lock = instance::Lock();
      });
    }
    Stopper s;
    const auto began = std::chrono::steady_clock::now();
    // Short limits keep the five cases quick: 200 ms for the reply, 1 s for the lock to come free,
    // a look every 20 ms.
    EXPECT_EQ(s.stop(fake.data_dir(), StopOptions{.answer_limit = 200ms, .confirm_limit = 1s, .poll = 20ms}),
              c.outcome)
        << c.name;
    const auto took = std::chrono::steady_clock::now() - began;
    // Joined before the assertions that can leave the test, since destroying a joinable
    // std::thread terminates the program.
    if (releaser.joinable()) releaser.join();
    if (c.release_after_a_moment) {
      // The lock goes after about 300 ms and is noticed within a poll or so. The bound leaves
      // slack for a slow machine yet stays under the 1 s limit, so it shows that the wait ended
      // with the release and not at the deadline.
      EXPECT_LT(took, 900ms) << c.name;
    } else {
      EXPECT_GE(took, 1s) << c.name;  // the wait always runs to the deadline
    }
    const auto stops = fake.received("service.stop");
    // One request per stop: neither an error nor silence makes it ask again while it waits for the
    // lock.
    ASSERT_EQ(stops.size(), 1u) << c.name;
    EXPECT_EQ(json::write_compact(stops[0].params()), "{}");
    EXPECT_FALSE(stops[0].client.has_value());
  }
}

}  // namespace
}  // namespace tovu::control::lifecycle
