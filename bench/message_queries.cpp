// The message list and the message counters over 10,000 jobs with one
// event each, every job in the full-text index, through the storage calls
// the control server makes (database thread, frame and reply included).
//
// The same calls over the shared histories of seeded_database.h (10,000
// and 100,000 jobs, two events each) with every kind of search, the counts
// after a job write, and the status edit of a job itself.
//
// list_messages answers the first page (50 items): without a search, with a
// rare word (10 jobs, phrase index), a common fragment (most jobs, phrase
// index, every candidate's text checked) and a two-character Chinese term
// (the substring scan of the indexed texts). message_counts is measured on
// a miss (the cache emptied before each call: every job parsed and
// projected) and on a hit (one change-count read, one pragma, one lock),
// next to an empty storage call for the cost of the round trip itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/runtime/runtime.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/query/queries.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/list.h"
#include "storage/db/search.h"
#include "bench_runtime.h"
#include "seeded_database.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;

constexpr int kJobs = 10'000;
constexpr std::int64_t kStart = 1'760'000'000'000;

const char* const kWords[] = {"kamera", "lotus",  "minute", "nebel",  "rubin",  "salon",
                              "tiger",  "vokal",  "zebra",  "palme",  "quelle", "berg",
                              "dorf",   "fisch",  "garten", "hafen",  "kamin",  "kampf"};
const char* const kChinese[] = {"会议", "明天", "发票", "快递", "提醒", "项目", "报告", "客户"};

// A deterministic text of `count` words, a Chinese word every seventh.
std::string text_of(int seed, int count) {
  std::string out;
  std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    if (!out.empty()) out += ' ';
    out += i % 7 == 6 ? kChinese[(state >> 8) % 8] : kWords[(state >> 8) % 18];
  }
  return out;
}

