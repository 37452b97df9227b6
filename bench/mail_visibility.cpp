// The mail-visibility projection on a full history: 10,000 jobs and 20,000
// events, every job in the full-text index. Seven jobs in ten announce two
// mails each with a ledger row and a mail identity (a tenth promotions, a
// twentieth verification mails); one in ten announces two mails without
// identity through its notification job (matched by their "发件人：" lines);
// all mails of one job in 25 are promotions;
// the rest carry notifications and webhook items (half of those jobs are
// webhook batches); 20 review jobs of 50 members each are spread over the
// history.
//
// Measured through the storage calls the service makes (database thread,
// frame and reply included): `project` over the 500 newest jobs in one
// call; the message list's first page; the message counters on a miss
// (summed from the kept states and the correction) and on a first count (the
// correction made anew), beside the two halves of a count that parses and
// projects every job (every job parsed; every job's events loaded and
// judged); one job through
// Database::job (mail jobs, a notification job, a review job). Beside them the lookups of the 50 newest jobs' events
// as first written (a pass over every job's event list for each event
// without identity) and through job_events, for the difference the side
// table makes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/runtime/runtime.h"
#include "control/params/server.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/record/record.h"
#include "bench_runtime.h"
#include "seeded_database.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/queries/list.h"
#include "storage/db/rows.h"

namespace {

namespace db = tovu::storage::db;
namespace visibility = tovu::storage::db::mail_visibility;
namespace record = tovu::domain::record;
using tovu::domain::mail_policy::Analysis;
using tovu::domain::mail_policy::MailMessage;
using tovu::domain::mail_policy::Purpose;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;

constexpr int kJobs = 10'000;
constexpr int kReviews = 20;
constexpr int kMembers = 50;
constexpr std::int64_t kStart = 1'760'000'000'000;

const char* const kWords[] = {"meeting", "invoice", "delivery", "project", "report", "offer",
                              "account", "travel",  "ticket",   "update",  "review", "budget",
                              "会议",    "发票",    "快递",     "提醒",    "项目",   "客户"};

std::string text_of(int seed, int count) {
  std::string out;
  std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    if (!out.empty()) out += ' ';
    out += kWords[(state >> 8) % 18];
  }
  return out;
}

// Every mail of one job in 25 is a promotion, so that whole jobs are hidden.
Analysis analysis_of(int n, bool promotion = false) {
  Analysis a;
  a.presentation = tovu::domain::model::jobs::MailPresentation{"", text_of(n, 5), "Sender", ""};
  a.basis = "body";
  a.summary = text_of(n + 1, 25);
  a.reason = text_of(n + 2, 12);
  a.evidence = text_of(n + 3, 10);
  if (promotion || n % 10 == 0) {
    a.category = "low";
    a.purpose = Purpose{"promotion", "Sale of the week", false};
  } else if (n % 20 == 5) {
    a.category = "action";
    a.purpose = Purpose{"verification_code", "code 123456", false};
  } else {
    a.category = n % 3 == 0 ? "action" : "important";
    a.purpose = Purpose{"business", text_of(n + 4, 4), false};
  }
  return a;
}

class Seeder {
 public:
  explicit Seeder(db::Connection& connection) : c_(connection) {}

