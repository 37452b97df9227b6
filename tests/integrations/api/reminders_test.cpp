// The reminder endpoints: a batch created once per source and batch_id,
// the caller's plans and the plan actions.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "support/failing_store.h"

namespace tovu::testing {
namespace {

// Builds a batch with a single plan. The id and title are pasted into the JSON as they stand,
// without escaping, so callers must pass text free of quotes and backslashes.
std::string batch(const std::string& id, const std::string& title) {
  return R"({"version":1,"batch_id":")" + id + R"(","plans":[{"key":"water","title":")" + title +
         R"(","text":"喝水","schedule":{"kind":"interval","start_at":"2030-01-01T08:00:00+08:00","every_minutes":60}}]})";
}

// Lists the plan ids in reply order. A reply without a plans array, such as an error, gives an
// empty list, so a test has to check the status or the size before it takes element 0.
std::vector<std::string> plan_ids(const Reply& reply) {
  std::vector<std::string> ids;
  // The parsed value needs a name of its own: the pointer from find leads into it and is used
  // until the loop ends.
  const json::Value value = reply.json();
  const json::Value* plans = value.find("plans");
  if (!plans || !plans->as_array()) return ids;
  for (const auto& plan : *plans->as_array()) ids.push_back(*plan.find("id")->as_string());
  return ids;
}

TEST_F(ApiTest, ABatchIsCreatedOncePerSourceAndContent) {
  serve();
  const Reply first = post("/v1/reminders/batch", batch("api-b1", "Water"));
  ASSERT_EQ(first.status, 201) << first.body;
  // Without this check two empty lists would pass the equality tests below, and the later use of
  // element 0 would have nothing to read.
  ASSERT_EQ(plan_ids(first).size(), 1u);
  // A repeat is answered like the first post, with 201 and the same plan ids, so a client that
  // lost the first reply can simply send the batch again.
  const Reply again = post("/v1/reminders/batch", batch("api-b1", "Water"));
  ASSERT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(plan_ids(again), plan_ids(first));
  // Other white space and key order are the same content.
  const std::string reordered =
      R"({ "plans" : [ {"title":"Water", "key":"water","text":"喝水",)"
      R"( "schedule":{"every_minutes":60,"kind":"interval","start_at":"2030-01-01T08:00:00+08:00"}} ],)"
      R"( "batch_id":"api-b1", "version":1 })";
  const Reply same = post("/v1/reminders/batch", reordered);
  ASSERT_EQ(same.status, 201) << same.body;
  EXPECT_EQ(plan_ids(same), plan_ids(first));
  // Only the title differs here, and the key, schedule and batch_id stay the same. That is enough
  // to make it a conflict instead of a repeat.
  const Reply changed = post("/v1/reminders/batch", batch("api-b1", "Juice"));
  EXPECT_EQ(changed.status, 409);
  EXPECT_EQ(changed.error(), "IDEMPOTENCY_CONFLICT: 同一 batch_id 的内容已改变");
  // Another source's batch of that id is its own.
  const Reply theirs = post("/v1/reminders/batch", batch("api-b1", "Juice"), std::string(kTokenB));
  ASSERT_EQ(theirs.status, 201) << theirs.body;
  EXPECT_NE(plan_ids(theirs), plan_ids(first));
  // Each source lists its own plans only.
  const auto mine = plan_ids(get("/v1/reminders"));
  // Looks for single ids instead of comparing the whole list, so other plans of the same source do
  // not disturb the result.
  EXPECT_NE(std::find(mine.begin(), mine.end(), plan_ids(first)[0]), mine.end());
  EXPECT_EQ(std::find(mine.begin(), mine.end(), plan_ids(theirs)[0]), mine.end());
  // Posting with the second token must also leave a last-received mark for its source, hook-b. The
  // check needs both a read that succeeded and a value that was found.
  auto mark = harness.run(core.db().meta_value("source_last_received:hook-b"));
  EXPECT_TRUE(mark && *mark);
}

