// The main loop, its queue and the session's signals and block reaction,
// on the fake desktop.
#include "TovuNative/session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TovuNative/monitor.h"
#include "TovuNative/testing.h"
#include "base/process/process.h"

namespace {

namespace native = tovu::native;

std::mutex seen_mutex;
std::vector<std::string> seen;

void note(const std::string& what) {
  std::lock_guard lock(seen_mutex);
  seen.push_back(what);
}

// Taking the notes also empties the list, so each comparison covers only what happened since the
// one before.
std::vector<std::string> take_seen() {
  std::lock_guard lock(seen_mutex);
  return std::exchange(seen, {});
}

struct Tagged {
  int thread;
  int index;
};

std::mutex order_mutex;
std::vector<Tagged> order;

// The job owns its context: each Tagged is made with new at the dispatch and deleted here, so a
// job that never runs would leak it.
void record_tagged(void* context) {
  auto* tag = static_cast<Tagged*>(context);
  std::lock_guard lock(order_mutex);
  order.push_back(*tag);
  delete tag;
}

void stop_now(void*) { tovu_session_stop(); }

class SessionLoop : public ::testing::Test {
 protected:
  // Notes left by an earlier test are thrown away along with the fake's state.
  void SetUp() override {
    native::testing::use_fake();
    take_seen();
  }
};

TEST_F(SessionLoop, RunsJobsFromEveryThreadInEachThreadsOrderAndAllBeforeTheStop) {
  constexpr int kThreads = 4;
  constexpr int kJobs = 200;
  order.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kJobs; ++i) tovu_session_dispatch(record_tagged, new Tagged{t, i});
    });
  }
  // Joined before the stop is submitted, so all 800 jobs stand ahead of it in the queue.
  for (auto& thread : threads) thread.join();
  // Submitted after every job: the loop runs them all first.
  tovu_session_stop();
  tovu_session_run();
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kThreads * kJobs));
  std::vector<int> next(kThreads, 0);
  // next holds the index due from each thread. Jobs of different threads may mix freely, but 0/1
  // arriving before 0/0 fails, because thread 0 is then still due index 0.
  for (const Tagged& tag : order) EXPECT_EQ(tag.index, next[tag.thread]++) << "thread " << tag.thread;
}

TEST_F(SessionLoop, JobsAfterTheStopWaitForTheNextRun) {
  order.clear();
  tovu_session_dispatch(record_tagged, new Tagged{0, 0});
  tovu_session_stop();
  // Queued behind the stop, so the first run returns with one entry recorded and this job still
  // waiting.
  tovu_session_dispatch(record_tagged, new Tagged{0, 1});
  tovu_session_run();
  ASSERT_EQ(order.size(), 1u);
  // This stop goes in as a job behind the waiting one, so the second run records index 1 before it
  // ends.
  tovu_session_dispatch(stop_now, nullptr);
  tovu_session_run();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[1].index, 1);
}

void on_block() { note("callback"); }
void on_activity() { note("activity"); }

TEST_F(SessionLoop, BlockReactionClosesPanelsAndStopsTheCameraBeforeTheCallback) {
  // Blocked before the callback is registered, so the registration itself has to set off the
  // reaction.
  native::testing::use_fake().set([](native::testing::FakeReadings& r) { r.blocked = true; });
  native::set_block_hooks({.close_code_panel = [] { note("code panel"); },
                           .hide_caption = [] { note("caption"); },
                           .stop_camera = [] { note("camera"); }});
  // Registering while blocked reacts at once.
  tovu_set_block_callback(on_block);
  tovu_session_stop();
  tovu_session_run();
  // Comparing the whole list checks the order and also that each step ran exactly once.
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"code panel", "caption", "camera", "callback"}));
  EXPECT_EQ(tovu_user_session_blocked(), 1);
}

TEST_F(SessionLoop, SessionFlagsBlockUntilTheirWakeAndTheLockIsReadAgain) {
  auto& fake = native::testing::use_fake();
  tovu_set_block_callback(on_block);
  tovu_session_stop();
  tovu_session_run();
  EXPECT_TRUE(take_seen().empty());
  EXPECT_EQ(tovu_user_session_blocked(), 0);

  native::set_flag(&native::SessionState::screens_asleep, true, true);
  // Read without running the loop: the callback has been called by the time set_flag returns. The
  // fake's own reading is still not blocked, so the 1 below comes from the flag alone.
  EXPECT_EQ(take_seen(), std::vector<std::string>{"callback"});
  EXPECT_EQ(tovu_user_session_blocked(), 1);
  // The displays wake while logind still calls the session locked.
  fake.set([](native::testing::FakeReadings& r) { r.blocked = true; });
  // Drops the flag and reads the lock again in the same step. The fake's blocked reading becomes
  // screen_locked, so the session stays blocked although the displays are awake.
  native::clear_and_reread(&native::SessionState::screens_asleep);
  const native::SessionState state = native::session_state();
  EXPECT_FALSE(state.screens_asleep);
  EXPECT_TRUE(state.screen_locked);
  EXPECT_EQ(tovu_user_session_blocked(), 1);
  EXPECT_TRUE(take_seen().empty());  // clearing calls nobody
}

