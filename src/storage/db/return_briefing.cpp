// Building the return briefings from the held backlog (declared in
// briefing_delivery.h).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/notification_batches.h"
#include "storage/db/notification_policy.h"
#include "storage/db/return_timeline.h"
#include "storage/db/rows.h"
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

// The reach of the mail projection, read at the first job that needs it;
// the briefing's own writes keep every job's events, so it holds for the
// whole build.
class ReachOnce {
 public:
  Result<const mail_visibility::Reach*> get(Connection& connection) {
    if (!reach_) {
      auto read = mail_visibility::reach(connection);
      if (!read) return fail(std::move(read.error()));
      reach_ = std::move(*read);
    }
    return &*reach_;
  }

 private:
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
                        ReachOnce& reach) {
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
  auto reached = reach.get(connection);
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

Result<Job> write_briefing(Connection& connection, std::vector<Job>& members, std::size_t index, bool timeline,
                           const std::string& episode) {
  const std::int64_t now = domain::model::now_ms();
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
  if (auto written = write_job(connection, briefing); !written) return fail(std::move(written.error()));
  const std::string member_episode = timeline ? "timeline:" + episode : episode;
  std::int64_t ordinal = 0;
  for (Job& member : members) {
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
    if (auto written = write_job(connection, member); !written) return fail(std::move(written.error()));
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

// The heads a statement selects: id, head, source ($[1]), expiry ($[5])
// and whether attempts ($[7]) or a failure kind ($[8]) tell of a summary
// attempt.
#define TOVU_HEAD_COLUMNS \
  "SELECT id,h,json_extract(h,'$[1]'),json_extract(h,'$[5]'),COALESCE(json_extract(h,'$[7]'),0)<>0 OR " \
  "json_extract(h,'$[8]') IS NOT NULL FROM "
// Of the backlog rows, the heads: an event job ($[9]) not handled ($[10])
// that is no briefing's member.
#define TOVU_HEAD_FILTER \
  " WHERE json_extract(h,'$[9]')='event' AND COALESCE(json_extract(h,'$[10]'),0)=0 AND NOT EXISTS(SELECT 1 FROM " \
  "briefing_members bm WHERE bm.original_job_id=b.id) ORDER BY created_at,id"

Result<std::vector<Head>> heads_of(Statement& statement) {
  std::vector<Head> heads;
  for (;;) {
    auto row = statement.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return heads;
    auto id = statement.text(0);
    if (!id) return fail(std::move(id.error()));
    auto fields = statement.text(1);
    if (!fields) return fail(std::move(fields.error()));
    auto source = statement.optional_text(2);
    if (!source) return fail(std::move(source.error()));
    auto expires = statement.optional_integer(3);
    if (!expires) return fail(std::move(expires.error()));
    auto retried = statement.boolean(4);
    if (!retried) return fail(std::move(retried.error()));
    heads.push_back(Head{std::move(*id), source->value_or(""), *expires, *retried, std::move(*fields)});
  }
}

// The backlog in creation order, of the heads alone, from the index.
Result<std::vector<Head>> backlog_heads(Connection& connection) {
  auto statement = Statement::prepare(
      connection, TOVU_HEAD_COLUMNS "(SELECT id,created_at," TOVU_BACKLOG_HEAD " AS h FROM jobs INDEXED BY jobs_backlog "
                                    "WHERE " TOVU_BACKLOG_STATUS ") b" TOVU_HEAD_FILTER);
  if (!statement) return fail(std::move(statement.error()));
  return heads_of(*statement);
}

// The heads of the scanned jobs as they stand (looked up by their ids, the
// "+" keeping the status's index from walking every waiting job), then
// those of the backlog rows after the scan.
Result<std::vector<Head>> scanned_heads(Connection& connection, const ScannedBacklog& scanned) {
  // A scan that read no row found no head: every row is after it.
  if (!scanned.until) return backlog_heads(connection);
  json::Value ids = json::Value::array();
  for (const std::string& id : scanned.heads) ids.as_array()->emplace_back(id);
  auto listed = prepare_bound(connection,
                              TOVU_HEAD_COLUMNS "(SELECT id,created_at," TOVU_BACKLOG_HEAD " AS h FROM jobs WHERE id "
                                                "IN (SELECT value FROM json_each(?1)) AND +" TOVU_BACKLOG_STATUS
                                                ") b" TOVU_HEAD_FILTER,
                              {json::write_compact(ids)});
  if (!listed) return fail(std::move(listed.error()));
  auto heads = heads_of(*listed);
  if (!heads) return heads;
  auto after = prepare_bound(connection,
                             TOVU_HEAD_COLUMNS "(SELECT id,created_at," TOVU_BACKLOG_HEAD " AS h FROM jobs INDEXED BY "
                                               "jobs_backlog WHERE " TOVU_BACKLOG_STATUS
                                               " AND (created_at,id)>(?1,?2)) b" TOVU_HEAD_FILTER,
                             {scanned.until->first, std::string_view(scanned.until->second)});
  if (!after) return fail(std::move(after.error()));
  auto tail = heads_of(*after);
  if (!tail) return tail;
  heads->insert(heads->end(), std::make_move_iterator(tail->begin()), std::make_move_iterator(tail->end()));
  return heads;
}

// What the walk needs of each source of the backlog, asked once per source
// in backlog order.
struct SourceFacts {
  bool summarizes = false;
  bool timeline = false;  // stored and allowing a return timeline
};

Result<std::map<std::string, SourceFacts>> source_facts(Connection& connection, const std::vector<Head>& heads,
                                                        SourceAnswers& answers) {
  std::map<std::string, SourceFacts> facts;
  for (const Head& head : heads) {
    if (facts.contains(head.source_id)) continue;
    auto summarizes = answers.summarizes(connection, head.source_id);
    if (!summarizes) return fail(std::move(summarizes.error()));
    auto source = sources::stored(connection, head.source_id);
    if (!source) return fail(std::move(source.error()));
    facts.emplace(head.source_id, SourceFacts{*summarizes, *source && return_timeline::allows_timeline(**source)});
  }
  return facts;
}

// The whole job of a backlog row.
Result<Job> whole_job(Connection& connection, const std::string& id) {
  auto data = query_job(connection, id);
  if (!data) return fail(std::move(data.error()));
  if (!*data) return fail(std::string(kNoRows));
  return parse_job(**data);
}

}  // namespace

Result<void> migrate_backlog(Connection& connection) {
  return connection.execute_batch("CREATE INDEX IF NOT EXISTS jobs_backlog ON jobs(created_at,id," TOVU_BACKLOG_HEAD
                                  ") WHERE " TOVU_BACKLOG_STATUS ";");
}
namespace {

Result<std::vector<Job>> build(Connection& connection, BacklogRead read, const ScannedBacklog* scanned) {
  auto pending = backlog_pending(connection);
  if (!pending) return fail(std::move(pending.error()));
  if (!*pending) return std::vector<Job>();
  if (auto merged = notification_batches::consolidate_pending(connection); !merged) {
    return fail(std::move(merged.error()));
  }
  auto episode = meta_row(connection, "backlog_episode");
  if (!episode) return fail(std::move(episode.error()));
  if (!*episode) return fail(std::string(kNoRows));
  SourceAnswers sources;
  std::vector<Job> candidates;
  bool timeline = false;
  std::int64_t now = 0;
  if (read == BacklogRead::every) {
    auto backlog = json_rows(connection,
                             "SELECT data FROM jobs WHERE " TOVU_BACKLOG_STATUS " AND json_extract(data,'$.kind')="
                             "'event' AND COALESCE(json_extract(data,'$.handled'),0)=0 AND NOT EXISTS(SELECT 1 FROM "
                             "briefing_members bm WHERE bm.original_job_id=jobs.id) ORDER BY created_at,id",
                             [](std::string_view data) { return Job::from_text(data); });
    if (!backlog) return fail(std::move(backlog.error()));
    auto needed = return_timeline::needed(connection, *backlog);
    if (!needed) return fail(std::move(needed.error()));
    timeline = *needed;
    now = domain::model::now_ms();
    candidates = std::move(*backlog);
  } else {
    auto backlog = scanned ? scanned_heads(connection, *scanned) : backlog_heads(connection);
    if (!backlog) return fail(std::move(backlog.error()));
    auto facts = source_facts(connection, *backlog, sources);
    if (!facts) return fail(std::move(facts.error()));
    // Jobs of a source that allows no timeline are not eligible for one.
    std::vector<Job> timeline_heads;
    for (const Head& head : *backlog) {
      if (!facts->at(head.source_id).timeline) continue;
      auto job = head_job(head);
      if (!job) return fail(std::move(job.error()));
      timeline_heads.push_back(std::move(*job));
    }
    auto needed = return_timeline::needed(connection, timeline_heads);
    if (!needed) return fail(std::move(needed.error()));
    timeline = *needed;
    // Only the jobs that may take part or leave the backlog are read whole:
    // takes_part skips every other one without a write.
    now = domain::model::now_ms();
    for (const Head& head : *backlog) {
      const SourceFacts& source = facts->at(head.source_id);
      const bool expired = head.expires_at && *head.expires_at <= now;
      const bool whole = timeline ? expired || source.timeline : !head.retried && (expired || source.summarizes);
      if (!whole) continue;
      auto job = whole_job(connection, head.id);
      if (!job) return fail(std::move(job.error()));
      candidates.push_back(std::move(*job));
    }
  }
  if (timeline) {
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      auto first = return_timeline::first_time(connection, candidates[i]);
      if (!first) return fail(std::move(first.error()));
      order.emplace_back(*first, i);
    }
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return candidates[a.second].id < candidates[b.second].id;
    });
    std::vector<Job> sorted;
    sorted.reserve(order.size());
    for (const auto& [first, i] : order) sorted.push_back(std::move(candidates[i]));
    candidates = std::move(sorted);
  }

  std::vector<Group> groups(1);
  ReachOnce reach;
  for (Job& job : candidates) {
    auto taken = takes_part(connection, job, timeline, now, sources, reach);
    if (!taken) return fail(std::move(taken.error()));
    if (!*taken) continue;
    const std::size_t weight = timeline ? 1 : job.event_ids.size();
    if (groups.back().units + weight > kMaxUnits) groups.emplace_back();
    groups.back().units += weight;
    groups.back().jobs.push_back(std::move(job));
  }
  std::vector<Job> made;
  for (Group& group : groups) {
    if (group.jobs.empty()) continue;
    auto briefing = write_briefing(connection, group.jobs, made.size(), timeline, **episode);
    if (!briefing) return fail(std::move(briefing.error()));
    made.push_back(std::move(*briefing));
  }
  if (auto cleared = execute(connection, "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode')");
      !cleared) {
    return fail(std::move(cleared.error()));
  }
  return made;
}

}  // namespace

