// The pieces of a mailbox's years in a benchmark's store: events and the
// jobs of one event, the analysed and announced mails (a ledger row, its
// event and its notice job), and the CPU time of the calling thread (the
// database thread inside a storage call).
#ifndef TOVU_BENCH_MAIL_HISTORY_H_
#define TOVU_BENCH_MAIL_HISTORY_H_

#include <time.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "seeded_database.h"
#include "storage/db/connection.h"

namespace tovu::bench {

// An event of the source, come at `at`.
inline domain::model::jobs::EventRecord event_of(std::string id, std::string source_id, std::string source,
                                                 std::string kind, std::int64_t at) {
  domain::model::jobs::EventRecord event;
  event.id = std::move(id);
  event.source_id = std::move(source_id);
  event.source = std::move(source);
  event.source_kind = std::move(kind);
  event.priority = event.sensitivity = "normal";
  event.created_at = at;
  return event;
}

// The job of one event, of the event's source, made when the event came.
inline domain::model::jobs::Job job_of(std::string id, std::string kind, std::string status,
                                       const domain::model::jobs::EventRecord& event) {
  domain::model::jobs::Job job;
  job.id = std::move(id);
  job.source_id = event.source_id;
  job.source_name = event.source;
  job.kind = std::move(kind);
  job.status = std::move(status);
  job.priority = job.sensitivity = "normal";
  job.created_at = job.updated_at = job.ready_at = event.created_at;
  job.title = event.title;
  job.event_ids = {event.id};
  return job;
}

// Mails `first` to `first + mails - 1` read and announced, as years of a
// mailbox leave them: a ledger row with its analysis and its notice job
// (of `status`: "completed" for the mails of the past), and its event.
inline Result<void> keep_mails(storage::db::Connection& c, int mails, int first = 0,
                               const std::string& status = "completed") {
  namespace db = storage::db;
  return db::transaction(c, [&]() -> Result<void> {
    for (int i = first; i < first + mails; ++i) {
      const std::string key = "bench-account\nINBOX\n1\n" + std::to_string(i);
      const std::int64_t at = 1'760'000'000'000 + i * 60'000LL;
      auto event = event_of("mail-" + std::to_string(i), "mail", "Mail", "mail", at);
      event.mail_identity = key;
      event.title = "Mail " + std::to_string(i);
      event.body = "A mail read long ago.";
      if (auto put = insert_event(c, event); !put) return put;
      const auto notice = job_of("mail-notice-" + std::to_string(i), "mail_notice", status, event);
      // The row alone: the notices are not searched here.
      if (auto written = db::execute_bound(
              c, "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES(?1,?2,?3,?4,?5,?6)",
              {notice.id, notice.source_id, notice.status, at, at, notice.to_text()});
          !written) {
        return written;
      }
      if (auto ledger = db::execute_bound(
              c,
              "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,synced_at,analysis_state,analysis_json,"
              "notification_job) VALUES(?1,'bench-account','INBOX',1,?2,?3,'done','{}',?4)",
              {key, std::int64_t{i}, at, notice.id});
          !ledger) {
        return ledger;
      }
    }
    return Result<void>{};
  });
}

// The webhook source "flood" that the waiting jobs of the benches come from.
inline Result<void> add_flood_source(storage::db::Connection& c) {
  return storage::db::execute(
      c,
      "INSERT INTO sources(id,data) VALUES('flood','{\"revision\":1,\"id\":\"flood\",\"name\":\"Flood\","
      "\"kind\":\"webhook\",\"enabled\":true,\"sensitivity\":\"normal\",\"summary_enabled\":true,"
      "\"token_hint\":null,\"config\":{},\"created_at\":1770000000000}')");
}

// The CPU time of the calling thread so far, in ms.
inline double thread_cpu_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_MAIL_HISTORY_H_