TEST_F(SessionLoop, ActivityComesFromOwnFocusAndFromTheStatusMenuOnly) {
  tovu_set_activity_callback(on_activity);
  tovu_session_stop();
  tovu_session_run();
  native::report_client_active(true);
  EXPECT_TRUE(native::session_state().client_active);
  native::report_menu_opened({"Open TOVU", "Settings"});
  native::report_menu_opened({"打开 TOVU", "Quit TOVU"});
  native::report_menu_opened({"Open TOVU", "Pause", "Quit TOVU"});
  native::report_menu_opened({"打开 TOVU", "退出应用"});
  // One note is for the focus, so only two of the four menus count. The last two hold the open and
  // the quit entry in one language; the first has no quit entry and the second mixes the
  // languages.
  EXPECT_EQ(take_seen(), (std::vector<std::string>{"activity", "activity", "activity"}));
}

TEST_F(SessionLoop, InitializeStartsTheObserversOnceOnTheMainLoop) {
  auto& fake = native::testing::use_fake();
  fake.set([](native::testing::FakeReadings& r) { r.blocked = true; });
  tovu_native_initialize();
  // The second call must add nothing, which the single observer start at the end confirms.
  tovu_native_initialize();
  EXPECT_TRUE(native::session_state().screen_locked);  // seeded at once
  // Still 0, because the observers start on the main loop, which has not run yet. The lock state
  // does not wait for it.
  EXPECT_EQ(fake.readings().observers_started, 0);
  tovu_session_stop();
  tovu_session_run();
  EXPECT_EQ(fake.readings().observers_started, 1);
}

// The child half of the signal test: runs only when the parent starts this
// program with TOVU_SESSION_CHILD set.
void child_action(int32_t code) {
  const std::string line = "second " + std::to_string(code) + "\n";
  (void)!::write(1, line.data(), line.size());
  // Lets tovu_session_run return, so that the child can write "returned" and exit normally.
  tovu_session_stop();
}

void first_action(int32_t code) {
  const std::string line = "first " + std::to_string(code) + "\n";
  (void)!::write(1, line.data(), line.size());
}

TEST(SessionChild, LivesThroughSigtermAndHearsIt) {
  // In an ordinary run of the whole program nobody would send the signal and the loop would wait
  // on, so the test skips itself.
  if (std::getenv("TOVU_SESSION_CHILD") == nullptr) GTEST_SKIP() << "started by SessionSignals";
  native::testing::use_fake();
  tovu_session_set_actions(first_action);
  tovu_session_set_actions(child_action);  // replaces; no second signal source
  (void)!::write(1, "ready\n", 6);
  // The variable holds a path, and creating that file tells the parent that the callback is in
  // place. The file needs no content.
  std::FILE* ready = std::fopen(std::getenv("TOVU_SESSION_CHILD"), "w");
  if (ready != nullptr) std::fclose(ready);
  tovu_session_run();
  (void)!::write(1, "returned\n", 9);
}

TEST(SessionSignals, SigtermReachesTheActionCallbackWithCodeFourAndTheProcessLives) {
  const std::filesystem::path ready =
      std::filesystem::temp_directory_path() / ("tovu-session-ready-" + std::to_string(::getpid()));
  // A file left by an earlier process with the same id would make the child look ready too soon.
  std::filesystem::remove(ready);
  tovu::process::Command command;
  // The child is this same test program, and the filter limits it to the one test written for it.
  command.program = std::filesystem::read_symlink("/proc/self/exe");
  command.arguments = {"--gtest_filter=SessionChild.*"};
  command.environment = {{"TOVU_SESSION_CHILD", ready.string()}};
  command.output = tovu::process::Capture{};
  command.error = tovu::process::Capture{};
  auto child = tovu::process::spawn(command);
  ASSERT_TRUE(child.has_value());
  // Ready once the callback is registered; the signal waits for its loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // SIGTERM sent before the callback is registered could simply end the child, so the parent waits
  // for the file, at most 20 seconds.
  while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(ready));
  std::filesystem::remove(ready);
  ::kill(child->pid(), SIGTERM);
  auto outcome = child->wait(tovu::process::Clock::now() + std::chrono::seconds(20));
  ASSERT_TRUE(outcome.has_value());
  // A child ended by the signal itself would not exit with code 0.
  EXPECT_EQ(outcome->exit.code, 0) << outcome->output << outcome->error;
  // The three lines must follow each other directly: one action with code 4, after which the loop
  // returns.
  EXPECT_NE(outcome->output.find("ready\nsecond 4\nreturned\n"), std::string::npos) << outcome->output;
  // The callback registered first was replaced and must stay silent.
  EXPECT_EQ(outcome->output.find("first"), std::string::npos);
}

}  // namespace
