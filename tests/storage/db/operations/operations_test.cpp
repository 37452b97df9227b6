// Registration, state changes, resource links, cancellation requests and
// the paged list of control operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/write.h"
#include "domain/query/queries.h"
#include "storage/db/operations/operations_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace ops = tovu::storage::db::operations;
using tovu::testing::answer;
using tovu::testing::await;
using tovu::testing::outcome;
using tovu::testing::quoted;

// These tests drive the operations store through its public calls and check both the answers and
// the rows left behind. An operation starts as "accepted", is claimed by a transition to "running"
// and ends in a final state; links and cancellation requests hang on its id. Tests that need a
// particular state, time or principal seed rows by SQL instead of walking through the calls. The
// helpers begin and page unwrap results, and page also keeps the last page it listed so that a
// test can look at its items and JSON.
class Operations : public tovu::testing::OperationsTest {
 protected:
  ops::BeginOutcome begin(const std::string& principal, const std::string& key,
                          const std::string& method, const std::string& fingerprint) {
    auto begun = await(db().begin(principal, key, method, fingerprint));
    // Only a failed call throws and so ends the test. A conflict is an ordinary outcome with its
    // own kind, which callers check.
    if (!begun) throw std::runtime_error(begun.error().message);
    return *begun;
  }
  // Ids of the page, then "next=<created_at>,<id>" or "next=null".
  std::string page(std::uint64_t limit, std::optional<ops::Cursor> before = std::nullopt,
                   std::optional<std::string> state = std::nullopt) {
    tovu::domain::query::Query query;
    query.limit = limit;
    query.before = std::move(before);
    query.state = std::move(state);
    auto listed = await(db().list(query));
    // A refused query returns before last_page_ is set, so that field still holds the page of the
    // last successful call.
    if (!listed) return listed.error().message;
    std::string out;
    for (const auto& item : listed->items) out += item.id + " ";
    // The cursor is a pair of creation time and id: a page that ends at row a, created at 300,
    // gives "next=300,a".
    out += listed->next ? "next=" + std::to_string(listed->next->first) + "," + listed->next->second
                        : "next=null";
    last_page_ = *listed;
    return out;
  }
  ops::OperationPage last_page_;
};

TEST_F(Operations, OnlyTheTableTransitionsAreMadeAndEachOnlyFromItsState) {
  const std::vector<std::string> states = {"accepted",  "running",  "succeeded",
                                           "failed",    "cancelled", "outcome_unknown"};
  int n = 0;
  for (const auto& from : states) {
    for (const auto& to : states) {
      // Each pair gets a fresh operation, so an allowed move in one round does not alter the start
      // of the next.
      const std::string id = "op" + std::to_string(n++);
      add_operation(id, from);
      const bool allowed = ops::allowed_transition(from, to);
      // The rule is written out again here, so a change to the table alone fails. Of the 36 pairs
      // six are allowed: two from "accepted" and four from "running". Moving a state to itself is
      // not among them.
      EXPECT_EQ(allowed, (from == "accepted" && (to == "running" || to == "cancelled")) ||
                             (from == "running" && to != "accepted" && to != "running"))
          << from << "->" << to;
      EXPECT_EQ(answer(await(db().transition(id, from, to))),
                allowed ? "true" : "Invalid operation transition")
          << from << "->" << to;
      EXPECT_EQ(state_of(id), allowed ? to : from);
      // A refused pair is refused before any storage work, so an unknown id
      // answers the same; an allowed pair finds nothing to change.
      EXPECT_EQ(answer(await(db().transition("missing", from, to))),
                allowed ? "false" : "Invalid operation transition");
    }
  }
  // Two claims of one operation: exactly one wins.
  add_operation("claimed", "accepted");
  EXPECT_EQ(answer(await(db().transition("claimed", "accepted", "running"))), "true");
  // The pair is allowed, but the stored state is already "running", so no row matches and the
  // answer is "false", not an error. This is how a second claimant learns that it lost.
  EXPECT_EQ(answer(await(db().transition("claimed", "accepted", "running"))), "false");
}

