#include "storage/db/queries/list.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/record/message.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/keyset_page.h"
#include "storage/db/job_rows.h"
#include "storage/db/playback.h"
#include "storage/db/queries/visibility.h"
#include "storage/db/search.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::queries {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;

constexpr std::uint64_t kDefaultPage = 50;
constexpr std::uint64_t kLargestPage = 100;
constexpr std::size_t kLargestSearch = 256;
constexpr int kBatch = 128;
constexpr std::size_t kBudget = 1024;
constexpr std::size_t kSearchBudget = 4096;
constexpr std::size_t kPreview = 240;
constexpr std::size_t kTitle = 300;
constexpr std::size_t kExcerptLead = 30;
constexpr std::size_t kExcerptLength = 180;
// The farthest an excerpt's cut moves to reach the edge of a word.
constexpr std::size_t kWordReach = 20;
constexpr std::string_view kPartSeparator = " · ";
constexpr std::string_view kCut = "…";

// The jobs that are messages before the projection; a briefing's member
// is passed over first, before its data is read.
constexpr std::string_view kMessageRows =
    "NOT EXISTS(SELECT 1 FROM briefing_members bm WHERE bm.original_job_id=jobs.id) AND "
    "COALESCE(json_extract(data,'$.deleted'),0)=0 AND json_extract(data,'$.replay_of') IS NULL";

// The codes a listed job masks, from its search index marker (withheld_codes.h
// codes_text): NULL while the marker does not know them.
constexpr std::string_view kListedCodes =
    "(SELECT CASE WHEN m.digest IS NULL THEN NULL ELSE m.codes END FROM jobs_fts_indexed m WHERE "
    "m.job_id=jobs.id)";

// The list statement around its search line (which may use ?8 and ?9):
// each job's data and listed codes.
std::string list_sql(std::string_view search_line) {
  std::string sql = "SELECT data,";
  sql += kListedCodes;
  sql += " FROM jobs WHERE ";
  sql += kMessageRows;
  sql += " AND ";
  sql += search_line;
  sql +=
      " AND (?1 IS NULL OR source_id=?1 OR EXISTS(SELECT 1 FROM json_each(jobs.data,'$.event_ids') "
      "ids JOIN events ev ON ev.id=ids.value WHERE ev.source_id=?1))"
      " AND (?2 IS NULL OR status=?2)"
      " AND (?3 IS NULL OR COALESCE(json_extract(data,'$.handled'),0)=?3)"
      " AND (?4 IS NULL OR COALESCE(json_extract(data,'$.archived'),0)=?4)"
      " AND (?5 IS NULL OR created_at<?5 OR (created_at=?5 AND id<?6))"
      " AND (?7 IS NULL OR ?7='all'"
      " OR (?7='unhandled' AND COALESCE(json_extract(data,'$.handled'),0)=0)"
      " OR (?7='history' AND status IN "
      "('completed','failed','interrupted','skipped','expired','cancelled'))"
      " OR (?7='pending' AND COALESCE(json_extract(data,'$.handled'),0)=0 AND status IN "
      "('pending_summary','queued','synthesizing','playing','paused','failed','interrupted')))"
      " ORDER BY created_at DESC,id DESC LIMIT 128";
  return sql;
}

Param flag(const std::optional<bool>& value) {
  return value ? Param(std::int64_t{*value ? 1 : 0}) : Param(nullptr);
}

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + 2);
  out.append(a).append(" ").append(b).append(" ").append(c);
  return out;
}

// The codes that the texts of the stored job `job` mask as listed: those
// its marker holds (`stored`, the list's kListedCodes column), or, where
// the marker does not know them, those withheld_codes::shown_masked finds.
Result<std::vector<std::string>> listed_codes(Connection& connection, const std::optional<std::string>& stored,
                                              const Job& job) {
  if (stored) return withheld_codes::codes_of(stored);
  return withheld_codes::shown_masked(connection, job);
}

