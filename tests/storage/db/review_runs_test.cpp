// Mail review runs on a real database: whether a run started, queueing,
// completion from reused results, start-up recovery, the history list, and
// the reuse of an earlier run of the same scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "domain/mail_review/keys.h"
#include "domain/model/clock.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_history.h"
#include "storage/db/review_member_states.h"
#include "storage/db/review_reuse.h"
#include "storage/db/review_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::mail_review::ReviewRun;
using tovu::testing::analysis;
using tovu::testing::await;
using tovu::testing::mail;
using tovu::testing::outcome;
using tovu::testing::review_run;

// The two using lines make `sql` and `values` public, because the free helpers below, which drop
// tables or read totals, take a ReviewRuns& and call them from outside the class.
class ReviewRuns : public tovu::testing::ReviewStoreTest {
 public:
  using ReviewStoreTest::sql;
  using ReviewStoreTest::values;

 protected:
  // What the walk's store holds before it starts: everything, or a store
  // made before the members' states (and so before the runs' totals), or
  // one made before the runs' totals only, reopened after its runs are stored.
  enum class Before { nothing, member_states, run_totals };
  void walk(Before before);
  // Stores the run first, so a second call with the same id judges the new contents and not the
  // earlier ones. A failed call is recorded as a test failure and then answers false.
  bool started(const ReviewRun& r) {
    store_run(r);
    auto answer = await(db().run_started(r.id));
    EXPECT_EQ(outcome(answer), "ok");
    return answer && *answer;
  }
};

TEST_F(ReviewRuns, StartedHoldsAtTheFirstTraceOfWork) {
  ReviewRun fresh = review_run("r", "ready");
  // review_run fills in an attempt, and an attempt alone counts as a start. It is emptied here so
  // that each case below shows one trace by itself.
  fresh.attempt.clear();
  struct Case {
    const char* name;
    std::string_view state;
    std::string model;
    std::uint64_t completed, failed;
    bool answer;
  };
  // The state decides first: queued and interrupted count as started with nothing else set. An
  // ended run needs a failure or a model besides its state. A ready run stays unstarted even with
  // completed at 2, so counts alone prove nothing.
  for (const Case& c : {Case{"new", "ready", "", 0, 0, false}, Case{"queued", "queued", "", 0, 0, true},
                        Case{"interrupted", "interrupted", "", 0, 0, true},
                        Case{"ended, nothing", "completed", "", 0, 0, false},
                        Case{"ended, a failure", "completed", "", 0, 1, true},
                        Case{"ended, a model", "cancelled", "m", 0, 0, true},
                        Case{"ready with counts", "ready", "", 2, 0, false}}) {
    ReviewRun r = fresh;
    r.state = std::string(c.state);
    r.model = c.model;
    r.completed = c.completed;
    r.failed = c.failed;
    EXPECT_EQ(started(r), c.answer) << c.name;
  }
  ReviewRun attempted = fresh;
  attempted.attempt = "a";
  EXPECT_TRUE(started(attempted));
  // Traces in other tables: a started row, an owned member, a summary job.
  sql("INSERT INTO mail_review_started VALUES('r',1)");
  // Storing `fresh` again also takes away the attempt of the step before, so the row in
  // mail_review_started is the only trace left.
  EXPECT_TRUE(started(fresh));
  sql("DELETE FROM mail_review_started");
  // A finished member is no trace in itself: the analysis may come from elsewhere. Only the claim
  // set on its ledger row next ties the work to this run.
  add_member("r", 1, "done", analysis("low"), mail(1));
  EXPECT_FALSE(started(fresh));
  sql("UPDATE mail_ledger SET claimed_run='r'");
  EXPECT_TRUE(started(fresh));
  sql("UPDATE mail_ledger SET claimed_run=NULL");
  sql("INSERT INTO mail_review_delivery_alias VALUES('r','job')");
  EXPECT_TRUE(started(fresh));
  // An unknown id is an error and not the answer false, so a caller can tell a missing run from an
  // unstarted one.
  EXPECT_EQ(outcome(await(db().run_started("nowhere"))), "Query returned no rows");
}

