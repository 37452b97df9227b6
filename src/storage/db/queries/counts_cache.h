// The message-count cache of a database handle: created empty when the
// handle is opened and shared by the handle and its requests; the
// message-count query (counts.h) fills and reuses it on the database thread.
// It keeps the counters themselves (with `pending` and the earliest
// expiry), which are serialized only when answered, and the correction
// they were summed with. The handle's other remembered readings, the quiet
// marks of the workers' storage steps (store_stamp.h) and the sources read
// beside the thread (kept_sources.h), live beside them.
#ifndef TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
#define TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/sync/guarded.h"
#include "domain/model/jobs/source.h"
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

struct CountsCache {
  sync::Guarded<std::optional<CountsEntry>> entry;
  sync::Guarded<std::optional<CountsCorrection>> correction;
  QuietReads quiet;
  sync::Guarded<std::optional<std::vector<domain::model::jobs::Source>>> sources;
};

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_COUNTS_CACHE_H_
