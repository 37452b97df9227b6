// The mail workers at the service's stop, in a program of its own since it
// stops the program's core: once the stop began no IMAP connection is
// opened, also by work that was queued before. The test stops the core, so
// the program has this one test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "app/scheduler/mail/mail_fixture.h"
#include "support/fakes/held_proxy.h"

namespace tovu::app::scheduler::mail_worker {
namespace {

using namespace std::chrono_literals;

class MailStopTest : public testing::MailWorkerTest {};

// An IDLE wait that the worker asked for before the stop began but that
// found a thread of the blocking pool only afterwards opens no connection.
TEST_F(MailStopTest, AWaitThatStartsAfterTheStopBeganOpensNoConnection) {
  testing::fakes::HeldProxy proxy(harness.dovecot().port());  // counts the connections
  proxy.open();
  config = testing::loopback_mail("stop-late-" + tag, "INBOX", proxy.port(), testing::kMailPassword);
  const auto made = testing::mail_source(config);
  ASSERT_TRUE(harness.run(core.db().save_source(made, std::nullopt)));
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto polled = std::make_shared<std::atomic<bool>>(false);
  runtime::Runtime& runtime = harness.runtime();
  Ops ops;
  ops.poll = [&runtime, released, polled](const auto&, std::optional<integrations::mail::MailCursor>) {
    // Every thread of the pool (32) busy until the test says: the wait the
    // worker asks for next is queued behind them.
    for (int i = 0; i < 32; ++i) runtime.post_blocking([released] { released.wait(); });
    integrations::mail::PollOutcome outcome;
    outcome.cursor = integrations::mail::MailCursor{7, 1};
    outcome.idle_supported = true;
    polled->store(true);
    return Result<integrations::mail::PollOutcome>(outcome);
  };
  auto handle = mail::start_task(harness.shared(), ops, timing);
  ASSERT_TRUE(eventually([&] { return polled->load() && status(made.id) == kConnected; }));
  std::this_thread::sleep_for(300ms);  // the wait is queued
  harness.run(core.stop());
  release->set_value();
  EXPECT_TRUE(eventually([&] { return core.tasks().size() == 0; }, 5s));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(proxy.held(), 0u);
  handle.abort();
}

}  // namespace
}  // namespace tovu::app::scheduler::mail_worker
