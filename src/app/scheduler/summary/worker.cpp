#include "app/scheduler/summary/worker.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/gates.h"
#include "app/core/log_sync.h"
#include "app/core/summary_guard.h"
#include "app/diagnostics.h"
#include "app/scheduler/job_writes.h"
#include "app/scheduler/pass_reads.h"
#include "app/scheduler/summary/attempt.h"
#include "base/log.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/database.h"
#include "storage/db/external_batches.h"
#include "storage/db/intake.h"
#include "storage/db/policy_apply.h"
#include "storage/db/return_timeline.h"
#include "storage/db/summary_pass.h"

namespace tovu::app::scheduler::summary {

namespace {

namespace db = storage::db;
using domain::model::jobs::Job;
using domain::model::jobs::Source;
using domain::summary_retry::SummaryFailure;

// The walk holds a job of a source with summaries off with the reason the
// intake gives it, which the candidates' indexes know (summary_pass.h).
static_assert(kSummariesOff == db::jobs_store::kNoSummary);

// What the walk does after one candidate.
enum class Next { go_on, stop };

// The candidates one read of the walk takes: a few milliseconds of the
// database thread, as the walk mostly stops at the first of them.
constexpr std::size_t kCandidatePage = 16;
// The candidates whose answers a pass keeps for the next one; a walk past
// them (a backlog being held, one job after the other) keeps no more, so
// that its memory does not grow with the backlog.
constexpr std::size_t kKeptCandidates = 1024;

std::string output_language(core::Core& core) { return core.settings().lock_anyway()->output_language; }

// Steps 7 to 20 for one candidate.
boost::asio::awaitable<Result<Next>> consider(const std::shared_ptr<core::Core>& shared, const Job& job,
                                              bool backlog, const Timing& timing, PassReads& reads) {
  core::Core& core = *shared;
  const auto& database = core.db();
  if (job.status != "pending_summary" || job.handled) co_return Next::go_on;
  if (job.ready_at > timing.now()) {
    reads.turns_at(job.ready_at);
    co_return Next::go_on;
  }
  reads.holds_from(job.ready_at);

  // Only a return timeline is prepared (on the clock, so never from kept
  // answers); for any other job the preparation answers not_timeline.
  const std::string language = output_language(core);
  auto is_timeline = database.read([id = job.id](db::Connection& connection) {
    return db::return_timeline::is_timeline_briefing(connection, id);
  });
  auto kind = co_await reads.get(pass_key("timeline", job.id), std::move(is_timeline));
  if (!kind) co_return fail(std::move(kind.error()));
  if (*kind) {
    auto timeline = co_await database.prepare_return_timeline(job.id, language);
    if (!timeline) co_return fail(std::move(timeline.error()));
    if (timeline->outcome == db::return_timeline::Prepared::changed) {
      reads.writing();
      // Its commit did not wait for the disk: the log is synced beside the
      // database thread, which does not hold the other calls meanwhile.
      auto synced = co_await core::sync_log(core);
      if (!synced) co_return fail(std::move(synced.error()));
      core.changed();
    } else {
      // A preparation that changed nothing wrote nothing: the walk goes on
      // over the store as it was, and the briefing asks for another
      // preparation only once the store changes or a member expires.
      reads.turns_at(timeline->holds_until);
    }
    if (timeline->outcome != db::return_timeline::Prepared::not_timeline) co_return Next::go_on;
  }

  auto apply = db::notification_policy::apply_to_job(database, job.id, language);
  auto rewritten = co_await reads.get(pass_key("policy", job.id, language), std::move(apply));
  if (!rewritten) co_return fail(std::move(rewritten.error()));
  if (*rewritten) {
    core.changed();
    co_return Next::go_on;
  }

  // A missing, unreadable or disabled source leaves the job as it is.
  auto stored = database.source(job.source_id);
  auto source = co_await reads.get(pass_key("source", job.source_id), std::move(stored));
  if (!source || !*source || !(*source)->enabled) co_return Next::go_on;

  if ((*source)->kind != "notification" && backlog && job.kind == "event" && job.summary_retry.attempts == 0 &&
      job.wait_reason != kRetryRequested) {
    auto listed = database.has_timeline(job.id);
    auto member = co_await reads.get(pass_key("member", job.id), std::move(listed));
    if (!member) co_return fail(std::move(member.error()));
    if (!*member) {
      bool bypass = false;
      {
        auto settings = core.settings().lock_anyway();
        auto state = core.runtime().lock_anyway();
        bypass = core::gates::summary_bypasses_backlog(*settings, *state, job, **source, true);
      }
      reads.rechecks().keep(job, **source, bypass);
      if (!bypass) co_return Next::go_on;
    }
  }

  if (job.kind == "briefing") {
    reads.writing();  // a stale briefing is dissolved
    auto valid = co_await database.validate_briefing(job.id);
    if (!valid) co_return fail(std::move(valid.error()));
    if (!*valid) co_return Next::go_on;
  }

  if (job.expires_at && timing.now() >= *job.expires_at) {
    reads.writing();
    auto expired = co_await database.update_job(job.id, db::summary_pass::expire_job());
    if (!expired) co_return fail(std::move(expired.error()));
    co_return Next::go_on;
  }
  if (job.expires_at) reads.turns_at(*job.expires_at);

  if (job.kind == "speak" || job.kind == "mail_notice" || job.kind == "mail_review") {
    auto hold = set_wait_reason(core, job.id, std::string(kNotForTheWorker));
    co_await reads.run(pass_key("wait", job.id, kNotForTheWorker), std::move(hold));
    co_return Next::go_on;
  }
  if (job.kind != "briefing" && !(*source)->summary_enabled) {
    auto hold = set_wait_reason(core, job.id, std::string(kSummariesOff));
    co_await reads.run(pass_key("wait", job.id, kSummariesOff), std::move(hold));
    co_return Next::go_on;
  }

  // While the AI service is paused after a refusal, no attempt starts;
  // other credentials end the pause. The pause ends at its time, or early
  // with an attempt's outcome (which the store is written with) or other
  // credentials (among the pass's inputs while a pause holds).
  if (auto held = core.summary_backoff().paused_for(timing.now())) {
    const std::string fingerprint = co_await core::summary_fingerprint(core);
    if (held->fingerprint == fingerprint) {
      reads.turns_at(held->until);
      co_return Next::stop;
    }
    core.summary_backoff().answered();
  }
  auto permit = core.summary_limit().try_acquire();
  if (!permit) {
    reads.unsettled();
    co_return Next::stop;
  }
  reads.writing();

  auto claim = co_await database.begin_summary_attempt(job.id, job.event_ids, timing.now());
  if (!claim) co_return fail(std::move(claim.error()));
  if (!*claim) co_return Next::go_on;

  std::optional<SummaryFailure> failure;
  std::vector<domain::model::jobs::EventRecord> events;
  auto inputs = co_await database.collect_mail_inputs(job);
  if (!inputs) {
    failure = SummaryFailure::from(std::move(inputs.error().message));
  } else {
    for (auto& event : inputs->events) {
      if (!event.handled) events.push_back(std::move(event));
    }
    if (events.empty()) failure = SummaryFailure::from(std::string(kNothingToSummarize));
  }
  if (failure) {
    auto recorded = co_await database.record_failure(**claim, std::move(*failure), timing.now());
    if (!recorded) co_return fail(std::move(recorded.error()));
    co_return Next::go_on;
  }

  core.changed();
  AttemptStart start{std::move(**claim), job.source_id, job.kind, std::move(events)};
  auto tasks = core.tasks();
  (void)tasks.spawn(attempt_task(shared, std::move(*permit), std::move(start), timing), "summary-attempt");
  co_return Next::go_on;
}

}  // namespace

boost::asio::awaitable<Result<void>> run(std::shared_ptr<core::Core> core, Timing timing) {
  PassReads reads;
  co_return co_await run(std::move(core), std::move(timing), reads);
}

boost::asio::awaitable<Result<void>> run(std::shared_ptr<core::Core> core, Timing timing, PassReads& reads) {
  const auto& database = core->db();
  auto recovered = co_await database.recover_jobs(timing.now());
  if (!recovered) co_return fail(std::move(recovered.error()));
  if (*recovered) core->changed();

  if (auto reloads = co_await database.expire_mail_reloads(timing.now()); !reloads) {
    co_return fail(std::move(reloads.error()));
  }

  auto batch = co_await database.claim_batches(timing.now());
  if (!batch) co_return fail(std::move(batch.error()));
  if (*batch) {
    // The merged job waits for its summary like any other job.
    db::external_batches::Settle settle;
    settle.batch_id = (*batch)->batch_id;
    settle.claim = (*batch)->claim;
    settle.source_id = (*batch)->source.id;
    settle.summarize = (*batch)->summarize;
    settle.recovering = (*batch)->recovering;
    settle.outcome = db::external_batches::MergeNotRun{};
    auto settled = co_await database.settle_batch(std::move(settle));
    if (!settled) co_return fail(std::move(settled.error()));
    core->changed();
  }

  // The steps above may write; the walk below reads through `reads`, and
  // is not walked again over a store and a language it settled on.
  co_await reads.begin(database);
  const std::string language = output_language(*core);
  // The credentials decide a walk that stopped at a pause of the AI
  // service; they are read only while one holds.
  std::string inputs = language;
  if (core->summary_backoff().paused_for(timing.now())) {
    const std::string fingerprint = co_await core::summary_fingerprint(*core);
    inputs += '\n';
    inputs += fingerprint;
  }
  const bool rechecked = reads.rechecks().hold(*core, core::gates::summary_bypasses_backlog);
  if (reads.settled(std::move(inputs), timing.now(), rechecked)) {
    co_await reads.end(database);
    co_return Result<void>();
  }
  auto pending = database.read([](db::Connection& connection) { return db::briefings::backlog_pending(connection); });
  auto backlog = co_await reads.get(pass_key("backlog"), std::move(pending));
  if (!backlog) co_return fail(std::move(backlog.error()));

  // The candidates a page at a time, as far as the walk goes: it mostly
  // stops at the first job that finds no free permit.
  std::optional<domain::query::Cursor> after;
  std::size_t walked = 0;
  for (bool first = true;; first = false) {
    const std::string key = after ? pass_key("candidates", after->second, std::to_string(after->first))
                                  : pass_key("candidates");
    auto listed = shared_answer(database.summary_candidates(after, kCandidatePage));
    auto page = co_await reads.get(key, std::move(listed));
    if (!page) co_return fail(std::move(page.error()));
    std::shared_ptr<const std::vector<Job>> jobs(*page, &(*page)->jobs);
    if (first) {
      reads.rechecks().start(jobs);
    } else {
      reads.rechecks().also(jobs);
    }
    walked += jobs->size();
    if (walked > kKeptCandidates) reads.keep_no_more();
    bool stopped = false;
    for (const Job& job : *jobs) {
      auto next = co_await consider(core, job, *backlog, timing, reads);
      if (!next) co_return fail(std::move(next.error()));
      if (*next == Next::stop) {
        stopped = true;
        break;
      }
    }
    if (stopped || !(*page)->next) break;
    after = (*page)->next;
  }
  if (output_language(*core) != language) reads.unsettled();
  co_await reads.end(database);
  co_return Result<void>();
}

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Timing timing) {
  PassReads reads;
  while (!core->shutting_down()) {
    if (auto pass = co_await run(core, timing, reads); !pass) {
      log::warn("SUMMARY_FAILED category=" + std::string(diagnostics::category(pass.error().message)));
    }
    co_await runtime::sleep_for(timing.pause);
  }
}

runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Timing timing) {
  auto tasks = core->tasks();
  return tasks.spawn(task(std::move(core), std::move(timing)), "summary");
}

}  // namespace tovu::app::scheduler::summary
