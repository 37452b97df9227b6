// Job rows as every listing reads them: 1,000 stored jobs with 100 KB of
// original mail text each (ASCII, Chinese, line breaks and quotes), decoded
// into records and encoded again, beside nlohmann-json's DOM parse of the
// same texts. The `vs_nlohmann` counter of the decode runs is their time
// over the DOM parse's time, measured in the same run (below 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/model/jobs/job.h"

namespace {

using tovu::domain::model::jobs::Job;
using tovu::domain::model::jobs::MailPresentation;

// Builds the stored texts once, then times passes over all of them, so one benchmark iteration is
// 1,000 documents. The decode runs go through time_rounds, which keeps its own clock and hands the
// mean time of a pass to report, where it is divided by the DOM parse's time. Texts and baseline
// are function-local statics shared by the runs, and the texts must exist before the baseline is
// taken.
constexpr std::size_t kJobs = 1000;
constexpr std::size_t kOriginalBytes = 100 * 1024;

// Whole lines are added until the limit is crossed, never cut, so no UTF-8 character is split. A
// line is 137 bytes: for index 0, 3 bytes of prefix and 748 lines give 102,479 bytes.
std::string mail_text(std::size_t index) {
  static const std::string kLine =
      "Dear team, the quarterly report is attached; please reply by Friday. "
      "季度报告已附上，请在周五前回复。\"Thanks\" \\ — Ops\n\t";
  std::string text = "#" + std::to_string(index) + " ";
  while (text.size() < kOriginalBytes) text += kLine;
  return text;
}

const std::vector<std::string>& stored_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    out.reserve(kJobs);
    for (std::size_t i = 0; i < kJobs; ++i) {
      Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail-1";
      job.source_name = "工作邮箱";
      job.kind = "mail_notice";
      job.title = "季度报告";
      job.text = "你有一封来自运营团队的邮件，请在周五前回复季度报告。";
      job.original_text = mail_text(i);
      job.event_ids = {"ev-" + std::to_string(i)};
      job.summary_event_ids = job.event_ids;
      // Reads event_ids[0], so event_ids has to be filled first.
      job.mail_presentations.push_back(
          MailPresentation{job.event_ids[0], "Quarterly report", "Ops", "Please reply by Friday."});
      job.status = "queued";
      job.priority = "normal";
      job.sensitivity = "normal";
      job.created_at = 1'700'000'000'000 + static_cast<std::int64_t>(i);
      job.updated_at = job.created_at;
      job.ready_at = job.created_at;
      job.content.stage = "ready";
      job.content.translation_state = "completed";
      // The insertion below goes in at index 1, just after the opening brace, and ends in a comma,
      // so it relies on the text having at least one member of its own.
      std::string text = job.to_text();
      // A key of a newer version, which the reader must read over.
      text.insert(1, R"("newer":{"notes":["a","b"],"n":[1,2,3]},)");
      out.push_back(std::move(text));
    }
    return out;
  }();
  return texts;
}

// Counts the JSON as stored, so escapes and the added key are included and the sum is larger than
// 1,000 mail texts.
std::size_t total_bytes() {
  std::size_t bytes = 0;
  for (const std::string& text : stored_texts()) bytes += text.size();
  return bytes;
}

// Mean time of one pass out of three, measured at the first call and then reused. Freeing each
// document falls inside the time, as freeing the job does in the decode runs.
double nlohmann_seconds() {
  static const double seconds = [] {
    // The clock starts before stored_texts() is called, so a first call made before the texts
    // exist would count their building too.
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 3; ++round) {
      for (const std::string& text : stored_texts()) {
        auto document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
      }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 3;
  }();
  return seconds;
}

void report(benchmark::State& state, double seconds_per_round) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
  state.counters["vs_nlohmann"] = seconds_per_round / nlohmann_seconds();
}

// Times `round(text)` over every stored text in each iteration; a round that
// fails ends the run.
template <class Round>
void time_rounds(benchmark::State& state, Round round) {
  const auto& texts = stored_texts();
  // Called for its effect: the baseline is measured now, after the texts were built by the line
  // above and before the timed loop.
  nlohmann_seconds();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) {
      // An empty optional means success; a message stops the run before report, so a failed run
      // sets no counters.
      if (auto failed = round(text)) {
        state.SkipWithError(failed->c_str());
        return;
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report(state, seconds / static_cast<double>(state.iterations()));
}

void BM_JobDecode(benchmark::State& state) {
  time_rounds(state, [](const std::string& text) -> std::optional<std::string> {
    auto job = Job::from_text(text);
    // The message is copied into the returned optional, so it outlives `job`.
    if (!job) return job.error().message;
    benchmark::DoNotOptimize(job);
    return std::nullopt;
  });
}

// The ratio sets decoding and encoding together against a parse alone, so a value below 1 means
// both steps took less time than one DOM parse.
void BM_JobDecodeEncode(benchmark::State& state) {
  time_rounds(state, [](const std::string& text) -> std::optional<std::string> {
    auto job = Job::from_text(text);
    if (!job) return job.error().message;
    std::string written = job->to_text();
    benchmark::DoNotOptimize(written);
    return std::nullopt;
  });
}

void BM_NlohmannParse(benchmark::State& state) {
  // Fetched ahead of the loop, which keeps the building of the texts out of the measured time.
  const auto& texts = stored_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto document = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(document);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}

BENCHMARK(BM_JobDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
