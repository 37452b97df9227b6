/*
 * Records the playback runs of jobs and manages their replays. A run belongs to an owner job
 * (job_id) and is carried out by an executor job (executor_id); a replay is a job row of its own
 * that points back through replay_of. replay_job opens or reuses such a row, finish_playback_run
 * moves its position through the speech parts and stamps finished_at at the end, and finish sets
 * completed_at and hands a spoken replay's speech and audio to the replayed job. counts reads
 * completed runs; history adds their recent times, the baseline flag and the live replay's state.
 */
#include "storage/db/playback.h"

#include <optional>
#include <utility>

#include "base/context/context.h"
#include "base/text/unicode.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/notification_policy.h"
#include "storage/db/operations.h"
#include "storage/db/rows.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::playback {

using domain::model::jobs::Job;
using domain::model::jobs::PlaybackHistory;
namespace job_status = domain::model::jobs::job_status;

namespace {

// A replay's replayed job is current when it can still be loaded and shown
// and says the same thing in the same language; any failure on the way
// counts as not current.
bool replayed_job_current(Connection& connection, const Job& replay) {
  // replay_of is dereferenced without a test, so a caller must know that the job is a replay:
  // finish and load_playback_job both check it first.
  auto original = job_from(connection, *replay.replay_of);
  if (!original) return false;
  auto projected = mail_visibility::project(connection, std::move(*original));
  if (!projected || !*projected) return false;
  const Job& shown = **projected;
  return !shown.deleted && shown.text == replay.text &&
         shown.output_language == replay.output_language;
}

// heard and captions together make up the completed runs. latest stays empty when no run was
// heard, even if captions were shown.
struct RunStats {
  std::int64_t heard = 0;
  std::optional<std::int64_t> latest;  // of the heard runs
  std::int64_t captions = 0;
};

// The completed runs of an owner with whether each was shown as captions
// only, which its executing job's delivery tells (a run whose executor is
// gone counts as heard).
constexpr std::string_view kCompletedRuns =
    "SELECT r.completed_at AS completed_at,COALESCE(json_extract(j.data,'$.delivery_mode')="
    "'subtitle_only',0) AS caption FROM playback_runs r LEFT JOIN jobs j ON j.id=r.executor_id "
    "WHERE r.job_id=?1 AND r.completed_at IS NOT NULL";

// Row reader: the number of heard runs, the latest of their completions and
// the number of runs shown as captions.
// Through the connection's statement cache: a list page reads it for each
// of its rows.
Result<RunStats> query_run_stats(Connection& connection, std::string_view owner_id) {
  // Completions at 100 (heard), 200 (caption) and 300 (heard) give heard 2, latest 300 and
  // captions 1. The CASE leaves caption rows NULL, which MAX skips, so a later caption does not
  // move latest.
  auto cached = connection.cached(
      "SELECT COALESCE(SUM(caption=0),0),MAX(CASE WHEN caption=0 THEN completed_at END),"
      "COALESCE(SUM(caption),0) FROM (" + std::string(kCompletedRuns) + ")");
  if (!cached) return fail(std::move(cached.error()));
  Statement& statement = **cached;
  if (auto bound = statement.bind_texts({owner_id}); !bound) return fail(std::move(bound.error()));
  auto row = statement.step();
  if (!row) return fail(std::move(row.error()));
  // An aggregate without GROUP BY yields one row even for an owner without runs, where COALESCE
  // turns the empty sums into 0. A missing row is therefore an error and not a zero count.
  if (!*row) return fail(std::string(kNoRows));
  auto heard = statement.integer(0);
  if (!heard) return fail(std::move(heard.error()));
  auto latest = statement.optional_integer(1);
  if (!latest) return fail(std::move(latest.error()));
  auto captions = statement.integer(2);
  if (!captions) return fail(std::move(captions.error()));
  return RunStats{*heard, *latest, *captions};
}

// Row reader: the baseline's flag; no row is false.
Result<bool> query_earlier_unknown(Connection& connection, std::string_view owner_id) {
  auto flag = query_bool(
      connection, "SELECT earlier_unknown FROM playback_baselines WHERE job_id=?1", {owner_id});
  if (!flag) return fail(std::move(flag.error()));
  return flag->value_or(false);
}

// Only heard runs, newest first and at most 20. The list can be shorter than the total: 25 heard
// runs give a count of 25 but 20 times.
Result<std::vector<std::int64_t>> query_completed_times(Connection& connection,
                                                        std::string_view owner_id) {
  auto statement = Statement::prepare(
      connection, "SELECT completed_at FROM (" + std::string(kCompletedRuns) +
                      ") WHERE caption=0 ORDER BY completed_at DESC LIMIT 20");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({owner_id}); !bound) return fail(std::move(bound.error()));
  std::vector<std::int64_t> times;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return times;
    auto time = statement->integer(0);
    if (!time) return fail(std::move(time.error()));
    times.push_back(*time);
  }
}