TEST_F(Operations, BeginCreatesOnceAndFindsTheSameRequestWhateverItsState) {
  auto first = begin("owner", "key", "settings.update", "fp");
  ASSERT_EQ(first.kind, ops::BeginOutcome::Kind::created);
  // A UUID in text form has 36 characters. Its version digit opens the third group, at index 8 + 1
  // + 4 + 1 = 14.
  EXPECT_EQ(first.record.id.size(), 36u);
  EXPECT_EQ(first.record.id[14], '4');  // version 4
  EXPECT_EQ(first.record.state, "accepted");
  EXPECT_EQ(first.record.created_at, first.record.updated_at);
  EXPECT_EQ(state_of(first.record.id), "accepted");

  const std::string id = first.record.id;
  ASSERT_EQ(answer(await(db().transition(id, "accepted", "running"))), "true");
  ASSERT_EQ(outcome(await(db().link_operation(id, "source", "s1", "target"))), "ok");
  // The request must come while the operation is running; once it has succeeded, a request leaves
  // no mark.
  ASSERT_EQ(outcome(await(db().request_cancel(id))), "ok");
  ASSERT_EQ(answer(await(db().transition(id, "running", "succeeded"))), "true");

  // The repeated call answers with the operation as it is now, including its end state,
  // cancellation mark and links, not as it was when created.
  auto again = begin("owner", "key", "settings.update", "fp");
  ASSERT_EQ(again.kind, ops::BeginOutcome::Kind::existing);
  EXPECT_EQ(again.record.id, id);
  EXPECT_EQ(again.record.state, "succeeded");
  EXPECT_TRUE(again.record.cancel_requested);
  ASSERT_EQ(again.record.resources.size(), 1u);
  EXPECT_EQ(again.record.resources[0], (ops::OperationResource{"source", "s1", "target"}));

  // Another method or another fingerprint under the same key: a conflict that
  // writes nothing.
  EXPECT_EQ(begin("owner", "key", "settings.update", "other").kind, ops::BeginOutcome::Kind::conflict);
  EXPECT_EQ(begin("owner", "key", "sources.save", "fp").kind, ops::BeginOutcome::Kind::conflict);
  // The bare columns next to COUNT(*) are meaningful because a single row is expected; the leading
  // 1 proves that neither conflict added another.
  EXPECT_EQ(value("SELECT COUNT(*)||' '||method||' '||fingerprint||' '||state FROM control_operations"),
            "1 settings.update fp succeeded");

  // The same key under the other principal is another operation.
  auto automation = begin("automation", "key", "automation.run", "fp");
  EXPECT_EQ(automation.kind, ops::BeginOutcome::Kind::created);
  // The principal is part of a request's identity, so the owner's key does not block the same key
  // elsewhere.
  EXPECT_NE(automation.record.id, id);
}

// Registering and claiming in one call: a new operation and one left
// "accepted" are claimed, any other is only found; a conflict writes nothing.
TEST_F(Operations, BeginAndClaimClaimsANewOrAcceptedOperationAndFindsAnyOther) {
  auto claim = [&](const std::string& key, const std::string& fingerprint) {
    auto claimed = await(db().begin_and_claim("owner", key, "speak", fingerprint));
    if (!claimed) throw std::runtime_error(claimed.error().message);
    return *claimed;
  };
  auto made = claim("new", "fp");
  EXPECT_EQ(made.begun.kind, ops::BeginOutcome::Kind::created);
  EXPECT_TRUE(made.claimed);
  // The returned record already shows the state after the claim, so it agrees with the stored row.
  EXPECT_EQ(made.begun.record.state, "running");
  EXPECT_EQ(state_of(made.begun.record.id), "running");

  auto running = claim("new", "fp");
  EXPECT_EQ(running.begun.kind, ops::BeginOutcome::Kind::existing);
  // The same request found while running is not claimed again, which keeps a retry from starting
  // the work twice.
  EXPECT_FALSE(running.claimed);
  EXPECT_EQ(running.begun.record.state, "running");

  // begin registers without claiming, which leaves the operation "accepted" for a later call to
  // take.
  auto left = begin("owner", "left", "speak", "fp");
  ASSERT_EQ(left.record.state, "accepted");
  auto taken = claim("left", "fp");
  // "existing" and claimed occur together here, so a caller has to look at claimed, not at the
  // kind, to know whether it holds the operation.
  EXPECT_EQ(taken.begun.kind, ops::BeginOutcome::Kind::existing);
  EXPECT_TRUE(taken.claimed);
  EXPECT_EQ(taken.begun.record.id, left.record.id);
  EXPECT_EQ(state_of(left.record.id), "running");

  ASSERT_EQ(answer(await(db().transition(left.record.id, "running", "succeeded"))), "true");
  auto ended = claim("left", "fp");
  EXPECT_FALSE(ended.claimed);
  EXPECT_EQ(ended.begun.record.state, "succeeded");

  EXPECT_EQ(claim("new", "other").begun.kind, ops::BeginOutcome::Kind::conflict);
  // Sorted by request key, "left" comes before "new", hence "succeeded running". Just two states
  // also show that the conflict stored nothing.
  EXPECT_EQ(value("SELECT group_concat(state,' ') FROM (SELECT state FROM control_operations ORDER BY request_key)"),
            "succeeded running");
}