TEST_F(ReviewRuns, QueueingRefusesActiveAndFullyAnalysedRunsAndKeepsTheFirstStart) {
  store_run(review_run("r", "completed"));
  // One mail done and one failed leave something to analyse, which queueing needs. With the done
  // mail alone the call would be refused, as for "all" below.
  add_done("r", 1);
  add_member("r", 2, "failed", std::nullopt, mail(2));
  ASSERT_EQ(outcome(await(db().queue_review_run("r"))), "ok");
  const ReviewRun queued = stored_run("r");
  EXPECT_EQ(queued.state, "queued");
  EXPECT_EQ(queued.attempt.size(), 36u);
  EXPECT_NE(queued.attempt, "attempt-1");
  EXPECT_TRUE(queued.retry) << "started before, as attempt-1";
  EXPECT_FALSE(queued.error);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_result_pending WHERE run_id='r'"), "1");
  EXPECT_EQ(outcome(await(db().queue_review_run("r"))), "这次回顾正在运行");
  // The refused call must not touch the run. A new attempt written before the check for an active
  // run would show here as a difference.
  EXPECT_EQ(stored_run("r"), queued);

  // The value 5 stands out from any time the call itself would write, so finding it again after
  // the next queueing shows that the first start's row was kept and not replaced.
  sql("UPDATE mail_review_started SET started_at=5");
  ReviewRun ended = queued;
  // A queued run would be refused as active, so it is ended first. Mail 2 is still failed, which
  // leaves work for the second queueing.
  ended.state = "partial";
  store_run(ended);
  ASSERT_EQ(outcome(await(db().queue_review_run("r"))), "ok");
  EXPECT_EQ(value("SELECT started_at FROM mail_review_started"), "5");

  // Nothing left to analyse, also without members or with a mail that
  // cannot be read: refused, nothing written.
  store_run(review_run("all", "completed"));
  // The last argument is the first uid. Ledger rows belong to a mail and not to a run, so starting
  // at 50 and 60 keeps these mails apart from the ones run "r" uses.
  add_done("all", 2, 50);
  store_run(review_run("empty", "ready"));
  store_run(review_run("unreadable", "completed"));
  add_done("unreadable", 1, 60);
  add_member("unreadable", 61, "unreadable", std::nullopt, std::nullopt);
  for (const char* id : {"all", "empty", "unreadable"}) {
    EXPECT_EQ(outcome(await(db().queue_review_run(id))), "没有新增邮件，已复用上次结果") << id;
    // The refusal leaves each run in the state it was stored with. Wrapping "empty" in std::string
    // makes this a comparison of text and not of pointers.
    EXPECT_EQ(stored_run(id).state, id == std::string("empty") ? "ready" : "completed");
  }
  // The one row is that of "r": the three refusals above have added no start of their own.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_started"), "1");
  EXPECT_EQ(outcome(await(db().queue_review_run("nowhere"))), "Query returned no rows");

  // A run's first start is no retry; its next one is.
  ReviewRun planned = review_run("first", "ready");
  // With no attempt before it, the queueing below is the first start. `retry` follows from an
  // earlier attempt, not from the failed member added here.
  planned.attempt.clear();
  store_run(planned);
  add_member("first", 3, "failed", std::nullopt, mail(3));
  ASSERT_EQ(outcome(await(db().queue_review_run("first"))), "ok");
  EXPECT_FALSE(stored_run("first").retry);
  // The copy is read back after queueing and so carries the new attempt, which is what makes the
  // next queueing a retry although the run was cancelled.
  ReviewRun cancelled = stored_run("first");
  cancelled.state = "cancelled";
  store_run(cancelled);
  ASSERT_EQ(outcome(await(db().queue_review_run("first"))), "ok");
  EXPECT_TRUE(stored_run("first").retry);
}

TEST_F(ReviewRuns, CompletingFromReusedResults) {
  store_run(review_run("r", "running"));
  EXPECT_EQ(outcome(await(db().complete_reused_run("r"))), "分析仍在运行");
  // This run has no members yet and is still refused: nothing to reuse is not the same as
  // everything being done.
  store_run(review_run("r", "failed"));
  EXPECT_EQ(outcome(await(db().complete_reused_run("r"))), "仍有邮件未分析，请先开始 AI 分析");
  add_done("r", 2);
  // Analysed only in another language: not done for this run.
  auto english = analysis("important");
  english.output_language = "en";
  add_member("r", 3, "done", english, mail(3));
  EXPECT_EQ(outcome(await(db().complete_reused_run("r"))), "仍有邮件未分析，请先开始 AI 分析");
  // Only the membership is removed. The key is built from the same account, mailbox and uid that
  // add_member used for mail 3; after this the run holds mails 1 and 2, both done.
  sql("DELETE FROM mail_review_members WHERE key=?1", {tovu::domain::mail_review::identity("account", "INBOX", 7, 3)});
  // A mail that cannot be read leaves nothing to analyse.
  add_member("r", 4, "unreadable", std::nullopt, std::nullopt);
  auto done = await(db().complete_reused_run("r"));
  ASSERT_EQ(outcome(done), "ok");
  EXPECT_EQ(done->state, "completed");
  // The three are mails 1 and 2, which are done, and mail 4, which cannot be read. The last counts
  // as completed and not as failed, so completed equals total.
  EXPECT_EQ(done->total, 3u);
  EXPECT_EQ(done->completed, 3u);
  EXPECT_EQ(done->failed, 0u);
  EXPECT_FALSE(done->error);
  EXPECT_EQ(stored_run("r"), *done);
  // Completing a run that is already completed succeeds again, and like queueing it must leave the
  // time of the first start alone.
  sql("UPDATE mail_review_started SET started_at=5");
  auto again = await(db().complete_reused_run("r"));
  ASSERT_EQ(outcome(again), "ok");
  EXPECT_EQ(value("SELECT started_at FROM mail_review_started"), "5");
}

TEST_F(ReviewRuns, RecoveryResetsTheLedgerEvenWhenARunDoesNotRead) {
  ReviewRun running = review_run("a", "running");
  running.error = "old";
  // A fixed time that the last part of the test looks for again, to show that recovery changes
  // state and error but not the time of the last update.
  running.updated_at = 42;
  store_run(running);
  store_run(review_run("b", "queued"));
  store_run(review_run("c", "completed"));
  add_member("a", 1, "working", std::nullopt, mail(1));
  sql("UPDATE mail_ledger SET claimed_run='a'");
  // This row cannot be parsed as a run, so recovery fails on it. The test needs that failure to
  // show which part of the work stands regardless.
  sql("INSERT INTO mail_reviews VALUES('bad','mail',1,'not json')");
  EXPECT_NE(outcome(await(db().recover_interrupted())), "ok");
  // The interrupted mail is released and can be tried again even though the call failed. COALESCE
  // is needed because a null claimed_run would turn the whole joined text into null.
  EXPECT_EQ(value("SELECT analysis_state||'|'||error||'|'||COALESCE(claimed_run,'-') FROM mail_ledger"),
            "failed|上次分析中断，可重试|-");
  // The runs, unlike the ledger, are left as they were by the failed call; they change only once
  // every row can be read.
  EXPECT_EQ(stored_run("a").state, "running");
  sql("DELETE FROM mail_reviews WHERE id='bad'");
  ASSERT_EQ(outcome(await(db().recover_interrupted())), "ok");
  for (const char* id : {"a", "b"}) {
    const ReviewRun r = stored_run(id);
    EXPECT_EQ(r.state, "interrupted") << id;
    // The running run had the error "old", which is replaced, while the queued run gets the same
    // text. The completed run "c" is not touched.
    EXPECT_EQ(r.error, "上次回顾中断，点击重试继续；已完成项不会重复分析") << id;
  }
  EXPECT_EQ(stored_run("a").updated_at, 42);
  EXPECT_EQ(stored_run("c").state, "completed");
}