// Row reader of the live replay: the status of the executor of the newest
// open run that is a live replay, and its error or else its wait reason.
Result<void> query_live_replay(Connection& connection, std::string_view owner_id,
                               PlaybackHistory& history) {
  // The inner join drops runs whose executor row is gone, and the replay_of test drops executors
  // that are not replays. Every status but completed passes, so a cancelled replay that is not
  // marked deleted is still reported.
  auto statement = Statement::prepare(
      connection,
      "SELECT "
      "j.status,COALESCE(json_extract(j.data,'$.error'),json_extract(j.data,'$.wait_reason')) "
      "FROM playback_runs r JOIN jobs j ON j.id=r.executor_id WHERE r.job_id=?1 AND r.completed_at "
      "IS NULL AND j.status <> 'completed' AND COALESCE(json_extract(j.data,'$.deleted'),0)=0 AND "
      "json_extract(j.data,'$.replay_of') IS NOT NULL ORDER BY r.requested_at DESC LIMIT 1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({owner_id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  // Without a live replay the two active fields keep what the caller passed in; history passes a
  // fresh object, so they stay at their defaults.
  if (!*row) return {};
  auto state = statement->text(0);
  if (!state) return fail(std::move(state.error()));
  auto detail = statement->optional_text(1);
  if (!detail) return fail(std::move(detail.error()));
  history.active_state = std::move(*state);
  history.active_error = std::move(*detail);
  return {};
}

}  // namespace

// job_id cascades from the owner where SQLite enforces foreign keys, but executor_id references
// nothing: a run can outlive its executor, which is why kCompletedRuns uses a LEFT JOIN.
// make_replay inserts by position, so the order and number of the columns in playback_runs must
// match its VALUES list.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS playback_runs(run_id TEXT PRIMARY KEY,job_id TEXT NOT NULL "
      "REFERENCES jobs(id) ON DELETE CASCADE,executor_id TEXT NOT NULL,text_key TEXT NOT "
      "NULL,requested_at INTEGER NOT NULL,completed_at INTEGER,finished_at INTEGER);CREATE INDEX "
      "IF NOT EXISTS playback_runs_owner ON playback_runs(job_id,completed_at);CREATE TABLE IF NOT "
      "EXISTS playback_baselines(job_id TEXT PRIMARY KEY REFERENCES jobs(id) ON DELETE "
      "CASCADE,earlier_unknown INTEGER NOT NULL);");
}

// Caption runs count here too, unlike in the heard total. Only whether a row came back matters,
// not the text selected.
Result<bool> has_completed_run(Connection& connection, std::string_view job_id) {
  auto run = query_text_cached(
      connection, "SELECT '' FROM playback_runs WHERE job_id=?1 AND completed_at IS NOT NULL LIMIT 1", {job_id});
  if (!run) return fail(std::move(run.error()));
  return run->has_value();
}

// The SQL must select job data that parse_job can read and take exactly one parameter, to which
// the argument is bound.
Result<std::vector<Job>> list_json_args(Connection& connection, std::string_view sql,
                                        std::string_view argument) {
  auto statement = Statement::prepare(connection, sql);
  if (!statement) return fail(std::move(statement.error()));
  if (auto one = statement->expect_parameters(1); !one) return fail(std::move(one.error()));
  if (auto bound = statement->bind_text(1, argument); !bound) return fail(std::move(bound.error()));
  return decoded_rows(*statement, parse_job);
}