  tovu::Result<void> run() {
    return db::transaction(c_, [&]() -> tovu::Result<void> {
      if (auto source = db::execute(c_, "INSERT INTO sources(id,data) VALUES('mail','{\"kind\":\"mail\"}')");
          !source) {
        return source;
      }
      int event = 0;
      int review = 0;
      for (int i = 0; i < kJobs; ++i) {
        const std::int64_t at = kStart + std::int64_t{i} * 60'000;
        if (review < kReviews && i == review * (kJobs / kReviews) + kJobs / kReviews / 2) {
          if (auto made = review_job(review++, at); !made) return made;
          continue;
        }
        const int count = i < 40 ? 3 : 2;  // 20,000 events in all
        Job job;
        job.id = "job-" + std::to_string(i);
        job.source_id = "mail";
        job.source_name = "Mail";
        job.kind = "event";
        job.status = i % 5 == 0 ? "queued" : "completed";
        job.priority = job.sensitivity = "normal";
        job.created_at = job.updated_at = job.ready_at = at;
        job.title = text_of(i, 5);
        job.text = text_of(i + 7, 30);
        job.summary_mode = "ai";
        job.output_language = "zh";
        const int type = i % 10;
        for (int k = 0; k < count; ++k, ++event) {
          EventRecord e;
          e.id = "event-" + std::to_string(event);
          e.source_id = "mail";
          e.source = "Mail";
          e.priority = e.sensitivity = "normal";
          e.created_at = at;
          e.title = text_of(event, 6);
          const std::string body = text_of(event + 1, 80);
          if (type < 7) {
            e.source_kind = "mail";
            e.mail_identity = "key-" + std::to_string(event);
            e.body = body;
            if (auto added = ledger_row(*e.mail_identity, event, e.title, body, std::nullopt, i % 25 == 1); !added) {
              return added;
            }
          } else if (type == 7) {
            job.kind = "mail_notice";
            e.source_kind = "mail";
            e.body = "发件人：Sender <sender@example.com>\n" + body;
            if (auto added = ledger_row("key-" + std::to_string(event), event, e.title, body, job.id, false);
                !added) {
              return added;
            }
          } else {
            e.source_kind = type == 8 ? "notification" : "webhook";
            if (type == 9 && i % 20 == 9) job.kind = "webhook_batch";
            e.body = body;
          }
          if (auto stored = db::execute_bound(
                  c_, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                  {e.id, e.source_id, e.created_at, e.to_text()});
              !stored) {
            return stored;
          }
          job.event_ids.push_back(e.id);
          job.summary_event_ids.push_back(e.id);
        }
        if (auto written = db::write_job(c_, job); !written) return written;
      }
      return {};
    });
  }

 private:
  tovu::Result<void> ledger_row(const std::string& key, int n, const std::string& subject,
                                const std::string& body, std::optional<std::string> notification_job,
                                bool promotion) {
    const Analysis a = analysis_of(n, promotion);
    const MailMessage m{static_cast<std::uint32_t>(n), subject, "Sender <sender@example.com>",
                        "Mon, 1 Jan 2024 10:00:00 +0000", body};
    const std::string analysis = record::to_text(a, tovu::domain::mail_policy::analysis_table());
    const std::string message = record::to_text(m, tovu::domain::mail_policy::mail_message_table());
    if (auto inserted = db::execute_bound(
            c_,
            "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
            "body_state,analysis_state,analysis_json,notification_job) VALUES(?1,'account','INBOX',1,"
            "?2,?3,?3,'loaded','done',?4,?5)",
            {key, std::int64_t{n}, message, analysis, db::nullable(notification_job)});
        !inserted) {
      return inserted;
    }
    keys_.push_back(key);
    return visibility::remember(c_, key, a, &m);
  }

  // A review job over 50 ledger mails of the history before it.
  tovu::Result<void> review_job(int n, std::int64_t at) {
    tovu::domain::mail_review::ReviewRun run;
    run.id = "run-" + std::to_string(n);
    run.source_id = "mail";
    run.source_name = "Mail";
    run.from = "2024-01-01";
    run.through = "2024-01-31";
    run.account = "account";
    run.mailbox = "INBOX";
    run.state = "completed";
    run.total = run.completed = kMembers;
    if (auto stored = db::execute(
            c_, "INSERT INTO mail_reviews VALUES(?1,'mail',1,?2)",
            {run.id, record::to_text(run, tovu::domain::mail_review::review_run_table())});
        !stored) {
      return stored;
    }
    for (int m = 0; m < kMembers && m < static_cast<int>(keys_.size()); ++m) {
      const std::string& key = keys_[keys_.size() - 1 - static_cast<std::size_t>(m) * 3 % keys_.size()];
      if (auto member = db::execute(c_, "INSERT OR IGNORE INTO mail_review_members VALUES(?1,?2)", {run.id, key});
          !member) {
        return member;
      }
    }
    Job job;
    job.id = "review-job-" + std::to_string(n);
    job.source_id = "local-ui";
    job.source_name = "Mail";
    job.kind = "mail_review";
    job.status = "completed";
    job.priority = job.sensitivity = "normal";
    job.created_at = job.updated_at = job.ready_at = at;
    job.title = "本次邮件回顾";
    job.text = text_of(n, 60);
    job.original_text = text_of(n + 1, 400);
    job.output_language = "zh";
    if (auto written = db::write_job(c_, job); !written) return written;
    return db::execute(c_, "INSERT INTO mail_review_delivery(run_id,job_id) VALUES(?1,?2)",
                       {run.id, job.id});
  }