TEST_F(ReviewRuns, HistoryListsActiveRunsFirstAndEachScopeOnce) {
  // In this test `from` is what tells one scope from another: two runs made here with the same
  // `from` share a scope if their members agree too.
  auto with = [](const std::string& id, std::string_view state, std::int64_t updated, std::string from) {
    ReviewRun r = review_run(id, state);
    r.updated_at = updated;
    r.from = std::move(from);
    return r;
  };
  store_run(with("finished", "completed", 100, "2024-01-01"));
  // Updated at 10, long before "finished" at 100, yet expected first: a running run goes ahead of
  // the others whatever its time.
  store_run(with("active", "running", 10, "2024-01-02"));
  // Same scope as "finished", updated earlier: left out.
  store_run(with("older", "completed", 50, "2024-01-01"));
  // Its time of 500 would place it ahead of "finished", but a ready run with no attempt was never
  // started and must not appear.
  ReviewRun never = with("never", "ready", 500, "2024-01-03");
  never.attempt.clear();
  store_run(never);
  for (const char* id : {"finished", "older"}) add_member(id, 1, "done", analysis("low"), mail(1));
  auto listed = await(db().recent_reviews());
  ASSERT_EQ(outcome(listed), "ok");
  std::vector<std::string> ids;
  for (const auto& r : *listed) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"active", "finished"}));

  // Each run gets its own `from`, so none of the sixty is merged with another and only the limit
  // shortens the list. The times run from 1000 to 1059, so s59 is the newest.
  for (int i = 0; i < 60; ++i) store_run(with("s" + std::to_string(i), "completed", 1000 + i, "day" + std::to_string(i)));
  auto capped = await(db().recent_reviews());
  ASSERT_EQ(outcome(capped), "ok");
  ASSERT_EQ(capped->size(), 50u);
  // The active run keeps its first place and takes one of the 50 entries, although sixty runs now
  // have later times.
  EXPECT_EQ(capped->front().id, "active");
  EXPECT_EQ((*capped)[1].id, "s59");
}

// The members' states as the triggers keep them, one line a member.
std::vector<std::string> member_states(ReviewRuns& test) {
  // COALESCE turns a null into "-", since one null would make the whole line null. The fixed order
  // lets two readings be compared as plain vectors.
  return test.values(
      "SELECT run_id||'|'||key||'|'||uid||'|'||COALESCE(analysis_state,'-')||'|'||analysed||'|'||"
      "COALESCE(header_only,'-')||'|'||owned||'|'||readable FROM mail_review_member_states ORDER BY run_id,key");
}

// Removes the runs' totals (their triggers go with the members' states
// they are on), as a store of the schema before them has none.
void drop_run_totals(ReviewRuns& test) {
  test.sql("DROP TABLE mail_review_run_states");
  test.sql("DROP TABLE mail_review_run_uids");
  // These triggers sit on the members' states table, so dropping the two totals tables leaves them
  // behind. A later write to the members' states would then fire a trigger that names a missing
  // table, and fail.
  for (const char* name : {"insert", "update", "delete"}) {
    test.sql(std::string("DROP TRIGGER IF EXISTS mail_review_run_states_") + name);
  }
}

// Removes the members' states and their triggers, and the runs' totals
// after them, as a store of the schema before them has none.
void drop_member_states(ReviewRuns& test) {
  drop_run_totals(test);
  // The triggers are on the tables the states are drawn from and would outlive the dropped table.
  // The names are read into a vector first, so no query is still open on the schema while it
  // changes.
  for (const std::string& name :
       test.values("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'mail_review_member_states_%'")) {
    test.sql("DROP TRIGGER " + name);
  }
  test.sql("DROP TABLE mail_review_member_states");
}

// Each run's totals as the triggers keep them, and as counted plainly from
// the members' states, one line a run: members, finished, failed,
// unsettled, analysed, header-only, owned, unreadable, and the list of
// uids. The kept list may be given up ("?"); a run without members has no
// line; `listed` counts the runs whose kept list stands.
struct RunTotals {
  // A line such as "r1|3|2|1|0|2|0|0|0|4,7,9" reads: three members, two finished, one failed, none
  // unsettled, two analysed, none header-only, owned or unreadable, then the uids. Finished,
  // failed, unsettled and unreadable always add up to the members.
  std::vector<std::string> kept, counted;
  int listed = 0;
};