// Replays that are not final yet become cancelled, while final ones keep their status; both are
// written. The audio delete covers the job and all its replays, finished ones included. These are
// several separate writes, so the caller's transaction has to hold them together.
Result<void> cancel_for_deleted(Connection& connection, std::string_view job_id) {
  auto replays = list_json_args(
      connection, "SELECT data FROM jobs WHERE json_extract(data,'$.replay_of')=?1", job_id);
  if (!replays) return fail(std::move(replays.error()));
  for (Job& replay : *replays) {
    if (!domain::spoken::is_final_state(replay.status)) {
      replay.status = std::string(job_status::cancelled);
    }
    if (auto written = write_job(connection, replay); !written) return written;
  }
  return execute(connection,
                 "DELETE FROM speech_audio WHERE job_id=?1 OR job_id IN (SELECT id FROM jobs WHERE "
                 "json_extract(data,'$.replay_of')=?1)",
                 {job_id});
}

// Returns false, before anything is written, when a replay no longer matches its job; the run then
// stays open and is not counted. Otherwise it closes the run and, for a spoken replay, passes
// speech and audio on to the replayed job.
Result<bool> finish(Connection& connection, const Job& job) {
  const bool replay = job.replay_of.has_value();
  if (replay && !replayed_job_current(connection, job)) return false;
  // The test for a NULL completed_at makes a repeated call keep the first time. With finished_at
  // 5000 and a call at 5200 the run completes at 5000; without finished_at it completes at 5200.
  // The executor must match too, so a job cannot close a run that another one carries out.
  if (!job.playback_run_id.empty()) {
    // A run completes when its last part ended, when that is known; a
    // caption's run when the caption ends.
    if (auto completed =
            execute(connection,
                    "UPDATE playback_runs SET completed_at=COALESCE(finished_at,?1) "
                    "WHERE run_id=?2 AND executor_id=?3 AND completed_at IS NULL",
                    {std::to_string(domain::model::now_ms()), job.playback_run_id, job.id});
        !completed) {
      return fail(std::move(completed.error()));
    }
  }
  // A caption spoke nothing: the replayed job keeps its own speech and audio.
  if (!replay || job.delivery_mode == "subtitle_only") return true;
  auto original = job_from(connection, *job.replay_of);
  if (!original) return fail(std::move(original.error()));
  // The replayed job counts as fully spoken with the replay's plan.
  original->speech = job.speech;
  // One past the last index: with 4 parts next becomes 4, which finish_playback_run reads as done.
  original->speech.next = original->speech.parts.size();
  if (auto written = write_job(connection, *original); !written) {
    return fail(std::move(written.error()));
  }
  // OR IGNORE skips a row that clashes with one the replayed job already holds, so its existing
  // audio stays.
  if (auto moved = execute(connection,
                           "INSERT OR IGNORE INTO speech_audio(job_id,part_key,audio) SELECT "
                           "?1,part_key,audio FROM speech_audio WHERE job_id=?2",
                           {original->id, job.id});
      !moved) {
    return fail(std::move(moved.error()));
  }
  // Only after the copy, which reads these very rows; the other order would lose the audio.
  if (auto dropped = execute(connection, "DELETE FROM speech_audio WHERE job_id=?1", {job.id});
      !dropped) {
    return fail(std::move(dropped.error()));
  }
  return true;
}

// Fills just the three totals and leaves the other fields at their defaults. The sums cannot be
// negative, so the casts to unsigned do not wrap.
Result<PlaybackHistory> counts(Connection& connection, std::string_view owner_id) {
  auto stats = query_run_stats(connection, owner_id);
  if (!stats) return fail(std::move(stats.error()));
  PlaybackHistory history;
  history.successes = static_cast<std::uint64_t>(stats->heard);
  history.last_success = stats->latest;
  history.captions = static_cast<std::uint64_t>(stats->captions);
  return history;
}

