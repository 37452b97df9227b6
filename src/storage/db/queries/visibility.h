// The mail-visibility projection as the message queries reach it: one
// process-wide set of the functions of storage::db::mail_visibility
// (project, keep_event, mixed_unknown, project with the reach read once
// for a pass over many jobs, and the jobs a count made anew reads, whole
// or in pieces). It holds those functions unless a test installs a
// projection of its own, for example one that hides chosen jobs.
#ifndef TOVU_STORAGE_DB_QUERIES_VISIBILITY_H_
#define TOVU_STORAGE_DB_QUERIES_VISIBILITY_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/mail_visibility.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::queries {

struct Visibility {
  using Job = domain::model::jobs::Job;
  using EventRecord = domain::model::jobs::EventRecord;
  using Projection = std::function<Result<std::optional<Job>>(Connection&, const Job&)>;
  // The job as the user may see it, or none when it is hidden.
  Projection project;
  // For a pass over many jobs in one storage call: a projection that
  // answers as `project` does, having read once what each job's projection
  // would look up. Unset (a set of a test's own): `project` for each job.
  std::function<Result<Projection>(Connection&)> project_many;
  // For a count of many jobs: project_many's projection with the ids of the
  // jobs it may change otherwise than every projection does (a job stopped
  // past its expiry expires); each other job is as stored but for that.
  // Unset: every job is projected.
  struct Reached {
    Projection project;
    std::unordered_set<std::string> changed;
  };
  std::function<Result<Reached>(Connection&)> project_reached;
  // Beside project_reached, for a count made anew in steps: its `changed`
  // a piece at a time (mail_visibility::changed_jobs_piece), each job then
  // projected with `project`. Read only while project_reached is set.
  using ChangedPiece =
      std::function<Result<std::vector<std::string>>(Connection&, mail_visibility::ChangedCursor&)>;
  ChangedPiece changed_piece;
  std::function<Result<bool>(Connection&, const EventRecord&)> keep_event;
  std::function<Result<bool>(Connection&, const EventRecord&)> mixed_unknown;
};

// The mail_visibility functions.
Visibility mail_visibility_functions();

// The installed set; read once per storage call.
std::shared_ptr<const Visibility> visibility();
// Installs `set` for every later call; nullptr goes back to the
// mail_visibility functions.
void set_visibility(std::shared_ptr<const Visibility> set);

}  // namespace tovu::storage::db::queries

#endif  // TOVU_STORAGE_DB_QUERIES_VISIBILITY_H_
