#include "cli/hook.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/runtime/runtime.h"
#include "integrations/agent_hooks/signals.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::cli {
namespace {

using testing::ScriptedControl;
using Clock = std::chrono::steady_clock;

Result<void> deliver(const std::filesystem::path& data_dir) {
  auto signal = integrations::agent_hooks::direct(domain::agent::Client::claude, "site", "k");
  auto created = runtime::Runtime::create({.worker_threads = 1});
  return runtime::block_on(**created, send(data_dir, signal));
}

TEST(HookDelivery, OneAnsweredAttemptWithoutClientKind) {
  ScriptedControl service;
  EXPECT_TRUE(deliver(service.data_dir()));
  const auto sent = service.received("agent.receive");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].client, std::nullopt);
  EXPECT_EQ(service.connections(), 1);
  const json::Value* signal = sent[0].params().find("signal");
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(*signal->find("project"), json::Value("site"));
  EXPECT_EQ(sent[0].params().as_object()->size(), 1u);
}

TEST(HookDelivery, AnErrorThenAResultIsDelivered) {
  auto served = std::make_shared<std::atomic<int>>(0);
  ScriptedControl service([served](const ScriptedControl::Received& r) {
    if ((*served)++ == 0) return std::vector<std::string>{ScriptedControl::error(r, "busy", "Try again")};
    return std::vector<std::string>{ScriptedControl::result(r, nullptr)};
  });
  EXPECT_TRUE(deliver(service.data_dir()));
  EXPECT_EQ(service.received("agent.receive").size(), 2u);
  EXPECT_EQ(service.connections(), 2);
}

TEST(HookDelivery, GivesUpAfterTwoBoundedAttempts) {
  {
    ScriptedControl silent([](const ScriptedControl::Received&) { return std::vector<std::string>{}; });
    const auto start = Clock::now();
    auto sent = deliver(silent.data_dir());
    const auto took = Clock::now() - start;
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, "Notification unavailable");
    EXPECT_EQ(silent.received("agent.receive").size(), 2u);
    EXPECT_GE(took, std::chrono::milliseconds(970));
    EXPECT_LT(took, std::chrono::seconds(3));
  }
  testing::ShortTempDir stopped;
  const auto start = Clock::now();
  auto sent = deliver(stopped.path());
  EXPECT_FALSE(sent);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(70));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace tovu::cli
