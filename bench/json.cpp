// A stored job-sized document (about 100 KB: one long text with Chinese in
// it and some thirty small fields): parsing and writing against nlohmann's
// DOM, and reading it as a record straight from text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"

namespace {

namespace json = tovu::json;
namespace record = tovu::domain::record;

// Measures one document in several ways: parsed to a DOM, written from a DOM, and read or written
// as a record, with nlohmann's parse and dump beside the first two. The struct is a local
// stand-alone record whose JSON form is defined by job_table(). job_text() fills one such record
// and writes it through that table, and each benchmark starts from the resulting text. Both are
// built at first use and kept, so the benchmarks fetch them or prepare their input before the
// loop.
struct Job {
  std::string id;
  std::string kind;
  std::string status;
  std::string original_text;
  std::string title;
  std::string source_id;
  std::string output_language;
  std::string sensitivity;
  std::string delivery_mode;
  std::optional<std::string> wait_reason;
  std::optional<std::string> error;
  std::optional<std::string> replay_of;
  std::vector<std::string> event_ids;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> ready_at;
  std::optional<std::int64_t> expires_at;
  std::optional<std::int64_t> delivered_at;
  std::uint32_t attempts = 0;
  std::uint32_t priority = 0;
  bool handled = false;
  bool archived = false;
  bool deleted = false;
  bool caption_only = false;
  bool private_item = false;
  float speed = 1.0f;
  std::uint64_t revision = 0;
  std::optional<std::string> conversation_id;
  std::optional<std::string> mail_identity;
  std::vector<std::string> tags;
};

// Ties each JSON key to a member by pointer, so the rows need not follow the struct's order. A
// member added to Job is neither read nor written until it has a row here. One key differs from
// its member: `private` is a C++ keyword, hence private_item.
const record::Table<Job>& job_table() {
  static const record::Table<Job> table{"Job", record::Unknown::skip, {
      record::required("id", &Job::id),
      record::required("kind", &Job::kind),
      record::required("status", &Job::status),
      record::required("original_text", &Job::original_text),
      record::defaulted("title", &Job::title),
      record::required("source_id", &Job::source_id),
      record::defaulted("output_language", &Job::output_language),
      record::defaulted("sensitivity", &Job::sensitivity),
      record::defaulted("delivery_mode", &Job::delivery_mode),
      record::optional("wait_reason", &Job::wait_reason),
      record::optional("error", &Job::error),
      record::optional("replay_of", &Job::replay_of),
      record::defaulted("event_ids", &Job::event_ids),
      record::required("created_at", &Job::created_at),
      record::required("updated_at", &Job::updated_at),
      record::optional("ready_at", &Job::ready_at),
      record::optional("expires_at", &Job::expires_at),
      record::optional("delivered_at", &Job::delivered_at).left_out_when_absent(),
      record::defaulted("attempts", &Job::attempts),
      record::defaulted("priority", &Job::priority),
      record::required("handled", &Job::handled),
      record::defaulted("archived", &Job::archived),
      record::defaulted("deleted", &Job::deleted),
      record::defaulted("caption_only", &Job::caption_only),
      record::defaulted("private", &Job::private_item),
      record::defaulted("speed", &Job::speed),
      record::defaulted("revision", &Job::revision),
      record::optional("conversation_id", &Job::conversation_id),
      record::optional("mail_identity", &Job::mail_identity),
      record::defaulted("tags", &Job::tags)}};
  return table;
}

// The one input of all the benchmarks, written by the same table that later reads it, so the
// required keys are present.
const std::string& job_text() {
  static const std::string text = [] {
    Job job;
    job.id = "6f1c2a9e-4b7d-4c1e-9f3a-2d8b7c6e5a41";
    job.kind = "mail_notice";
    job.status = "ready";
    std::string body;
    // A pair of sentences is 75 + 55 = 130 bytes and the size is checked only before a pair, so
    // the body ends at 770 pairs, 100,100 bytes, with no character cut.
    while (body.size() < 100000) {
      body += "The quarterly report is attached; please review the figures before Friday. ";
      body += "季度报告已附上，请在周五前审阅数据。\n";
    }
    job.original_text = body;
    job.title = "Quarterly report 季度报告";
    job.source_id = "mail-work";
    job.output_language = "zh";
    job.sensitivity = "normal";
    job.delivery_mode = "spoken";
    job.event_ids = {"e1", "e2", "e3"};
    job.created_at = 1767225600000;
    job.updated_at = 1767225600123;
    job.ready_at = 1767225601000;
    job.attempts = 1;
    // 1.1 has no exact binary form, so the writer has a real fraction to format beside the whole
    // numbers.
    job.speed = 1.1f;
    job.revision = 7;
    job.conversation_id = "thread-42";
    job.tags = {"work", "report"};
    return record::to_text(job, job_table());
  }();
  return text;
}

// The parsed value is a temporary, so its destruction is timed with the parse, here and in the
// nlohmann run.
void BM_ParseOurs(benchmark::State& state) {
  const std::string& text = job_text();
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOurs);

void BM_ParseNlohmann(benchmark::State& state) {
  const std::string& text = job_text();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNlohmann);

// The document is parsed once outside the loop, and dereferenced on the assumption that job_text()
// parses, so only the writing is timed.
void BM_WriteOurs(benchmark::State& state) {
  const json::Value value = *json::parse(job_text());
  for (auto _ : state) benchmark::DoNotOptimize(json::write_compact(value));
  // The rate is based on the length of the input text, not of what was written. BM_WriteNlohmann
  // uses the same figure, so the two rates compare directly even if their outputs differ in
  // length.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job_text().size()));
}
BENCHMARK(BM_WriteOurs);

void BM_WriteNlohmann(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(job_text());
  // dump() without arguments writes no indentation, which makes it the counterpart of
  // write_compact.
  for (auto _ : state) benchmark::DoNotOptimize(value.dump());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job_text().size()));
}
BENCHMARK(BM_WriteNlohmann);

// Its rate is over the same bytes as the parse runs, so it can be set beside them, though this one
// ends with a filled Job and not a DOM.
void BM_ReadRecordFromText(benchmark::State& state) {
  const std::string& text = job_text();
  for (auto _ : state) benchmark::DoNotOptimize(record::from_text(text, job_table()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecordFromText);

// Repeats the call that produced job_text(), on a record read back from that text. The table is
// already built by then, so its construction is not timed.
void BM_WriteRecordText(benchmark::State& state) {
  const Job job = *record::from_text(job_text(), job_table());
  for (auto _ : state) benchmark::DoNotOptimize(record::to_text(job, job_table()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * job_text().size()));
}
BENCHMARK(BM_WriteRecordText);

}  // namespace