// Builds `kept` from the two totals tables and `counted` from the members' states alone, in the
// same format and order, so a caller only compares the two vectors. It reports by itself a list
// whose pieces do not agree with its `listed` number.
RunTotals run_totals(ReviewRuns& test) {
  RunTotals totals;
  std::map<std::string, std::string> pieces;  // each run's list, its pieces joined
  for (const std::string& line :
       test.values("SELECT run_id||'|'||piece||'|'||uids FROM mail_review_run_uids ORDER BY run_id,piece")) {
    // A line "r1|2|4,7" is cut at the first bar for the id and after the second for the uids. The
    // piece number serves only the ORDER BY, which must hold for the joined list to be in order.
    const std::size_t bar = line.find('|');
    std::string& list = pieces[line.substr(0, bar)];
    list += (list.empty() ? "" : ",") + line.substr(line.find('|', bar + 1) + 1);
  }
  // A row of zeros with an empty list is skipped, as the count below has no line for a run without
  // members. IS NOT 0 is also true for a null `listed`, so a list given up on an empty run would
  // still show as a difference.
  for (const std::string& line : test.values(
           "SELECT run_id||'|'||members||'|'||finished||'|'||failed||'|'||unsettled||'|'||analysed||'|'||"
           "header_only||'|'||owned||'|'||irregular||'|'||COALESCE(listed,'?') FROM mail_review_run_states WHERE "
           "members<>0 OR finished<>0 OR failed<>0 OR unsettled<>0 OR analysed<>0 OR header_only<>0 OR owned<>0 OR "
           "irregular<>0 OR listed IS NOT 0 ORDER BY run_id")) {
    const std::string id = line.substr(0, line.find('|'));
    const std::string listed = line.substr(line.rfind('|') + 1);
    // Keeps everything up to and including the last bar and drops the number of uids behind it, so
    // that the list itself or "?" can be put in its place.
    std::string kept = line.substr(0, line.rfind('|') + 1);
    if (listed == "?") {
      kept += "?";
      EXPECT_FALSE(pieces.contains(id)) << "a list given up keeps no pieces: " << id;
    } else {
      ++totals.listed;
      const std::string& list = pieces[id];
      // The number of uids is the commas plus one: "4,7,9" has two commas and holds three. An
      // empty list needs its own case, or it would count as one.
      EXPECT_EQ(std::to_string(list.empty() ? 0 : std::count(list.begin(), list.end(), ',') + 1), listed) << id;
      kept += list;
    }
    totals.kept.push_back(kept);
  }
  // The eight counts follow the order of the columns in the query above. A set gives the uids in
  // numeric order and once each, which is the form the kept list must have.
  struct Run {
    std::array<int, 8> counts{};
    std::set<std::uint32_t> uids;
  };
  // A std::map goes through its ids in the same byte order as ORDER BY run_id, so the lines of
  // both vectors meet pairwise.
  std::map<std::string, Run> runs;
  for (const std::string& line : test.values(
           "SELECT run_id||'|'||uid||'|'||COALESCE(analysis_state,'-')||'|'||analysed||'|'||"
           "COALESCE(header_only,0)||'|'||owned||'|'||readable FROM mail_review_member_states")) {
    std::vector<std::string> f;
    // Splits the line at its bars into seven fields. The last one has no bar behind it, which ends
    // the loop after it has been stored.
    for (std::size_t at = 0;;) {
      const std::size_t bar = line.find('|', at);
      f.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    Run& run = runs[f[0]];
    const std::string& state = f[2];
    // This is the row's own flag and differs from the analysis state "unreadable", which is a
    // settled mail and counts as finished. A row with the flag at 0 is left out of finished,
    // failed and unsettled, but still counts as a member.
    const bool readable = f[6] != "0";
    ++run.counts[0];
    if (readable) {
      if (state == "done" || state == "expired" || state == "unreadable") {
        ++run.counts[1];
      } else if (state == "failed") {
        ++run.counts[2];
      } else {
        // Everything else is unsettled: pending and running mails, and also "-", which stands for
        // a member without an analysis state.
        ++run.counts[3];
      }
    }
    run.counts[4] += f[3] != "0";
    run.counts[5] += f[4] != "0";
    run.counts[6] += f[5] != "0";
    run.counts[7] += !readable;
    run.uids.insert(static_cast<std::uint32_t>(std::stoul(f[1])));
  }
  // The count knows nothing of lists given up, so their ids are taken from the kept lines and "?"
  // is copied over. The numbers of such a run are still compared in full.
  std::set<std::string> given_up;
  for (const std::string& line : totals.kept) {
    if (line.ends_with("|?")) given_up.insert(line.substr(0, line.find('|')));
  }
  for (const auto& [id, run] : runs) {
    std::string line = id;
    for (int count : run.counts) line += "|" + std::to_string(count);
    std::string uids;
    for (std::uint32_t uid : run.uids) uids += (uids.empty() ? "" : ",") + std::to_string(uid);
    // A list the triggers gave up stands for any.
    line += "|" + (given_up.contains(id) ? std::string("?") : uids);
    totals.counted.push_back(line);
  }
  return totals;
}

// The history list read in one call answers, after every change of a
// random walk, as the calls of each listed run do one by one: runs in every
// state and both languages, members in every analysis state with ordinary,
// promotion, verification and header-only analyses, analyses in the other
// language or too long, language-cache rows (translations and failed
// ones) written and removed, started
// marks, owned, moved and removed members, ledger rows given another uid,
// removed ledger rows, runs removed and stored again with members in
// ascending order, and delivered summaries. After each change the members' states the triggers
// kept equal those made afresh from the view, and the runs' totals the
// triggers kept equal those counted plainly from the members' states. With
// `before`, the runs are stored before the members' states or the runs'
// totals exist and the store is opened again.
void ReviewRuns::walk(Before before) {
  const bool migrated = before != Before::nothing;
  // The tables go before any run is stored, so that the runs and members written below reach a
  // store without them and only the reopening can fill them.
  if (before == Before::member_states) drop_member_states(*this);
  if (before == Before::run_totals) drop_run_totals(*this);
  // The seed is 64, 65 or 66 by the way the walk starts, so the three walks take different paths
  // while each draws the same numbers every time.
  std::mt19937 random(64 + static_cast<unsigned>(before));
  // Gives 0 to n-1, so n must be above zero.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const kRunStates[] = {"completed", "running", "queued", "failed", "partial", "cancelled", "interrupted",
                                    "ready"};
  // "done" stands three times among the eight, so three picks in eight give a finished mail and
  // runs with results to reuse come up often enough.
  const char* const kMemberStates[] = {"done", "done", "done", "pending", "failed", "expired", "unreadable", "running"};
  constexpr int kRuns = 6;
  const auto run_id = [](int i) { return "r" + std::to_string(i); };
  const auto random_run = [&](int i) {
    ReviewRun r = review_run(run_id(i), kRunStates[pick(8)]);
    if (pick(4) == 0) r.attempt.clear();
    r.output_language = pick(3) == 0 ? "en" : "zh";
    // Six runs share three dates and two languages, so runs of the same scope do occur and the
    // rule that lists each scope once is put to work.
    r.from = "2024-01-0" + std::to_string(1 + pick(3));
    r.updated_at = pick(50);
    r.created_at = pick(50);
    return r;
  };
  const auto random_analysis = [&]() {
    tovu::domain::mail_policy::Analysis a;
    switch (pick(5)) {
      case 0: a = tovu::testing::promotion(); break;
      case 1: a = tovu::testing::verification(); break;
      default: a = analysis(pick(2) ? "important" : "low", "A note"); break;
    }
    if (pick(4) == 0) a.basis = "headers";
    if (pick(5) == 0) a.output_language = "en";
    if (pick(8) == 0) a.summary = std::string(300, 'x');
    return a;
  };
  for (int i = 0; i < kRuns; ++i) store_run(random_run(i));
  if (migrated) {
    for (int i = 0; i < 40; ++i) {
      const std::uint32_t uid = 1 + static_cast<std::uint32_t>(pick(12));
      const std::string key = tovu::domain::mail_review::identity("account", "INBOX", 7, uid);
      const std::string id = run_id(pick(kRuns));
      // Forty draws over six runs and twelve mails can hit the same pair twice, so an earlier
      // member is removed before the new one is added.
      sql("DELETE FROM mail_review_members WHERE run_id=?1 AND key=?2", {id, key});
      add_member(id, uid, kMemberStates[pick(8)], random_analysis(), mail(uid));
    }
    // Gives the reopened store an owned mail to fill in. If mail 3 was not drawn above, nothing
    // changes.
    sql("UPDATE mail_ledger SET claimed_run='r1' WHERE uid=3");
    // The argument of emplace is evaluated before the old handle is destroyed, so without this
    // close the file would be open twice for a moment.
    tovu::testing::close_database(*handle_);
    handle_.emplace(tovu::testing::open_database(file()));
    // Reopened, every run's totals are filled with its list of uids.
    const RunTotals filled = run_totals(*this);
    EXPECT_EQ(filled.kept, filled.counted);
    // A list given up matches any count, so equal vectors alone would not show that the lists were
    // filled. This line does.
    EXPECT_EQ(static_cast<std::size_t>(filled.listed), filled.kept.size());
    // Guards against comparing next to nothing: of the six runs at least five must have ended up
    // with members.
    EXPECT_GE(filled.kept.size(), 5u);
  }

  int listed_totals = 0;  // listed runs read from their totals
  int listed_rows = 0;    // and from their rows
  // An ASSERT in here returns from the lambda only, so the loop below asks HasFatalFailure after
  // each call. The totals are read first, before the members' states are dropped and made again.
  const auto compare = [&](const std::string& change) {
    const RunTotals totals = run_totals(*this);
    ASSERT_EQ(totals.kept, totals.counted) << change;
    const auto kept = member_states(*this);
    // SQLite fires no delete triggers for a dropped table, so the totals are not counted down with
    // it and remain valid for the rows made again below.
    sql("DROP TABLE mail_review_member_states");
    auto remade = db().call_blocking(db::review_member_states::migrate);
    ASSERT_EQ(outcome(remade), "ok") << change;
    ASSERT_EQ(kept, member_states(*this)) << change;
    // The runs' triggers went with the table; the totals stand as they were.
    auto totals_again = db().call_blocking(db::review_member_states::migrate_runs);
    ASSERT_EQ(outcome(totals_again), "ok") << change;
    auto listed = await(db().review_list());
    auto recent = await(db().recent_reviews());
    ASSERT_EQ(outcome(listed), outcome(recent)) << change;
    // Both calls failed, and in the same way, so there are no entries to compare.
    if (!listed) return;
    ASSERT_EQ(listed->size(), recent->size()) << change;
    for (std::size_t i = 0; i < listed->size(); ++i) {
      const auto& entry = (*listed)[i];
      const std::string& id = entry.run.id;
      SCOPED_TRACE(change + ", run " + id);
      // The way a run is read is inferred from its stored totals: no unreadable member and a list
      // that stands. It only feeds the two tallies checked at the end; the comparisons below are
      // the same for both ways.
      const bool from_totals =
          value("SELECT COUNT(*) FROM mail_review_run_states WHERE run_id='" + id + "' AND irregular=0 AND listed IS "
                "NOT NULL") == "1";
      ++(from_totals ? listed_totals : listed_rows);
      EXPECT_EQ(entry.run, (*recent)[i]);
      auto progress = await(db().review_progress(id));
      ASSERT_EQ(outcome(progress), "ok");
      EXPECT_EQ(entry.counts, *progress);
      auto job = await(db().review_delivery_job(id));
      ASSERT_EQ(outcome(job), "ok");
      EXPECT_EQ(entry.job, *job);
      auto scope = await(db().review_status(id));
      ASSERT_EQ(outcome(scope), "ok");
      EXPECT_EQ(entry.scope, *scope);
      auto header_only = await(db().header_only_count(id));
      ASSERT_EQ(outcome(header_only), "ok");
      EXPECT_EQ(entry.header_only, *header_only);
      auto reusable = await(db().reuse_review_results(id));
      ASSERT_EQ(outcome(reusable), "ok");
      EXPECT_EQ(entry.can_summarize, *reusable);
    }
  };

  for (int step = 0; step < 150; ++step) {
    std::string change;
    // Thirteen equal chances: the first two member cases share one body, which makes storing a
    // member twice as likely as any other change, and 12 goes to the default.
    switch (pick(13)) {
      case 0: {
        const ReviewRun r = random_run(pick(kRuns));
        change = "run " + r.id + " " + r.state;
        store_run(r);
        break;
      }
      case 1:
      case 2: {
        const std::uint32_t uid = 1 + static_cast<std::uint32_t>(pick(12));
        const std::string id = run_id(pick(kRuns));
        change = "member " + std::to_string(uid) + " of " + id;
        const std::string key = tovu::domain::mail_review::identity("account", "INBOX", 7, uid);
        sql("DELETE FROM mail_review_members WHERE run_id=?1 AND key=?2", {id, key});
        std::optional<tovu::domain::mail_policy::MailMessage> message;
        // One member in four is stored without a message, so members lacking their mail are part
        // of the walk too.
        if (pick(4) != 0) message = mail(uid, pick(2) ? "Hello there" : "Big sale today");
        add_member(id, uid, kMemberStates[pick(8)], random_analysis(), message);
        break;
      }
      case 3: {
        change = "ledger state";
        // The ledger row is shared by each run that holds this mail, so one write may have to
        // change the states of several members. If the uid has no row nothing happens, and the
        // comparison still runs.
        sql("UPDATE mail_ledger SET analysis_state=?1,analysis_json=?2 WHERE uid=?3",
            {kMemberStates[pick(8)],
             tovu::domain::record::to_text(random_analysis(), tovu::domain::mail_policy::analysis_table()),
             std::to_string(1 + pick(12))});
        break;
      }
      case 4: {
        const bool failed = pick(3) == 0;
        change = failed ? "language cache failure" : "language cache";
        // The base columns are copied from the ledger row as it stands, so the cached row fits the
        // mail's present analysis. A later change of the ledger can leave the row with a base that
        // no longer matches.
        sql("INSERT OR REPLACE INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json,error) "
            "SELECT key,?1,analysis_json,COALESCE(message_json,header_json),?2,?4 FROM mail_ledger WHERE uid=?3 AND "
            "analysis_json IS NOT NULL",
            {pick(2) ? "en" : "zh",
             tovu::domain::record::to_text(random_analysis(), tovu::domain::mail_policy::analysis_table()),
             std::to_string(1 + pick(12)), failed ? "语言整理格式无效" : "NULL"});
        break;
      }
      case 5: {
        const std::string id = run_id(pick(kRuns));
        change = "delivery of " + id;
        auto stored = await(db().load_review(id));
        // The result is dropped on purpose: a delivery may be refused for the run's state, and
        // what counts is that the list and the single calls agree afterwards.
        if (stored) (void)await(db().deliver_review_summary(std::move(*stored), "normal"));
        break;
      }
      case 6: {
        const std::string id = run_id(pick(kRuns));
        change = "started " + id;
        sql("INSERT OR IGNORE INTO mail_review_started VALUES(?1,1)", {id});
        break;
      }
      case 7: {
        const std::string id = run_id(pick(kRuns));
        const char* column = pick(2) ? "claimed_run" : "summary_owner";
        change = std::string(column) + " " + id;
        // A column name cannot be bound as a parameter, so it is put into the text; it is one of
        // the two literals above.
        sql(std::string("UPDATE mail_ledger SET ") + column + "=?1 WHERE uid=?2",
            {pick(3) ? id : "NULL", std::to_string(1 + pick(12))});
        break;
      }
      case 8: {
        change = pick(2) ? "ledger row removed" : "language cache row removed";
        // The text in `change` also selects the statement, so its wording here must stay the same
        // as in the line above.
        sql(change == "ledger row removed" ? "DELETE FROM mail_ledger WHERE uid=?1"
                                           : "DELETE FROM mail_language_cache WHERE key IN (SELECT key FROM "
                                             "mail_ledger WHERE uid=?1)",
            {std::to_string(1 + pick(12))});
        break;
      }
      case 9: {
        change = "member moved";
        // The target run may already hold this mail; OR IGNORE then leaves the member where it
        // was. The row is chosen by SQLite's own random(), not by the seeded generator.
        sql("UPDATE OR IGNORE mail_review_members SET run_id=?1 WHERE rowid IN (SELECT rowid FROM "
            "mail_review_members ORDER BY random() LIMIT 1)",
            {run_id(pick(kRuns))});
        break;
      }
      case 10: {
        const ReviewRun r = random_run(pick(kRuns));
        change = "run " + r.id + " removed and stored again";
        sql("DELETE FROM mail_reviews WHERE id=?1", {r.id});
        store_run(r);
        // With members in ascending order, as a review start stores them.
        for (std::uint32_t uid = 1 + static_cast<std::uint32_t>(pick(3)), n = pick(5); n > 0; --n, uid += 1 + pick(3)) {
          add_member(r.id, uid, kMemberStates[pick(8)], random_analysis(), mail(uid));
        }
        break;
      }
      case 11: {
        const std::string id = run_id(pick(kRuns));
        change = "ledger uid of a member of " + id + " changed";
        // The key keeps the old uid while the row gets one from 13 to 18, outside the 1 to 12 that
        // other steps address. The members' states and lists must follow the row. An offset past
        // the run's last member changes nothing.
        sql("UPDATE OR IGNORE mail_ledger SET uid=?1 WHERE key IN (SELECT key FROM mail_review_members WHERE "
            "run_id=?2 ORDER BY key LIMIT 1 OFFSET " + std::to_string(pick(3)) + ")",
            {std::to_string(13 + pick(6)), id});
        break;
      }
      default: {
        change = "member removed";
        sql("DELETE FROM mail_review_members WHERE rowid IN (SELECT rowid FROM mail_review_members ORDER BY "
            "random() LIMIT 1)");
        break;
      }
    }
    compare("step " + std::to_string(step) + ": " + change);
    // Without this the walk would go on from a store already known to differ, and report the same
    // fault at each later step.
    if (HasFatalFailure()) return;
  }
  // Both ways of reading a listed run were taken, many times.
  EXPECT_GT(listed_totals, 50);
  EXPECT_GT(listed_rows, 50);
}