tovu::Result<void> seed(db::Connection& connection) {
  static const char* kStatuses[] = {"completed", "completed", "completed", "queued",
                                    "failed",    "interrupted", "pending_summary", "completed"};
  return db::transaction(connection, [&]() -> tovu::Result<void> {
    for (int i = 0; i < kJobs; ++i) {
      EventRecord event;
      event.id = "event-" + std::to_string(i);
      event.source_id = "mail";
      event.source = "Mail";
      event.source_kind = "mail";
      event.title = text_of(i * 3 + 1, 6);
      event.body = text_of(i * 3 + 2, 60);
      event.priority = event.sensitivity = "normal";
      event.created_at = kStart + i * 60'000;
      if (auto added = tovu::bench::insert_event(connection, event); !added) return added;
      Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail";
      job.source_name = "Mail";
      job.kind = "event";
      job.status = kStatuses[i % 8];
      job.priority = job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = event.created_at;
      job.title = text_of(i * 3, 5);
      if (i % 1000 == 0) job.title += " Zeppelin";  // the rare word: 10 jobs
      job.text = text_of(i * 3 + 3, 30);
      job.original_text = event.body;
      job.event_ids = {event.id};
      if (auto written = db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

// The history of this program (one event a job), or the shared one of
// `jobs` jobs.
struct History {
  History() : seeded(seed) {}
  explicit History(int jobs) : seeded(tovu::bench::shared_history_file(jobs)) {}
  std::unique_ptr<tovu::runtime::Runtime> runtime = tovu::bench::make_runtime();
  tovu::bench::SeededDatabase seeded;
  db::Database* database = seeded.database.get();

  template <class T>
  T wait(boost::asio::awaitable<tovu::Result<T>> call) {
    return tovu::bench::wait_for(*runtime, std::move(call));
  }
};

History& history() {
  static History own;
  return own;
}

History& shared(int jobs) {
  if (jobs == 10'000) {
    static History ten_thousand(jobs);
    return ten_thousand;
  }
  static History hundred_thousand(100'000);
  return hundred_thousand;
}

void list_first_pages(benchmark::State& state, History& data, const char* search) {
  tovu::domain::query::MessageQuery query;
  if (*search) query.search = search;
  std::size_t items = 0;
  for (auto _ : state) {
    auto page = data.wait(data.database->list_messages(query));
    items = page.items.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["items"] = static_cast<double>(items);
}

void BM_ListMessages(benchmark::State& state, const char* search) {
  list_first_pages(state, history(), search);
}

void BM_MessageCountsMiss(benchmark::State& state) {
  History& data = history();
  std::uint64_t total = 0;
  for (auto _ : state) {
    **data.database->counts_cache()->entry.lock() = std::nullopt;
    total = data.wait(data.database->message_counts()).total;
  }
  state.counters["total"] = static_cast<double>(total);
}

void BM_MessageCountsHit(benchmark::State& state) {
  History& data = history();
  (void)data.wait(data.database->message_counts());
  std::uint64_t pending = 0;
  for (auto _ : state) pending = data.wait(data.database->message_counts()).pending;
  state.counters["pending"] = static_cast<double>(pending);
}

// The round trip of a storage call that does nothing.
void BM_EmptyCall(benchmark::State& state) {
  History& data = history();
  auto nothing = [](db::Connection&) -> tovu::Result<int> { return 0; };
  for (auto _ : state) benchmark::DoNotOptimize(data.wait(data.database->call(nothing)));
}

void BM_SharedList(benchmark::State& state, int jobs, const char* search) {
  list_first_pages(state, shared(jobs), search);
}

// A miss after one job's status changed (the common case: only that job is
// projected again), and a miss with the projected jobs dropped as well
// (every job projected, as at the first count).
void BM_SharedCountsAfterAWrite(benchmark::State& state, int jobs) {
  History& data = shared(jobs);
  (void)data.wait(data.database->message_counts());
  int round = 0;
  std::uint64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const char* status = ++round % 2 ? "failed" : "queued";
    auto edited = data.database->call_blocking([status](db::Connection& c) -> tovu::Result<void> {
      auto job = db::job_from(c, "job-17");
      if (!job) return tovu::fail(std::move(job.error()));
      job->status = status;
      return db::write_job(c, *job);
    });
    if (!edited) throw std::runtime_error(edited.error().message);
    state.ResumeTiming();
    total = data.wait(data.database->message_counts()).total;
  }
  state.counters["total"] = static_cast<double>(total);
}

void BM_SharedCountsFull(benchmark::State& state, int jobs) {
  History& data = shared(jobs);
  std::uint64_t total = 0;
  for (auto _ : state) {
    **data.database->counts_cache()->entry.lock() = std::nullopt;
    **data.database->counts_cache()->correction.lock() = std::nullopt;
    total = data.wait(data.database->message_counts()).total;
  }
  state.counters["total"] = static_cast<double>(total);
}

// A status edit of a job: its indexed text is unchanged. Each edit commits
// on its own; with `synchronous` 0 the commit does not wait for the disk,
// which shows what the commit's flush costs.
void BM_SharedStatusEdit(benchmark::State& state, int jobs, int synchronous) {
  History& data = shared(jobs);
  const auto set_synchronous = [&](int level) {
    auto set = data.database->call_blocking([level](db::Connection& c) {
      return c.execute_batch("PRAGMA synchronous=" + std::to_string(level));
    });
    if (!set) throw std::runtime_error(set.error().message);
  };
  set_synchronous(synchronous);
  int round = 0;
  for (auto _ : state) {
    const char* status = ++round % 2 ? "playing" : "paused";
    auto edited = data.database->call_blocking([status](db::Connection& c) -> tovu::Result<void> {
      auto job = db::job_from(c, "job-23");
      if (!job) return tovu::fail(std::move(job.error()));
      job->status = status;
      return db::write_job(c, *job);
    });
    if (!edited) throw std::runtime_error(edited.error().message);
  }
  set_synchronous(2);
}

// The retention sweep's pruning of the full-text index when an hour's jobs
// went since the last sweep (ten jobs deleted behind the index's back,
// written again before the next round) and when none did.
void BM_SharedPruneOrphans(benchmark::State& state, int jobs, int orphans) {
  History& data = shared(jobs);
  for (auto _ : state) {
    state.PauseTiming();
    auto marked = data.database->call_blocking([orphans](db::Connection& c) -> tovu::Result<void> {
      for (int i = 0; i < orphans; ++i) {
        auto job = db::job_from(c, "job-" + std::to_string(100 + i));
        if (!job) return tovu::fail(std::move(job.error()));
        job->deleted = false;
        if (auto written = db::write_job(c, *job); !written) return written;
        if (auto hidden = db::execute(c,
                                      "UPDATE jobs SET data=json_set(data,'$.deleted',json('true')) "
                                      "WHERE id=?1",
                                      {job->id});
            !hidden) {
          return hidden;
        }
      }
      return {};
    });
    if (!marked) throw std::runtime_error(marked.error().message);
    state.ResumeTiming();
    // The sweep prunes inside its one transaction.
    auto pruned = data.database->call_blocking([](db::Connection& c) {
      return db::transaction(c, [&] { return db::search::prune_orphans(c); });
    });
    if (!pruned) throw std::runtime_error(pruned.error().message);
  }
}

BENCHMARK_CAPTURE(BM_ListMessages, no_search, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListMessages, rare_word, "zeppelin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListMessages, common_fragment, "kam")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListMessages, cjk_two_characters, "会议")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageCountsMiss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageCountsHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyCall)->Unit(benchmark::kMicrosecond);

// Every kind of search on the shared histories: a rare word, a common
// fragment, an absent word, one and two Chinese characters (common, rare,
// absent; "议明" is held by no job, its words never meet), an accented
// capital and a mixed-script term.
#define TOVU_SHARED_LISTS(jobs, name)                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_no_search, jobs, "")->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedList, name##_rare_word, jobs, "zeppelin")                     \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_common_fragment, jobs, "kam")                    \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_absent, jobs, "zzzqqq")                          \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_one_cjk, jobs, "议")->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedList, name##_two_cjk, jobs, "会议")->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedList, name##_rare_two_cjk, jobs, "议明")                        \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_one_cjk_rare, jobs, "艇")                          \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_two_cjk_rare, jobs, "飞艇")                        \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_one_cjk_absent, jobs, "猫")                        \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_two_cjk_absent, jobs, "猫狗")                      \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_accented_capital, jobs, "ÉC")                    \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedList, name##_mixed_script, jobs, "ka 会议")                    \
      ->Unit(benchmark::kMillisecond);                                                     \
  BENCHMARK_CAPTURE(BM_SharedCountsAfterAWrite, name, jobs)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedCountsFull, name, jobs)->Unit(benchmark::kMillisecond);       \
  BENCHMARK_CAPTURE(BM_SharedPruneOrphans, name##_none, jobs, 0)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedPruneOrphans, name##_ten, jobs, 10)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_SharedStatusEdit, name, jobs, 2)->Unit(benchmark::kMillisecond);       \
  BENCHMARK_CAPTURE(BM_SharedStatusEdit, name##_unflushed, jobs, 0)->Unit(benchmark::kMillisecond)

TOVU_SHARED_LISTS(10'000, ten_thousand);
TOVU_SHARED_LISTS(100'000, hundred_thousand);
#undef TOVU_SHARED_LISTS

}  // namespace
