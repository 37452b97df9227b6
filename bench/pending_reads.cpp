// The storage calls of the delivery and summary passes that read a few
// waiting jobs, beside a mail history of `mails` mails read and announced
// before (0, 20,000 and 50,000): the pending list (pending_summary_jobs),
// the delivery's candidates (delivery_candidates) and a page of 16 summary
// candidates (summary_candidates). The waiting jobs are 40 webhook jobs
// waiting for their summary and 20 newly announced mails queued, each
// with its analysed ledger row. Beside them, for comparison, the reach of
// the whole mail history alone, that reach with the jobs that list its
// events, and the first message count after a change that names every job
// (the correction made anew, which reads those jobs whole, in steps of a
// few milliseconds: its longest step is reported beside it), all of which
// read the whole history by design; and the count after a mail's analysis
// and kind are written, which reads only the jobs of that mail, and the
// count after a review run's member and its language-cache row are
// written, as a review writes them per mail, which reads only the run's
// job.
// `db_cpu_ms` is the CPU time of the database thread per call. Target: the
// waiting-job reads and the counts after a mail write and after a review
// write do not grow with the mail history, and none holds the thread 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/runtime/runtime.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "bench_runtime.h"
#include "mail_history.h"
#include "seeded_database.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/summary_pass.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;

constexpr int kWaitingWebhooks = 40;
constexpr int kWaitingMails = 20;

Result<void> hold_waiting(db::Connection& c, int mails) {
  if (auto queued = tovu::bench::keep_mails(c, kWaitingMails, mails, "queued"); !queued) return queued;
  return db::transaction(c, [&]() -> Result<void> {
    if (auto source = tovu::bench::add_flood_source(c); !source) return source;
    for (int i = 0; i < kWaitingWebhooks; ++i) {
      const std::int64_t at = 1'770'000'000'000 + i * 1'000LL;
      auto event = tovu::bench::event_of("flood-" + std::to_string(i), "flood", "Flood", "webhook", at);
      event.title = "Build " + std::to_string(i);
      event.body = "The nightly build finished with warnings.";
      if (auto put = tovu::bench::insert_event(c, event); !put) return put;
      auto job = tovu::bench::job_of("flood-job-" + std::to_string(i), "event", "pending_summary", event);
      job.original_text = event.body;
      if (auto written = db::write_job(c, job); !written) return written;
    }
    return Result<void>{};
  });
}

struct Store {
  std::unique_ptr<tovu::runtime::Runtime> runtime = tovu::bench::make_runtime();
  std::unique_ptr<tovu::bench::SeededDatabase> seeded;

  explicit Store(int mails)
      : seeded(std::make_unique<tovu::bench::SeededDatabase>([mails](db::Connection& c) -> Result<void> {
          if (auto kept = tovu::bench::keep_mails(c, mails); !kept) return kept;
          return hold_waiting(c, mails);
        })) {}

  db::Database& database() { return *seeded->database; }

  template <class T>
  T wait(boost::asio::awaitable<Result<T>> call) {
    return tovu::bench::wait_for(*runtime, std::move(call));
  }

  // The database thread's CPU time so far.
  double db_cpu_ms() {
    return wait(database().call([](db::Connection&) -> Result<double> { return tovu::bench::thread_cpu_ms(); }));
  }
};

Store& store(int mails) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto& held = stores[mails];
  if (!held) held = std::make_unique<Store>(mails);
  return *held;
}

// Runs `call` (a storage call of the store, answering how many jobs it
// read) once per iteration and reports the jobs and the database thread's
// CPU time per call.
template <class Call>
void measure(benchmark::State& state, Call call) {
  Store& data = store(static_cast<int>(state.range(0)));
  std::size_t jobs = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = data.db_cpu_ms();
    jobs = call(data);
    cpu += data.db_cpu_ms() - before;
  }
  state.counters["jobs"] = static_cast<double>(jobs);
  state.counters["db_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void BM_PendingSummaryJobs(benchmark::State& state) {
  measure(state, [](Store& data) { return data.wait(data.database().pending_summary_jobs()).size(); });
}

void BM_DeliveryCandidates(benchmark::State& state) {
  measure(state, [](Store& data) { return data.wait(data.database().delivery_candidates()).size(); });
}