TEST_F(ReviewRuns, TheListAnswersAsEachRunsOwnCallsAfterEveryChange) { walk(Before::nothing); }

// Dropping the members' states takes the totals along, so the reopened store has to make both, the
// totals from the states it has just filled.
TEST_F(ReviewRuns, TheListAnswersAsEachRunsOwnCallsInAStoreMadeBeforeTheMembersStates) { walk(Before::member_states); }

// Here the triggers have kept the members' states all along and only the totals are filled from
// them on reopening.
TEST_F(ReviewRuns, TheListAnswersAsEachRunsOwnCallsInAStoreMadeBeforeTheRunsTotals) { walk(Before::run_totals); }

// A run of more members than one piece of its list holds, stored in
// ascending order and then filled afresh in a reopened store: the list joins
// its pieces in order, and the run is listed from its totals as its own
// calls answer.
TEST_F(ReviewRuns, ARunLongerThanOnePieceOfItsListIsListedFromItsTotals) {
  store_run(review_run("long", "completed"));
  add_done("long", 600);
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "filled" : "kept");
    if (reopened) {
      // The members' states stay, so the reopened store fills the totals from rows that exist
      // already, instead of one by one as the members are added.
      drop_run_totals(*this);
      tovu::testing::close_database(*handle_);
      handle_.emplace(tovu::testing::open_database(file()));
    }
    // Both ways of building the list must cut the 600 uids into the same three pieces.
    EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_run_uids WHERE run_id='long'"), "3");
    const RunTotals totals = run_totals(*this);
    EXPECT_EQ(totals.kept, totals.counted);
    // Shows that the list stands. The comparison above would also pass for a list given up,
    // because "?" is taken over into the count.
    EXPECT_EQ(totals.listed, 1);
    auto listed = await(db().review_list());
    ASSERT_EQ(outcome(listed), "ok");
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().scope, *await(db().review_status("long")));
    EXPECT_EQ(listed->front().counts, *await(db().review_progress("long")));
  }
}

