// Automation publication on a real database: what the intake's event gives
// each matching rule (dispatch, operation, run and links), once per event
// occurrence and rule version, and what a failing or unreadable rule does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/digest.h"
#include "base/json/write.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/incoming.h"
#include "storage/db/automation.h"
#include "storage/db/intake.h"
#include "support/capture.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace tovu::testing {
namespace {

namespace db = storage::db;
using domain::model::jobs::AutomationRule;
using domain::model::jobs::AutomationRun;
using Rows = std::vector<std::string>;

// Leaves source_id and revision at their defaults. A rule without a source matches events from any
// source, so tests that care set one.
AutomationRule rule(std::string id, std::string trigger = "message.received") {
  AutomationRule r;
  r.id = std::move(id);
  r.name = "Rule " + r.id;
  r.trigger = std::move(trigger);
  r.enabled = true;
  r.executable = "/usr/bin/true";
  r.args = {"--quiet"};
  r.timeout_seconds = 30;
  return r;
}

// Offers two ways to an event: ingest stores an item and lets the intake publish, while publish
// hands over an event directly, with a key of the test's choosing. Results are then read from the
// tables with SQL.
class Publication : public StoreTest {
 public:
  jobs::Source hook_ = make_source("hook", "webhook");

  void SetUp() override { put_source(hook_); }

  AutomationRule saved(AutomationRule r) {
    auto stored = await(db_.save_rule(std::move(r), std::nullopt, std::nullopt));
    // Throws because the gtest ASSERT macros cannot be used in a function that returns a value;
    // the exception still fails the test.
    if (!stored) throw std::runtime_error(stored.error().message);
    // Callers should go on with this stored rule, not their own argument, since versions are
    // hashed from the rule as saved.
    return *stored;
  }

  Result<db::jobs_store::IngestResult> ingest(std::string title) {
    jobs::Incoming item;
    item.title = std::move(title);
    item.body = "Body";
    return await(db_.ingest(db::jobs_store::Ingest{item, hook_, "event", std::nullopt, 0}));
  }

  // The key identifies the occurrence: publishing the same key again adds nothing for an unchanged
  // rule. Without a payload the event carries an empty data object.
  Result<void> publish(std::string key, std::string trigger, std::optional<std::string> source,
                       json::Value payload = json::Value::object()) {
    return await(db_.publish_event(std::move(key), std::move(trigger), std::move(source), std::move(payload)));
  }

  // The rule ids of the dispatches, in the order they were made.
  Rows dispatched() { return rows("SELECT rule_id FROM automation_dispatches ORDER BY rowid"); }
  std::string count(const std::string& table) { return one("SELECT COUNT(*) FROM " + table); }
};

TEST_F(Publication, TheIntakeGivesAMatchingRuleOneDispatchOperationAndRun) {
  const AutomationRule r = saved(rule("r1"));
  auto taken = ingest("Hello");
  ASSERT_TRUE(taken) << taken.error().message;
  const std::string job = taken->job.id;
  // The occurrence key is the trigger, a colon and the event's id, so an event e1 gives
  // "message.received:e1".
  const std::string event_key = "message.received:" + taken->job.event_ids.at(0);
  auto version = db::automation::rule_version(r);
  ASSERT_TRUE(version);

  // One id serves the dispatch, its operation and its run, which is why the lookups below all use
  // it.
  const std::string id = one("SELECT id FROM automation_dispatches");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(one("SELECT event_id||' '||rule_id||' '||rule_version FROM automation_dispatches"),
            event_key + " r1 " + *version);
  // The dispatch keeps the whole rule as it was at publication, not just a reference to it.
  EXPECT_EQ(one("SELECT rule_json FROM automation_dispatches"), r.write_json());
  json::Value data = json::Value::object();
  data["job_id"] = job;
  data["text"] = taken->job.original_text;
  data["title"] = taken->job.title;
  EXPECT_EQ(one("SELECT payload_json FROM automation_dispatches"),
            R"({"data":)" + json::write_compact(data) + R"(,"event":"message.received","source_id":"hook"})");

  // The request key hashes a compact JSON array of occurrence key, rule id and rule version, such
  // as ["message.received:e1","r1","<version>"]. The same three always give the same key, and a
  // change in any of them gives another. The operation's fingerprint is the rule version alone.
  const std::string key = digest::sha256_hex(R"([")" + event_key + R"(","r1",")" + *version + R"("])");
  EXPECT_EQ(one("SELECT principal||' '||request_key||' '||method||' '||fingerprint||' '||state FROM "
                "control_operations WHERE id='" + id + "'"),
            "automation " + key + " automation.run " + *version + " accepted");
  // The operation's two times and the run's must be equal, so publication has to take the time
  // once and reuse it.
  const std::string created = one("SELECT created_at FROM control_operations WHERE id='" + id + "'");
  EXPECT_EQ(one("SELECT updated_at FROM control_operations WHERE id='" + id + "'"), created);
  EXPECT_EQ(one("SELECT created_at FROM automation_runs WHERE id='" + id + "'"), created);

  // Fields not set here must keep their defaults in the stored run too, as the whole JSON text is
  // compared. The same object then checks the reader, so writing and reading are covered
  // separately.
  AutomationRun run;
  run.id = id;
  run.operation_id = id;
  run.state = "accepted";
  run.event_id = event_key;
  run.rule_version = *version;
  run.rule_id = "r1";
  run.rule_name = "Rule r1";
  run.event = "message.received";
  run.started_at = std::stoll(created);
  EXPECT_EQ(one("SELECT data FROM automation_runs WHERE id='" + id + "'"), run.write_json());
  auto read = await(db_.run(id));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, run);

