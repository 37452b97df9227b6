// The core's stop on a started core whose workers run: intake is
// refused, the runtime state says stopping, history locks, code alerts for
// text messages are switched off and the background tasks drain.
#include <gtest/gtest.h>

#include "app/core/core.h"
#include "app/core/workers.h"
#include "app/host/core_options.h"
#include "base/runtime/runtime.h"
#include "platform/native/session_state.h"
#include "support/core_data_dir.h"

namespace tovu::app::core {
namespace {

TEST(CoreStop, StopsIntakeLocksTheStateAndDrainsTheTasks) {
  const auto dir = testing::core_data_dir("tovu-stop", {});
  auto runtime = std::move(*::tovu::runtime::Runtime::create());
  host::CoreOptions options;
  options.data_dir = dir;
  options.resources_dir = dir;
  options.log_dir = dir / "logs";
  auto started = ::tovu::runtime::block_on(*runtime, Core::start(std::move(options)));
  ASSERT_TRUE(started) << started.error().message;
  std::shared_ptr<Core> core = *started;
  const auto workers = spawn_workers(core);
  ASSERT_EQ(workers.size(), 10u);
  platform::native::set_sms_code_alerts_allowed(true);
  const std::uint64_t revision = core->runtime().lock_anyway()->revision;

  ::tovu::runtime::block_on(*runtime, core->stop());
  EXPECT_TRUE(core->shutting_down());
  {
    auto state = core->runtime().lock_anyway();
    EXPECT_TRUE(state->stopping);
    EXPECT_TRUE(state->muted);
    EXPECT_TRUE(state->presence.locked);
    EXPECT_EQ(state->presence.reason, "后台正在停止");
    EXPECT_GT(state->revision, revision);
    EXPECT_FALSE(state->camera_wanted);
  }
  EXPECT_TRUE(core->audio().muted());
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
  auto refused = ::tovu::runtime::block_on(*runtime, core->submit_speech("too late"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Service is stopping");
  // The workers were among the background tasks; the stop ends them.
  // (A task leaves the set as its frame goes, a moment before its handle
  // reads finished: each handle is joined.)
  ::tovu::runtime::block_on(*runtime, core->tasks().wait_until_empty());
  for (const auto& worker : workers) {
    (void)worker.join_blocking();
    EXPECT_TRUE(worker.is_finished());
  }
}

}  // namespace
}  // namespace tovu::app::core