// Starts from counts and adds the rest with three more queries. The first one that fails ends the
// call with its error, so no partly filled history is returned.
Result<PlaybackHistory> history(Connection& connection, std::string_view owner_id) {
  auto counted = counts(connection, owner_id);
  if (!counted) return fail(std::move(counted.error()));
  PlaybackHistory history = std::move(*counted);
  auto earlier = query_earlier_unknown(connection, owner_id);
  if (!earlier) return fail(std::move(earlier.error()));
  history.earlier_unknown = *earlier;
  auto times = query_completed_times(connection, owner_id);
  if (!times) return fail(std::move(times.error()));
  history.completed_times = std::move(*times);
  if (auto live = query_live_replay(connection, owner_id, history); !live) {
    return fail(std::move(live.error()));
  }
  return history;
}

// An open run, an unknown run and a run of another executor all match no row here, so the caller
// cannot tell them apart.
Result<std::optional<std::int64_t>> run_completed_at(Connection& connection,
                                                     std::string_view run_id,
                                                     std::string_view executor_id) {
  return query_nullable_integer(
      connection,
      "SELECT completed_at FROM playback_runs WHERE run_id=?1 AND executor_id=?2 AND completed_at "
      "IS NOT NULL",
      {run_id, executor_id});
}

// For runs opened by make_replay the key is token_hash of the text at that moment, so it does not
// follow later changes of the job's text. An unknown run is the error kNoRows.
Result<std::string> query_text_key(Connection& connection, std::string_view run_id) {
  auto key = query_text(connection, "SELECT text_key FROM playback_runs WHERE run_id=?1", {run_id});
  if (!key) return fail(std::move(key.error()));
  if (!*key) return fail(std::string(kNoRows));
  return std::move(**key);
}

}  // namespace tovu::storage::db::playback

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;

// The two refusals of replay_in: this one for a job that is deleted, is itself a replay or has
// blank text, the next one when the notification policy does not allow the job.
constexpr std::string_view kNotReplayable = "原记录不可重播";
constexpr std::string_view kSenderOnlyReplay = "此应用仅播报发件人，旧正文播报不可重播";

// Brings a live replay that still says what its job says back into line.
Result<Job> reuse_replay(Connection& connection, Job replay, std::int64_t now,
                         const std::optional<std::string>& operation) {
  // The same values make_replay sets, so a reused replay and a new one carry the same content
  // state.
  replay.content.reading = {};
  replay.content.translation_state =
      std::string(domain::model::jobs::translation_state::not_needed);
  const std::string was = replay.status;
  // A replay that is paused, playing or being synthesized keeps its status and position, so asking
  // again does not restart it. Any other status goes back to queued, with the old error cleared
  // and the replay ready at once.
  if (was != job_status::paused && was != job_status::playing && was != job_status::synthesizing) {
    replay.status = std::string(job_status::queued);
    replay.error.reset();
    replay.ready_at = now;
    // A replay stopped with parts left resumes there: with next 1 of 3 it goes on at part 1. With
    // next 3 of 3 nothing would be left to speak, so it starts again at 0. finished_at must then
    // be cleared, because finish_playback_run keeps a time that is already set.
    const bool stopped_at_end = (was == job_status::skipped || was == job_status::cancelled) &&
                                replay.speech.next >= replay.speech.parts.size();
    if (stopped_at_end) {
      replay.speech.next = 0;
      if (auto reopened =
              execute(connection, "UPDATE playback_runs SET finished_at=NULL WHERE run_id=?1",
                      {replay.playback_run_id});
          !reopened) {
        return fail(std::move(reopened.error()));
      }
    }
  }
  if (auto written = write_job(connection, replay); !written)
    return fail(std::move(written.error()));
  // The relation is "result" because this request found the job and its run already there;
  // make_replay links its new rows as "created".
  if (auto linked = operations::link(connection, operation, "job", replay.id, "result"); !linked) {
    return fail(std::move(linked.error()));
  }
  if (auto linked =
          operations::link(connection, operation, "playback_run", replay.playback_run_id, "result");
      !linked) {
    return fail(std::move(linked.error()));
  }
  return replay;
}