void BM_SummaryCandidatePage(benchmark::State& state) {
  measure(state, [](Store& data) {
    return data.wait(data.database().summary_candidates(std::nullopt, 16)).jobs.size();
  });
}

void BM_WholeReach(benchmark::State& state) {
  measure(state, [](Store& data) {
    return data.wait(data.database().call([](db::Connection& c) -> Result<std::size_t> {
      auto reach = db::mail_visibility::reach(c);
      if (!reach) return tovu::fail(std::move(reach.error()));
      return reach->events.size();
    }));
  });
}

// The jobs a count made anew reads whole: the whole reach and the jobs
// that list its events (changed_jobs), before each of them is projected.
void BM_ChangedJobs(benchmark::State& state) {
  measure(state, [](Store& data) {
    return data.wait(data.database().call([](db::Connection& c) -> Result<std::size_t> {
      auto reach = db::mail_visibility::reach(c);
      if (!reach) return tovu::fail(std::move(reach.error()));
      auto changed = db::mail_visibility::changed_jobs(c, *reach);
      if (!changed) return tovu::fail(std::move(changed.error()));
      return changed->size();
    }));
  });
}

// The first count after a start: its correction made anew, in steps of
// one storage call each. `db_cpu_ms` is the whole count's;
// `longest_step_ms` the database thread's CPU time in the longest of its
// steps, and `steps` how many it took (the same count taken a step at a
// time, as message_counts takes them).
void BM_MessageCountsFirst(benchmark::State& state) {
  const auto forget = [](Store& data) {
    **data.database().counts_cache()->entry.lock() = std::nullopt;
    **data.database().counts_cache()->correction.lock() = std::nullopt;
  };
  measure(state, [&forget](Store& data) {
    forget(data);
    return static_cast<std::size_t>(data.wait(data.database().message_counts()).total);
  });
  Store& data = store(static_cast<int>(state.range(0)));
  forget(data);
  double longest = 0;
  int steps = 0;
  for (bool counted = false; !counted; ++steps) {
    auto work = [cache = data.database().counts_cache()](db::Connection& c) -> Result<std::pair<bool, double>> {
      const double before = tovu::bench::thread_cpu_ms();
      auto answer = db::queries::message_counts_step(c, *cache);
      if (!answer) return tovu::fail(std::move(answer.error()));
      return std::pair(answer->has_value(), tovu::bench::thread_cpu_ms() - before);
    };
    const auto [done, cpu] = data.wait(data.database().read(std::move(work)));
    counted = done;
    longest = std::max(longest, cpu);
  }
  state.counters["longest_step_ms"] = longest;
  state.counters["steps"] = steps;
}