  db::Connection& c_;
  std::vector<std::string> keys_;  // ledger keys so far
};

struct History {
  std::unique_ptr<tovu::runtime::Runtime> runtime = tovu::bench::make_runtime();
  tovu::bench::SeededDatabase seeded{[](db::Connection& c) { return Seeder(c).run(); }};
  db::Database* database = seeded.database.get();

  template <class T>
  T wait(boost::asio::awaitable<tovu::Result<T>> call) {
    return tovu::bench::wait_for(*runtime, std::move(call));
  }
};

History& history() {
  static History shared;
  return shared;
}

tovu::Result<std::vector<Job>> newest(db::Connection& c, int count) {
  auto statement = db::prepare_bound(c, "SELECT data FROM jobs ORDER BY created_at DESC,id DESC LIMIT ?1",
                                     {std::int64_t{count}});
  if (!statement) return tovu::fail(std::move(statement.error()));
  return db::decoded_rows(*statement, [](std::string_view text) { return Job::from_text(text); });
}

void BM_Project500Newest(benchmark::State& state) {
  History& data = history();
  auto work = [](db::Connection& c) -> tovu::Result<int> {
    auto jobs = newest(c, 500);
    if (!jobs) return tovu::fail(std::move(jobs.error()));
    int shown = 0;
    for (const Job& job : *jobs) {
      auto projected = visibility::project(c, job);
      if (!projected) return tovu::fail(std::move(projected.error()));
      if (*projected) ++shown;
    }
    return shown;
  };
  int shown = 0;
  for (auto _ : state) shown = data.wait(data.database->call(work));
  state.counters["shown"] = shown;
}

// The lookups of every event of the 50 newest jobs: the candidate rows of
// each event and, without identity, the kinds of its jobs' mails.
template <bool kAsWritten>
void BM_Lookups50Newest(benchmark::State& state) {
  History& data = history();
  auto work = [](db::Connection& c) -> tovu::Result<int> {
    auto jobs = newest(c, 50);
    if (!jobs) return tovu::fail(std::move(jobs.error()));
    int rows = 0;
    for (const Job& job : *jobs) {
      auto events = visibility::load_events(c, job.event_ids);
      if (!events) return tovu::fail(std::move(events.error()));
      for (const EventRecord& event : *events) {
        if constexpr (kAsWritten) {
          auto candidates = db::Statement::prepare(
              c,
              "SELECT l.analysis_json,COALESCE(l.message_json,l.header_json) FROM mail_ledger l WHERE "
              "l.analysis_state='done' AND l.analysis_json IS NOT NULL AND ((?1 IS NOT NULL AND "
              "l.key=?1) OR (?1 IS NULL AND l.notification_job IN (SELECT j.id FROM jobs "
              "j,json_each(j.data,'$.event_ids') e WHERE e.value=?2)))");
          if (!candidates) return tovu::fail(std::move(candidates.error()));
          (void)candidates->bind_optional_text(1, event.mail_identity);
          (void)candidates->bind_text(2, event.id);
          while (true) {
            auto row = candidates->step();
            if (!row) return tovu::fail(std::move(row.error()));
            if (!*row) break;
            ++rows;
          }
          if (!event.mail_identity) {
            auto kinds = db::prepare_bound(
                c,
                "SELECT v.kind FROM mail_ledger l LEFT JOIN mail_visibility v ON v.key=l.key WHERE "
                "l.notification_job IN (SELECT j.id FROM jobs j,json_each(j.data,'$.event_ids') e "
                "WHERE e.value=?1)",
                {std::string_view(event.id)});
            if (!kinds) return tovu::fail(std::move(kinds.error()));
            while (true) {
              auto row = kinds->step();
              if (!row) return tovu::fail(std::move(row.error()));
              if (!*row) break;
              ++rows;
            }
          }
        } else {
          auto candidates = visibility::candidate_mails(c, event);
          if (!candidates) return tovu::fail(std::move(candidates.error()));
          rows += static_cast<int>(candidates->size());
          if (!event.mail_identity) {
            auto kinds = visibility::announced_kinds(c, event.id);
            if (!kinds) return tovu::fail(std::move(kinds.error()));
            rows += static_cast<int>(kinds->size());
          }
        }
      }
    }
    return rows;
  };
  int rows = 0;
  for (auto _ : state) rows = data.wait(data.database->call(work));
  state.counters["rows"] = rows;
}

