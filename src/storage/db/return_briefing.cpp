// Building the return briefings from the held backlog (declared in
// briefing_delivery.h).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/query/cursor.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/notification_batches.h"
#include "storage/db/notification_policy.h"
#include "storage/db/return_timeline.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/sources.h"

namespace tovu::storage::db::briefings {

namespace {

using domain::model::jobs::Job;

constexpr std::size_t kMaxUnits = 50;
constexpr std::string_view kBadBatchSize = "原消息批次大小无效，无法生成简报；原文已保留";
constexpr std::string_view kBriefingWait = "等待整理积累的消息";
constexpr std::string_view kMemberWait = "已纳入返回简报";
constexpr std::string_view kBadHead = "积压任务的索引行无法读取";

struct Group {
  std::vector<Job> jobs;
  std::size_t units = 0;
};

// The reach of the mail projection for a job: in a build in one call the
// whole reach, read at the first job that needs it (the briefing's own
// writes keep every job's events, so it holds for the whole storage call);
// in a window only that of the job's events, so that a window's cost does
// not grow with the mail history.
class Reaches {
 public:
  explicit Reaches(bool whole) : whole_(whole) {}

  Result<const mail_visibility::Reach*> of(Connection& connection, const Job& job) {
    if (reach_ && whole_) return &*reach_;
    auto read = whole_ ? mail_visibility::reach(connection) : mail_visibility::reach_of(connection, job.event_ids);
    if (!read) return fail(std::move(read.error()));
    reach_ = std::move(*read);
    return &*reach_;
  }

 private:
  bool whole_;
  std::optional<mail_visibility::Reach> reach_;
};

// Whether each source summarises, asked once per source.
class SourceAnswers {
 public:
  Result<bool> summarizes(Connection& connection, const std::string& source_id) {
    if (auto known = answers_.find(source_id); known != answers_.end()) return known->second;
    auto answer = source_summarizes(connection, source_id);
    if (answer) answers_.emplace(source_id, *answer);
    return answer;
  }