// A member whose stored analysis is not JSON: the write that stores it
// succeeds, and the list fails as the run's own calls do; mended, the run is
// listed again.
TEST_F(ReviewRuns, AnUnreadableAnalysisFailsTheListAsTheRunsOwnCallsAndNoWrite) {
  store_run(review_run("r", "completed"));
  add_done("r", 2);
  const std::string key = tovu::domain::mail_review::identity("account", "INBOX", 7, 2);
  // The second round writes bad text over bad text, in the ledger and in the cache, so a change
  // between two unreadable values is covered as well.
  for (const char* text : {"{not json", "also not"}) {
    sql("UPDATE mail_ledger SET analysis_json=?1 WHERE key=?2", {text, key});
    const auto plain = outcome(await(db().review_progress("r")));
    EXPECT_NE(plain, "ok");
    EXPECT_EQ(outcome(await(db().review_list())), plain);
    // Stored after the checks, so the first round fails on the ledger row alone and the second has
    // a broken cached row beside it.
    sql("INSERT OR REPLACE INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json) "
        "VALUES(?1,'zh','x',NULL,?2)", {key, text});
  }
  EXPECT_EQ(value("SELECT readable FROM mail_review_member_states WHERE key='" + key + "'"), "0");
  sql("DELETE FROM mail_language_cache");
  // The run has two mails, so the subquery finds just the other one's analysis, which is valid.
  // The broken cache rows had to go first for the member to be readable again.
  sql("UPDATE mail_ledger SET analysis_json=(SELECT analysis_json FROM mail_ledger WHERE key<>?1) WHERE key=?1", {key});
  auto listed = await(db().review_list());
  ASSERT_EQ(outcome(listed), "ok");
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().counts.finished, 2);
}

