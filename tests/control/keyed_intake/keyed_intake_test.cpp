// A typed text to speak over the control socket of the started core: the
// request's operation is registered and claimed in one commit, and ends in
// the commit that stores the job.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/client.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "support/control_server.h"
#include "support/failing_store.h"

namespace tovu::control {
namespace {

using testing::ControlServer;

// The tables each commit wrote, of the operations' and the jobs', while the
// counter lives ("control_operations", "control_operations jobs", ...).
class Commits {
 public:
  explicit Commits(const storage::db::Database& db) : db_(db) {
    auto set = db_.call_blocking([this](storage::db::Connection& c) -> Result<void> {
      ::sqlite3_update_hook(c.raw(), &Commits::updated, this);
      ::sqlite3_commit_hook(c.raw(), &Commits::committed, this);
      ::sqlite3_rollback_hook(c.raw(), &Commits::rolled_back, this);
      return {};
    });
    EXPECT_TRUE(set);
  }
  ~Commits() {
    (void)db_.call_blocking([](storage::db::Connection& c) -> Result<void> {
      ::sqlite3_update_hook(c.raw(), nullptr, nullptr);
      ::sqlite3_commit_hook(c.raw(), nullptr, nullptr);
      ::sqlite3_rollback_hook(c.raw(), nullptr, nullptr);
      return {};
    });
  }
  // The commits that wrote an operation, in order.
  std::vector<std::string> of_operations() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& commit : commits_) {
      if (commit.starts_with("control_operations")) out.push_back(commit);
    }
    return out;
  }

 private:
  static void updated(void* self, int, const char*, const char* table, sqlite3_int64) {
    auto* counter = static_cast<Commits*>(self);
    const std::string_view name(table);
    if (name == "control_operations") counter->operations_ = true;
    if (name == "jobs") counter->jobs_ = true;
  }
  static int committed(void* self) {
    auto* counter = static_cast<Commits*>(self);
    std::string tables;
    if (counter->operations_) tables = "control_operations";
    if (counter->jobs_) tables += tables.empty() ? "jobs" : " jobs";
    counter->operations_ = counter->jobs_ = false;
    if (!tables.empty()) {
      std::lock_guard lock(counter->mutex_);
      counter->commits_.push_back(std::move(tables));
    }
    return 0;
  }
  static void rolled_back(void* self) {
    auto* counter = static_cast<Commits*>(self);
    counter->operations_ = counter->jobs_ = false;
  }

  const storage::db::Database& db_;
  bool operations_ = false;  // on the database thread only
  bool jobs_ = false;        // on the database thread only
  std::mutex mutex_;
  std::vector<std::string> commits_;  // guarded by mutex_
};

class KeyedIntake : public ::testing::Test {
 protected:
  KeyedIntake() : server(ControlServer::get()), core(*server.state().core) {}

  Result<json::Value> call(const std::string& method, const std::string& params, const std::string& key,
                           std::optional<std::uint64_t> revision = std::nullopt) {
    auto client = server.client("gui");
    return server.run(client::call(client, method, *json::parse(params), key, revision));
  }
  // The first column of the first row, as text.
  std::string value(const std::string& sql) {
    auto read = core.db().call_blocking([&](storage::db::Connection& c) -> Result<std::string> {
      auto statement = storage::db::Statement::prepare(c, "SELECT CAST((" + sql + ") AS TEXT)");
      if (!statement) return fail(statement.error());
      auto row = statement->step();
      if (!row) return fail(row.error());
      return statement->text(0);
    });
    return read ? *read : read.error().message;
  }

  ControlServer& server;
  app::core::Core& core;
};