 private:
  std::map<std::string, bool> answers_;
};

// Whether the job goes into a briefing; a job that leaves the backlog
// (expired, or a batch of a size no briefing takes) is written here.
Result<bool> takes_part(Connection& connection, Job& job, bool timeline, std::int64_t now, SourceAnswers& sources,
                        Reaches& reaches) {
  const bool expired = job.expires_at && *job.expires_at <= now;
  auto summarizes = sources.summarizes(connection, job.source_id);
  if (!summarizes) return fail(std::move(summarizes.error()));
  if (!timeline) {
    if (job.summary_retry.attempts != 0 || job.summary_retry.failure_kind) return false;
    // Left out either way, unless it is to be marked expired first.
    if (!*summarizes && !expired) return false;
    auto inputs = query_text_cached(connection, "SELECT '' FROM mail_summary_inputs WHERE job_id=?1 LIMIT 1", {job.id});
    if (!inputs) return fail(std::move(inputs.error()));
    if (inputs->has_value()) return false;
  }
  auto reached = reaches.of(connection, job);
  if (!reached) return fail(std::move(reached.error()));
  auto visible = mail_visibility::project(connection, job, **reached);
  if (!visible) return fail(std::move(visible.error()));
  if (!*visible) return false;
  if (expired) {
    job.status = "expired";
    job.wait_reason.reset();
    if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
    return false;
  }
  if (timeline) {
    auto eligible = return_timeline::eligible(connection, job);
    if (!eligible) return fail(std::move(eligible.error()));
    if (!*eligible) return false;
  } else if (!*summarizes) {
    return false;
  }
  if (job.event_ids.empty() || job.event_ids.size() > kMaxUnits) {
    job.status = "failed";
    job.error = std::string(kBadBatchSize);
    if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
    return false;
  }
  return true;
}

// The briefing of the members, the `index`th of the build, as it is
// written: its indexed fields are those of the members.
Result<Job> briefing_of(Connection& connection, const std::vector<Job>& members, std::size_t index, bool timeline,
                        std::int64_t now) {
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  Job briefing;
  briefing.id = std::move(*id);
  briefing.source_id = "local-ui";
  briefing.source_name = "TOVU";
  briefing.kind = "briefing";
  briefing.status = "pending_summary";
  briefing.wait_reason = std::string(kBriefingWait);
  briefing.priority = "normal";
  briefing.sensitivity = "normal";
  for (const Job& member : members) {
    if (!briefing.original_text.empty()) briefing.original_text += "\n\n";
    briefing.original_text += member.source_name + "：" + member.original_text;
    briefing.event_ids.insert(briefing.event_ids.end(), member.event_ids.begin(), member.event_ids.end());
    if (member.priority == "urgent") briefing.priority = "urgent";
  }
  briefing.title = "返回简报 · " + std::to_string(briefing.event_ids.size()) + " 条消息";
  briefing.created_at = now + static_cast<std::int64_t>(index);
  briefing.updated_at = now;
  briefing.ready_at = now;
  briefing.merge_until = now;
  if (timeline) {
    briefing.created_at = members.front().created_at;
    briefing.summary_mode = "timeline";
    if (auto ordered = notification_policy::order_originals(connection, briefing); !ordered) {
      return fail(std::move(ordered.error()));
    }
  }
  return briefing;
}

// Writes the members' briefing, its index row from `ahead` when that is
// still its row.
Result<Job> write_briefing(Connection& connection, std::vector<Job>& members, std::size_t index, bool timeline,
                           const std::string& episode, const search::IndexRow* ahead) {
  const std::int64_t now = domain::model::now_ms();
  auto made = briefing_of(connection, members, index, timeline, now);
  if (!made) return fail(std::move(made.error()));
  Job& briefing = *made;
  if (auto written = ahead ? write_job(connection, briefing, *ahead) : write_job(connection, briefing); !written) {
    return fail(std::move(written.error()));
  }
  const std::string member_episode = timeline ? "timeline:" + episode : episode;
  std::int64_t ordinal = 0;
  for (Job& member : members) {
    // Read in this storage call; what its index row is made of stays.
    const Job before = member;
    if (auto linked = execute_cached(connection,
                                    "INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) "
                                    "VALUES(?1,?2,?3,?4)",
                                    {briefing.id, member.id, member_episode, ordinal++});
        !linked) {
      return fail(std::move(linked.error()));
    }
    if (timeline) {
      if (member.summary_retry.attempts == 0) member.ready_at = now;
      member.merge_until = now;
    } else {
      member.status = "briefing_member";
    }
    member.wait_reason = std::string(kMemberWait);
    member.updated_at = now;
    if (auto written = write_job_edit(connection, before, member); !written) return fail(std::move(written.error()));
  }
  return briefing;
}

// The backlog: event jobs waiting for their summary or delivery, not
// handled, in no briefing. The index jobs_backlog holds the rows of those
// statuses in creation order, each with the fields that decide whether it
// can take part at all (its head, one JSON array, so that a job write
// reads its document once for the index), so that the selection reads no
// job document.
#define TOVU_BACKLOG_STATUS "status IN ('pending_summary','queued','failed')"
#define TOVU_BACKLOG_HEAD                                                                                  \
  "json_extract(data,'$.id','$.source_id','$.status','$.archived','$.deleted','$.expires_at','$.speech.next'," \
  "'$.summary_retry.attempts','$.summary_retry.failure_kind','$.kind','$.handled')"

// A backlog row as the index gives it: what the walk needs to pass over a
// job it cannot take, and the head, read as a job by head_job.
struct Head {
  std::string id;
  std::string source_id;
  std::optional<std::int64_t> expires_at;
  bool retried = false;  // through a summary attempt, or failed in one
  std::string fields;
};

// The job as its head gives it: the fields above, the rest default.
// `needed` and `eligible` read no other field of a job.
Result<Job> head_job(const Head& head) {
  auto value = json::parse(head.fields);
  if (!value) return fail(std::move(value.error()));
  const json::Array* fields = value->as_array();
  if (!fields || fields->size() != 11) return fail(std::string(kBadHead));
  const auto text = [&](std::size_t i) {
    const std::string* t = (*fields)[i].as_string();
    return t ? *t : std::string();
  };
  const auto flag = [&](std::size_t i) { return (*fields)[i].as_bool().value_or(false); };
  Job job;
  job.id = text(0);
  job.source_id = text(1);
  job.status = text(2);
  job.kind = "event";
  job.archived = flag(3);
  job.deleted = flag(4);
  job.expires_at = (*fields)[5].as_i64();
  job.speech.next = (*fields)[6].as_u64().value_or(0);
  job.summary_retry.attempts = static_cast<std::uint32_t>((*fields)[7].as_u64().value_or(0));
  if (!(*fields)[8].is_null()) job.summary_retry.failure_kind = text(8);
  return job;
}

// A scan row: the id, the head, its source ($[1]), expiry ($[5]), whether
// attempts ($[7]) or a failure kind ($[8]) tell of a summary attempt, the
// creation time, and whether the row can take part at all: an event job
// ($[9]) not handled ($[10]) that is no briefing's member. The statement
// has the window's size as ?1 and, after the first window, the last row
// read as (?2,?3).
#define TOVU_SCAN_ROWS(AFTER)                                                                                   \
  "SELECT id,h,json_extract(h,'$[1]'),json_extract(h,'$[5]'),COALESCE(json_extract(h,'$[7]'),0)<>0 OR "       \
  "json_extract(h,'$[8]') IS NOT NULL,created_at,json_extract(h,'$[9]')='event' AND "                          \
  "COALESCE(json_extract(h,'$[10]'),0)=0 AND NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE "              \
  "bm.original_job_id=b.id) FROM (SELECT id,created_at," TOVU_BACKLOG_HEAD " AS h FROM jobs INDEXED BY "      \
  "jobs_backlog WHERE " TOVU_BACKLOG_STATUS AFTER " ORDER BY created_at,id LIMIT ?1) b ORDER BY created_at,id"

// The next `rows` rows of the backlog's index after `until`, the heads
// that can take part added to `heads`; true once the index is read to its
// end.
Result<bool> scan_window(Connection& connection, std::optional<domain::query::Cursor>& until, std::int64_t rows,
                         std::deque<Head>& heads) {
  auto statement = until ? connection.cached(TOVU_SCAN_ROWS(" AND (created_at,id)>(?2,?3)"))
                         : connection.cached(TOVU_SCAN_ROWS(""));
  if (!statement) return fail(std::move(statement.error()));
  Statement& read = **statement;
  auto bound = until ? bind_params(read, {Param(rows), Param(until->first), Param(std::string_view(until->second))})
                     : bind_params(read, {Param(rows)});
  if (!bound) return fail(std::move(bound.error()));
  std::int64_t count = 0;
  auto walked = [&]() -> Result<void> {
    for (;;) {
      auto row = read.step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) return {};
      ++count;
      auto id = read.text(0);
      if (!id) return fail(std::move(id.error()));
      auto fields = read.text(1);
      if (!fields) return fail(std::move(fields.error()));
      auto source = read.optional_text(2);
      if (!source) return fail(std::move(source.error()));
      auto expires = read.optional_integer(3);
      if (!expires) return fail(std::move(expires.error()));
      auto retried = read.boolean(4);
      if (!retried) return fail(std::move(retried.error()));
      auto created = read.integer(5);
      if (!created) return fail(std::move(created.error()));
      auto taking = read.boolean(6);
      if (!taking) return fail(std::move(taking.error()));
      until = domain::query::Cursor(*created, *id);
      if (*taking) heads.push_back(Head{std::move(*id), source->value_or(""), *expires, *retried, std::move(*fields)});
    }
  }();
  read.reset();
  if (!walked) return fail(std::move(walked.error()));
  return count < rows;
}
#undef TOVU_SCAN_ROWS

// What the walk needs of each source of the backlog, asked once per source.
struct SourceFacts {
  bool summarizes = false;
  bool timeline = false;  // stored and allowing a return timeline
};

// The facts of the source, from `known` or asked and kept there.
Result<const SourceFacts*> facts_of(Connection& connection, const std::string& source_id,
                                    std::map<std::string, SourceFacts>& known, SourceAnswers& answers) {
  if (auto found = known.find(source_id); found != known.end()) return &found->second;
  auto summarizes = answers.summarizes(connection, source_id);
  if (!summarizes) return fail(std::move(summarizes.error()));
  auto source = sources::stored(connection, source_id);
  if (!source) return fail(std::move(source.error()));
  return &known.emplace(source_id, SourceFacts{*summarizes, *source && return_timeline::allows_timeline(**source)})
              .first->second;
}

// The job of a backlog row as it stands now, while it is still in the
// backlog: an event job of a backlog status, not handled, in no briefing.
Result<std::optional<Job>> backlog_job(Connection& connection, const std::string& id) {
  auto data = query_job(connection, id);
  if (!data) return fail(std::move(data.error()));
  if (!*data) return std::optional<Job>();
  auto job = parse_job(**data);
  if (!job) return fail(std::move(job.error()));
  if (job->kind != "event" || job->handled ||
      (job->status != "pending_summary" && job->status != "queued" && job->status != "failed")) {
    return std::optional<Job>();
  }
  auto member = query_text_cached(connection, "SELECT '' FROM briefing_members WHERE original_job_id=?1 LIMIT 1",
                                  {job->id});
  if (!member) return fail(std::move(member.error()));
  if (member->has_value()) return std::optional<Job>();
  return std::optional<Job>(std::move(*job));
}

// The timeline's order: a job's first time, then its id.
using Timed = std::pair<std::int64_t, std::string>;
bool timeline_before(const Timed& a, const Timed& b) {
  if (a.first != b.first) return a.first < b.first;
  return a.second < b.second;
}

// The jobs that take part, grouped in the order they come: a group is
// written as a briefing when the next job would take it past 50 units.
class Gathering {
 public:
  Gathering(bool timeline, std::string episode, std::size_t made_before)
      : timeline_(timeline), episode_(std::move(episode)), made_(made_before) {}