class ReviewReuseCalls : public tovu::testing::ReviewStoreTest {
 protected:
  // Gives each link as "id:relation" followed by a space, in sorted order, so the expected texts
  // end in a space. An operation without links gives an empty string.
  std::string links(const std::string& op) {
    std::string out;
    for (const auto& v : values("SELECT resource_id||':'||relation FROM operation_resources WHERE operation_id='" + op +
                                "' ORDER BY 1")) {
      out += v + " ";
    }
    return out;
  }
  // Passing no operation asks for the same search or creation with nothing to link the outcome to.
  tovu::Result<db::review_reuse::ReusedRun> reuse(const ReviewRun& r, std::vector<std::uint32_t> uids,
                                                   std::optional<std::string> op) {
    return await(db().reuse_or_create_run(r, std::move(uids), std::move(op)));
  }
};

TEST_F(ReviewReuseCalls, MatchingPrefersADeliveredRunAndAnAliasRanksAsNone) {
  ReviewRun delivered = review_run("delivered", "completed");
  delivered.created_at = 1;
  ReviewRun aliased = review_run("aliased", "completed");
  // The creation times are set against the expected order: "delivered" is the oldest at 1 and
  // still comes first. "aliased" at 3 precedes "newest" at 2 by its time alone, which shows that
  // its alias earns it no rank.
  aliased.created_at = 3;
  ReviewRun newest = review_run("newest", "completed");
  newest.created_at = 2;
  ReviewRun other = review_run("other", "completed");
  other.output_language = "en";
  for (const auto& r : {delivered, aliased, newest, other}) {
    store_run(r);
    add_member(r.id, 4, "pending", std::nullopt);
    add_member(r.id, 9, "pending", std::nullopt);
  }
  sql("INSERT INTO mail_review_delivery(run_id,job_id) VALUES('delivered','j1')");
  sql("INSERT INTO mail_review_delivery_alias VALUES('aliased','j1')");
  auto found = db().call_blocking([&](db::Connection& c) {
    // Out of order and with 9 given twice, yet it must match runs holding mails 4 and 9: the uids
    // are compared as a set.
    const std::vector<std::uint32_t> uids{9, 4, 9};
    return db::review_reuse::matching(c, review_run("probe"), uids);
  });
  ASSERT_EQ(outcome(found), "ok");
  std::vector<std::string> ids;
  for (const auto& r : *found) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"delivered", "aliased", "newest"}));
}

