// The automation actions against the store of a fresh data directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "domain/model/jobs/automation.h"
#include "storage/db/connection.h"
#include "support/control_server.h"

namespace tovu::control::dispatch {
namespace {

using testing::ControlServer;

app::core::Core& core() { return *ControlServer::get().state().core; }

// The parameters are copied into the dispatcher, so a caller can use the same value again.
Answer run(std::string_view method, const json::Value& params) {
  return ControlServer::get().run(dispatch(core(), std::string(method), params));
}

json::Value parsed(std::string_view text) { return *json::parse(text); }

TEST(AutomationActions, SaveChecksTheRuleAndTheScript) {
  const auto dir = ControlServer::get().data_dir() / "scripts";
  std::filesystem::create_directories(dir);
  const auto script = dir / "hook.sh";
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before a rule names it.
  std::ofstream(script) << "#!/bin/sh\n";
  // Builds the parameters of a rule not stored yet, with an empty id and revision 0. Only the path
  // and the timeout vary, so each refusal below has a single cause.
  auto rule = [&](std::string_view executable, int timeout) {
    json::Value value = parsed(R"({"name":"n","trigger":"summary.ready","enabled":true,"args":[]})");
    value["id"] = "";
    value["revision"] = 0;
    value["executable"] = std::string(executable);
    value["timeout_seconds"] = timeout;
    json::Object params;
    params["rule"] = std::move(value);
    return json::Value(std::move(params));
  };
  const std::string bad = "请填写名称、有效事件、脚本绝对路径和 1–120 秒超时";
  // 0 and 121 are the nearest values outside 1 to 120. The relative path further down gets the
  // same message.
  EXPECT_EQ(run("save_automation", rule(script.string(), 0)).error().message, bad);
  EXPECT_EQ(run("save_automation", rule(script.string(), 121)).error().message, bad);
  EXPECT_EQ(run("save_automation", rule("hook.sh", 5)).error().message, bad);
  // The folder's path is absolute and the timeout valid, so this passes the first check and
  // reaches the one for the file's type.
  EXPECT_EQ(run("save_automation", rule(dir.string(), 5)).error().message, "请选择文件，不能选择文件夹");
  ::chmod(script.c_str(), 0600);
  // Mode 0600 leaves the script without an execute bit; 0700 gives it back before the save that
  // has to succeed.
  EXPECT_EQ(run("save_automation", rule(script.string(), 5)).error().message, "所选文件没有执行权限，请先为脚本添加执行权限");
  ::chmod(script.c_str(), 0700);
  auto saved = run("save_automation", rule(script.string(), 5));
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  const std::string id = *saved->find("id")->as_string();
  // The empty id was replaced by a generated one, 36 characters long like a UUID in text form.
  EXPECT_EQ(id.size(), 36u);
  // Reads the store directly, so the check doesn't rest on the save action's own answer.
  auto listed = ControlServer::get().run(core().db().rules());
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].id, id);

  json::Object by_id;
  by_id["id"] = id;
  EXPECT_EQ(json::write_compact(*run("delete_automation", json::Value(by_id))), "null");
  EXPECT_TRUE(ControlServer::get().run(core().db().rules())->empty());
  // An id without a rule is no error.
  EXPECT_EQ(json::write_compact(*run("delete_automation", json::Value(by_id))), "null");
}

// Runs whose start lies later than their row's creation, in the reverse
// order: the pages follow the rows, never the start times.
TEST(AutomationActions, RunsPageOnTheRowsCreationTime) {
  // Row i gets id run-(100+i), creation time 1000+i and start time 10000-i. The last, i = 50, is
  // run-150, created at 1050 and started at 9950, so sorting by start would put run-100 first
  // instead.
  auto seeded = ControlServer::get().run(core().db().call([](storage::db::Connection& connection) -> Result<void> {
    for (int i = 0; i < 51; ++i) {
      domain::model::jobs::AutomationRun run;
      run.id = "run-" + std::to_string(100 + i);
      run.state = "succeeded";
      run.rule_id = "r";
      run.rule_name = "r";
      run.event = "summary.ready";
      run.started_at = 10'000 - i;
      const std::string created_at = std::to_string(1000 + i);
      if (auto inserted = storage::db::execute(connection,
                                               "INSERT INTO automation_runs(id,created_at,data) VALUES(?1,?2,?3)",
                                               {run.id, created_at, run.write_json()});
          !inserted) {
        // Ends the seeding at the first failed insert and hands its error to the assertion below.
        return inserted;
      }
    }
    return {};
  }));
  ASSERT_TRUE(seeded.has_value()) << seeded.error().message;
  auto first = run("get_automation_runs", json::Value::object());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  const auto* items = first->find("items")->as_array();
  // One row more than a page holds was stored, so a second page has to exist.
  ASSERT_EQ(items->size(), 50u);
  EXPECT_EQ(*(*items)[0].find("id")->as_string(), "run-150");
  // The cursor is the creation time and id of the page's last item. Newest first, run-150 down to
  // run-101 make 50 items, and run-101 was created at 1001.
  EXPECT_EQ(json::write_compact(*first->find("next_cursor")), R"([1001,"run-101"])");
  json::Object params;
  params["cursor"] = *first->find("next_cursor");
  auto second = run("get_automation_runs", json::Value(std::move(params)));
  ASSERT_TRUE(second.has_value()) << second.error().message;
  // The page begins after the row the cursor names, so run-101 isn't repeated and run-100 alone is
  // left.
  ASSERT_EQ(second->find("items")->as_array()->size(), 1u);
  EXPECT_EQ(*(*second->find("items")->as_array())[0].find("id")->as_string(), "run-100");
  // A null cursor marks the last page.
  EXPECT_EQ(json::write_compact(*second->find("next_cursor")), "null");
  // The store outlives this test, and the dispatcher's table test expects get_automation_runs to
  // answer no items.
  auto cleared = ControlServer::get().run(core().db().call([](storage::db::Connection& connection) {
    return storage::db::execute(connection, "DELETE FROM automation_runs");
  }));
  EXPECT_TRUE(cleared.has_value());
}

}  // namespace
}  // namespace tovu::control::dispatch