  bool open() const { return !group_.jobs.empty(); }
  std::size_t made() const { return made_; }
  // Whether the job, taking part, has to go into a new group.
  bool closes(const Job& job) const { return open() && group_.units + weight(job) > kMaxUnits; }
  void add(Job job) {
    group_.units += weight(job);
    group_.jobs.push_back(std::move(job));
  }
  // Writes the open group's briefing, if there is one (its index row from
  // `ahead`, when that is still its row).
  Result<std::optional<Job>> close(Connection& connection, const search::IndexRow* ahead = nullptr) {
    if (!open()) return std::optional<Job>();
    auto briefing = write_briefing(connection, group_.jobs, made_++, timeline_, episode_, ahead);
    group_ = Group{};
    if (!briefing) return fail(std::move(briefing.error()));
    return std::optional<Job>(std::move(*briefing));
  }
  // The index row of the open group's briefing, worked out without a write.
  Result<search::IndexRow> index_row(Connection& connection) const {
    auto briefing = briefing_of(connection, group_.jobs, made_, timeline_, domain::model::now_ms());
    if (!briefing) return fail(std::move(briefing.error()));
    return search::index_row_of(connection, *briefing);
  }

 private:
  std::size_t weight(const Job& job) const { return timeline_ ? 1 : job.event_ids.size(); }