Result<std::vector<Job>> build_return_briefing(Connection& connection, BacklogRead read) {
  return build(connection, read, nullptr);
}

Result<std::vector<Job>> build_return_briefing(Connection& connection, const ScannedBacklog& scanned) {
  return build(connection, BacklogRead::heads, &scanned);
}

Result<void> scan_backlog(Connection& connection, ScannedBacklog& scanned, std::size_t rows) {
  const std::string window = std::string(
      "SELECT created_at,id,json_extract(h,'$[9]')='event' AND COALESCE(json_extract(h,'$[10]'),0)=0 AND NOT "
      "EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=b.id) FROM (SELECT id,created_at,"
      TOVU_BACKLOG_HEAD " AS h FROM jobs INDEXED BY jobs_backlog WHERE " TOVU_BACKLOG_STATUS) +
      (scanned.until ? " AND (created_at,id)>(?2,?3)" : "") + " ORDER BY created_at,id LIMIT ?1) b";
  auto statement = connection.cached(window);
  if (!statement) return fail(std::move(statement.error()));
  Statement& rows_read = **statement;
  auto bound = scanned.until ? bind_params(rows_read, {Param(static_cast<std::int64_t>(rows)),
                                                       Param(scanned.until->first),
                                                       Param(std::string_view(scanned.until->second))})
                             : bind_params(rows_read, {Param(static_cast<std::int64_t>(rows))});
  if (!bound) return fail(std::move(bound.error()));
  std::size_t read = 0;
  for (;;) {
    auto row = rows_read.step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    ++read;
    auto created = rows_read.integer(0);
    if (!created) return fail(std::move(created.error()));
    auto id = rows_read.text(1);
    if (!id) return fail(std::move(id.error()));
    auto head = rows_read.boolean(2);
    if (!head) return fail(std::move(head.error()));
    if (*head) scanned.heads.push_back(*id);
    scanned.until = domain::query::Cursor(*created, std::move(*id));
  }
  rows_read.reset();
  scanned.ended = read < rows;
  return {};
}
#undef TOVU_HEAD_COLUMNS
#undef TOVU_HEAD_FILTER
#undef TOVU_BACKLOG_HEAD
#undef TOVU_BACKLOG_STATUS

}  // namespace tovu::storage::db::briefings