// A new analysis of one waiting mail and its kind written, as the mail
// worker files them, then the count that follows, with the correction of
// the count before it: what a tray refresh after each analysed mail costs.
void BM_MessageCountsAfterMailWrite(benchmark::State& state) {
  const int mails = static_cast<int>(state.range(0));
  Store& warm = store(mails);
  warm.wait(warm.database().message_counts());
  const std::string key = "bench-account\nINBOX\n1\n" + std::to_string(mails);
  int round = 0;
  measure(state, [&key, &round](Store& data) {
    const bool hidden = ++round % 2 == 1;
    data.wait(data.database().call([&key, hidden](db::Connection& c) -> Result<bool> {
      auto written = db::transaction(c, [&]() -> Result<void> {
        if (auto ledger = db::execute(c, "UPDATE mail_ledger SET analysis_json=?2 WHERE key=?1",
                                      {key, hidden ? "{\"again\":1}" : "{}"});
            !ledger) {
          return ledger;
        }
        if (hidden) return db::execute(c, "INSERT OR REPLACE INTO mail_visibility VALUES(?1,'promotion')", {key});
        return db::execute(c, "DELETE FROM mail_visibility WHERE key=?1", {key});
      });
      if (!written) return tovu::fail(std::move(written.error()));
      return true;
    }));
    return static_cast<std::size_t>(data.wait(data.database().message_counts()).total);
  });
}
// A review run over the waiting mails but the first, delivered in a
// review job; then, at each call, the first waiting mail joins the run
// with a language-cache row of the run's language (or leaves it, its row
// taken away), as a review files each mail it reaches, and the count that
// follows, with the correction of the count before it.
void BM_MessageCountsAfterReviewWrite(benchmark::State& state) {
  const int mails = static_cast<int>(state.range(0));
  Store& warm = store(mails);
  static std::set<int> reviewed;
  if (reviewed.insert(mails).second) {
    warm.wait(warm.database().call([mails](db::Connection& c) -> Result<bool> {
      auto made = db::transaction(c, [&]() -> Result<void> {
        tovu::domain::mail_review::ReviewRun run;
        run.id = "bench-review";
        run.attempt = "attempt";
        run.source_id = "mail";
        run.source_name = "Mail";
        run.from = "2024-01-01";
        run.through = "2024-01-31";
        run.account = "bench-account";
        run.mailbox = "INBOX";
        run.uid_validity = 1;
        run.state = "running";
        if (auto stored = db::execute_bound(
                c, "INSERT INTO mail_reviews VALUES(?1,'mail',1,?2)",
                {run.id, tovu::domain::record::to_text(run, tovu::domain::mail_review::review_run_table())});
            !stored) {
          return stored;
        }
        for (int i = mails + 1; i < mails + kWaitingMails; ++i) {
          if (auto member = db::execute(c, "INSERT INTO mail_review_members VALUES('bench-review',?1)",
                                        {"bench-account\nINBOX\n1\n" + std::to_string(i)});
              !member) {
            return member;
          }
        }
        auto event = tovu::bench::event_of("bench-review-event", "mail", "Mail", "mail", 1'770'000'000'000);
        auto job = tovu::bench::job_of("bench-review-job", "mail_review", "queued", event);
        job.event_ids.clear();
        if (auto written = db::write_job(c, job); !written) return written;
        return db::execute(c, "INSERT INTO mail_review_delivery(run_id,job_id) VALUES('bench-review',?1)", {job.id});
      });
      if (!made) return tovu::fail(std::move(made.error()));
      return true;
    }));
  }
  warm.wait(warm.database().message_counts());
  const std::string key = "bench-account\nINBOX\n1\n" + std::to_string(mails);
  // The store outlives each run of the bench: whether the mail is in the
  // run is kept with it.
  static std::map<int, int> rounds;
  int& round = rounds[mails];
  measure(state, [&key, &round](Store& data) {
    const bool joins = ++round % 2 == 1;
    data.wait(data.database().call([&key, joins](db::Connection& c) -> Result<bool> {
      auto written = db::transaction(c, [&]() -> Result<void> {
        if (!joins) {
          if (auto left = db::execute(c, "DELETE FROM mail_review_members WHERE run_id='bench-review' AND key=?1",
                                      {key});
              !left) {
            return left;
          }
          return db::execute(c, "DELETE FROM mail_language_cache WHERE key=?1", {key});
        }
        if (auto member = db::execute(c, "INSERT INTO mail_review_members VALUES('bench-review',?1)", {key});
            !member) {
          return member;
        }
        return db::execute(c,
                           "INSERT OR REPLACE INTO mail_language_cache(key,language,base_analysis,base_message,"
                           "analysis_json) VALUES(?1,'zh','{}',NULL,'{}')",
                           {key});
      });
      if (!written) return tovu::fail(std::move(written.error()));
      return true;
    }));
    return static_cast<std::size_t>(data.wait(data.database().message_counts()).total);
  });
}

void mail_counts(benchmark::internal::Benchmark* bench) {
  bench->ArgName("mails")->Arg(0)->Arg(20'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_PendingSummaryJobs)->Apply(mail_counts);
BENCHMARK(BM_DeliveryCandidates)->Apply(mail_counts);
BENCHMARK(BM_SummaryCandidatePage)->Apply(mail_counts);
BENCHMARK(BM_WholeReach)->Apply(mail_counts);
BENCHMARK(BM_ChangedJobs)->Apply(mail_counts);
BENCHMARK(BM_MessageCountsFirst)->Apply(mail_counts);
BENCHMARK(BM_MessageCountsAfterMailWrite)->Apply(mail_counts);
BENCHMARK(BM_MessageCountsAfterReviewWrite)->Apply(mail_counts);