// The excerpt of the job's own text or of its first visible event that
// holds the term, each with `codes` masked, or none (a job that withholds
// its original shows its own text even when the hit is in an event). An
// event is asked whether it stays visible only when its text holds the
// term.
Result<std::optional<std::string>> search_hit(Connection& connection, const Visibility& visible,
                                              const Job& job, const std::vector<std::string>& codes,
                                              std::string_view term) {
  const auto masked = [&codes](std::string_view text) {
    return codes.empty() ? std::string(text) : domain::mail_policy::mask_codes(text, codes);
  };
  const std::string title = masked(job.title);
  const std::string body = masked(job.text);
  const std::string source = masked(job.source_name);
  const auto own_excerpt = [&] { return excerpt(excerpt_parts(title, body, source), term); };
  if (text::to_lower(joined(title, body, source)).find(term) != std::string::npos) {
    return std::optional<std::string>(own_excerpt());
  }
  auto statement = connection.cached("SELECT data FROM events WHERE id=?1");
  if (!statement) return fail(std::move(statement.error()));
  for (const std::string& id : job.event_ids) {
    (*statement)->reset();
    if (auto bound = (*statement)->bind_text(1, id); !bound) return fail(std::move(bound.error()));
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) continue;
    auto data = (*statement)->text(0);
    if (!data) return fail(std::move(data.error()));
    auto event = EventRecord::from_text(*data);
    if (!event) return fail(std::move(event.error()));
    if (!codes.empty()) withheld_codes::mask_event(*event, codes);
    if (text::to_lower(joined(event->title, event->body, event->source)).find(term) == std::string::npos) continue;
    auto keep = visible.keep_event(connection, *event);
    if (!keep) return fail(std::move(keep.error()));
    if (!*keep) continue;
    auto mixed = visible.mixed_unknown(connection, *event);
    if (!mixed) return fail(std::move(mixed.error()));
    if (*mixed) continue;
    if (summary::holds_code(job)) return std::optional<std::string>(own_excerpt());
    return std::optional<std::string>(excerpt(excerpt_parts(event->title, event->body, event->source), term));
  }
  return std::optional<std::string>();
}

}  // namespace

namespace {

// While the search index is rebuilt, a search walks the jobs a window at a
// time, each window the next jobs of the list's order, so that no
// statement reads far for the few jobs it keeps; the walk may stop for the
// call's time after any window and go on in the next call. A window takes
// about kWindowTime: its first one kFirstWindow jobs, each next one as many
// as the last one's pace allows (jobs differ much in what a test reads),
// from kSmallestWindow to kLargestWindow.
constexpr auto kWindowTime = std::chrono::milliseconds(5);
constexpr std::int64_t kFirstWindow = 64;
constexpr std::int64_t kSmallestWindow = 4;
constexpr std::int64_t kLargestWindow = 8192;

// The last job of the window of `size` jobs below `cursor` (inclusive), or
// none when the window reaches the end of the jobs.
Result<std::optional<Cursor>> window_end(Connection& connection, const std::optional<Cursor>& cursor,
                                         std::int64_t size) {
  const std::string sql = std::string("SELECT created_at, id FROM jobs INDEXED BY jobs_created_id ") +
                          (cursor ? "WHERE (created_at,id)<(?1,?2) " : "") +
                          "ORDER BY created_at DESC, id DESC LIMIT 1 OFFSET ?" + (cursor ? "3" : "1");
  auto statement = connection.cached(sql);
  if (!statement) return fail(std::move(statement.error()));
  Statement& rows = **statement;
  auto bound = cursor ? bind_params(rows, {Param(cursor->first), Param(std::string_view(cursor->second)),
                                           Param(size - 1)})
                      : bind_params(rows, {Param(size - 1)});
  if (!bound) return fail(std::move(bound.error()));
  auto row = rows.step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<Cursor>();
  auto created = rows.integer(0);
  if (!created) return fail(std::move(created.error()));
  auto id = rows.text(1);
  if (!id) return fail(std::move(id.error()));
  return std::optional<Cursor>(Cursor(*created, std::move(*id)));
}

}  // namespace