TEST_F(Operations, ResourceIdentitiesAreCheckedAndLinkedOnce) {
  add_operation("op", "running");
  // 256 letters pass and 257 do not. The literals with \x escapes are split before "b" because a
  // hex escape takes in every hex digit that follows, and b is one.
  const struct {
    std::string id;
    std::string answer;
  } cases[] = {
      {std::string(256, 'r'), "ok"},
      {std::string(257, 'r'), "Invalid operation resource identity"},
      {"", "Invalid operation resource identity"},
      {"a\tb", "Invalid operation resource identity"},
      {"a\x7f" "b", "Invalid operation resource identity"},
      {"a\xc2\x85" "b", "Invalid operation resource identity"},  // U+0085
      {"Ünïcödé 邮件", "ok"},
  };
  for (const auto& c : cases) {
    // The length is printed on failure instead of the id, which may be very long or hold control
    // characters.
    EXPECT_EQ(outcome(await(db().link_operation("op", "job", c.id, "created"))), c.answer)
        << c.id.size();
  }
  EXPECT_EQ(outcome(await(db().link_operation("op", "job", "Ünïcödé 邮件", "created"))), "ok");
  // Only two ids were accepted, the one of 256 letters and the one beyond ASCII. Linking the
  // latter again answered "ok" but added no row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM operation_resources"), "2");
  // Outside an operation nothing is linked, and nothing is checked.
  EXPECT_EQ(outcome(await(db().link_operation(std::nullopt, "job", "", "created"))), "ok");
  EXPECT_EQ(value("SELECT COUNT(*) FROM operation_resources"), "2");
}

TEST_F(Operations, PlaybackRunsAndDeliveredReviewsFollowTheirOperations) {
  // a and b created job j1 while c only targets it; a targets review r1 and d has it as a result.
  // Each link added below depends on these relations.
  for (const char* id : {"a", "b", "c", "d"}) add_operation(id, "running");
  sql("INSERT INTO operation_resources VALUES('a','job','j1','created'),('b','job','j1','created'),"
      "('c','job','j1','target'),('a','mail_review','r1','target'),('d','mail_review','r1','result')");
  auto linked = on_thread([](db::Connection& c) -> tovu::Result<void> {
    // A run is linked to the operations that created its job, so a and b get run1 and c does not.
    // A job without links, such as j-none, is no failure and adds nothing.
    if (auto p = ops::playback_links(c, "j1", "run1"); !p) return p;
    if (auto p = ops::playback_links(c, "j-none", "run2"); !p) return p;
    return ops::review_delivery_links(c, "r1", "j9");
  });
  ASSERT_EQ(outcome(linked), "ok");
  // Job j9 becomes a result of both a and d, whichever relation they had to the review.
  EXPECT_EQ(rows("SELECT operation_id||' '||resource_id||' '||relation FROM operation_resources "
                 "WHERE kind IN ('playback_run') OR resource_id='j9' ORDER BY 1"),
            (std::vector<std::string>{"a j9 result", "a run1 created", "b run1 created",
                                      "d j9 result"}));
}

TEST_F(Operations, CancellingStopsAnAcceptedOperationAndMarksARunningOne) {
  add_operation("accepted", "accepted");
  add_operation("running", "running");
  add_operation("done", "succeeded");
  add_operation("other", "running", 100, "system");

  auto accepted = await(db().request_cancel("accepted"));
  ASSERT_TRUE(accepted && *accepted);
  // An accepted operation has not been claimed yet, so the request can end it at once.
  EXPECT_EQ((*accepted)->state, "cancelled");
  EXPECT_TRUE((*accepted)->cancel_requested);

  auto running = await(db().request_cancel("running"));
  ASSERT_TRUE(running && *running);
  // A running operation keeps its state: the request only leaves a mark, which whoever executes it
  // has to notice.
  EXPECT_EQ((*running)->state, "running");
  EXPECT_TRUE((*running)->cancel_requested);
  // The time is set to 7 by hand because two real requests could fall on the same clock value and
  // hide an overwrite.
  sql("UPDATE operation_cancellations SET requested_at=7 WHERE operation_id='running'");
  ASSERT_TRUE(await(db().request_cancel("running")));
  EXPECT_EQ(cancellations("running"), "1 7");  // the first request's time stays

  auto done = await(db().request_cancel("done"));
  ASSERT_TRUE(done && *done);
  // A finished operation is returned as it stands, without an error, and no request is stored.
  EXPECT_EQ((*done)->state, "succeeded");
  EXPECT_FALSE((*done)->cancel_requested);
  EXPECT_EQ(cancellations("done"), "0 -");

  // Unknown ids and principals other than the owner's and automation's.
  EXPECT_EQ(answer(await(db().request_cancel("missing"))), "none");
  // The system's operation answers exactly like an unknown id, and the check below shows that no
  // request was stored for it.
  EXPECT_EQ(answer(await(db().request_cancel("other"))), "none");
  EXPECT_EQ(cancellations("other"), "0 -");
}

