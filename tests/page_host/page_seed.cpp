// page_seed --data-dir DIR [--jobs N]: writes messages into DIR's database
// before the service starts, as the intake writes them, for the page's
// browser tests and its benchmark: a completed message with 70,000
// characters of original text and no events (three windows of text), one
// with three received messages (three pages of events), and N queued
// messages of the manual source (job-0 .. job-N-1, a minute apart).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"

namespace {

using tovu::Result;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;
namespace db = tovu::storage::db;

constexpr char kSource[] = "local-ui";
constexpr char kSourceName[] = "手动播报";

Job message(std::string id, std::string title, std::int64_t at, std::string status) {
  Job job;
  job.id = std::move(id);
  job.source_id = kSource;
  job.source_name = kSourceName;
  job.kind = "event";
  job.status = std::move(status);
  job.priority = job.sensitivity = "normal";
  job.created_at = job.updated_at = job.ready_at = at;
  job.title = title;
  job.text = title + "。";
  return job;
}

// Window w of the long text starts with "[窗口 w]" and is filled with a
// line that says where it is.
std::string long_text() {
  std::string text;
  for (int window = 1; window <= 3; ++window) {
    const std::string head = "[窗口 " + std::to_string(window) + "]";
    text += head;
    // The first two windows are 32,000 characters each: the head has 6,
    // the filler is ASCII.
    const std::size_t filler = (window < 3 ? 32000 : 6000) - 6;
    for (std::size_t i = 0; i < filler; ++i) text += static_cast<char>('a' + (i % 26));
  }
  return text;
}

Result<void> seed(db::Connection& connection, int jobs) {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return db::transaction(connection, [&]() -> Result<void> {
    Job text = message("seed-long-text", "很长的原文", now - 3'600'000, "completed");
    text.original_text = long_text();
    if (auto written = db::write_job(connection, text); !written) return written;

    Job events = message("seed-many-events", "三条原始消息", now - 3'000'000, "completed");
    for (int e = 1; e <= 3; ++e) {
      EventRecord event;
      event.id = "seed-many-events-e" + std::to_string(e);
      event.source_id = kSource;
      event.source = kSourceName;
      event.source_kind = "local";
      event.title = "原始消息 " + std::to_string(e);
      event.body = "第 " + std::to_string(e) + " 条原始消息的正文";
      event.priority = event.sensitivity = "normal";
      event.created_at = now - 3'000'000 + e;
      auto added = db::execute_bound(connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                                     {event.id, event.source_id, event.created_at, event.to_text()});
      if (!added) return added;
      events.event_ids.push_back(event.id);
      events.original_text += event.body + "\n\n";
    }
    if (auto written = db::write_job(connection, events); !written) return written;

    for (int i = 0; i < jobs; ++i) {
      Job queued = message("job-" + std::to_string(i), "预置消息 " + std::to_string(i), now - 60'000LL * (jobs - i), "queued");
      queued.kind = "speak";
      if (auto written = db::write_job(connection, queued); !written) return written;
    }
    return {};
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dir;
  int jobs = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--data-dir") == 0) dir = argv[i + 1];
    else if (std::strcmp(argv[i], "--jobs") == 0) jobs = std::stoi(argv[i + 1]);
  }
  if (dir.empty() || jobs < 0) {
    std::fputs("usage: page_seed --data-dir DIR [--jobs N]\n", stderr);
    return 2;
  }
  auto opened = db::Database::open_profile(dir);
  if (!opened) {
    std::fprintf(stderr, "page_seed: %s\n", opened.error().message.c_str());
    return 1;
  }
  auto seeded = opened->call_blocking([jobs](db::Connection& connection) { return seed(connection, jobs); });
  if (!seeded) {
    std::fprintf(stderr, "page_seed: %s\n", seeded.error().message.c_str());
    return 1;
  }
  auto exit = opened->worker_exit();
  { auto closing = std::move(*opened); }
  (void)db::await_worker_exit(*exit, std::chrono::seconds(60));
  return 0;
}