Result<void> list_step(Connection& connection, const MessageQuery& query, std::int64_t now, ListWalk& walk,
                       std::chrono::steady_clock::time_point until) {
  const std::uint64_t limit = query.limit.value_or(kDefaultPage);
  const std::string term = text::to_lower(text::trim(query.search.value_or("")));
  // The filter of the walk's last call, while it stands: finding its
  // candidates again would take much of each call.
  bool stands = false;
  if (walk.filter) {
    auto kept = search::filter_stands(connection, *walk.filter);
    if (!kept) return fail(std::move(kept.error()));
    stands = *kept;
  }
  if (!stands) {
    auto found = search::text_filter(connection, term, 8);
    if (!found) return fail(std::move(found.error()));
    walk.filter = std::move(*found);
  }
  const std::optional<search::TextFilter>& filter = walk.filter;
  const bool windowed = filter && filter->reads_data;
  const std::string search_line = filter ? filter->condition : "?8 IS NULL AND ?9 IS NULL";
  const auto visible = visibility();

  const std::optional<std::string> status =
      query.status && *query.status == "expired" ? std::nullopt : query.status;
  std::optional<Cursor>& cursor = walk.cursor;
  const std::size_t budget = term.empty() ? kBudget : kSearchBudget;
  bool full = false;
  bool budget_end = false;
  std::optional<Cursor> window;
  auto window_started = std::chrono::steady_clock::now();
  if (walk.window == 0) walk.window = kFirstWindow;
  std::size_t taken = 0;  // the jobs this call read
  if (windowed) {
    auto end = window_end(connection, cursor, walk.window);
    if (!end) return fail(std::move(end.error()));
    window = std::move(*end);
  }
  for (;;) {
    if (walk.read >= budget) {
      budget_end = true;
      break;
    }
    // A window is read as a range of the jobs' index: from below the
    // cursor down to the window's last job.
    std::string line = search_line;
    if (windowed && cursor) line += " AND (created_at,id)<(?5,?6)";
    if (windowed && window) line += " AND (created_at,id)>=(?10,?11)";
    auto statement = connection.cached(list_sql(line));
    if (!statement) return fail(std::move(statement.error()));
    Statement& rows = **statement;
    const Param after = cursor ? Param(cursor->first) : Param(nullptr);
    const Param after_id = cursor ? Param(std::string_view(cursor->second)) : Param(nullptr);
    const Param candidates = filter ? Param(std::string_view(filter->candidates)) : Param(nullptr);
    const Param searched = filter ? Param(std::string_view(filter->term)) : Param(nullptr);
    const Param down_to = window ? Param(window->first) : Param(nullptr);
    const Param down_to_id = window ? Param(std::string_view(window->second)) : Param(nullptr);
    auto bound = window ? bind_params(rows, {nullable(query.source_id), nullable(status), flag(query.handled),
                                             flag(query.archived), after, after_id, nullable(query.view), candidates,
                                             searched, down_to, down_to_id})
                        : bind_params(rows, {nullable(query.source_id), nullable(status), flag(query.handled),
                                             flag(query.archived), after, after_id, nullable(query.view), candidates,
                                             searched});
    if (!bound) return fail(std::move(bound.error()));
    int batch = 0;
    for (;;) {
      auto row = rows.step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      // A call whose time is up ends before the next job, which the next
      // call reads again (jobs differ much in what they take to show).
      if (taken > 0 && std::chrono::steady_clock::now() >= until) {
        rows.reset();
        return {};
      }
      if (walk.read >= budget) {
        budget_end = true;
        break;
      }
      ++taken;
      ++batch;
      auto data = rows.text(0);
      if (!data) return fail(std::move(data.error()));
      auto job = Job::from_text(*data);
      if (!job) return fail(std::move(job.error()));
      cursor = Cursor(job->created_at, job->id);
      auto stored = rows.optional_text(1);
      if (!stored) return fail(std::move(stored.error()));
      // A job that has no marker while the index is rebuilt, or waits for
      // the parts of its rows, stays when its indexed text holds the term,
      // as its rows will; one that does not is passed as the index would
      // pass it, outside the rows a page reads.
      bool test = filter && filter->unindexed && !*stored;
      if (filter && filter->waiting && !test) {
        auto waiting = search::waiting_for_parts(connection, job->id);
        if (!waiting) return fail(std::move(waiting.error()));
        test = *waiting;
      }
      // The codes of a job without a marker are found once, for its test
      // and for its item (they read every event of the job).
      std::optional<std::vector<std::string>> unmarked_codes;
      if (test && !*stored) {
        auto codes = withheld_codes::shown_masked(connection, *job);
        if (!codes) return fail(std::move(codes.error()));
        unmarked_codes = std::move(*codes);
      }
      if (test) {
        auto content = unmarked_codes ? search::indexed_content(connection, *job, *unmarked_codes)
                                      : search::indexed_content(connection, *job);
        if (!content) return fail(std::move(content.error()));
        if (content->find(filter->term) == std::string::npos) continue;
      }
      ++walk.read;
      auto projected = visible->project(connection, *job);
      if (!projected) return fail(std::move(projected.error()));
      if (!*projected) continue;
      Job& shown = **projected;
      if (query.status && shown.status != *query.status) continue;
      if (query.view && *query.view == "pending" &&
          (shown.status == "expired" || (shown.expires_at && *shown.expires_at <= now))) {
        continue;
      }
      auto codes = unmarked_codes ? Result<std::vector<std::string>>(std::move(*unmarked_codes))
                                  : listed_codes(connection, *stored, *job);
      if (!codes) return fail(std::move(codes.error()));
      std::optional<std::string> hit;
      if (!term.empty()) {
        auto found = search_hit(connection, *visible, shown, *codes, term);
        if (!found) return fail(std::move(found.error()));
        if (!*found) continue;
        hit = std::move(*found);
      }
      auto counted = playback::counts(connection, shown.id);
      if (!counted) return fail(std::move(counted.error()));
      shown.playback_history = std::move(*counted);
      auto summary = MessageSummary::from_job(std::move(shown), std::move(hit), *codes);
      if (!summary) return fail(std::move(summary.error()));
      walk.collected.push_back(std::move(*summary));
      if (walk.collected.size() > limit) {
        full = true;
        break;
      }
    }
    rows.reset();
    if (full || budget_end) break;
    if (batch == kBatch) continue;
    // The rows of the window, or of all the jobs, are read.
    if (!windowed || !window) break;
    cursor = std::move(*window);
    const auto now = std::chrono::steady_clock::now();
    const auto took = std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - window_started).count(), 1);
    const auto paced = walk.window * std::chrono::duration_cast<std::chrono::microseconds>(kWindowTime).count() / took;
    walk.window = std::clamp(paced, std::max(kSmallestWindow, walk.window / 4),
                             std::min(kLargestWindow, walk.window * 4));
    if (now >= until) return {};
    window_started = now;
    auto end = window_end(connection, cursor, walk.window);
    if (!end) return fail(std::move(end.error()));
    window = std::move(*end);
  }

  MessagePage page;
  std::vector<MessageSummary>& collected = walk.collected;
  if (full) {
    collected.resize(limit);
    page.next = Cursor(collected.back().created_at, collected.back().id);
  } else if (budget_end) {
    page.next = cursor;
  }
  page.items = std::move(collected);
  walk.page = std::move(page);
  return {};
}