  EXPECT_EQ(rows("SELECT kind||' '||resource_id||' '||relation FROM operation_resources WHERE operation_id='" + id +
                 "' ORDER BY kind"),
            (Rows{"automation_run " + id + " created", "job " + job + " target"}));
}

TEST_F(Publication, AnOccurrenceIsDispatchedOncePerRuleVersion) {
  AutomationRule r = saved(rule("r1"));
  const json::Value payload = json_of(R"({"job_id":"j1"})");
  ASSERT_TRUE(publish("message.received:e1", "message.received", "hook", payload));
  // The repeat answers success, not an error, and adds no dispatch, operation or run.
  ASSERT_TRUE(publish("message.received:e1", "message.received", "hook", payload));
  EXPECT_EQ(dispatched(), (Rows{"r1"}));
  EXPECT_EQ(count("control_operations"), "1");
  EXPECT_EQ(count("automation_runs"), "1");

  // A changed rule is a new version: the same occurrence reaches it again
  // (the save cancelled the dispatch of the old version).
  r.name = "Renamed";
  // Assigned back so that the last check hashes the renamed rule as it was stored.
  r = saved(r);
  ASSERT_TRUE(publish("message.received:e1", "message.received", "hook", payload));
  EXPECT_EQ(dispatched(), (Rows{"r1", "r1"}));
  EXPECT_EQ(rows("SELECT o.state FROM automation_dispatches a JOIN control_operations o ON o.id=a.id ORDER BY "
                 "a.rowid"),
            (Rows{"cancelled", "accepted"}));
  // The version is part of the request key, so the second operation does not collide with the
  // cancelled one.
  EXPECT_EQ(one("SELECT COUNT(DISTINCT request_key) FROM control_operations"), "2");
  EXPECT_EQ(one("SELECT rule_version FROM automation_dispatches ORDER BY rowid DESC LIMIT 1"),
            *db::automation::rule_version(r));
}

TEST_F(Publication, RulesMatchByStateTriggerAndSourceInIdOrder) {
  AutomationRule disabled = rule("d-disabled");
  disabled.enabled = false;
  AutomationRule hook = rule("b-hook");
  hook.source_id = "hook";
  AutomationRule other = rule("c-other");
  other.source_id = "other";
  // Saved with a-any last, so the expected order can only come from the ids. Triggers are compared
  // exactly: the capital M in e-case and the trailing blank in f-blank both prevent a match.
  for (const AutomationRule& r : {rule("e-case", "Message.received"), rule("f-blank", "message.received "),
                                  rule("g-summary", "summary.ready"), disabled, other, hook, rule("a-any")}) {
    saved(r);
  }
  ASSERT_TRUE(publish("message.received:with-source", "message.received", "hook"));
  EXPECT_EQ(dispatched(), (Rows{"a-any", "b-hook"}));

  // Without a source only the rules without one match.
  ASSERT_TRUE(publish("message.received:no-source", "message.received", std::nullopt));
  EXPECT_EQ(rows("SELECT rule_id FROM automation_dispatches WHERE event_id='message.received:no-source'"),
            (Rows{"a-any"}));
  EXPECT_EQ(one("SELECT payload_json FROM automation_dispatches WHERE event_id='message.received:no-source'"),
            R"({"data":{},"event":"message.received","source_id":null})");
  // No text job id, no job link.
  EXPECT_EQ(one("SELECT COUNT(*) FROM operation_resources WHERE kind='job'"), "0");
}

