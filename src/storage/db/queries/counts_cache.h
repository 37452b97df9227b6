// The message-count cache of a database handle: created empty when the
// handle is opened and shared by the handle and its requests; the
// message-count query (counts.h) fills and reuses it on the database thread.
// It keeps the counters themselves (with `pending` and the earliest
// expiry), which are serialized only when answered, the correction they
// were summed with, and the correction being made anew. The handle's other
// remembered readings, the quiet marks of the workers' storage steps
// (store_stamp.h) and the sources read beside the thread (kept_sources.h),
// live beside them.
#ifndef TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
#define TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/sync/guarded.h"
#include "domain/model/jobs/source.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/queries/counts.h"
#include "storage/db/queries/visibility.h"
#include "storage/db/store_stamp.h"

namespace tovu::storage::db::queries {

struct CountsEntry {
  std::int64_t total_changes = 0;  // the connection's change count when counted
  std::int64_t data_version = 0;   // PRAGMA data_version when counted
  MessageCounts counts;
};

// What a count adds to the kept states (job_count_states): the messages
// the states do not count as they are shown (their fields have other
// types, or the projection changes them), each as the states count it
// (none: not at all) and as it is shown (none: hidden), as of the log
// entry `seq`, and the projection that made it.
struct CountsCorrection {
  struct Job {
    std::optional<CountedJob> kept;
    std::optional<CountedJob> shown;
  };
  std::shared_ptr<const Visibility> projection;
  std::int64_t seq = 0;
  std::unordered_map<std::string, Job> jobs;
};

// A correction being made anew in steps (see counts.cpp), each one storage
// call of a few milliseconds, so that other calls run between them: the
// projection and the log entry `seq` it is made as of, where its walk over
// the jobs the projection may change stands, the jobs read but not settled
// yet, those settled, and the correction so far. Once walked, it is caught
// up from the log since `seq` and becomes the correction.
struct CountsBuild {
  enum class Stage {
    changed,  // the jobs of projection->changed_piece
    rows,     // the rows of job_count_fields after `rows_after`: the untyped
              // ones, or every one without changed_piece
    walked,
  };
  std::shared_ptr<const Visibility> projection;
  std::int64_t seq = 0;
  Stage stage = Stage::changed;
  mail_visibility::ChangedCursor changed;
  std::optional<std::string> rows_after;
  std::deque<std::string> waiting;  // in the order read
  std::unordered_set<std::string> settled;
  CountsCorrection correction;
};

// The build under way, if any, and how many builds in a row could not be
// caught up (the log named all jobs, or was trimmed past their `seq`).
struct CountsBuilds {
  std::optional<CountsBuild> build;
  int failed = 0;
  bool warned = false;  // the correction was made in one call for want of a build
};

struct CountsCache {
  sync::Guarded<std::optional<CountsEntry>> entry;
  sync::Guarded<std::optional<CountsCorrection>> correction;
  sync::Guarded<CountsBuilds> builds;
  // How long a step of a build settles jobs, checked between jobs (0: one
  // job a step).
  std::atomic<std::int64_t> step_budget_us{10'000};
  QuietReads quiet;
  sync::Guarded<std::optional<std::vector<domain::model::jobs::Source>>> sources;
};

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