Result<MessagePage> list_page(Connection& connection, const MessageQuery& query, std::int64_t now) {
  ListWalk walk;
  walk.cursor = query.before;
  while (!walk.page) {
    if (auto walked = list_step(connection, query, now, walk, std::chrono::steady_clock::time_point::max()); !walked) {
      return fail(std::move(walked.error()));
    }
  }
  return std::move(*walk.page);
}

namespace {

Result<std::vector<Job>> visible_jobs_in(Connection& connection) {
  auto statement = Statement::prepare(connection, "SELECT data," + std::string(kListedCodes) +
                                                      " FROM jobs WHERE " + std::string(kMessageRows) +
                                                      " ORDER BY created_at DESC");
  if (!statement) return fail(std::move(statement.error()));
  const auto visible = visibility();
  std::vector<std::pair<Job, std::optional<std::string>>> jobs;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto job = Job::from_text(*data);
    if (!job) return fail(std::move(job.error()));
    auto codes = statement->optional_text(1);
    if (!codes) return fail(std::move(codes.error()));
    jobs.emplace_back(std::move(*job), std::move(*codes));
  }
  std::vector<Job> kept;
  for (auto& [job, stored_codes] : jobs) {
    auto projected = visible->project(connection, job);
    if (!projected) return fail(std::move(projected.error()));
    if (!*projected) continue;
    auto history = playback::history(connection, (*projected)->id);
    if (!history) return fail(std::move(history.error()));
    (*projected)->playback_history = std::move(*history);
    if (summary::holds_code(**projected)) (*projected)->original_text.clear();
    auto codes = listed_codes(connection, stored_codes, job);
    if (!codes) return fail(std::move(codes.error()));
    if (!codes->empty()) withheld_codes::mask_job(**projected, *codes);
    kept.push_back(std::move(**projected));
  }
  return kept;
}

}  // namespace

