/*
 * Points the shared harness at a player over a null back end, starts the delivery task, submits
 * one item through the core's intake and polls the stored job until it completes or fails.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/scheduler/delivery/task.h"
#include "delivery_fixture.h"
#include "domain/model/jobs/incoming.h"

namespace tovu::app::scheduler::delivery {
namespace {

using namespace std::chrono_literals;
using testing::DeliveryTest;

// A started core with its delivery worker speaks a local item through the
// system voice into the null output, in real time.
TEST_F(DeliveryTest, AStartedCoreSpeaksAnIngestedItemIntoTheNullOutput) {
  auto backend = std::make_shared<platform::speech::NullBackend>();
  std::atomic<int> first_samples{0};
  // The callback is set before the player is made, and the counter is atomic because the test
  // reads it from its own thread.
  backend->on_first_samples([&first_samples] { ++first_samples; });
  auto player = platform::speech::AudioPlayer::create(backend);
  ASSERT_TRUE(player);
  harness.output->use(std::make_shared<core::PlayerOutput>(std::move(*player)));

  // The worker runs before the item exists, so the item reaches a delivery already under way.
  runtime::TaskHandle worker = harness.runtime().spawn(task(harness.shared()), "delivery-test");
  auto source = harness.run(core.db().source("local-ui"));
  ASSERT_TRUE(source && *source);
  domain::model::jobs::Incoming item;
  item.text = "你好。";
  auto stored_item = harness.run(core.ingest(**source, item, "speak", std::string("e2e-1")));
  ASSERT_TRUE(stored_item) << stored_item.error().message;
  const std::string id = stored_item->job.id;

  std::string status;
  // At most 300 polls of 50 ms, about 15 s, as the sound plays in real time.
  for (int i = 0; i < 300; ++i) {
    status = stored(id).status;
    if (status == "completed" || status == "failed") break;
    std::this_thread::sleep_for(50ms);
  }
  worker.abort();
  EXPECT_EQ(status, "completed") << stored(id).error.value_or("");
  EXPECT_EQ(stored(id).delivery_mode, std::optional<std::string>("audio"));
  EXPECT_GE(first_samples.load(), 1);
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