// The part of a counts miss that is not the projection: every job row
// read and parsed.
void BM_ParseEveryJob(benchmark::State& state) {
  History& data = history();
  auto work = [](db::Connection& c) -> tovu::Result<int> {
    auto jobs = newest(c, kJobs);
    if (!jobs) return tovu::fail(std::move(jobs.error()));
    return static_cast<int>(jobs->size());
  };
  int jobs = 0;
  for (auto _ : state) jobs = data.wait(data.database->call(work));
  state.counters["jobs"] = jobs;
}

// The events of every job loaded and judged, as the counts miss does.
void BM_JudgeEveryEvent(benchmark::State& state) {
  History& data = history();
  auto work = [](db::Connection& c) -> tovu::Result<int> {
    auto jobs = newest(c, kJobs);
    if (!jobs) return tovu::fail(std::move(jobs.error()));
    int kept = 0;
    for (const Job& job : *jobs) {
      auto ids = visibility::visible_event_ids(c, job);
      if (!ids) return tovu::fail(std::move(ids.error()));
      kept += static_cast<int>(ids->size());
    }
    return kept;
  };
  int kept = 0;
  for (auto _ : state) kept = data.wait(data.database->call(work));
  state.counters["kept"] = kept;
}

void BM_ListMessagesFirstPage(benchmark::State& state) {
  History& data = history();
  std::size_t items = 0;
  for (auto _ : state) {
    auto page = data.wait(data.database->list_messages(tovu::control::params::MessageQuery{}));
    items = page.items.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["items"] = static_cast<double>(items);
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

// The counts miss again with a page cache that holds the whole file
// (the connection's default is 2 MiB), for where the time goes.
void BM_MessageCountsMissLargeCache(benchmark::State& state) {
  History& data = history();
  auto cache = [](std::int64_t kib) {
    return [kib](db::Connection& c) -> tovu::Result<int> {
      if (auto set = c.execute_batch("PRAGMA cache_size=-" + std::to_string(kib) + ";"); !set) {
        return tovu::fail(std::move(set.error()));
      }
      return 0;
    };
  };
  (void)data.wait(data.database->call(cache(512 * 1024)));
  std::uint64_t total = 0;
  for (auto _ : state) {
    **data.database->counts_cache()->entry.lock() = std::nullopt;
    total = data.wait(data.database->message_counts()).total;
  }
  (void)data.wait(data.database->call(cache(2000)));
  state.counters["total"] = static_cast<double>(total);
}

// The first count after a start or a change that names every job: the
// correction dropped as well, so that it is made anew (the jobs a
// mail or a review may change read whole and projected, the others
// counted in the kept states).
void BM_MessageCountsFirst(benchmark::State& state) {
  History& data = history();
  std::uint64_t total = 0;
  for (auto _ : state) {
    **data.database->counts_cache()->entry.lock() = std::nullopt;
    **data.database->counts_cache()->correction.lock() = std::nullopt;
    total = data.wait(data.database->message_counts()).total;
  }
  state.counters["total"] = static_cast<double>(total);
}

void BM_OneJob(benchmark::State& state, const char* id) {
  History& data = history();
  for (auto _ : state) benchmark::DoNotOptimize(data.wait(data.database->job(id)));
}

BENCHMARK(BM_Project500Newest)->Unit(benchmark::kMillisecond);
// <true>: as first written; <false>: through job_events.
BENCHMARK_TEMPLATE(BM_Lookups50Newest, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Lookups50Newest, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMessagesFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageCountsMiss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageCountsMissLargeCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageCountsFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEveryJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JudgeEveryEvent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OneJob, mail_job, "job-9996")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneJob, announced_mail_job, "job-9997")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneJob, notification_job, "job-9998")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OneJob, review_job, "review-job-19")->Unit(benchmark::kMicrosecond);

}  // namespace
