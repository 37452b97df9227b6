// Automation rules and their runs over the socket: a rule saved by a client
// gets one dispatch, operation and run for an item the core takes in, and
// the rule list, the run record and the run pages show them.
#include <gtest/gtest.h>

#include <string>

#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "support/control_server.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

// A webhook source of its own, so that the rule reacts to nothing the other
// tests of this program take in.
domain::model::jobs::Source automation_source() {
  domain::model::jobs::Source source;
  source.id = "automation-src";
  source.name = "Scripts";
  source.kind = "webhook";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = json::Value::object();
  source.created_at = domain::model::now_ms();
  return source;
}

// Gives text for every outcome, so a failed comparison prints what came back: an error answer
// gives its message in angle brackets, and a reply whose "state" is missing or is not text gives
// "<no state>". A wrapper such as {"operation", "value"} is not looked through here; value_of has
// to be applied first.
std::string text_of(const Result<json::Value>& answer, std::string_view member) {
  if (!answer) return "<" + answer.error().message + ">";
  const json::Value* value = answer->find(member);
  return value && value->as_string() ? *value->as_string() : "<no " + std::string(member) + ">";
}

// The value of a keyed action's reply ({"operation", "value"}), else the
// reply itself.
Result<json::Value> value_of(Result<json::Value> answer) {
  if (!answer) return answer;
  // A reply that has "operation" but no "value" falls through and is returned whole, as an unkeyed
  // reply is.
  if (answer->find("operation")) {
    if (const json::Value* value = answer->find("value")) return *value;
  }
  return answer;
}

TEST(Automations, ASavedRuleRunsForAnItemAndTheListsShowIt) {
  auto& server = ControlServer::get();
  app::core::Core& core = *server.state().core;
  const domain::model::jobs::Source source = automation_source();
  // The source row goes straight into the table before any client connects, because the rule saved
  // below names it by id. OR REPLACE keeps the statement from failing when the row is already
  // there.
  auto put = core.db().call_blocking([data = source.to_text()](storage::db::Connection& connection) {
    return storage::db::execute(connection, "INSERT OR REPLACE INTO sources(id,data) VALUES('automation-src',?1)",
                                {data});
  });
  // ASSERT macros are usable here but not in the coroutine below: they expand to a plain return,
  // which a coroutine may not contain. There each check is an EXPECT followed by an explicit
  // co_return.
  ASSERT_TRUE(put.has_value()) << put.error().message;

  server.run([&]() -> asio::awaitable<void> {
    auto gui = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(gui.has_value());
    if (!gui) co_return;
    // The rule is sent with an empty id, and the id it is later known by is read from the reply.
    // The last argument is the action key, which is why the reply passes through value_of.
    auto saved_reply = co_await client::call(
        *gui, "save_automation",
        *json::parse(R"({"rule":{"id":"","name":"Log it","trigger":"message.received","source_id":"automation-src",)"
                     R"("enabled":true,"executable":"/bin/true","args":["x"],"timeout_seconds":5}})"),
        std::string("save-rule-1"));
    auto saved = value_of(std::move(saved_reply));
    EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().message);
    if (!saved) co_return;
    const std::string rule_id = text_of(saved, "id");

    domain::model::jobs::Incoming item;
    item.title = "Build";
    item.body = "Finished";
    // The item enters through the core in process, not over the socket. The rule must be saved
    // before this call, since the run checked below comes from this item; the returned job
    // supplies the event id expected in that run.
    auto taken = co_await core.ingest(source, item, "event", std::nullopt);
    EXPECT_TRUE(taken.has_value()) << (taken ? "" : taken.error().message);
    if (!taken) co_return;

    auto rules = co_await client::call(*gui, "automations.list", json::Value::object());
    EXPECT_TRUE(rules.has_value()) << (rules ? "" : rules.error().message);
    if (rules) {
      // The whole list is compared with the saved rule in brackets, so this holds while the server
      // has exactly one rule and lists it in the form the save answered.
      EXPECT_EQ(json::write_compact(*rules), "[" + json::write_compact(*saved) + "]");
    }

    auto page_reply = co_await client::call(*gui, "get_automation_runs", json::Value::object(), std::string("runs-1"));
    auto page = value_of(std::move(page_reply));
    EXPECT_TRUE(page.has_value()) << (page ? "" : page.error().message);
    if (!page) co_return;
    const json::Array* items = page->find("items")->as_array();
    EXPECT_EQ(items ? items->size() : 0u, 1u);
    // The count above is an EXPECT and does not stop the test, so this guard has to keep front()
    // from being called on an empty array.
    if (!items || items->empty()) co_return;
    const json::Value listed = items->front();
    const std::string run_id = *listed.find("id")->as_string();
    EXPECT_EQ(*listed.find("rule_id")->as_string(), rule_id);
    EXPECT_EQ(*listed.find("state")->as_string(), "accepted");
    EXPECT_EQ(*listed.find("event")->as_string(), "message.received");
    // The run's event id is the trigger name, a colon and the first event id of the job: for a job
    // whose first event is "e1" it would be "message.received:e1". at(0) throws if the job
    // recorded no event.
    EXPECT_EQ(*listed.find("event_id")->as_string(), "message.received:" + taken->job.event_ids.at(0));

    json::Object by_id;
    by_id.emplace("id", run_id);
    auto run = co_await client::call(*gui, "automations.run", json::Value(std::move(by_id)));
    EXPECT_TRUE(run.has_value()) << (run ? "" : run.error().message);
    if (run) {
      // Reading a single run has to give the same record as its entry in the page, member for
      // member.
      EXPECT_EQ(json::write_compact(*run), json::write_compact(listed));
    }
    // The run id is also the id of the operation, so the same value is looked up under
    // operations.get. It is spliced into the JSON text unescaped, which works for ids without
    // quotes or backslashes.
    const json::Value operation_params = *json::parse(R"({"id":")" + run_id + R"("})");
    auto operation = co_await client::call(*gui, "operations.get", operation_params);
    EXPECT_EQ(text_of(operation, "state"), "accepted");

    // Two different refusals: a text id that names no run fails as a query, while the number 7 is
    // refused as a parameter. The "answered" text stands for an unexpected success, because
    // error() may be read on a failure only.
    auto unknown = co_await client::call(*gui, "automations.run", *json::parse(R"({"id":"no-such-run"})"));
    EXPECT_EQ(unknown ? std::string("answered") : unknown.error().message,
              "query_failed: Execution record unavailable");
    auto no_id = co_await client::call(*gui, "automations.run", *json::parse(R"({"id":7})"));
    EXPECT_EQ(no_id ? std::string("answered") : no_id.error().message, "invalid_params: Run ID required");
  }());
}

}  // namespace
}  // namespace tovu::control
