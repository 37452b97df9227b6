// The job store's heavy writes through the database thread:
//   - write_job of a job with 2 MiB of text, its full-text entry refreshed,
//     against a bare SQLite insert of the same row in the same run;
//   - the intake of one item into a database holding 10,000 jobs and 20,000
//     events over seven days of history (the receipt check, the merge
//     search over the conversation's waiting jobs and the writes, full-text
//     entry included), and the same into the shared histories of 10,000 and
//     100,000 jobs;
//   - the intake of a mail of 1 MiB into that week of history, and the
//     storage call with which the delivery starts its notice (its plan,
//     playback run and claim): each must hold the database thread at most
//     100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/scheduler/delivery/storage_steps.h"
#include "base/json/parse.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/job_rows.h"
#include "seeded_database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;

constexpr std::int64_t kDay = 86'400'000;

struct Store {
  fs::path dir;
  std::unique_ptr<db::Database> database;

  Store() {
    std::string pattern = (fs::temp_directory_path() / "tovu-bench-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    dir = pattern;
    auto opened = db::Database::open(dir / "tovu.sqlite");
    if (!opened) throw std::runtime_error(opened.error().message);
    database = std::make_unique<db::Database>(std::move(*opened));
  }
  ~Store() {
    auto exit = database->worker_exit();
    database.reset();
    (void)db::await_worker_exit(*exit, std::chrono::seconds(30));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  template <class F>
  void run(F work) {
    auto done = database->call_blocking(std::move(work));
    if (!done) throw std::runtime_error(done.error().message);
  }
};

jobs::Job big_job() {
  jobs::Job job;
  job.id = "big";
  job.source_id = "src";
  job.kind = "event";
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = "normal";
  job.title = "A long message";
  std::string text;
  while (text.size() < 2 * 1024 * 1024) text += "消息正文 message body with some words in it. ";
  job.text = text;
  return job;
}

void BM_WriteJobWithFullTextEntry(benchmark::State& state) {
  Store store;
  const jobs::Job job = big_job();
  for (auto _ : state) {
    store.run([&](db::Connection& c) { return db::write_job(c, job); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(job.text.size()));
}
BENCHMARK(BM_WriteJobWithFullTextEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareInsertOfTheSameRow(benchmark::State& state) {
  Store store;
  const jobs::Job job = big_job();
  store.run([](db::Connection& c) {
    return c.execute_batch(
        "CREATE TABLE bare_jobs(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,status TEXT NOT "
        "NULL,created_at INTEGER NOT NULL,ready_at INTEGER NOT NULL,data TEXT NOT NULL)");
  });
  for (auto _ : state) {
    store.run([&](db::Connection& c) {
      const std::string data = job.to_text();
      return db::execute_bound(c,
                               "INSERT INTO bare_jobs VALUES(?1,?2,?3,?4,?5,?6) ON CONFLICT(id) DO "
                               "UPDATE SET status=excluded.status,ready_at=excluded.ready_at,"
                               "data=excluded.data",
                               {job.id, job.source_id, job.status, job.created_at, job.ready_at,
                                data});
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(job.text.size()));
}
BENCHMARK(BM_BareInsertOfTheSameRow)->Unit(benchmark::kMillisecond)->UseRealTime();

jobs::Source bench_source() {
  jobs::Source source;
  source.id = "src";
  source.name = "Bench";
  source.kind = "webhook";
  source.enabled = true;
  source.sensitivity = "normal";
  source.summary_enabled = true;
  source.config = *tovu::json::parse(
      R"({"urgent_keywords":["outage"],"exclude_keywords":["lottery"],"muted_senders":["bot"]})");
  return source;
}

// 10,000 jobs with two events each over the last seven days; the newest 20
// wait in their merge window.
void seed_history(Store& store, const jobs::Source& source) {
  store.run([&](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      if (auto put = db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)",
                                 {source.id, source.to_text()});
          !put) {
        return put;
      }
      const std::int64_t now = tovu::domain::model::now_ms();
      for (int i = 0; i < 10'000; ++i) {
        const std::int64_t at = now - 7 * kDay + static_cast<std::int64_t>(i) * (7 * kDay / 10'000);
        jobs::Job job;
        job.id = "job-" + std::to_string(i);
        job.source_id = source.id;
        job.source_name = source.name;
        job.kind = "event";
        job.priority = "normal";
        job.sensitivity = "normal";
        job.title = "Message " + std::to_string(i);
        job.created_at = at;
        job.updated_at = at;
        const bool waiting = i >= 10'000 - 20;
        job.status = waiting ? "pending_summary" : "completed";
        job.ready_at = waiting ? now + 60'000 : at;
        job.merge_until = job.ready_at;
        for (int e = 0; e < 2; ++e) {
          auto event = tovu::bench::put_history_event(c, source, job.id, job.title, i, e, at);
          if (!event) return tovu::fail(std::move(event.error()));
          job.event_ids.push_back(event->id);
          if (!job.original_text.empty()) job.original_text += "\n\n";
          job.original_text += event->body;
        }
        job.text = job.status == "completed" ? "Summary of message " + std::to_string(i) : "";
        if (auto written = db::write_job(c, job); !written) return written;
      }
      return {};
    });
  });
}

// Takes in one new item of `source` per iteration.
void ingest_items(benchmark::State& state, db::Database& database, const jobs::Source& source) {
  int counter = 0;
  for (auto _ : state) {
    jobs::Incoming item;
    item.title = "New message";
    item.body = "A new message number " + std::to_string(++counter) + " arrives from the API.";
    item.conversation_id = "conversation-" + std::to_string(counter % 500);
    db::jobs_store::Ingest request{item, source, "event", "key-" + std::to_string(counter), 60};
    auto done = database.call_blocking([&](db::Connection& c) {
      return db::transaction(c, [&] { return db::jobs_store::ingest_in(c, request, std::nullopt); });
    });
    if (!done) throw std::runtime_error(done.error().message);
  }
}

void BM_IngestIntoAWeekOfHistory(benchmark::State& state) {
  Store store;
  const jobs::Source source = bench_source();
  seed_history(store, source);
  ingest_items(state, *store.database, source);
}
BENCHMARK(BM_IngestIntoAWeekOfHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same intake into the shared histories of 10,000 and 100,000 jobs
// (seeded_database.h), the bench source added to them.
void BM_IngestIntoSharedHistory(benchmark::State& state, int history_jobs) {
  tovu::bench::SeededDatabase seeded(tovu::bench::shared_history_file(history_jobs));
  const jobs::Source source = bench_source();
  auto added = seeded.database->call_blocking([&](db::Connection& c) {
    return db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)", {source.id, source.to_text()});
  });
  if (!added) throw std::runtime_error(added.error().message);
  ingest_items(state, *seeded.database, source);
}
BENCHMARK_CAPTURE(BM_IngestIntoSharedHistory, ten_thousand, 10'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_IngestIntoSharedHistory, hundred_thousand, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A mail of about 1 MiB: a newsletter's paragraphs of made-up words
// (history_words), a few lines in Chinese, a link now and then.
std::string big_mail_body() {
  std::mt19937 random(5);
  const std::vector<std::string> vocabulary = tovu::bench::history_words(random);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  std::uniform_int_distribution<int> words(8, 20), sentences(3, 8);
  std::string body = "发件人：Example News <news@example.com>\n";
  for (int paragraph = 0; body.size() < 1024 * 1024; ++paragraph) {
    for (int n = sentences(random); n > 0; --n) {
      for (int w = words(random); w > 0; --w) body += vocabulary[pick(random)] + (w > 1 ? " " : ". ");
    }
    if (paragraph % 7 == 3) body += "https://example.com/news/" + std::to_string(paragraph) + " ";
    body += "\n\n";
  }
  return body;
}

jobs::Source mail_source() {
  jobs::Source source = bench_source();
  source.id = "mailbox";
  source.name = "Mailbox";
  source.kind = "mail";
  source.config = *tovu::json::parse(
      R"({"host":"imap.example.com","port":993,"username":"anna@example.com","mailbox":"INBOX"})");
  return source;
}

// Takes in one mail of 1 MiB per iteration, as the mail worker hands a
// live mail's notice over (its body the message's, its notice written
// beforehand); with `start`, the delivery's start of that notice follows in
// a storage call of its own. Each call's hold of the database thread is
// timed inside it, from its first statement to its commit.
void big_mails(benchmark::State& state, bool start) {
  Store store;
  const jobs::Source source = mail_source();
  seed_history(store, source);
  const std::string body = big_mail_body();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration held) { return std::chrono::duration<double, std::milli>(held).count(); };
  int counter = 0;
  double intake_ms = 0, start_ms = 0, longest_intake = 0, longest_start = 0;
  for (auto _ : state) {
    ++counter;
    jobs::Incoming item;
    item.title = "The week in news, number " + std::to_string(counter);
    item.body = body;
    item.conversation_id = "mailbox:bench:" + std::to_string(counter);
    item.event_id = "mailbox:1:" + std::to_string(counter);
    item.mail_identity = "anna@example.com\nINBOX\n1\n" + std::to_string(counter);
    item.mail_date = "Mon, 1 Sep 2025 09:00:00 +0000";
    item.notice_text = "你收到一封来自 Example News 的邮件：本周新闻。";
    item.output_language = "zh";
    db::jobs_store::Ingest request{item, source, "event", std::nullopt, 5};
    Clock::duration held{};
    auto done = store.database->call_blocking([&](db::Connection& c) {
      const auto began = Clock::now();
      auto taken = db::transaction(c, [&] { return db::jobs_store::ingest_in(c, request, std::nullopt); });
      held = Clock::now() - began;
      return taken;
    });
    if (!done) throw std::runtime_error(done.error().message);
    intake_ms += ms(held);
    longest_intake = std::max(longest_intake, ms(held));
    if (!start) continue;
    const std::string id = done->job.id;
    auto claimed = store.database->call_blocking([&](db::Connection& c) {
      const auto began = Clock::now();
      auto started = db::transaction(c, [&] {
        return tovu::app::scheduler::delivery::start_in(c, id, "bench-scope", {{done->job.text, "bench-part", false}},
                                                         0, std::nullopt, tovu::domain::model::now_ms());
      });
      held = Clock::now() - began;
      return started;
    });
    if (!claimed) throw std::runtime_error(claimed.error().message);
    start_ms += ms(held);
    longest_start = std::max(longest_start, ms(held));
  }
  state.counters["intake_ms"] = intake_ms / counter;
  state.counters["intake_ms_max"] = longest_intake;
  if (start) {
    state.counters["start_ms"] = start_ms / counter;
    state.counters["start_ms_max"] = longest_start;
  }
}

void BM_IntakeOfABigMail(benchmark::State& state) { big_mails(state, false); }
BENCHMARK(BM_IntakeOfABigMail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_IntakeAndStartOfABigMail(benchmark::State& state) { big_mails(state, true); }
BENCHMARK(BM_IntakeAndStartOfABigMail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