  bool timeline_;
  std::string episode_;
  std::size_t made_;
  Group group_;
};

Result<std::string> episode_of(Connection& connection) {
  auto episode = meta_row(connection, "backlog_episode");
  if (!episode) return fail(std::move(episode.error()));
  if (!*episode) return fail(std::string(kNoRows));
  return std::move(**episode);
}

// The decision a build took for its episode ("timeline:" or "ordinary:",
// then the episode), kept so that a build cut short goes on as it began.
constexpr std::string_view kDecisionKey = "backlog_timeline";

Result<void> end_backlog(Connection& connection) {
  return execute(connection, "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode',?1)",
                 {kDecisionKey});
}

// The reference build: every backlog job read whole, in one call.
Result<std::vector<Job>> build_reading_every_job(Connection& connection) {
  auto pending = backlog_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  if (!*pending) return std::vector<Job>();
  if (auto merged = notification_batches::consolidate_pending(connection); !merged) {
    return fail(std::move(merged.error()));
  }
  auto episode = episode_of(connection);
  if (!episode) return fail(std::move(episode.error()));
  auto backlog = json_rows(connection,
                           "SELECT data FROM jobs WHERE " TOVU_BACKLOG_STATUS " AND json_extract(data,'$.kind')="
                           "'event' AND COALESCE(json_extract(data,'$.handled'),0)=0 AND NOT EXISTS(SELECT 1 FROM "
                           "briefing_members bm WHERE bm.original_job_id=jobs.id) ORDER BY created_at,id",
                           [](std::string_view data) { return Job::from_text(data); });
  if (!backlog) return fail(std::move(backlog.error()));
  auto needed = return_timeline::needed(connection, *backlog);
  if (!needed) return fail(std::move(needed.error()));
  const bool timeline = *needed;
  const std::int64_t now = domain::model::now_ms();
  std::vector<Job> candidates = std::move(*backlog);
  if (timeline) {
    std::vector<Timed> order;
    std::map<std::string, Job> by_id;
    for (Job& job : candidates) {
      auto first = return_timeline::first_time(connection, job);
      if (!first) return fail(std::move(first.error()));
      order.emplace_back(*first, job.id);
      by_id.emplace(job.id, std::move(job));
    }
    std::sort(order.begin(), order.end(), timeline_before);
    candidates.clear();
    for (const Timed& timed : order) candidates.push_back(std::move(by_id.at(timed.second)));
  }
  SourceAnswers answers;
  Reaches reaches(true);
  Gathering gathering(timeline, std::move(*episode), 0);
  std::vector<Job> made;
  for (Job& job : candidates) {
    auto taken = takes_part(connection, job, timeline, now, answers, reaches);
    if (!taken) return fail(std::move(taken.error()));
    if (!*taken) continue;
    if (gathering.closes(job)) {
      auto closed = gathering.close(connection);
      if (!closed) return fail(std::move(closed.error()));
      made.push_back(std::move(**closed));
    }
    gathering.add(std::move(job));
  }
  auto last = gathering.close(connection);
  if (!last) return fail(std::move(last.error()));
  if (*last) made.push_back(std::move(**last));
  if (auto ended = end_backlog(connection); !ended) return fail(std::move(ended.error()));
  return made;
}

}  // namespace