// A batch the store cannot take for its own sake is the service's fault,
// answered as a submission is: 503 with a Retry-After.
TEST_F(ApiTest, ABatchTheStoreCannotTakeIsUnavailable) {
  serve();
  static int runs = 0;  // a batch of its own in every run of the test
  const std::string id = "api-ro-" + std::to_string(++runs);
  {
    // The fault lasts as long as this object, so the inner block ends it before the same id is
    // posted again. The 201 that follows shows that the refused attempt did not use up the id.
    FailingStore read_only(core.db(), StoreFault::read_only);
    const Reply refused = post("/v1/reminders/batch", batch(id, "Water"));
    EXPECT_EQ(refused.status, 503) << refused.body;
    EXPECT_NE(refused.headers.find("Retry-After: 30\r\n"), std::string::npos) << refused.headers;
  }
  const Reply created = post("/v1/reminders/batch", batch(id, "Water"));
  EXPECT_EQ(created.status, 201) << created.body;
}

TEST_F(ApiTest, ABatchThatBreaksARuleOrTheRecordIsRefused) {
  serve();
  constexpr std::string_view kShape = "请提供 version=1、唯一 batch_id 和 1 到 100 项计划";
  const Reply empty = post("/v1/reminders/batch", R"({"version":1,"batch_id":"e","plans":[]})");
  EXPECT_EQ(empty.status, 400);
  EXPECT_EQ(empty.error(), kShape);
  std::string second = batch("v2", "Water");
  // The replaced text, quotes included, is 11 characters long. If batch() stopped writing it in
  // exactly this form, find would fail and replace would throw.
  second.replace(second.find(R"("version":1)"), 11, R"("version":2)");
  EXPECT_EQ(post("/v1/reminders/batch", second).error(), kShape);
  // This body has an empty plan list too, yet the answer is 422 and not 400: the unknown field is
  // reported ahead of the shape rule.
  const Reply unknown = post("/v1/reminders/batch", R"({"version":1,"batch_id":"u","plans":[],"extra":1})");
  EXPECT_EQ(unknown.status, 422) << unknown.body;
  EXPECT_EQ(post("/v1/reminders/batch", "[").status, 400);
  // The body is well-formed JSON, so the 415 comes from the content type alone.
  EXPECT_EQ(post("/v1/reminders/batch", "{}", std::string(kTokenA), {"Content-Type: text/plain"}).status, 415);
}

TEST_F(ApiTest, PlanActionsActOnTheCallersPlansOnly) {
  serve();
  const Reply made = post("/v1/reminders/batch", batch("api-actions", "Stretch"));
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string action = "/v1/reminders/" + plan_ids(made)[0] + "/action";
  struct Case {
    std::string name;
    std::string path;
    std::string body;
    std::string token;
    long status;
    std::string message;  // empty: not compared
  };
  // The order of the rows matters, because all but one act on the same plan. The refusals come
  // first, while pause is still possible, so they are due to the request and not to the plan's
  // state. Cancelling twice is accepted, but resuming after that is not.
  const std::vector<Case> cases = {
      {"capitals", action, R"({"action":"PAUSE"})", std::string(kTokenA), 400, "计划操作无效"},
      {"a number", action, R"({"action":1})", std::string(kTokenA), 400, "计划操作无效"},
      {"an array", action, R"(["pause"])", std::string(kTokenA), 400, "计划操作无效"},
      {"another source", action, R"({"action":"pause"})", std::string(kTokenB), 400, "此计划不属于当前来源"},
      {"no such plan", "/v1/reminders/nothing/action", R"({"action":"pause"})", std::string(kTokenA), 400,
       "Query returned no rows"},
      {"pause", action, R"({"action":"pause"})", std::string(kTokenA), 200, ""},
      {"cancel", action, R"({"action":"cancel"})", std::string(kTokenA), 200, ""},
      {"cancel again", action, R"({"action":"cancel"})", std::string(kTokenA), 200, ""},
      {"resume a cancelled plan", action, R"({"action":"resume"})", std::string(kTokenA), 400, "计划操作无效"},
  };
  for (const auto& c : cases) {
    const Reply reply = post(c.path, c.body, c.token);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (!c.message.empty()) {
      EXPECT_EQ(reply.error(), c.message) << c.name;
    }
  }
  // One more cancel is used to read the plan back, since the reply to an action carries the plan
  // itself.
  const Reply plan = post(action, R"({"action":"cancel"})");
  EXPECT_EQ(plan.json().find("cancelled")->as_bool(), true) << plan.body;
  EXPECT_EQ(plan.text("source_id"), "hook-a");
}

}  // namespace
}  // namespace tovu::testing
