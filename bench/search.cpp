// Searching the job list at the size seven days of history reach: 10,000
// jobs and 20,000 events (two a job), every job in the full-text index. A
// search of three characters or more goes through the trigram index; one
// of one or two characters scans the indexed texts, lowered by
// unicode_lower. Each search answers the first page (50 jobs, newest first)
// and the number of matches, as the message list asks. The status
// snapshot's event list (every event of a job that is not deleted) is
// measured on the same history.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/runtime/runtime.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/search.h"
#include "seeded_database.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;

constexpr int kJobs = 10'000;
constexpr std::int64_t kWeekMs = 7LL * 24 * 3600 * 1000;
constexpr std::int64_t kStart = 1'760'000'000'000;

// Words of mail and message texts: made-up Latin words, a few with accented
// capitals, and Chinese words.
std::vector<std::string> vocabulary(std::mt19937& random) {
  static const char* kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa",
                                     "qu", "be", "do", "fi", "gu", "ha", "je", "xo", "wy", "Éc"};
  static const char* kChinese[] = {"会议", "明天", "下午", "发票", "快递", "提醒", "项目",
                                   "报告", "客户", "付款", "航班", "合同", "邮件", "通知"};
  std::vector<std::string> words;
  std::uniform_int_distribution<int> syllable(0, 19), length(2, 4);
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += kSyllables[syllable(random)];
    words.push_back(std::move(word));
  }
  for (const char* word : kChinese) words.emplace_back(word);
  return words;
}

std::string words(std::mt19937& random, const std::vector<std::string>& vocabulary, int count) {
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (!text.empty()) text += ' ';
    text += vocabulary[pick(random)];
  }
  return text;
}

tovu::Result<void> insert_event(db::Connection& connection, const EventRecord& event) {
  return db::execute_bound(connection,
                           "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                           {event.id, event.source_id, event.created_at, event.to_text()});
}

// Seeds the history in one transaction: each job with its two events,
// written as the intake writes them (write_job, which indexes the job).
tovu::Result<void> seed(db::Connection& connection) {
  std::mt19937 random(7);
  const auto vocabulary_words = vocabulary(random);
  std::uniform_int_distribution<std::int64_t> when(0, kWeekMs);
  return db::transaction(connection, [&]() -> tovu::Result<void> {
    for (int i = 0; i < kJobs; ++i) {
      const std::int64_t created = kStart + when(random);
      Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail";
      job.source_name = "Mail";
      job.kind = "event";
      job.status = "completed";
      job.priority = "normal";
      job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = created;
      job.title = words(random, vocabulary_words, 5);
      if (i % 100 == 0) job.title += " Zeppelin";  // the rare word: 100 jobs
      job.text = words(random, vocabulary_words, 30);
      for (int e = 0; e < 2; ++e) {
        EventRecord event;
        event.id = job.id + "-e" + std::to_string(e);
        event.source_id = "mail";
        event.source = "Mail";
        event.source_kind = "mail";
        event.title = words(random, vocabulary_words, 6);
        event.body = words(random, vocabulary_words, 60);
        event.priority = "normal";
        event.sensitivity = "normal";
        event.created_at = created;
        if (auto added = insert_event(connection, event); !added) return added;
        job.event_ids.push_back(event.id);
        job.original_text += event.body + "\n\n";
      }
      if (auto written = db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

struct History {
  tovu::bench::SeededDatabase seeded{seed};
  db::Database* database = seeded.database.get();

  // The first page of matches and their number.
  std::int64_t search(const std::string& text) {
    auto found = database->call_blocking([&text](db::Connection& c) -> tovu::Result<std::int64_t> {
      auto filter = db::search::text_filter(c, text, 1);
      if (!filter) return tovu::fail(std::move(filter.error()));
      if (!*filter) return tovu::fail("blank search");
      return page_and_count(c, (*filter)->condition, {(*filter)->candidates, (*filter)->term});
    });
    if (!found) throw std::runtime_error(found.error().message);
    return *found;
  }

  // A filter of one parameter (the old pattern scan).
  std::int64_t filtered(const std::string& condition, const std::string& value) {
    auto found = database->call_blocking([&](db::Connection& c) -> tovu::Result<std::int64_t> {
      return page_and_count(c, condition, {value});
    });
    if (!found) throw std::runtime_error(found.error().message);
    return *found;
  }

  static tovu::Result<std::int64_t> page_and_count(db::Connection& c, const std::string& condition,
                                                   std::initializer_list<std::string_view> values) {
    {
      const std::string where = " FROM jobs WHERE is_deleted=0 AND is_archived=0 AND " + condition;
      auto page = db::Statement::prepare(
          c, "SELECT data" + where + " ORDER BY created_at DESC, id DESC LIMIT 50");
      if (!page) return tovu::fail(std::move(page.error()));
      if (auto bound = page->bind_texts(values); !bound) return tovu::fail(bound.error());
      for (;;) {
        auto row = page->step();
        if (!row) return tovu::fail(std::move(row.error()));
        if (!*row) break;
        auto data = page->text(0);
        benchmark::DoNotOptimize(data);
      }
      auto count = db::Statement::prepare(c, "SELECT COUNT(*)" + where);
      if (!count) return tovu::fail(std::move(count.error()));
      if (auto bound = count->bind_texts(values); !bound) return tovu::fail(bound.error());
      if (auto row = count->step(); !row) return tovu::fail(std::move(row.error()));
      auto matches = count->integer(0);
      if (!matches) return tovu::fail(std::move(matches.error()));
      return *matches;
    }
  }
};

History& history() {
  static History shared;
  return shared;
}

void BM_Search(benchmark::State& state, const char* text) {
  History& data = history();
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = data.search(text);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

// The same short-text scan with SQLite's own lower(), which maps ASCII
// only: what lowering the indexed texts with the full mapping costs.
void BM_AsciiLowerScan(benchmark::State& state, const char* text) {
  History& data = history();
  const std::string condition =
      "jobs.id IN (SELECT job_id FROM jobs_fts WHERE lower(content) LIKE ?1 ESCAPE '\\')";
  const std::string pattern = db::search::like_substring_pattern(text);
  std::int64_t matches = 0;
  for (auto _ : state) {
    matches = data.filtered(condition, pattern);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

// Trigram phrases: a piece of text found in about half of the jobs, a word
// found in 100 of them, and one found nowhere.
// The work runs on the database thread, so wall time is the measure.
BENCHMARK_CAPTURE(BM_Search, trigram_common, "kalo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, trigram_rare, "zeppelin")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, trigram_absent, "zzzqqq")->Unit(benchmark::kMillisecond)->UseRealTime();
// Short texts fall back to the LIKE scan of every indexed text.
BENCHMARK_CAPTURE(BM_Search, fallback_accented_capital, "ÉC")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Search, fallback_cjk, "发票")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AsciiLowerScan, fallback_cjk, "发票")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The events of the jobs that are not deleted, newest first.
void BM_SnapshotEvents(benchmark::State& state) {
  History& data = history();
  std::size_t events = 0;
  for (auto _ : state) {
    auto listed = tovu::runtime::block_on(data.database->snapshot_events());
    if (!listed) throw std::runtime_error(listed.error().message);
    events = listed->size();
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_SnapshotEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