Result<MessageSummary> MessageSummary::from_job(Job job, std::optional<std::string> found,
                                                const std::vector<std::string>& codes) {
  MessageSummary summary;
  summary.member_count = job.event_ids.size();
  const bool original = job.text.empty() && !summary::holds_code(job);
  if (!original) job.original_text.clear();
  if (job.mail_presentations.size() == 1) {
    job.mail_presentations.front().body.clear();
  } else {
    job.mail_presentations.clear();
  }
  domain::model::jobs::ContentState content;
  content.stage = std::move(job.content.stage);
  content.stage_started_at = job.content.stage_started_at;
  content.completed_steps = job.content.completed_steps;
  job.content = std::move(content);
  // Masked whole before they are cut, so that no cut leaves part of a code.
  if (!codes.empty()) withheld_codes::mask_job(job, codes);
  summary.preview = std::string(text::truncate_scalars(original ? job.original_text : job.text, kPreview));
  job.text = summary.preview;
  job.original_text.clear();
  job.title = std::string(text::truncate_scalars(job.title, kTitle));
  job.speech = {};
  const std::uint64_t heard = job.playback_history.successes;
  const std::uint64_t captions = job.playback_history.captions;
  job.event_ids.clear();
  job.summary_event_ids.clear();

  json::Value value = job.to_value();
  json::Object* members = value.as_object();
  if (!members) return fail(std::string(kInvalidRow));
  for (std::string_view key : {"id", "source_id", "title", "status", "created_at", "handled",
                               "archived", "original_text", "event_ids", "summary_event_ids",
                               "speech", "playback_history"}) {
    if (auto at = members->find(key); at != members->end()) members->erase(at);
  }
  summary.id = std::move(job.id);
  summary.source_id = std::move(job.source_id);
  summary.title = std::move(job.title);
  summary.status = std::move(job.status);
  summary.created_at = job.created_at;
  summary.handled = job.handled;
  summary.archived = job.archived;
  summary.search_excerpt = std::move(found);
  // The history's counts alone: what the row names the message by.
  json::Object counts;
  counts["successes"] = heard;
  counts["captions"] = captions;
  (*members)["playback_history"] = json::Value(std::move(counts));
  summary.remainder = std::move(*members);
  return summary;
}

