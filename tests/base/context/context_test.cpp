/*
 * Checks that code inside a request can read the request's Call without being handed it, and that
 * code outside does not see it. A Scope binds a Call to the current thread until it is destroyed,
 * and free functions such as operation_id() read the innermost one. Coroutine tasks share worker
 * threads, so there resume_hook() supplies the binding instead, and the two-worker test counts
 * what each task sees after its suspensions. The death tests cover scopes ended on the wrong
 * thread or in the wrong order.
 */
#include "base/context/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/runtime/change_signal.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::context {
namespace {

// Fills in the parts of a Call that the readers look at; the byte 7 lets a test recognise the
// session later.
Call source_write(std::string id, std::uint64_t revision) {
  Call call;
  call.operation_id = "op-1";
  call.expected_configuration = ExpectedConfiguration{"source", std::move(id), revision};
  call.session.id.bytes[0] = 7;
  call.session.gui = true;
  return call;
}

TEST(RequestContext, OutsideARequestEveryReaderGivesItsNoRequestAnswer) {
  EXPECT_EQ(operation_id(), std::nullopt);
  EXPECT_EQ(expected_revision(), std::nullopt);
  EXPECT_EQ(expected_configuration("source", "a"), std::nullopt);
  EXPECT_FALSE(operation_call("op").has_value());
  // With no request bound there is no connection that could have ended, so this answers true,
  // unlike the empty answers around it.
  EXPECT_TRUE(request_active());
  EXPECT_EQ(active_session_id(), std::nullopt);
  EXPECT_FALSE(active_session_is_gui());
  EXPECT_FALSE(session().has_value());
}

TEST(RequestContext, ExpectedConfigurationAnswersOnlyTheNamedItem) {
  Scope scope(source_write("b", 4));
  EXPECT_EQ(expected_configuration("source", "b"), 4u);
  // Kind and id must both match: the bound item is source b, so source a and credential b get no
  // revision.
  EXPECT_EQ(expected_configuration("source", "a"), std::nullopt);
  EXPECT_EQ(expected_configuration("credential", "b"), std::nullopt);
  EXPECT_EQ(operation_id(), "op-1");
}

TEST(RequestContext, ScopesNestAndEndWithTheirThread) {
  {
    Scope outer(source_write("a", 1));
    {
      auto inner_call = operation_call("op-2");
      ASSERT_TRUE(inner_call);
      Scope inner(std::move(*inner_call));
      EXPECT_EQ(operation_id(), "op-2");
      EXPECT_EQ(expected_configuration("source", "a"), 1u);  // copied from the outer call
      // The binding belongs to the thread that made the Scope, so a new thread starts without one.
      std::thread other([] { EXPECT_EQ(operation_id(), std::nullopt); });
      other.join();
    }
    EXPECT_EQ(operation_id(), "op-1");
  }
  EXPECT_EQ(operation_id(), std::nullopt);
}

TEST(RequestContext, AnEndedConnectionKeepsItsHandleButIsNoLongerActive) {
  Scope scope(source_write("a", 1));
  ASSERT_TRUE(active_session_id().has_value());
  EXPECT_TRUE(active_session_is_gui());
  session()->end();  // copies share the live flag
  // The Scope is still bound here; ending the session alone turns request_active() false and hides
  // the id, while session() still returns the handle.
  EXPECT_FALSE(request_active());
  EXPECT_EQ(active_session_id(), std::nullopt);
  EXPECT_FALSE(active_session_is_gui());
  ASSERT_TRUE(session().has_value());
  EXPECT_EQ(session()->id.bytes[0], 7);
}

using boost::asio::awaitable;
using namespace std::chrono_literals;

struct Sightings {
  std::atomic<int> own{0};
  std::atomic<int> wrong{0};
  void see(const std::optional<std::string>& expected) {
    ++(operation_id() == expected ? own : wrong);
  }
};

// Suspends in every way a request task does (timers, a signal, the inner
// task of a bounded wait, blocking work) and looks at its Call after each.
awaitable<void> request_task(runtime::Runtime& runtime, std::string operation,
                             const runtime::ChangeSignal& signal, Sightings& sightings) {
  const std::optional<std::string> mine = operation;
  sightings.see(mine);
  for (int round = 0; round < 4; ++round) {
    co_await runtime::sleep_for(std::chrono::microseconds(50 * round));
    sightings.see(mine);
    // One notify() serves all four rounds: the version passed stays 0, so a signal that has moved
    // past it lets later waits through.
    co_await signal.wait_changed(0);
    sightings.see(mine);
    // The closure stays a named local because its coroutine reaches the by-reference captures
    // through it, also after the 100us sleep.
    auto inner = [&]() -> awaitable<int> {
      sightings.see(mine);
      co_await runtime::sleep_for(100us);
      sightings.see(mine);
      co_return 1;
    };
    auto bounded = inner();
    EXPECT_TRUE(co_await runtime::with_timeout(std::move(bounded), 10s));
    sightings.see(mine);
    auto work = [] {};
    co_await runtime.spawn_blocking(work);
    sightings.see(mine);
  }
}

// A task outside every request: it must never see one.
awaitable<void> background_task(const std::atomic<bool>& done, Sightings& sightings) {
  while (!done.load()) {
    sightings.see(std::nullopt);
    co_await runtime::sleep_for(20us);
  }
  sightings.see(std::nullopt);
}

TEST(RequestContext, EachTaskOnTwoWorkersSeesExactlyItsOwnCallOrNone) {
  auto runtime = runtime::Runtime::create(runtime::RuntimeOptions{.worker_threads = 2}).value();
  runtime::ChangeSignal signal;
  Sightings requests;
  Sightings background;
  std::atomic<bool> done{false};
  std::vector<runtime::TaskHandle> probes;
  for (int i = 0; i < 8; ++i) probes.push_back(runtime->spawn(background_task(done, background)));
  std::vector<runtime::TaskHandle> tasks;
  for (int i = 0; i < 100; ++i) {
    Call call;
    call.operation_id = "op-" + std::to_string(i);
    auto bound = std::make_shared<const Call>(std::move(call));
    tasks.push_back(runtime->spawn(request_task(*runtime, *bound->operation_id, signal, requests),
                                   "request", resume_hook(bound)));
  }
  signal.notify();
  for (auto& task : tasks) EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::completed);
  // Set after the requests are joined, so the probes keep running alongside them the whole time
  // and can then end.
  done = true;
  for (auto& probe : probes) EXPECT_EQ(probe.join_blocking(), runtime::TaskEnd::completed);
  EXPECT_EQ(requests.wrong.load(), 0);
  // Each task looks once before its loop and six times in each of four rounds, 25 looks, so 100
  // tasks give 2500.
  EXPECT_EQ(requests.own.load(), 100 * (1 + 4 * 6));
  EXPECT_EQ(background.wrong.load(), 0);
  EXPECT_GT(background.own.load(), 0);
  // Nothing stays bound on the workers once the requests are done.
  for (int i = 0; i < 4; ++i) {
    auto probe = []() -> awaitable<std::optional<std::string>> { co_return operation_id(); };
    EXPECT_EQ(runtime::block_on(*runtime, probe()), std::nullopt);
  }
}

TEST(RequestContextDeathTest, AScopeEndedOnAnotherThreadOrOutOfOrderStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto scope = std::make_unique<Scope>(source_write("a", 1));
        std::thread([&] { scope.reset(); }).join();
      },
      "REQUEST_SCOPE_MISPLACED");
  // Holding the outer scope by pointer lets it end while the inner one is alive, which plain block
  // nesting cannot express.
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<Scope>(source_write("a", 1));
        Scope inner(source_write("b", 2));
        outer.reset();
      },
      "REQUEST_SCOPE_MISPLACED");
}

}  // namespace
}  // namespace tovu::context