Result<void> migrate_backlog(Connection& connection) {
  return connection.execute_batch("CREATE INDEX IF NOT EXISTS jobs_backlog ON jobs(created_at,id," TOVU_BACKLOG_HEAD
                                  ") WHERE " TOVU_BACKLOG_STATUS ";");
}

struct ReturnBriefingBuild::State {
  // Merging the notification batches, reading the backlog's index, deciding
  // whether the return is a timeline, putting the jobs in their order,
  // gathering them into briefings.
  enum class Phase { start, scan, decide, order, gather, ended };
  Phase phase = Phase::start;
  std::chrono::steady_clock::duration budget{};
  std::int64_t scan_rows = 0;
  // As the scan read them, in creation order; the order phase takes them
  // from the front. A deque, so that neither its growth nor its end moves
  // or frees a whole backlog in one window.
  std::deque<Head> heads;
  std::optional<domain::query::Cursor> until;
  std::size_t next = 0;  // of the heads, while deciding
  std::map<std::string, SourceFacts> facts;
  std::size_t eligible = 0;  // the decision's count
  bool ready = false;
  bool timeline = false;
  std::int64_t now = 0;
  // The jobs to gather in their order, each put in its place as the order
  // phase reads it and taken from the front as it is gathered: for a
  // timeline the time of its first event, else its place in the backlog,
  // then its id. No window sorts or copies the whole backlog.
  std::set<Timed> order;
  std::int64_t placed = 0;  // the places given in the backlog's order
  std::size_t made = 0;
  // A build in windows works out each briefing's index row in the window
  // before the one that writes it.
  bool rows_ahead = false;
  std::optional<search::IndexRow> ahead;
};