TEST_F(Publication, EveryReturnOfThePresenceDispatchesAgain) {
  saved(rule("p", "presence.returned"));
  // The payloads are equal and only the keys differ, which shows that repeats are recognised by
  // key and not by content.
  for (const char* key : {"3f0c8a5e-0000-4000-8000-000000000001", "3f0c8a5e-0000-4000-8000-000000000002"}) {
    ASSERT_TRUE(publish(key, "presence.returned", std::nullopt, json_of(R"({"at":5,"away_since":null})")));
  }
  EXPECT_EQ(dispatched(), (Rows{"p", "p"}));
  EXPECT_EQ(rows("SELECT json_extract(data,'$.event') FROM automation_runs"),
            (Rows{"presence.returned", "presence.returned"}));
  EXPECT_EQ(one("SELECT payload_json FROM automation_dispatches LIMIT 1"),
            R"({"data":{"at":5,"away_since":null},"event":"presence.returned","source_id":null})");
}

TEST_F(Publication, AFailureOnTheSecondRuleTakesTheWholeIntakeBack) {
  saved(rule("a"));
  saved(rule("b"));
  // Rules run in id order, so the rows for a are already written when b is refused. RAISE(ABORT)
  // undoes only the failing statement; the zero counts below therefore need the intake to roll
  // back its own transaction, job and event included.
  sql("CREATE TRIGGER refuse_b BEFORE INSERT ON automation_runs WHEN json_extract(NEW.data,'$.rule_id')='b' "
      "BEGIN SELECT RAISE(ABORT,'run refused'); END;");
  auto taken = ingest("Hello");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message, "run refused");
  for (const char* table : {"jobs", "events", "automation_dispatches", "control_operations", "automation_runs",
                            "operation_resources"}) {
    EXPECT_EQ(count(table), "0") << table;
  }
  // An invalid job id fails at the first rule's link.
  sql("DROP TRIGGER refuse_b");
  // An empty string is still text, so a link is attempted and refused, whereas a payload with no
  // job_id just gets no link.
  auto refused = publish("message.received:x", "message.received", "hook", json_of(R"({"job_id":""})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Invalid operation resource identity");
  EXPECT_EQ(count("automation_dispatches"), "0");
}

TEST_F(Publication, AnUnreadableRuleIsPassedOverAndListedAsAFault) {
  saved(rule("a"));
  saved(rule("c"));
  // Written straight to the table, past save_rule, with a number where the rule's id should be
  // text. Its id sorts between a and c, so a dispatch for c proves that publication went on after
  // the fault.
  sql("INSERT INTO automations(id,data) VALUES('b\nline','{\"id\":1}')");
  LogCapture log;
  auto taken = ingest("Hello");
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_EQ(dispatched(), (Rows{"a", "c"}));
  Rows marked;
  for (const std::string& line : log.lines()) {
    if (line.starts_with("AUTOMATION_")) marked.push_back(line);
  }
  // The raw string expects a backslash and an n where the id holds a real line break: the id is
  // escaped, so one fault stays one log line.
  EXPECT_EQ(marked, (Rows{R"(AUTOMATION_RULE_UNREADABLE rule="b\nline")"}));
  // Listing is stricter than publishing: a single unreadable rule makes the whole list fail.
  EXPECT_FALSE(await(db_.rules()));
}

TEST(RuleVersion, HashesTheRuleWithoutARevisionOfZero) {
  AutomationRule r = rule("r");
  r.source_id = "hook";
  // The hashed text is split where the revision belongs, between name and source_id in
  // alphabetical order. At revision 0 the halves join directly; at 3 the text between them is
  // "revision":3 and a comma, giving a different version.
  const std::string head = R"(["automation.rule",{"args":["--quiet"],"enabled":true,"executable":"/usr/bin/true",)"
                           R"("id":"r","name":"Rule r",)";
  const std::string tail = R"("source_id":"hook","timeout_seconds":30,"trigger":"message.received"}])";
  EXPECT_EQ(db::automation::rule_version(r), digest::sha256_hex(head + tail));
  r.revision = 3;
  EXPECT_EQ(db::automation::rule_version(r), digest::sha256_hex(head + R"("revision":3,)" + tail));
}

TEST_F(Publication, ARunIdWithoutARowIsAFailure) {
  auto missing = await(db_.run("nope"));
  // An unknown id answers an error, not an empty run, so callers must check the result before
  // using it.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Query returned no rows");
}

}  // namespace
}  // namespace tovu::testing
