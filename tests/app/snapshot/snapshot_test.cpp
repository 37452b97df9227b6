// Both flavours of the status snapshot over the control socket, on a fresh
// data directory, and the reduced form while history is locked.
#include "app/snapshot/snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/core.h"
#include "base/json/write.h"
#include "control/client.h"
#include "support/control_server.h"

namespace tovu::app::snapshot {
namespace {

using testing::ControlServer;

std::vector<std::string> keys(const json::Value& value) {
  std::vector<std::string> names;
  if (const auto* object = value.as_object()) {
    for (const auto& [key, _] : *object) names.push_back(key);
  }
  return names;
}

json::Value call(std::string method) {
  auto& server = ControlServer::get();
  auto client = server.client();
  auto answer = server.run(control::client::call(client, std::move(method), json::Value::object()));
  EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
  return answer ? std::move(*answer) : json::Value();
}

const std::vector<std::string> kFullKeys = {
    "agent_checks", "agents", "automation_runs", "automations", "calendar_ics_host", "capabilities",
    "caption_time_picker", "configuration", "diagnostics", "events", "history_lock", "jobs",
    "minimax_credentials", "onboarding", "playback", "presence", "refresh", "secret_origins",
    "secret_revisions", "secret_status", "settings", "settings_revision", "shortcut_error", "sources",
    "summary_readiness", "tts_billing_blocked", "usage_7d"};

TEST(Snapshot, FullAndWorkspaceFlavoursHaveTheirKeys) {
  auto full = call("get_snapshot");
  EXPECT_EQ(keys(full), kFullKeys);
  auto light = call("workspace.get");
  auto expected = kFullKeys;
  expected.push_back("counts");
  expected.push_back("query_contract");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys(light), expected);
  EXPECT_EQ(*light.find("query_contract")->as_string(), "paged-v1");
  EXPECT_EQ(json::write_compact(*light.find("jobs")), "[]");
  EXPECT_EQ(json::write_compact(*light.find("events")), "[]");
  EXPECT_EQ(keys(*full.find("configuration")),
            (std::vector<std::string>{"client_theme_pending", "config_path", "env_path", "legacy_migration",
                                      "log_path", "overrides", "store"}));
  EXPECT_EQ(*full.find("configuration")->find("store")->as_string(), "files");
}

TEST(Snapshot, LockedHistoryReducesTheAnswer) {
  auto& core = *ControlServer::get().state().core;
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  auto full = call("get_snapshot");
  core.runtime().lock_anyway()->history = app::history::HistoryLock();
  for (const char* absent : {"agents", "agent_checks", "agent_return", "caption_time_picker"}) {
    EXPECT_EQ(full.find(absent), nullptr) << absent;
  }
  for (const char* list : {"jobs", "events", "sources", "automations", "automation_runs"}) {
    EXPECT_EQ(json::write_compact(*full.find(list)), "[]") << list;
  }
  EXPECT_EQ(json::write_compact(*full.find("counts")), R"({"queued":0,"total":0,"unspoken":0})");
  EXPECT_EQ(json::write_compact(*full.find("diagnostics")), R"({"api_running":false})");
  EXPECT_EQ(json::write_compact(*full.find("onboarding")), "{}");
  EXPECT_EQ(json::write_compact(*full.find("playback")->find("job_id")), "null");
  EXPECT_EQ(json::write_compact(*full.find("history_lock")), R"({"enabled":true,"locked":true})");
}

}  // namespace
}  // namespace tovu::app::snapshot
