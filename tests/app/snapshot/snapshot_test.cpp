// Both flavours of the status snapshot over the control socket, on a fresh
// data directory, and the reduced form while history is locked.
#include "app/snapshot/snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/core.h"
#include "base/json/write.h"
#include "control/client.h"
#include "domain/agent/signal.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "support/capture.h"
#include "support/control_server.h"

namespace tovu::app::snapshot {
namespace {

using testing::ControlServer;

// The names come in the object's own order, which the expected lists rely on being alphabetical. A
// value that is not an object gives an empty list.
std::vector<std::string> keys(const json::Value& value) {
  std::vector<std::string> names;
  if (const auto* object = value.as_object()) {
    for (const auto& [key, _] : *object) names.push_back(key);
  }
  return names;
}

// Makes a new client for each call and sends an empty object as parameters, so the answer has gone
// through the real socket and back as JSON. A failed call fails the test and returns an empty
// value, on which the lookups that follow find nothing.
json::Value call(std::string method) {
  auto& server = ControlServer::get();
  auto client = server.client();
  auto answer = server.run(control::client::call(client, std::move(method), json::Value::object()));
  EXPECT_TRUE(answer.has_value()) << (answer ? "" : answer.error().message);
  return answer ? std::move(*answer) : json::Value();
}

// Kept in alphabetical order to match what keys() returns; a new key belongs in its sorted place.
// The list has no agent_return, which is left out while the presence is not "present", as on a
// fresh directory.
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
  // The two added names were put at the end and must be moved to their sorted places before the
  // comparison.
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

TEST(Snapshot, CredentialAndSetupStateOfAFreshDataDirectory) {
  auto full = call("get_snapshot");
  // The three maps must name the same credentials, so that a client can look one up in each of
  // them.
  const std::vector<std::string> five = {"calendar_ics", "minimax", "summary", "summary_fallback", "tts_openai"};
  for (const char* key : {"secret_status", "secret_origins", "secret_revisions"}) {
    EXPECT_EQ(keys(*full.find(key)), five) << key;
  }
  // Comparing the written text checks the names, the values and that nothing else is there, all at
  // once.
  EXPECT_EQ(json::write_compact(*full.find("secret_status")),
            R"({"calendar_ics":false,"minimax":false,"summary":false,"summary_fallback":false,"tts_openai":false})");
  EXPECT_EQ(*full.find("secret_origins")->find("summary")->as_string(), "missing");
  EXPECT_EQ(keys(*full.find("minimax_credentials")),
            (std::vector<std::string>{"minimax", "minimax_cn", "minimax_custom", "minimax_global"}));
  EXPECT_EQ(json::write_compact(*full.find("calendar_ics_host")), "null");
  const json::Value& readiness = *full.find("summary_readiness");
  EXPECT_EQ(json::write_compact(*readiness.find("ready")), "false");
  // Only the key is looked for, as a part of the text, so other missing items may stand beside it.
  const std::string missing = json::write_compact(*readiness.find("missing"));
  EXPECT_NE(missing.find(R"("key")"), std::string::npos) << missing;
  EXPECT_EQ(json::write_compact(*full.find("onboarding")),
            R"({"mail_tested":{},"sample_completed":false,"sample_job_id":null,"voice_tested":false})");
  EXPECT_EQ(keys(*full.find("refresh")),
            (std::vector<std::string>{"completed_at", "errors", "id", "results", "running"}));
  const json::Value& diagnostics = *full.find("diagnostics");
  EXPECT_EQ(keys(diagnostics), (std::vector<std::string>{"api_addresses", "api_bound", "api_error", "api_running",
                                                         "env_loaded", "env_path", "host", "host_errors", "mail",
                                                         "notification_access", "sms", "stopping"}));
  EXPECT_EQ(*diagnostics.find("sms")->find("status")->as_string(), "unchecked");
  EXPECT_EQ(*full.find("presence")->find("basis")->as_string(), "unknown");
}

TEST(Snapshot, LockedHistoryReducesTheAnswer) {
  auto& core = *ControlServer::get().state().core;
  // A lock built with a hash starts out both enabled and locked. The guard is a temporary that
  // ends with the statement; the runtime is free again when the server answers the call.
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  auto full = call("get_snapshot");
  // Unlocked again before the first check, so a failure below does not leave the shared server
  // locked for the tests after it.
  core.runtime().lock_anyway()->history = app::history::HistoryLock();
  // These keys are missing altogether, while the lists below are still there but empty. A client
  // must cope with both.
  for (const char* absent : {"agents", "agent_checks", "agent_return", "caption_time_picker"}) {
    EXPECT_EQ(full.find(absent), nullptr) << absent;
  }
  for (const char* list : {"jobs", "events", "sources", "automations", "automation_runs"}) {
    EXPECT_EQ(json::write_compact(*full.find(list)), "[]") << list;
  }
  // Unlocked, only workspace.get has counts; the reduced answer carries them for get_snapshot too,
  // with zeros that give nothing away about the stored jobs.
  EXPECT_EQ(json::write_compact(*full.find("counts")), R"({"queued":0,"total":0,"unspoken":0})");
  // Of the twelve diagnostics of the full answer only this one is left.
  EXPECT_EQ(json::write_compact(*full.find("diagnostics")), R"({"api_running":false})");
  EXPECT_EQ(json::write_compact(*full.find("onboarding")), "{}");
  EXPECT_EQ(json::write_compact(*full.find("playback")->find("job_id")), "null");
  EXPECT_EQ(json::write_compact(*full.find("history_lock")), R"({"enabled":true,"locked":true})");
  EXPECT_EQ(json::write_compact(*full.find("minimax_credentials")), "{}");
  EXPECT_EQ(json::write_compact(*full.find("calendar_ics_host")), "null");
  EXPECT_EQ(json::write_compact(*full.find("refresh")), R"({"results":{},"running":false})");
  // The status map keeps its five names even now, unlike minimax_credentials, which is emptied.
  EXPECT_EQ(keys(*full.find("secret_status")).size(), 5u);
}

// A stored rule that no longer reads is passed over and logged; both
// flavours answer with the rules that read.
TEST(Snapshot, AnUnreadableAutomationRuleIsPassedOver) {
  // One good rule goes in through the store and one bad row through plain SQL, since save_rule
  // takes a typed rule and could not write such data. The good one shows that the bad row costs
  // only itself and not the whole list.
  auto& core = *ControlServer::get().state().core;
  domain::model::jobs::AutomationRule rule;
  rule.id = "readable";
  rule.name = "Readable";
  rule.trigger = "message.received";
  rule.executable = "/usr/bin/true";
  rule.timeout_seconds = 30;
  ASSERT_TRUE(ControlServer::get().run(core.db().save_rule(rule, std::nullopt, std::nullopt)).has_value());
  auto sql = [&](std::string text) {
    auto done = core.db().call_blocking(
        [text](storage::db::Connection& connection) { return storage::db::execute(connection, text, {}); });
    ASSERT_TRUE(done.has_value()) << done.error().message;
  };
  // The data has a number where the id should be text, and no other field.
  sql("INSERT INTO automations(id,data) VALUES('broken','{\"id\":1}')");
  // Starts after both rows are in, so it holds only what the two calls below log.
  testing::LogCapture log;
  for (const char* method : {"get_snapshot", "workspace.get"}) {
    auto snapshot = call(method);
    const json::Value* rules = snapshot.find("automations");
    ASSERT_NE(rules, nullptr) << method;
    // An ASSERT, because the next line takes the first element and needs one to be there.
    ASSERT_EQ(rules->as_array()->size(), 1u) << method;
    EXPECT_EQ(*rules->as_array()->front().find("id")->as_string(), "readable") << method;
    EXPECT_NE(snapshot.find("settings"), nullptr) << method;
  }
  std::vector<std::string> marked;
  for (const std::string& line : log.lines()) {
    if (line.starts_with("AUTOMATION_RULE_UNREADABLE")) marked.push_back(line);
  }
  // Two equal lines, one for each flavour, and each names the rule by its row id, as the id in the
  // data cannot be read.
  EXPECT_EQ(marked, (std::vector<std::string>(2, R"(AUTOMATION_RULE_UNREADABLE rule="broken")")));
  // Removes both rules; the server is shared, and other tests would find them.
  sql("DELETE FROM automations");
}

// The lighter flavour names no jobs but the few the frame shows: with a
// job on screen as a caption (no audio plays) its row comes too, and goes
// with the caption.
TEST(Snapshot, TheWorkspaceFlavourCarriesTheJobShownAsACaption) {
  auto& core = *ControlServer::get().state().core;
  domain::model::jobs::Job job;
  job.id = "captioned";
  job.source_id = "local-ui";
  job.source_name = "Local";
  job.kind = "speak";
  // The row says "playing" from the start, yet the first check below finds no job: it is the
  // runtime's caption_job that brings the row in, not the status.
  job.status = "playing";
  job.delivery_mode = "subtitle_only";
  job.priority = job.sensitivity = "normal";
  job.created_at = job.updated_at = job.ready_at = domain::model::now_ms();
  job.title = job.text = "On screen";
  auto written = core.db().call_blocking(
      [job](storage::db::Connection& connection) { return storage::db::write_job(connection, job); });
  ASSERT_TRUE(written.has_value()) << written.error().message;
  // Asks for a new snapshot on each call, so the three checks see the state as it is at that
  // moment.
  auto ids = [] {
    std::vector<std::string> shown;
    auto snapshot = call("workspace.get");
    for (const json::Value& row : *snapshot.find("jobs")->as_array()) shown.push_back(*row.find("id")->as_string());
    return shown;
  };
  EXPECT_EQ(ids(), std::vector<std::string>{});
  // Set straight in the runtime state, in place of a real caption on screen.
  core.runtime().lock_anyway()->caption_job = "captioned";
  EXPECT_EQ(ids(), std::vector<std::string>{"captioned"});
  core.runtime().lock_anyway()->caption_job.reset();
  EXPECT_EQ(ids(), std::vector<std::string>{});
  // The row must go, since the test of the two flavours expects empty lists from the same server.
  auto removed = core.db().call_blocking([](storage::db::Connection& connection) {
    return storage::db::execute(connection, "DELETE FROM jobs WHERE id='captioned'", {});
  });
  ASSERT_TRUE(removed.has_value()) << removed.error().message;
}

// Two activities while the user was away, one after the return.
void seed_absence(std::int64_t away, std::int64_t back) {
  auto& core = *ControlServer::get().state().core;
  // Returns the insert as a function to be run later on the database connection, with one activity
  // in it.
  auto put = [](std::string id, std::int64_t at, bool pending) {
    domain::agent::Signal signal;
    signal.client = domain::agent::Client::codex;
    signal.kind = pending ? domain::agent::Kind::permission : domain::agent::Kind::finished;
    signal.project = "demo";
    // The ids are fillers of 64 characters, the same for all three activities; the rows are told
    // apart by id and session.
    signal.project_id = std::string(64, 'a');
    signal.session = "session-" + id;
    signal.event_id = std::string(64, 'e');
    signal.occurred_at = at;
    std::string data;
    signal.to_json_text(data);
    // Everything is captured by value, because the function runs after `put` has returned. The
    // string views bound below point into these copies, which last as long as the function itself.
    return [=](storage::db::Connection& connection) {
      return storage::db::execute_bound(
          connection,
          "INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,data,fingerprint) "
          "VALUES(?1,?2,?3,?4,0,0,?5,'f')",
          {std::string_view(id), std::string_view(id), at, std::int64_t{pending ? 1 : 0}, std::string_view(data)});
    };
  };
  // The times sit on the edges of the absence: one just after it began, one at the very moment of
  // return, which still counts, and one a millisecond later, which does not. That gives a total of
  // 2 with 1 pending; counting the last would give 3 and 2.
  for (auto work : {put("away-1", away + 1, true), put("away-2", back, false), put("later", back + 1, true)}) {
    auto done = core.db().call_blocking(work);
    ASSERT_TRUE(done.has_value()) << done.error().message;
  }
}

TEST(Snapshot, AgentReturnShowsTheAbsenceForAnHourWhileThePresenceHolds) {
  auto& core = *ControlServer::get().state().core;
  const std::int64_t now = domain::model::now_ms();
  // Away two hours ago (7'200'000 ms) and, below, back ten minutes ago (600'000 ms), well inside
  // the hour in which the return is shown.
  const std::int64_t away = now - 7'200'000;
  const std::int64_t back = now - 600'000;
  seed_absence(away, back);
  // Sets the marker and the presence under one lock, so no snapshot sees only one of them. The
  // guard ends with the call, before the next request.
  auto set = [&](std::optional<std::pair<std::optional<std::int64_t>, std::int64_t>> marker, std::string state) {
    auto runtime = core.runtime().lock_anyway();
    runtime->last_return = marker;
    runtime->presence.state = std::move(state);
  };
  struct Case {
    const char* name;
    std::optional<std::pair<std::optional<std::int64_t>, std::int64_t>> marker;
    std::string state;
    std::string shown;  // "" for no key
  };
  // The second case moves the absence back by an hour, to between three hours and one hour ago.
  // The first seeded activity still falls within it, so the null comes from the age of the return
  // and not from an empty count. The last case repeats the first marker with the user away, and
  // then the key itself is gone.
  const Case cases[] = {
      {"after an absence", std::pair{std::optional(away), back}, "present",
       R"({"pending":1,"returned_at":)" + std::to_string(back) + R"(,"total":2})"},
      {"an hour later", std::pair{std::optional(away - 3'600'000), now - 3'600'000}, "present", "null"},
      {"no return", std::nullopt, "present", "null"},
      {"away again", std::pair{std::optional(away), back}, "away", ""},
  };
  for (const Case& c : cases) {
    set(c.marker, c.state);
    for (const char* method : {"get_snapshot", "workspace.get"}) {
      auto snapshot = call(method);
      const json::Value* shown = snapshot.find("agent_return");
      // Keeps two kinds of nothing apart: a missing key becomes an empty string, while a key with
      // a null value is written as "null".
      EXPECT_EQ(shown ? json::write_compact(*shown) : std::string(), c.shown) << c.name << " " << method;
    }
  }
  set(std::nullopt, "unknown");
}

}  // namespace
}  // namespace tovu::app::snapshot