TEST_F(KeyedIntake, ATypedTextIsRegisteredAndClaimedInOneCommitAndEndsWithItsJob) {
  std::vector<std::string> commits;
  Result<json::Value> spoken;
  {
    Commits counter(core.db());
    spoken = call("submit_speech", R"({"text":"三点开会"})", "speak-1");
    commits = counter.of_operations();
  }
  ASSERT_TRUE(spoken) << spoken.error().message;
  EXPECT_EQ(commits, (std::vector<std::string>{"control_operations", "control_operations jobs"}));
  const json::Value* operation = spoken->find("operation");
  ASSERT_NE(operation, nullptr) << json::write_compact(*spoken);
  EXPECT_EQ(*operation->find("state"), json::Value("succeeded"));
  const std::string job = *spoken->find("value")->find("id")->as_string();
  const std::string id = *operation->find("id")->as_string();
  EXPECT_EQ(value("SELECT state FROM control_operations WHERE id='" + id + "'"), "succeeded");
  EXPECT_EQ(value("SELECT count(*) FROM operation_resources WHERE operation_id='" + id + "' AND resource_id='" +
                  job + "'"),
            "1");

  // The same request again runs nothing and answers the record.
  auto again = call("submit_speech", R"({"text":"三点开会"})", "speak-1");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again->find("result_available"), json::Value(false));
  EXPECT_EQ(*again->find("operation")->find("id"), *operation->find("id"));
  EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE json_extract(data,'$.text')='三点开会'"), "1");
}

// An item the store refuses leaves no job, and its operation is recorded
// "failed", not "succeeded".
TEST_F(KeyedIntake, ARefusedTextLeavesItsOperationFailed) {
  const std::string text(10'001, 'a');
  auto refused = call("submit_speech", R"({"text":")" + text + "\"}", "speak-long");
  ASSERT_FALSE(refused);
  EXPECT_EQ(value("SELECT state FROM control_operations WHERE request_key='speak-long'"), "failed");
  EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE json_extract(data,'$.text')='" + text + "'"), "0");
}

// A store that takes no writes (a full or a read-only disk) refuses every
// keyed write alike, whichever step of the request meets the fault first:
// the claim of its operation, the link of its target or the action's own
// write. Texts of several sizes: on the full store some writes fit the room
// left in its pages and are stored, the others are refused.
TEST_F(KeyedIntake, AStoreThatTakesNoWritesRefusesEveryWriteAlike) {
  static int runs = 0;  // keys of their own in every run of the test
  ++runs;
  for (auto [fault, reason] : {std::pair{StoreFault::no_space, "no space left"},
                               std::pair{StoreFault::read_only, "read-only"}}) {
    std::set<std::string> refusals;
    {
      testing::FailingStore failing(core.db(), fault);
      for (int i = 0; i < 8; ++i) {
        const std::string key = std::to_string(runs) + "-" + reason + "-" + std::to_string(i);
        const std::string text = i % 2 == 0 ? "full " + key : testing::text_needing_pages(1200 * i);
        auto spoken = call("submit_speech", R"({"text":")" + text + "\"}", "speak-" + key);
        if (!spoken) refusals.insert(spoken.error().message);
        auto current = call("settings.get", "{}", "read");
        ASSERT_TRUE(current) << current.error().message;
        const std::string theme = i % 2 == 0 ? "dark" : "light";
        auto saved = call("update_settings", R"({"patch":{"theme":")" + theme + "\"}}", "theme-" + key,
                          *current->find("revision")->as_u64());
        if (!saved) refusals.insert(saved.error().message);
      }
    }
    EXPECT_EQ(refusals, std::set<std::string>{std::string("storage_unavailable: TOVU could not store the change: ") +
                                              reason});
  }
  // Once the store takes writes again, so does the request.
  auto spoken = call("submit_speech", R"({"text":"after the fault"})", "speak-after-" + std::to_string(runs));
  EXPECT_TRUE(spoken) << spoken.error().message;
}

// A text out of the intake's bounds is the caller's to mend.
TEST_F(KeyedIntake, AnOverlongTextIsRefusedAsInvalidParams) {
  auto refused = call("submit_speech", R"({"text":")" + std::string(10'001, 'a') + "\"}", "speak-too-long");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "invalid_params: Invalid action parameters: text: must be at most 10000 characters (10001 given)");
  auto blank = call("submit_speech", R"({"text":"   "})", "speak-blank");
  EXPECT_EQ(blank ? "stored" : blank.error().message,
            "invalid_params: Invalid action parameters: text: must not be blank");
}

}  // namespace
}  // namespace tovu::control