json::Value MessageSummary::to_json() const {
  json::Value out(remainder);
  out["id"] = id;
  out["source_id"] = source_id;
  out["title"] = title;
  out["status"] = status;
  out["created_at"] = created_at;
  out["handled"] = handled;
  out["archived"] = archived;
  out["preview"] = preview;
  out["detail_loaded"] = detail_loaded;
  out["member_count"] = member_count;
  out["search_excerpt"] = search_excerpt ? json::Value(*search_excerpt) : json::Value();
  return out;
}

json::Value MessagePage::to_json() const { return keyset_page_json(items, next); }

std::string excerpt_parts(std::string_view title, std::string_view body, std::string_view source) {
  std::string out;
  auto add = [&out](std::string_view part) {
    if (part.empty()) return;
    if (!out.empty()) out += kPartSeparator;
    out += part;
  };
  if (!body.starts_with(title)) add(title);
  add(body);
  add(source);
  return out;
}

namespace {

// A letter or digit of a script that spaces its words (below the CJK
// blocks): a cut between two of them would split a word.
bool in_word(char32_t c) { return c < 0x2E80 && text::is_alphanumeric(c); }
// What stands between words and parts: dropped at a cut.
bool between_words(char32_t c) { return text::is_white_space(c) || c == U'·'; }
bool splits_word(const std::vector<text::Scalar>& chars, std::size_t at) {
  return at > 0 && at < chars.size() && in_word(chars[at - 1].value) && in_word(chars[at].value);
}

// Where an excerpt that would start at `at` starts: at the nearer edge
// of the word it would split, its start or its end before the hit at
// `hit`, when one is near; then past what stands between words.
std::size_t start_at_word(const std::vector<text::Scalar>& chars, std::size_t at, std::size_t hit) {
  std::size_t start = at;
  if (splits_word(chars, at)) {
    std::size_t after = at;
    while (after < hit && after - at <= kWordReach && splits_word(chars, after)) ++after;
    std::size_t before = at;
    while (at - before <= kWordReach && splits_word(chars, before)) --before;
    const bool ends = !splits_word(chars, after);
    const bool begins = !splits_word(chars, before);
    if (ends && (!begins || after - at < at - before)) start = after;
    else if (begins) start = before;
  }
  while (start < hit && between_words(chars[start].value)) ++start;
  return start;
}

// Where an excerpt that would end at `at` ends: before the word it would
// split when that word starts after the hit's end `hit_end` and is near,
// and before what stands between words.
std::size_t end_at_word(const std::vector<text::Scalar>& chars, std::size_t at, std::size_t hit_end) {
  std::size_t end = at;
  while (end > hit_end && at - end <= kWordReach && splits_word(chars, end)) --end;
  if (splits_word(chars, end)) end = at;
  while (end > hit_end && between_words(chars[end - 1].value)) --end;
  return end;
}

}  // namespace

std::string excerpt(std::string_view text, std::string_view term) {
  std::vector<text::Scalar> chars;
  for (const auto scalar : text::scalars(text)) chars.push_back(scalar);
  std::size_t hit = 0;
  if (!text.empty()) {
    const std::size_t at = text::to_lower(text).find(term);
    if (at != std::string::npos) {
      // The characters of the text itself that reach the hit's byte position
      // in the lowered text.
      std::size_t bytes = 0;
      while (hit < chars.size() && bytes < at) bytes += chars[hit++].length;
    }
  }
  const std::size_t hit_end = std::min(chars.size(), hit + text::scalar_count(term));
  const std::size_t start = start_at_word(chars, hit < kExcerptLead ? 0 : hit - kExcerptLead, hit);
  const std::size_t end = end_at_word(chars, std::min(chars.size(), start + kExcerptLength), hit_end);
  auto offset = [&](std::size_t index) { return index < chars.size() ? chars[index].offset : text.size(); };
  std::string out;
  if (start > 0) out += kCut;
  out += text.substr(offset(start), offset(end) - offset(start));
  if (end < chars.size()) out += kCut;
  return out;
}