// A new replay of `original` with its first run.
Result<Job> make_replay(Connection& connection, const Job& original, std::int64_t now,
                        const std::optional<std::string>& operation) {
  // Both ids are made before the first write, so a failure here leaves nothing behind.
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  auto run_id = uuid::generate_v4_hyphenated();
  if (!run_id) return fail(std::move(run_id.error()));
  // Starts as a full copy, so text and output language agree with the original, as
  // replayed_job_current demands. Every field not reset below is carried over; a field added to
  // Job that describes one playback needs its own reset here.
  Job replay = original;
  replay.delivery_mode.reset();
  replay.delivered_at.reset();
  replay.id = std::move(*id);
  replay.replay_of = original.id;
  replay.playback_run_id = std::move(*run_id);
  replay.playback_history = {};
  replay.source_id = "local-ui";
  replay.kind = "speak";
  replay.content.reading = {};
  replay.content.translation_state =
      std::string(domain::model::jobs::translation_state::not_needed);
  replay.archived = false;
  replay.deleted = false;
  replay.handled = false;
  replay.status = std::string(job_status::queued);
  replay.error.reset();
  replay.wait_reason.reset();
  replay.created_at = now;
  replay.updated_at = now;
  replay.ready_at = now;
  replay.expires_at.reset();
  // A fresh speech state, not the original's: with the original's scope key
  // the planning step would keep the original's finished plan, and the
  // replay would speak nothing.
  replay.speech = {};
  if (auto written = write_job(connection, replay); !written)
    return fail(std::move(written.error()));
  // The original is the owner and the replay the executor, so the run counts in the original's
  // history. The two NULLs, completed_at and finished_at, mark it as open. The time is passed as
  // text, and the column's INTEGER affinity stores it as a number.
  if (auto opened =
          execute(connection, "INSERT INTO playback_runs VALUES(?1,?2,?3,?4,?5,NULL,NULL)",
                  {replay.playback_run_id, original.id, replay.id, token_hash(replay.text),
                   std::to_string(now)});
      !opened) {
    return fail(std::move(opened.error()));
  }
  if (auto linked = operations::link(connection, operation, "job", replay.id, "created"); !linked) {
    return fail(std::move(linked.error()));
  }
  if (auto linked = operations::link(connection, operation, "playback_run", replay.playback_run_id,
                                     "created");
      !linked) {
    return fail(std::move(linked.error()));
  }
  return replay;
}

// All refusals come before the first write. Since a replay cannot be replayed itself, replays made
// here do not form chains: replay_of names a job that was no replay when the request came.
Result<Job> replay_in(Connection& connection, std::string_view job_id,
                      const std::optional<std::string>& operation) {
  auto original = job_from(connection, job_id);
  if (!original) return fail(std::move(original.error()));
  if (original->deleted || original->replay_of || text::trim(original->text).empty()) {
    return fail(std::string(kNotReplayable));
  }
  auto allowed = notification_policy::allowed(connection, *original);
  if (!allowed) return fail(std::move(allowed.error()));
  if (!*allowed) return fail(std::string(kSenderOnlyReplay));
  // Live means not completed and not deleted, so a skipped or cancelled replay is found as well
  // and reused while it still fits. Repeated requests thus do not pile up replay rows.
  auto live = playback::list_json_args(
      connection,
      "SELECT data FROM jobs WHERE json_extract(data,'$.replay_of')=?1 AND status<>'completed' AND "
      "COALESCE(json_extract(data,'$.deleted'),0)=0 ORDER BY created_at DESC LIMIT 1",
      job_id);
  if (!live) return fail(std::move(live.error()));
  const std::int64_t now = domain::model::now_ms();
  if (!live->empty()) {
    Job& replay = live->front();
    if (replay.text == original->text && replay.output_language == original->output_language) {
      return reuse_replay(connection, std::move(replay), now, operation);
    }
    // Superseded: it says what the job no longer says.
    replay.status = std::string(job_status::cancelled);
    // The deleted mark takes the old replay out of this lookup and out of query_live_replay. Its
    // run is left without a completion, so it adds nothing to the counts.
    replay.deleted = true;
    if (auto written = write_job(connection, replay); !written) {
      return fail(std::move(written.error()));
    }
  }
  return make_replay(connection, *original, now, operation);
}

}  // namespace

