// The history of the control benchmarks: 10,000 jobs with two events each,
// written in one transaction.
#ifndef TOVU_BENCH_JOB_HISTORY_H_
#define TOVU_BENCH_JOB_HISTORY_H_

#include <cstdint>
#include <string>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

namespace tovu::bench {

// Fills a database with a fixed history: each job is built in memory, its events are inserted
// first and their ids gathered in it, and the job row is written last. The whole loop runs inside
// one db::transaction, and the first failed write ends it and becomes its result.
inline constexpr int kHistoryJobs = 10'000;
inline constexpr int kHistoryEventsPerJob = 2;

inline Result<void> seed_job_history(storage::db::Connection& connection) {
  namespace db = storage::db;
  constexpr std::int64_t kStart = 1'760'000'000'000;
  return db::transaction(connection, [&]() -> Result<void> {
    for (int i = 0; i < kHistoryJobs; ++i) {
      domain::model::jobs::Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "mail";
      job.source_name = "Mail";
      job.kind = "event";
      // Every fourth job waits: of 10,000, 2,500 are queued and 7,500 completed.
      job.status = i % 4 == 0 ? "queued" : "completed";
      job.priority = job.sensitivity = "normal";
      // One job a minute. The product is computed as int: 9,999 * 60,000 = 599,940,000 fits, but
      // an i above 35,791 would overflow, so a much longer history needs a wider type here.
      job.created_at = job.updated_at = job.ready_at = kStart + i * 60'000;
      job.title = "Message " + std::to_string(i) + " about the quarterly report";
      job.text = "A summary of message " + std::to_string(i) + " that is spoken to the user in full.";
      for (int e = 0; e < kHistoryEventsPerJob; ++e) {
        domain::model::jobs::EventRecord event;
        event.id = "event-" + std::to_string(i) + "-" + std::to_string(e);
        event.source_id = "mail";
        event.source = "Mail";
        event.source_kind = "mail";
        event.title = job.title;
        event.body = std::string(400, 'b');
        event.priority = event.sensitivity = "normal";
        event.created_at = job.created_at + e;
        if (auto added = db::execute_bound(
                connection, "INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
                {event.id, event.source_id, event.created_at, event.to_text()});
            !added) {
          return added;
        }
        // Added before write_job below, so that the stored row already names both events.
        job.event_ids.push_back(event.id);
      }
      if (auto written = db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_JOB_HISTORY_H_