TEST_F(Operations, ReadsAnswerOnlyTheirPrincipalsWithResourcesInOrder) {
  add_operation("o", "running", 100, "owner");
  add_operation("s", "running", 100, "system");
  // Inserted out of order on purpose. The JSON below must list them by kind, then id, then
  // relation: job z, source a intent, source a target, source b target.
  sql("INSERT INTO operation_resources VALUES('o','source','b','target'),('o','job','z','created'),"
      "('o','source','a','target'),('o','source','a','intent')");
  auto owner = await(db().owner_operation("o"));
  ASSERT_TRUE(owner && *owner);
  EXPECT_EQ(tovu::json::write_compact((*owner)->to_json()),
            R"({"cancel_requested":false,"created_at":100,"id":"o","method":"m","resources":[)"
            R"({"id":"z","kind":"job","relation":"created"},{"id":"a","kind":"source","relation":"intent"},)"
            R"({"id":"a","kind":"source","relation":"target"},{"id":"b","kind":"source","relation":"target"}],)"
            R"("state":"running","updated_at":100})");
  EXPECT_EQ(answer(await(db().owner_operation("s"))), "none");
  EXPECT_EQ(answer(await(db().owner_operation("missing"))), "none");
  // The row exists but belongs to the owner, so asking for it under another principal finds
  // nothing.
  EXPECT_EQ(answer(await(db().operation("o", "automation"))), "none");
  auto exact = await(db().operation("s", "system"));
  ASSERT_TRUE(exact && *exact);
  EXPECT_EQ((*exact)->id, "s");
}

TEST_F(Operations, ListPagesNewestFirstAfterTheCursor) {
  // b and c share the time 200 to test the tie, and x belongs to the system, so it must not appear
  // in any page although its time lies between the others.
  add_operation("a", "running", 300);
  add_operation("c", "succeeded", 200, "automation");
  add_operation("b", "running", 200);
  add_operation("x", "running", 250, "system");
  sql("INSERT INTO operation_cancellations VALUES('b',1)");

  // Limits just outside the range from 1 to 100; both ends of it are used successfully below.
  for (std::uint64_t limit : {0u, 101u}) EXPECT_EQ(page(limit), "Invalid operation query");
  EXPECT_EQ(page(1, std::nullopt, "paused"), "Invalid operation query");
  EXPECT_EQ(page(1, ops::Cursor{1, std::string(129, 'i')}), "Invalid operation query");
  // An id of 128 characters is the longest accepted. Time 1 is older than every row, so the page
  // is empty and has no cursor.
  EXPECT_EQ(page(1, ops::Cursor{1, std::string(128, 'i')}), "next=null");

  EXPECT_EQ(page(1), "a next=300,a");
  EXPECT_EQ(page(1, ops::Cursor{300, "a"}), "c next=200,c");
  // Rows of equal time go by id downwards, c before b, and the cursor's id lets the next page
  // resume between them; the time alone would skip b or repeat c. The page is full at one row, yet
  // next is null because nothing follows.
  EXPECT_EQ(page(1, ops::Cursor{200, "c"}), "b next=null");
  ASSERT_EQ(last_page_.items.size(), 1u);
  EXPECT_TRUE(last_page_.items[0].cancel_requested);
  EXPECT_EQ(tovu::json::write_compact(last_page_.to_json()).substr(0, 35),
            R"({"items":[{"cancel_requested":true,)");
  EXPECT_EQ(page(100), "a c b next=null");
  // The cursor names the last row shown, not the first one left out.
  EXPECT_EQ(page(2), "a c next=200,c");
  EXPECT_EQ(tovu::json::write_compact(last_page_.to_json()).substr(
                tovu::json::write_compact(last_page_.to_json()).rfind("\"next\"")),
            R"("next":[200,"c"]})");
  // The state filter works together with the order: c has succeeded and drops out, while a and b
  // keep their places.
  EXPECT_EQ(page(100, std::nullopt, "running"), "a b next=null");
}

}  // namespace
