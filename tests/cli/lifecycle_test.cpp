#include <gtest/gtest.h>

#include "cli/service_commands.h"
#include "instance.h"
#include "support/scripted_control.h"

namespace tovu::cli {
namespace {

using testing::ScriptedControl;
using namespace std::chrono_literals;

constexpr control::lifecycle::StopOptions kShortStop{.answer_limit = 300ms, .confirm_limit = 300ms, .poll = 20ms};

TEST(CliLifecycle, AnUnconfirmedStopFailsAndRestartStartsNothing) {
  struct Case {
    std::string action;
    ScriptedControl::Script script;
    std::string error;
  };
  const Case cases[] = {
      {"stop", ScriptedControl::answer_empty,
       "Stop requested but executor has not released storage; do not start another executor"},
      {"restart", ScriptedControl::answer_empty,
       "Stop requested but executor has not released storage; do not start another executor"},
      {"restart", [](const ScriptedControl::Received&) { return std::vector<std::string>{}; },
       "Stop outcome is unconfirmed and storage is still owned; inspect logs before another start"},
      {"stop",
       [](const ScriptedControl::Received& r) {
         return std::vector<std::string>{ScriptedControl::error(r, "busy", "Not now")};
       },
       "Stop outcome is unconfirmed and storage is still owned; inspect logs before another start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " " + c.error);
    ScriptedControl service(c.script);
    auto held = instance::acquire_lock(service.data_dir());
    ASSERT_TRUE(held);
    auto done = service_lifecycle(c.action, service.data_dir(), Options{}, kShortStop);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, c.error);
    const auto requests = service.received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method(), "service.stop");
    EXPECT_EQ(requests[0].client, std::nullopt);
  }
}

}  // namespace
}  // namespace tovu::cli