ReturnBriefingBuild::ReturnBriefingBuild(std::chrono::steady_clock::duration budget, std::size_t scan_rows)
    : state_(std::make_unique<State>()) {
  state_->budget = budget;
  state_->rows_ahead = budget != std::chrono::steady_clock::duration::max();
  state_->scan_rows = static_cast<std::int64_t>(
      std::clamp<std::size_t>(scan_rows, 1, static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())));
}
ReturnBriefingBuild::~ReturnBriefingBuild() = default;
ReturnBriefingBuild::ReturnBriefingBuild(ReturnBriefingBuild&&) noexcept = default;
ReturnBriefingBuild& ReturnBriefingBuild::operator=(ReturnBriefingBuild&&) noexcept = default;

bool ReturnBriefingBuild::ended() const { return state_->phase == State::Phase::ended; }

Result<std::vector<Job>> ReturnBriefingBuild::step(Connection& connection) {
  using Phase = State::Phase;
  State& s = *state_;
  if (s.phase == Phase::ended) return std::vector<Job>();
  const auto began = std::chrono::steady_clock::now();
  const auto spent = [&] { return std::chrono::steady_clock::now() - began >= s.budget; };
  // A backlog no longer pending (cleared meanwhile) ends the build.
  auto pending = backlog_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  if (!*pending) {
    s.phase = Phase::ended;
    return std::vector<Job>();
  }
  if (s.phase == Phase::start) {
    if (auto merged = notification_batches::consolidate_pending(connection); !merged) {
      return fail(std::move(merged.error()));
    }
  }
  auto episode = episode_of(connection);
  if (!episode) return fail(std::move(episode.error()));
  if (s.phase == Phase::start) {
    s.phase = Phase::scan;
    return std::vector<Job>();
  }

  if (s.phase == Phase::scan) {
    auto read = scan_window(connection, s.until, s.scan_rows, s.heads);
    if (!read) return fail(std::move(read.error()));
    if (!*read) return std::vector<Job>();
    s.phase = Phase::decide;
    auto kept = meta_row(connection, kDecisionKey);
    if (!kept) return fail(std::move(kept.error()));
    if (*kept && (**kept == "timeline:" + *episode || **kept == "ordinary:" + *episode)) {
      s.timeline = (*kept)->starts_with("timeline:");
      s.now = domain::model::now_ms();
      s.phase = Phase::order;
    }
    if (spent()) return std::vector<Job>();
  }

  if (s.phase == Phase::decide) {
    // return_timeline::needed over the heads of the sources that allow a
    // timeline (the jobs of the others are not eligible), read until the
    // answer is known.
    SourceAnswers answers;
    while (s.next < s.heads.size() && !(s.eligible >= 2 && s.ready)) {
      const Head& head = s.heads[s.next++];
      auto facts = facts_of(connection, head.source_id, s.facts, answers);
      if (!facts) return fail(std::move(facts.error()));
      if ((*facts)->timeline) {
        auto job = head_job(head);
        if (!job) return fail(std::move(job.error()));
        auto weighed = return_timeline::weigh(connection, *job);
        if (!weighed) return fail(std::move(weighed.error()));
        s.eligible += weighed->eligible;
        s.ready = s.ready || weighed->calls;
      }
      if (spent()) return std::vector<Job>();
    }
    s.timeline = s.eligible >= 2 && s.ready;
    s.now = domain::model::now_ms();
    if (auto kept = execute(connection, "INSERT OR REPLACE INTO meta(key,value) VALUES(?1,?2)",
                            {kDecisionKey, (s.timeline ? "timeline:" : "ordinary:") + *episode});
        !kept) {
      return fail(std::move(kept.error()));
    }
    s.phase = Phase::order;
    s.next = 0;
    if (spent()) return std::vector<Job>();
  }

  if (s.phase == Phase::order) {
    // Only the jobs that may take part or leave the backlog come into the
    // order: takes_part would pass every other one without a write.
    SourceAnswers answers;
    while (!s.heads.empty()) {
      const Head& head = s.heads.front();
      auto facts = facts_of(connection, head.source_id, s.facts, answers);
      if (!facts) return fail(std::move(facts.error()));
      const bool expired = head.expires_at && *head.expires_at <= s.now;
      if (!s.timeline) {
        if (!head.retried && (expired || (*facts)->summarizes)) s.order.emplace(s.placed++, head.id);
      } else if (expired || (*facts)->timeline) {
        // A timeline goes by the time of each job's first event.
        auto job = backlog_job(connection, head.id);
        if (!job) return fail(std::move(job.error()));
        if (*job) {
          auto first = return_timeline::first_time(connection, **job);
          if (!first) return fail(std::move(first.error()));
          s.order.emplace(*first, head.id);
        }
      }
      s.heads.pop_front();
      if (spent() && !s.heads.empty()) return std::vector<Job>();
    }
    s.facts.clear();
    s.phase = Phase::gather;
    if (spent()) return std::vector<Job>();
  }

  // Gathering, each job as it stands now. A window ends only between
  // briefings, so that the groups are those of a build in one call. In a
  // build in windows, the window that completes a group works out its
  // briefing's index row (the longest part of a briefing: its members'
  // texts read, their codes found and masked) and ends there; the next
  // window reads the group's jobs again and writes the briefing with that
  // row, unless what the row is made of changed meanwhile, and ends too.
  // The jobs of the open group stay in the order until their briefing is
  // written: those before `at`.
  SourceAnswers answers;
  Reaches reaches(false);
  Gathering gathering(s.timeline, std::move(*episode), s.made);
  std::vector<Job> made;
  // The group's briefing written, or (nothing) its row worked out for the
  // next window.
  const auto complete = [&]() -> Result<std::optional<Job>> {
    if (s.rows_ahead && !s.ahead) {
      auto row = gathering.index_row(connection);
      if (!row) return fail(std::move(row.error()));
      s.ahead = std::move(*row);
      return std::optional<Job>();
    }
    auto closed = gathering.close(connection, s.ahead ? &*s.ahead : nullptr);
    s.ahead.reset();
    return closed;
  };
  bool took = false;  // every window takes at least one job
  auto at = s.order.begin();
  while (at != s.order.end()) {
    if (!gathering.open() && took && spent()) break;
    auto job = backlog_job(connection, at->second);
    if (!job) return fail(std::move(job.error()));
    bool joined = false;
    if (*job) {
      auto taken = takes_part(connection, **job, s.timeline, s.now, answers, reaches);
      if (!taken) return fail(std::move(taken.error()));
      if (*taken) {
        if (gathering.closes(**job)) {
          const bool written_ahead = s.ahead.has_value();
          auto closed = complete();
          if (!closed) return fail(std::move(closed.error()));
          if (!*closed) break;  // the group's row is worked out: the next window writes it
          made.push_back(std::move(**closed));
          at = s.order.erase(s.order.begin(), at);
          if (written_ahead || spent()) break;  // the job opens the next window's first group
        }
        gathering.add(std::move(**job));
        joined = true;
      }
    }
    at = joined ? std::next(at) : s.order.erase(at);
    took = true;
  }
  if (at == s.order.end() && gathering.open()) {
    auto last = complete();
    if (!last) return fail(std::move(last.error()));
    if (*last) {
      made.push_back(std::move(**last));
      s.order.clear();
    }
  }
  if (s.order.empty()) {
    if (auto ended = end_backlog(connection); !ended) return fail(std::move(ended.error()));
    s.phase = Phase::ended;
  }
  s.made = gathering.made();
  return made;
}

Result<std::vector<Job>> build_return_briefing(Connection& connection, BacklogRead read) {
  if (read == BacklogRead::every) return build_reading_every_job(connection);
  ReturnBriefingBuild build(std::chrono::steady_clock::duration::max(), std::numeric_limits<std::size_t>::max());
  std::vector<Job> made;
  while (!build.ended()) {
    auto window = build.step(connection);
    if (!window) return fail(std::move(window.error()));
    made.insert(made.end(), std::make_move_iterator(window->begin()), std::make_move_iterator(window->end()));
  }
  return made;
}

#undef TOVU_BACKLOG_HEAD
#undef TOVU_BACKLOG_STATUS

}  // namespace tovu::storage::db::briefings
