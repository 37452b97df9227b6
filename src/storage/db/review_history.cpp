/*
 * Decides which review runs count as begun, closes a run on results its members already hold, and
 * builds the history list with one run per scope key. The list and the plain run lookup share one
 * ordering and filtering pass, which differs only in whether member data comes from the stored
 * member states or from queries per run. Database's coroutines at the end wrap these functions in
 * closures handed to `call`; just the completion adds a transaction, because it alone writes.
 */
#include "storage/db/review_history.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_member_states.h"
#include "storage/db/review_reuse.h"

namespace tovu::storage::db::review_history {

namespace {

namespace run_state = domain::mail_review::run_state;
using domain::mail_review::ReviewRun;

// Interrupted is not active here: such a run can be completed from reused results and gets no
// priority in the list, though `started_with` still counts it as begun.
bool is_active(const ReviewRun& run) {
  return run.state == run_state::queued || run.state == run_state::running;
}

// Opens no transaction of its own: it reads, checks and then writes two tables, so the caller must
// supply one, as complete_reused_run does.
Result<ReviewRun> complete(Connection& connection, std::string_view run_id) {
  auto run = mail_review::read_run(connection, run_id);
  if (!run) return fail(std::move(run.error()));
  if (is_active(*run)) return fail(std::string(kStillRunning));
  auto counts = mail_review::analysed_count(connection, run_id);
  if (!counts) return fail(std::move(counts.error()));
  // A run whose members are all settled but none analysed is refused too, which also covers a run
  // without members.
  if (counts->analysed == 0 || !counts->all_settled()) {
    return fail(std::string(kNotAllAnalysed));
  }
  const std::int64_t now = domain::model::now_ms();
  // The stored totals are rewritten from the members counted just now, not from what the run held
  // before: with 12 members, total and completed both become 12.
  run->state = std::string(run_state::completed);
  run->total = counts->members;
  run->completed = counts->members;
  run->failed = 0;
  run->error.reset();
  run->updated_at = now;
  // OR IGNORE lets a run that already has a started row pass without an error.
  if (auto started = execute_bound(connection, "INSERT OR IGNORE INTO mail_review_started VALUES(?1,?2)",
                                   {run_id, now});
      !started) {
    return fail(std::move(started.error()));
  }
  if (auto written = mail_review::write_run(connection, *run); !written) {
    return fail(std::move(written.error()));
  }
  return run;
}

// Declared ahead because `recent_scoped` needs it; the definition stands in the second unnamed
// namespace below, which is the same namespace within this source file.
Result<bool> started_with(Connection& connection, const ReviewRun& run, const review_member_states::Members* members);

Result<std::string> scope_of(Connection& connection, const ReviewRun& run) {
  auto uids = review_reuse::members(connection, run.id);
  if (!uids) return fail(std::move(uids.error()));
  return review_reuse::scope_key(run, *uids);
}

// Active runs first, then the most recently updated, then the newest, then
// the id in byte order.
bool listed_before(const ReviewRun& a, const ReviewRun& b) {
  if (is_active(a) != is_active(b)) return is_active(a);
  if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
  if (a.created_at != b.created_at) return a.created_at > b.created_at;
  return a.id < b.id;
}

// A listed run kept with the scope that admitted it, so that `listed` need not derive the key
// again.
struct Scoped {
  ReviewRun run;
  std::string scope;
  std::optional<review_member_states::Members> members;  // when read from the member states
};

// The listed runs with their scopes; with `stored`, their members as
// mail_review_member_states holds them where it can.
Result<std::vector<Scoped>> recent_scoped(Connection& connection, bool stored) {
  auto runs = mail_review::all_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  std::stable_sort(runs->begin(), runs->end(), listed_before);
  std::set<std::string> scopes;
  std::vector<Scoped> listed;
  for (auto& run : *runs) {
    // The limit counts listed entries, so runs skipped below as not begun or as repeats of a scope
    // use up none of the 50.
    if (listed.size() == kRecentReviews) break;
    // Stays empty when the states cannot answer for this run, for instance with an unreadable
    // member; the steps below then query the run's members instead.
    std::optional<review_member_states::Members> members;
    if (stored) {
      auto read = review_member_states::stored(connection, run.id);
      if (!read) return fail(std::move(read.error()));
      members = std::move(*read);
    }
    auto began = started_with(connection, run, members ? &*members : nullptr);
    if (!began) return fail(std::move(began.error()));
    // Tested before the scope is recorded; otherwise a run that never began could take the scope
    // and hide an older one that did.
    if (!*began) continue;
    auto scope = members ? Result<std::string>(review_reuse::listed_scope_key(run, members->uid_list)) : scope_of(connection, run);
    if (!scope) return fail(std::move(scope.error()));
    // The sort order decides who represents a scope: of two finished runs updated at 200 and 100
    // the first is listed, but if the second is still running it comes first and wins.
    if (!scopes.insert(*scope).second) continue;
    listed.push_back(Scoped{std::move(run), std::move(*scope), std::move(members)});
  }
  return listed;
}

Result<std::vector<ReviewRun>> recent(Connection& connection) {
  auto scoped = recent_scoped(connection, false);
  if (!scoped) return fail(std::move(scoped.error()));
  std::vector<ReviewRun> runs;
  runs.reserve(scoped->size());
  for (auto& entry : *scoped) runs.push_back(std::move(entry.run));
  return runs;
}

}  // namespace

Result<std::vector<ListedReview>> listed(Connection& connection) {
  auto scoped = recent_scoped(connection, true);
  if (!scoped) return fail(std::move(scoped.error()));
  std::vector<ListedReview> entries;
  entries.reserve(scoped->size());
  // Bound by reference, so the moves at the end of the loop empty the scoped entries; the run and
  // scope must stay intact until the job and reuse lookups are done.
  for (auto& [run, scope, members] : *scoped) {
    auto tally = members ? Result<mail_review::MemberTally>(members->tally) : mail_review::member_tally(connection, run.id);
    if (!tally) return fail(std::move(tally.error()));
    ListedReview entry;
    entry.counts = tally->counts;
    entry.header_only = tally->header_only;
    auto job = review_delivery::delivery_job(connection, run, scope);
    if (!job) return fail(std::move(job.error()));
    entry.job = std::move(*job);
    auto reusable = review_reuse::reusable(connection, run, tally->analysed, tally->unsettled);
    if (!reusable) return fail(std::move(reusable.error()));
    entry.can_summarize = *reusable;
    entry.run = std::move(run);
    entry.scope = std::move(scope);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Result<bool> started(Connection& connection, const ReviewRun& run) { return started_with(connection, run, nullptr); }

namespace {

// Evidence held in the run itself is tried before the costlier member and delivery queries, and
// the first trace found ends the search. A null `members` means ownership must be queried.
Result<bool> started_with(Connection& connection, const ReviewRun& run, const review_member_states::Members* members) {
  auto row = query_bool(connection, "SELECT EXISTS(SELECT 1 FROM mail_review_started WHERE run_id=?1)",
                        {run.id});
  if (!row) return fail(std::move(row.error()));
  if (row->value_or(false)) return true;
  if (!run.attempt.empty()) return true;
  if (is_active(run) || run.state == run_state::interrupted) return true;
  if (members) {
    // The stored flag covers the same two columns as the query below, summary_owner and
    // claimed_run.
    if (members->owned) return true;
  } else {
    auto owned = query_bool(
        connection,
        "SELECT EXISTS(SELECT 1 FROM mail_review_members m JOIN mail_review_localized l ON "
        "l.key=m.key AND l.run_id=m.run_id WHERE m.run_id=?1 AND (l.summary_owner=?1 OR "
        "l.claimed_run=?1))",
        {run.id});
    if (!owned) return fail(std::move(owned.error()));
    if (owned->value_or(false)) return true;
  }
  auto job = review_reuse::delivery(connection, run.id);
  if (!job) return fail(std::move(job.error()));
  if (*job) return true;
  const bool ended = run.state == run_state::failed || run.state == run_state::partial ||
                     run.state == run_state::completed || run.state == run_state::cancelled;
  // An ended state alone proves nothing: a run cancelled with no model and both counts 0 is not
  // begun, while the same run with failed at 1 is.
  return ended && (!run.model.empty() || run.completed > 0 || run.failed > 0);
}

}  // namespace


}  // namespace tovu::storage::db::review_history

namespace tovu::storage::db {

boost::asio::awaitable<Result<bool>> Database::run_started(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) -> Result<bool> {
    auto run = mail_review::read_run(connection, run_id);
    if (!run) return fail(std::move(run.error()));
    return review_history::started(connection, *run);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<domain::mail_review::ReviewRun>> Database::complete_reused_run(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    // Holds the state check and both writes together, so the started row and the completed run are
    // written as one unit.
    return transaction(connection, [&] { return review_history::complete(connection, run_id); });
  };
  co_return co_await call(std::move(work));
}

// Answers with the scope key computed from the run and its current members, not with the run's
// state.
boost::asio::awaitable<Result<std::string>> Database::review_status(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) -> Result<std::string> {
    auto run = mail_review::read_run(connection, run_id);
    if (!run) return fail(std::move(run.error()));
    return review_history::scope_of(connection, *run);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::mail_review::ReviewRun>>>
Database::recent_reviews() const {
  co_return co_await call([](Connection& connection) { return review_history::recent(connection); });
}

boost::asio::awaitable<Result<std::vector<review_history::ListedReview>>> Database::review_list() const {
  co_return co_await call([](Connection& connection) { return review_history::listed(connection); });
}

}  // namespace tovu::storage::db