Result<void> check_query(const MessageQuery& query) {
  static constexpr std::string_view kViews[] = {"all", "unhandled", "pending", "history"};
  const std::uint64_t limit = query.limit.value_or(kDefaultPage);
  if (limit < 1 || limit > kLargestPage) {
    return fail("limit: must be from 1 to 100 (" + std::to_string(limit) + " given)");
  }
  if (query.search) {
    const std::size_t length = text::scalar_count(*query.search);
    if (length > kLargestSearch) {
      return fail("search: must be at most 256 characters (" + std::to_string(length) + " given)");
    }
  }
  if (query.view && std::find(std::begin(kViews), std::end(kViews), *query.view) == std::end(kViews)) {
    return fail("view: unknown view `" + *query.view + "`, expected " + domain::record::name_list(kViews));
  }
  return {};
}

Result<std::vector<MessageSummary>> summaries(Connection& connection,
                                              const std::vector<std::string>& ids) {
  const auto visible = visibility();
  std::vector<MessageSummary> items;
  for (const std::string& id : ids) {
    auto job = job_from(connection, id);
    if (!job || job->deleted) continue;
    auto projected = visible->project(connection, *job);
    if (!projected) return fail(std::move(projected.error()));
    if (!*projected) continue;
    auto counted = playback::counts(connection, (*projected)->id);
    if (!counted) return fail(std::move(counted.error()));
    (*projected)->playback_history = std::move(*counted);
    auto codes = withheld_codes::shown_masked(connection, *job);
    if (!codes) return fail(std::move(codes.error()));
    auto summary = MessageSummary::from_job(std::move(**projected), std::nullopt, *codes);
    if (!summary) return fail(std::move(summary.error()));
    items.push_back(std::move(*summary));
  }
  return items;
}

}  // namespace tovu::storage::db::queries

namespace tovu::storage::db {

namespace {

// The time one call of a list walk takes at most, but for the job, or the
// window, that passes it.
constexpr auto kListCall = std::chrono::milliseconds(10);

}  // namespace

boost::asio::awaitable<Result<queries::MessagePage>> Database::list_messages(
    domain::query::MessageQuery query) const {
  if (auto checked = queries::check_query(query); !checked) {
    co_return fail(std::string(queries::kInvalidBounds) + ": " + checked.error().message);
  }
  // One call of the walk at a time; a page is mostly over after one.
  auto walk = std::make_shared<queries::ListWalk>();
  walk->cursor = query.before;
  const auto shared = std::make_shared<const domain::query::MessageQuery>(std::move(query));
  const std::int64_t now = domain::model::now_ms();
  while (!walk->page) {
    auto work = [walk, shared, now](Connection& connection) {
      return queries::list_step(connection, *shared, now, *walk, std::chrono::steady_clock::now() + kListCall);
    };
    auto walked = co_await read(std::move(work));
    if (!walked) co_return fail(std::move(walked.error()));
  }
  co_return std::move(*walk->page);
}

boost::asio::awaitable<Result<std::vector<queries::MessageSummary>>> Database::message_summaries(
    std::vector<std::string> ids) const {
  auto work = [ids = std::move(ids)](Connection& connection) {
    return queries::summaries(connection, ids);
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> Database::visible_jobs()
    const {
  auto work = [](Connection& connection) { return queries::visible_jobs_in(connection); };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::optional<std::string>>> Database::last_completed_job_id()
    const {
  auto work = [](Connection& connection) {
    return query_nullable_text(
        connection,
        "SELECT id FROM jobs WHERE status='completed' AND "
        "COALESCE(json_extract(data,'$.deleted'),0)=0 AND json_extract(data,'$.replay_of') IS "
        "NULL AND length(trim(COALESCE(json_extract(data,'$.text'),'')))>0 ORDER BY "
        "COALESCE(json_extract(data,'$.updated_at'),created_at) DESC, id DESC LIMIT 1",
        {});
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