TEST_F(ReviewReuseCalls, ASecondStartReusesTheRunAndLinksItsOperation) {
  sql("INSERT INTO control_operations VALUES('op1','owner','k1','m','f','running',0,0)");
  sql("INSERT INTO control_operations VALUES('op2','owner','k2','m','f','running',0,0)");
  ReviewRun first = review_run("first", "ready");
  first.attempt.clear();
  // The second start below spells the mailbox "INBOX" and names another source, and both must
  // still count as the same scope.
  first.mailbox = "Inbox";
  auto created = reuse(first, {3, 5}, "op1");
  ASSERT_EQ(outcome(created), "ok");
  EXPECT_EQ(created->run.id, "first");
  // Its two mails are new and not analysed, so the run is not complete and the operation is linked
  // as "created". The later start finds it complete and is linked as "result".
  EXPECT_FALSE(created->complete);
  EXPECT_EQ(links("op1"), "first:created ");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_members WHERE run_id='first'"), "2");
  const std::string key = tovu::domain::mail_review::identity("account", "Inbox", 7, 3);
  EXPECT_EQ(value("SELECT mailbox FROM mail_ledger WHERE key='" + key + "'"), "Inbox");

  // Settles both mails directly in the ledger, as a finished analysis would leave them, so that
  // the second start finds a complete run.
  for (const char* k : {"3", "5"}) {
    sql("UPDATE mail_ledger SET analysis_state='done',analysis_json=?1 WHERE uid=" + std::string(k),
        {tovu::domain::record::to_text(analysis("low"), tovu::domain::mail_policy::analysis_table())});
  }
  ReviewRun second = review_run("second", "ready");
  second.mailbox = "INBOX";
  second.source_id = "another source";
  auto reused = reuse(second, {5, 3}, "op2");
  ASSERT_EQ(outcome(reused), "ok");
  EXPECT_EQ(reused->run.id, "first");
  EXPECT_TRUE(reused->complete);
  EXPECT_EQ(links("op2"), "first:result ");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_reviews"), "1");
  // Still two rows: the other spelling of the mailbox has not led to a second set of ledger rows
  // under different keys.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger"), "2");

  // One more mail, or another language: a new run.
  auto wider = reuse(second, {3, 5, 6}, std::nullopt);
  ASSERT_EQ(outcome(wider), "ok");
  EXPECT_EQ(wider->run.id, "second");
  // A failing insert leaves nothing: the same id again.
  ReviewRun clash = review_run("second", "ready");
  // Another start date keeps the stored "second" from being matched and reused, so the insert is
  // really tried and fails on the id.
  clash.from = "2025-01-01";
  EXPECT_NE(outcome(reuse(clash, {8}, std::nullopt)), "ok");
  // Mail 8 was asked for only by the failed call, so a row for it would mean that part of the work
  // was kept.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE uid=8"), "0");
}

TEST_F(ReviewReuseCalls, ResultsAreReusableOnlyWhenSettledWithAnOrdinaryMail) {
  struct Case {
    const char* name;
    std::string_view state;
    std::vector<std::string> members;  // "done", "promo", "code" or an analysis state
    bool answer;
  };
  // Failed and expired mails count as settled beside a done one, while a single pending mail
  // blocks reuse. Running and cancelled runs are refused even with their only mail done.
  // Promotions and codes do not block, but at least one ordinary mail is needed.
  const Case cases[] = {
      {"finished", "completed", {"done", "failed", "expired"}, true},
      {"running", "running", {"done"}, false},
      {"cancelled", "cancelled", {"done"}, false},
      {"all failed", "partial", {"failed", "failed"}, false},
      {"one pending", "completed", {"done", "pending"}, false},
      {"one that cannot be read", "partial", {"done", "unreadable"}, true},
      {"only promotions and codes", "completed", {"promo", "code"}, false},
      {"one ordinary among them", "completed", {"promo", "code", "done"}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "run" + std::to_string(n++);
    store_run(review_run(id, c.state));
    // `n` has already been raised, so the cases start at 10, 20 and so on, and the first uses uids
    // 11 to 13. No two cases share a mail, whose ledger row would otherwise carry one case's state
    // into another; this holds for up to ten members a case.
    std::uint32_t uid = 10 * n;
    for (const auto& m : c.members) {
      ++uid;
      if (m == "promo") {
        add_member(id, uid, "done", tovu::testing::promotion(), mail(uid));
      } else if (m == "code") {
        add_member(id, uid, "done", tovu::testing::verification(), mail(uid, "Your code is 123456"));
      } else if (m == "done") {
        add_member(id, uid, "done", analysis("important"), mail(uid));
      } else {
        // The other names are passed on as the analysis state itself, with no analysis stored.
        add_member(id, uid, m, std::nullopt, mail(uid));
      }
    }
    auto answer = await(db().reuse_review_results(id));
    ASSERT_EQ(outcome(answer), "ok") << c.name;
    EXPECT_EQ(*answer, c.answer) << c.name;
  }
  EXPECT_EQ(outcome(await(db().reuse_review_results("nowhere"))), "Query returned no rows");
}

}  // namespace