boost::asio::awaitable<Result<Job>> Database::replay_job(std::string job_id) const {
  // The operation id is read while the closure is built, in the calling coroutine, and not when
  // the work runs. One transaction spans the whole of replay_in, so retiring an old replay,
  // writing the new one, opening its run and linking both take effect together or not at all.
  auto work = [job_id = std::move(job_id),
               operation = context::operation_id()](Connection& connection) {
    return transaction(connection, [&] { return replay_in(connection, job_id, operation); });
  };
  co_return co_await call(std::move(work));
}

// An ordinary job is accepted without any query. A replay gets the same check as in finish,
// against the replayed job as stored now, while the replay's own fields are those the caller
// passed.
boost::asio::awaitable<Result<bool>> Database::load_playback_job(Job job) const {
  auto work = [job = std::move(job)](Connection& connection) -> Result<bool> {
    if (!job.replay_of) return true;
    return playback::replayed_job_current(connection, job);
  };
  co_return co_await call(std::move(work));
}

// Takes the report that playback of part `index` ended and returns whether the plan is now at its
// end. False also answers a report that was ignored, so it does not prove that the position moved.
boost::asio::awaitable<Result<bool>> Database::finish_playback_run(std::string job_id,
                                                                   std::string speech_key,
                                                                   std::uint64_t index,
                                                                   bool partial) const {
  auto work = [job_id = std::move(job_id), speech_key = std::move(speech_key), index,
               partial](Connection& connection) -> Result<bool> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    // A repeat of the latest report is let through: with next 3, index 2 passes and index 1 is
    // refused. Testing next > index first keeps the unsigned subtraction from wrapping, as 1 - 3
    // would.
    auto& speech = job->speech;
    // A report of an older plan, or of a position already left behind.
    if (speech.key != speech_key || (speech.next > index && speech.next - index > 1)) return false;
    if (speech.next == index) {
      // A welcome part is passed even by a partial report, whereas any other part needs a full one
      // and otherwise keeps its position. The bound is tested first because next may equal the
      // number of parts.
      const bool welcome = speech.next < speech.parts.size() && speech.parts[speech.next].welcome;
      if (!partial || welcome) {
        ++speech.next;
      } else {
        if (auto written = write_job(connection, *job); !written)
          return fail(std::move(written.error()));
        return speech.next >= speech.parts.size();
      }
    }
    // With 3 parts and next 2, a full report of index 2 makes next 3 and the plan is done. The
    // same report again finds next 3, moves nothing and still returns true.
    const bool done = speech.next >= speech.parts.size();
    // A partial report does not stamp finished_at, even when passing a welcome part brought the
    // plan to its end.
    if (!done || partial) {
      if (auto written = write_job(connection, *job); !written)
        return fail(std::move(written.error()));
      return done;
    }
    // COALESCE keeps the first finish time when the last part is reported again. finish later uses
    // this time as the completion time, so a delay between the two calls does not shift it.
    if (!job->playback_run_id.empty()) {
      if (auto finished =
              execute(connection,
                      "UPDATE playback_runs SET finished_at=COALESCE(finished_at,?1) "
                      "WHERE run_id=?2 AND executor_id=?3",
                      {std::to_string(domain::model::now_ms()), job->playback_run_id, job->id});
          !finished) {
        return fail(std::move(finished.error()));
      }
    }
    if (auto written = write_job(connection, *job); !written)
      return fail(std::move(written.error()));
    return true;
  };
  co_return co_await call(std::move(work));
}

// Gives the id of the job that job_id replays, or none when it is not a replay. A job that cannot
// be loaded is an error, which keeps it apart from that empty answer.
boost::asio::awaitable<Result<std::optional<std::string>>> Database::current_playback_job(
    std::string job_id) const {
  auto work =
      [job_id = std::move(job_id)](Connection& connection) -> Result<std::optional<std::string>> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    return std::move(job->replay_of);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
