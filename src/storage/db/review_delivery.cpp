/*
 * Turns the analysed mails of a review run into a short spoken text and a longer detail text, and
 * stores both in a job shared by runs of the same scope. complete_run recounts the members,
 * settles the run's state, calls deliver for a completed or partial run and writes the run back
 * last. deliver builds the texts with summary, then reuses the job chosen_job finds or queues a
 * new one. The scope table ties the parts together: delivery, status lookup and replay all reach
 * their job through it. The Database coroutines hand this work to a connection through call.
 */
#include "storage/db/review_delivery.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/civil_text.h"
#include "base/time/rfc2822.h"
#include "base/time/rfc3339.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/verdict.h"
#include "domain/spoken/notices.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_reuse.h"
#include "storage/db/rows.h"
#include "base/context/context.h"
#include "base/json/write.h"
#include "base/runtime/async_lock.h"
#include "base/uuid.h"
#include "domain/mail_policy/records.h"
#include "domain/model/clock.h"
#include "domain/spoken/length.h"
#include "storage/db/database.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/operations.h"
#include "storage/db/tokens.h"
#include "storage/db/withheld_codes.h"

namespace tovu::storage::db::review_delivery {

namespace {

// The text's words joined by single spaces, cut to `characters`.
std::string compact(std::string_view text, std::size_t characters) {
  // White space is folded before the cut, so that runs of blanks and line breaks don't use up the
  // allowance.
  const std::string folded = text::collapse_white_space(text);
  // The limit counts Unicode scalars rather than bytes, so a Chinese character of three bytes
  // counts as one and isn't split.
  return std::string(text::truncate_scalars(folded, characters));
}

// The calendar day of a mail's Date header in its own offset ("2026-11-14"),
// none when it reads neither as RFC 2822 nor as RFC 3339.
std::optional<std::string> mail_day(std::string_view date) {
  auto parsed = timefmt::parse_rfc2822(date);
  if (!parsed) parsed = timefmt::parse_rfc3339(date);
  if (!parsed) return std::nullopt;
  // The header's own offset decides the day: a mail sent at 23:30 at -0800 keeps that day,
  // although it is already the next one in UTC.
  auto civil = timefmt::local_civil(*parsed);
  if (!civil) return std::nullopt;
  return timefmt::format_date(civil->date);
}

// Whether a mail's Date header names a day before today, both read at the
// header's own offset.
bool dated_before_today(std::string_view date) {
  auto parsed = timefmt::parse_rfc2822(date);
  if (!parsed) parsed = timefmt::parse_rfc3339(date);
  // A date that can't be read returns false, so spoken_item leaves the notice's wording as it is.
  if (!parsed) return false;
  auto sent = timefmt::local_civil(*parsed);
  auto now = timefmt::to_civil(domain::model::now_ms(), parsed->offset_seconds);
  return sent && now && sent->date != now->date;
}

// `said` of a mail of a day before today, its words for the day it was
// sent and the days beside it read from that day ("today" as "that day",
// "昨天" as "前一天"): a review never says "today" of a mail days old.
std::string as_of_its_day(std::string said, bool english) {
  // `relative` is matched against the lowered text, so the English entries must be in lower case;
  // `dated` is what replaces it.
  struct Words {
    std::string_view relative, dated;
  };
  static constexpr Words kEnglish[] = {{"this morning", "that morning"}, {"this afternoon", "that afternoon"},
                                       {"this evening", "that evening"}, {"today", "that day"},
                                       {"tonight", "that night"},         {"yesterday", "the day before"},
                                       {"tomorrow", "the day after"}};
  static constexpr Words kChinese[] = {{"今天早上", "当天早上"}, {"今早", "当天早上"}, {"今天", "当天"},
                                       {"今日", "当日"},         {"今晚", "当晚"},     {"昨天", "前一天"},
                                       {"明天", "次日"}};
  std::string out;
  out.reserve(said.size());
  // Matches are sought in the lowered copy while characters are copied from `said`, so both must
  // keep the same byte offsets. Lowering ASCII alone changes no lengths.
  const std::string lowered = text::ascii_lower(said);
  // The scan moves byte by byte, which also works for the Chinese phrases: in UTF-8 a whole
  // character can't match from the middle of another. Replaced text goes to `out` and isn't
  // scanned again.
  for (std::size_t at = 0; at < said.size();) {
    bool replaced = false;
    for (const Words& words : english ? std::span<const Words>(kEnglish) : std::span<const Words>(kChinese)) {
      if (lowered.compare(at, words.relative.size(), words.relative) != 0) continue;
      const std::size_t end = at + words.relative.size();
      const auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
      // An English phrase counts as a whole word or words: a letter on either side rules it out.
      // "today's" becomes "that day's", since an apostrophe is no letter. Chinese has no such word
      // borders, so the test is skipped there.
      if (english && ((at > 0 && letter(said[at - 1])) || (end < said.size() && letter(said[end])))) continue;
      std::string dated(words.dated);
      // A capital at the start of the phrase is carried over: "Tonight" gives 't' - 'a' + 'A', so
      // "That night". This relies on each English replacement starting with a lower-case letter.
      if (english && said[at] >= 'A' && said[at] <= 'Z') dated[0] = static_cast<char>(dated[0] - 'a' + 'A');
      out += dated;
      at = end;
      replaced = true;
      break;
    }
    if (!replaced) out.push_back(said[at++]);
  }
  return out;
}

// Whether the analysis rests on the subject and sender without the body. header_only_count makes
// the same test in SQL on the stored JSON, so the two must change together.
bool headers_only(const domain::mail_policy::Analysis& analysis) {
  return analysis.basis == "headers";
}

// `text` ending a sentence: with `stop` unless it already ends with a full
// stop, question or exclamation mark or an ellipsis of either script.
std::string closed(std::string text, std::string_view stop = "。") {
  // Ends are compared as whole UTF-8 strings, since the Chinese marks take several bytes each.
  // Empty text matches none of them and comes back as the stop alone.
  static constexpr std::array<std::string_view, 8> kEnds = {"。", "！", "？", ".", "!", "?", "…", "．"};
  for (std::string_view end : kEnds) {
    if (text.ends_with(end)) return text;
  }
  return text + std::string(stop);
}

// What the line of a mail without a subject shows in its place, the label
// the review page gives such a mail.
constexpr std::string_view kNoSubject = "无主题";

// The line of one mail; a verification mail's codes are masked in it.
std::string detail_line(const SummaryMember& member) {
  namespace mail_policy = domain::mail_policy;
  const auto& analysis = member.analysis;
  const bool headers = headers_only(analysis);
  const std::vector<std::string> codes = domain::mail_review::held_codes(analysis, member.message);
  // Codes are masked before the text is cut. The other way round, a code lying across the cut
  // would lose its tail, and the part left over might no longer match the code to be masked.
  const auto shown = [&codes](std::string_view text, std::size_t characters) {
    return compact(codes.empty() ? std::string(text) : mail_policy::mask_codes(text, codes), characters);
  };
  std::string deadline;
  // A deadline is shown when the analysis had more than the headers to go on. It joins the basis
  // sentence, and closed then ends the two as one.
  if (!headers && analysis.deadline) {
    deadline = "；原邮件截止提示：" + shown(*analysis.deadline, 120);
  }
  std::string subject = shown(member.message.subject, 100);
  // The test comes after compacting, so a subject made of nothing but white space gets the label
  // too.
  if (subject.empty()) subject = kNoSubject;
  return fmt::format("历史记录《{}》，发件人 {}：{}{}依据：{}来源 UID {}。", subject, shown(member.message.from, 80),
                     closed(shown(analysis.summary, 220)),
                     closed((headers ? "仅依据标题和发件人，需核对原邮件" : "依据邮件片段") + deadline),
                     closed(shown(analysis.evidence, 180)), member.uid);
}

// One mail of the spoken summary, its notice ended as a sentence so that
// what follows it is never read as part of it.
std::string spoken_item(const SummaryMember& member, bool english, std::string_view language) {
  const auto& analysis = member.analysis;
  // The sender named by the analysis is preferred; without a presentation the From header of the
  // mail stands in.
  const std::string sender =
      compact(analysis.presentation ? analysis.presentation->sender : member.message.from, 80);
  const std::string_view spoken_in = english ? "en" : language;
  // An undecided mail is heard by the fixed notice of a mail that needs
  // checking, as it is live; any other by its summary without its codes.
  const bool undecided = domain::mail_review::verdict_of(analysis, &member.message) ==
                         domain::mail_review::Verdict::Kind::undecided;
  // The held codes are passed to both kinds of notice: the fallback takes them out of the sender's
  // name, and summary_notice gets them along with the summary.
  const std::vector<std::string> codes = domain::mail_review::held_codes(analysis, member.message);
  std::string notice = closed(
      undecided ? domain::spoken::mail_fallback_notice(
                      spoken_in, domain::mail_policy::name_without_codes(member.message.from, codes),
                      domain::spoken::kAccountMailFallback)
                : domain::mail_review::summary_notice(spoken_in, sender, analysis.summary, member.message, codes),
      english ? "." : "。");
  // The relative days are reworded before the introduction with its date is put in front, so the
  // rewording touches the notice alone.
  if (dated_before_today(member.message.date)) notice = as_of_its_day(std::move(notice), spoken_in == "en");
  const std::optional<std::string> day = mail_day(member.message.date);
  const bool headers = headers_only(analysis);
  if (english) {
    std::string item = "In a historical email";
    // An unreadable date leaves out the "dated" part in English, while the Chinese sentence puts
    // "此前" in the place of the day.
    if (day) item += " dated " + *day;
    // The notice goes on the sentence: "..., an email signed ... says: ...".
    item += ", " + (notice.starts_with("An ") ? "a" + notice.substr(1) : notice);
    if (headers) item += " Only the subject and sender were available.";
    return item;
  }
  std::string item = fmt::format("在{}的历史邮件中，{}", day ? *day : "此前", notice);
  if (headers) item += "仅有标题和发件人，正文暂不可用。";
  return item;
}

}  // namespace

// Builds both texts from the members in the order given, so the caller's order decides which mails
// are listed and read out first. The detail lists up to 20 mails outside the "low" category. The
// spoken text gives the counts, then up to three mails that are neither low, promotion nor
// verification mail, within a length budget. `withheld` adds mails that aren't in `members` to the
// spoken count.
SummaryTexts summary(const domain::mail_review::ReviewRun& run,
                     std::span<const SummaryMember> members, std::uint64_t failed,
                     std::size_t withheld) {
  namespace mail_policy = domain::mail_policy;
  std::size_t action = 0;
  std::size_t important = 0;
  std::size_t header_only = 0;
  // These counts take in all members, also the promotions and verification mails that the spoken
  // text leaves out and the mails beyond the 20 listed ones.
  for (const SummaryMember& member : members) {
    if (member.analysis.category == "action") ++action;
    if (member.analysis.category == "important") ++important;
    if (headers_only(member.analysis)) ++header_only;
  }

  SummaryTexts texts;
  texts.detail = fmt::format(
      "本次邮件回顾：{}，{}至{}。已分析{}封，失败{}封。其中{}封包含行动相关内容，{}封重要通知，{}封仅依据标"
      "题和发件人。以下是历史邮件记录，不表示事项目前仍未处理，旧验证码不应继续使用。\n\n",
      compact(run.source_name, 80), run.from, run.through, members.size(), failed, action,
      important, header_only);
  std::size_t lines = 0;
  for (const SummaryMember& member : members) {
    if (member.analysis.category == "low") continue;
    // Low mails are passed over before this test, so they don't use up the 20 lines: with 5 low
    // mails among 25, the other 20 are all listed.
    if (lines == 20) break;
    if (lines > 0) texts.detail += "\n\n";
    texts.detail += detail_line(member);
    ++lines;
  }

  std::vector<const SummaryMember*> speakable;
  for (const SummaryMember& member : members) {
    // Each mail is judged from its analysis and its message together. deliver repeats this pair of
    // tests to decide whether the run has anything to speak, so a change to one belongs in the
    // other.
    if (mail_policy::is_promotion(member.analysis, &member.message) ||
        mail_policy::is_verification_mail(member.analysis, &member.message)) {
      continue;
    }
    speakable.push_back(&member);
  }
  const bool english = run.output_language == "en";
  std::string& spoken = texts.spoken;
  // The mails reviewed are those the detail text counts as analysed; the
  // promotions and verification mails among them are said to be left out.
  const std::size_t reviewed = members.size() + withheld;
  spoken = english ? fmt::format("Reviewed {} historical emails from {} to {}.", reviewed, run.from,
                                 run.through)
                   : fmt::format("回顾了{}至{}的{}封邮件。", run.from, run.through, reviewed);
  // Withheld mails count as left out too. With 10 members, 2 of them promotions, and 1 withheld
  // mail, `reviewed` is 11, `speakable` holds 8 and the sentence says 3.
  if (const std::size_t left_out = reviewed - speakable.size(); left_out > 0) {
    spoken += english ? fmt::format(" Promotions and verification codes, not read out: {}.", left_out)
                      : fmt::format("其中{}封为推广或验证码邮件，不播报。", left_out);
  }
  if (failed > 0) {
    spoken += english ? fmt::format(" Another {} could not be analyzed.", failed)
                      : fmt::format("其中另有{}封暂未能分析。", failed);
  }
  if (action > 0) {
    spoken += english ? " These historical requests may already have been handled."
                      : "以下请求来自历史邮件，不代表现在仍待处理。";
  }
  // Low mails are dropped here and not from `speakable`, otherwise they would be counted above as
  // promotions or verification codes.
  std::vector<const SummaryMember*> candidates;
  for (const SummaryMember* member : speakable) {
    if (member->analysis.category != "low") candidates.push_back(member);
  }
  // The budget is in Unicode scalars for the whole spoken text, counts included. Chinese text says
  // more per character, hence the smaller number.
  const std::size_t budget = english ? 1200 : 540;
  bool over_budget = false;
  for (std::size_t i = 0; i < candidates.size() && i < 3; ++i) {
    const std::string item = spoken_item(*candidates[i], english, run.output_language);
    // The 100 keeps room for the line break and the closing pointer to the review. In Chinese,
    // with 300 characters spoken so far, an item of 140 still fits (540 is not above 540), while
    // one of 141 ends the list. Later, shorter items aren't tried, so the order of the mails is
    // kept.
    if (text::scalar_count(spoken) + text::scalar_count(item) + 100 > budget) {
      over_budget = true;
      break;
    }
    // Speech drops the line feed: an English sentence carries its own
    // space, as the others of the summary do.
    spoken += english ? "\n " : "\n";
    spoken += item;
  }
  // The listener is sent to the review when an item didn't fit, when more than three could have
  // been read, or when the run has over 20 members, whatever their category.
  if (over_budget || members.size() > 20 || candidates.size() > 3) {
    spoken += english ? " See the review for the remaining items." : "其余事项请查看本次回顾结果。";
  }
  return texts;
}

// The review jobs that name no output language (the partial index
// jobs_review_language_missing).
#define TOVU_LANGUAGE_MISSING                                                    \
  "json_extract(data,'$.kind') IN ('mail_notice','mail_review') AND "         \
  "COALESCE(json_extract(data,'$.output_language'),'')=''"

// Creates the delivery tables and brings older rows up to date. It can run at each start: the
// tables and the index are made if missing, columns are added if absent, and the updates find
// nothing left to change. The columns have to be added before the scope rows are carried over,
// because that copy names them.
Result<void> migrate(Connection& connection) {
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_review_delivery(run_id TEXT PRIMARY KEY,job_id TEXT NOT "
          "NULL UNIQUE,revision INTEGER NOT NULL DEFAULT 1,FOREIGN KEY(run_id) REFERENCES "
          "mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_delivery_alias(run_id TEXT PRIMARY KEY,job_id "
          "TEXT NOT NULL,FOREIGN KEY(run_id) REFERENCES mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_scope_delivery(scope_key TEXT PRIMARY KEY,job_id "
          "TEXT NOT NULL);"
          "CREATE TABLE IF NOT EXISTS mail_review_result_pending(run_id TEXT PRIMARY KEY,FOREIGN "
          "KEY(run_id) REFERENCES mail_reviews(id) ON DELETE CASCADE);"
          "CREATE TABLE IF NOT EXISTS mail_review_replays(run_id TEXT NOT NULL,request_id TEXT NOT "
          "NULL,job_id TEXT NOT NULL,PRIMARY KEY(run_id,request_id),FOREIGN KEY(run_id) REFERENCES "
          "mail_reviews(id) ON DELETE CASCADE);");
      !tables) {
    return tables;
  }
  auto columns = column_names(connection, "PRAGMA table_info(mail_review_scope_delivery)");
  if (!columns) return fail(std::move(columns.error()));
  static constexpr std::array<std::string_view, 4> kAdded = {"result_version", "summary_text",
                                                             "detail_text", "last_replay_job"};
  for (std::string_view name : kAdded) {
    // SQLite has no "if not exists" for adding a column, so the present names are checked first;
    // adding one twice would fail. A column name can't be a bound parameter either, hence the text
    // built from the fixed list. The new columns are NULL in existing rows.
    if (columns->contains(std::string(name))) continue;
    std::string alter = "ALTER TABLE mail_review_scope_delivery ADD COLUMN ";
    alter.append(name).append(" TEXT");
    if (auto added = connection.execute_batch(alter); !added) return added;
  }
  // The review jobs written before they named their language read as
  // Chinese, as they were spoken. A partial index holds the jobs still
  // without one, so that a start finds them without reading the history.
  if (auto languages = connection.execute_batch(
          "CREATE INDEX IF NOT EXISTS jobs_review_language_missing ON jobs(status) WHERE " TOVU_LANGUAGE_MISSING ";"
          "UPDATE jobs INDEXED BY jobs_review_language_missing SET "
          "data=json_set(data,'$.output_language','zh') WHERE " TOVU_LANGUAGE_MISSING);
      !languages) {
    return languages;
  }
  auto runs = mail_review::all_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  for (const auto& run : *runs) {
    // The rows under the legacy key are carried over for Chinese runs alone; a run in another
    // language doesn't take over a job found under that key.
    if (run.output_language != "zh") continue;
    auto uids = review_reuse::members(connection, run.id);
    if (!uids) return fail(std::move(uids.error()));
    const std::string current = review_reuse::scope_key(run, *uids);
    const std::string legacy = review_reuse::legacy_scope_key(run, *uids);
    // Copies the legacy row to the current key together with its replay and result. OR IGNORE
    // keeps a row already stored under the current key, and without a legacy row the SELECT yields
    // nothing to insert. The legacy row itself stays.
    if (auto carried = execute(
            connection,
            "INSERT OR IGNORE INTO "
            "mail_review_scope_delivery(scope_key,job_id,result_version,summary_text,detail_text,"
            "last_replay_job) SELECT "
            "?1,job_id,result_version,summary_text,detail_text,last_replay_job FROM "
            "mail_review_scope_delivery WHERE scope_key=?2",
            {current, legacy});
        !carried) {
      return carried;
    }
  }
  return {};
}

#undef TOVU_LANGUAGE_MISSING

// Marks the jobs recorded as latest replays as replays of their delivery. A marked job has
// `replay_of` set and is skipped next time, so repeating the step does no harm. Without the scope
// table there is nothing to do; where the table exists it must already have the last_replay_job
// column, which migrate adds.
Result<void> migrate_replay_jobs(Connection& connection) {
  auto exists = table_exists(connection, "mail_review_scope_delivery");
  if (!exists) return fail(std::move(exists.error()));
  if (!*exists) return {};
  // The pairs are gathered first and the statement is gone at the end of the block, so no read is
  // still open on the connection while the jobs are rewritten.
  std::vector<std::pair<std::string, std::string>> pairs;
  {
    auto statement = Statement::prepare(
        connection,
        "SELECT job_id,last_replay_job FROM mail_review_scope_delivery WHERE last_replay_job IS NOT "
        "NULL AND job_id<>last_replay_job");
    if (!statement) return fail(std::move(statement.error()));
    for (;;) {
      auto row = statement->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) break;
      auto delivery = statement->text(0);
      if (!delivery) return fail(std::move(delivery.error()));
      auto replay = statement->text(1);
      if (!replay) return fail(std::move(replay.error()));
      pairs.emplace_back(std::move(*delivery), std::move(*replay));
    }
  }
  for (const auto& [delivery_id, replay_id] : pairs) {
    auto delivery = job_from(connection, delivery_id);
    auto replay = job_from(connection, replay_id);
    if (!delivery || !replay) continue;
    // A job is taken for a replay when both its texts equal those of the delivery. If either job
    // is deleted, the texts differ, or the replay is already linked, the pair stays as it is.
    if (delivery->deleted || replay->deleted || replay->replay_of ||
        replay->text != delivery->text || replay->original_text != delivery->original_text) {
      continue;
    }
    replay->replay_of = delivery_id;
    replay->kind = "speak";
    replay->source_id = "local-ui";
    // The replay carries over finished text, so its content is marked as needing no translation
    // and its reading is reset to the default.
    replay->content.translation_state = domain::model::jobs::translation_state::not_needed;
    replay->content.reading = domain::model::jobs::Reading{};
    if (auto written = write_job(connection, *replay); !written) return written;
    // The source is also set in its own column of `jobs`, besides the field in the record written
    // above.
    if (auto moved = execute(connection, "UPDATE jobs SET source_id='local-ui' WHERE id=?1",
                             {replay_id});
        !moved) {
      return moved;
    }
  }
  return {};
}

namespace {

namespace run_state = domain::mail_review::run_state;
using domain::mail_review::ReviewRun;
using domain::model::jobs::Job;

// One mail of a run as stored. Analysis and message stay JSON text here, because the counts in
// complete_run need the state alone; deliver parses the two for rows that are done. Either may be
// absent.
struct MemberRow {
  std::string key;
  std::uint32_t uid = 0;
  std::string state;
  std::optional<std::string> analysis;
  std::optional<std::string> message;
};

// Reads the run's mails with the highest UID first. That order reaches the summary, where it
// decides which mails fall within the limits, and result_version, whose hash depends on it. The
// stored header is preferred to the full message when both exist.
Result<std::vector<MemberRow>> member_rows(Connection& connection, std::string_view run_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT l.uid,l.analysis_state,l.analysis_json,COALESCE(l.header_json,l.message_json),l.key FROM "
      "mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND l.run_id=m.run_id "
      "WHERE m.run_id=?1 ORDER BY l.uid DESC",
      {run_id});
  if (!statement) return fail(std::move(statement.error()));
  std::vector<MemberRow> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    MemberRow member;
    auto uid = statement->u32(0);
    if (!uid) return fail(std::move(uid.error()));
    member.uid = *uid;
    auto state = statement->text(1);
    if (!state) return fail(std::move(state.error()));
    member.state = std::move(*state);
    auto analysis = statement->optional_text(2);
    if (!analysis) return fail(std::move(analysis.error()));
    member.analysis = std::move(*analysis);
    auto message = statement->optional_text(3);
    if (!message) return fail(std::move(message.error()));
    member.message = std::move(*message);
    auto key = statement->text(4);
    if (!key) return fail(std::move(key.error()));
    member.key = std::move(*key);
    rows.push_back(std::move(member));
  }
}

// The result version: the hash of [[[uid,subject,from,analysis],...],failed].
std::string result_version(std::span<const SummaryMember> members, std::uint64_t failed) {
  // The outer brackets open the pair and its list. One mail with UID 7 and one failure give
  // [[[7,"Hi","Shop",{...}]],1], and no mails at all give [[],0]. Subject and sender are written
  // as JSON strings, so a quote or comma in them can't shift the fields.
  std::string canonical = "[[";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) canonical.push_back(',');
    canonical.push_back('[');
    json::append_u64(canonical, members[i].uid);
    canonical.push_back(',');
    json::append_string(canonical, members[i].message.subject);
    canonical.push_back(',');
    json::append_string(canonical, members[i].message.from);
    canonical.push_back(',');
    canonical += domain::record::to_text(members[i].analysis, domain::mail_policy::analysis_table());
    canonical.push_back(']');
  }
  canonical += "],";
  json::append_u64(canonical, failed);
  canonical.push_back(']');
  return token_hash(canonical);
}

// Settles the run's state from its counts (unless it is cancelled).
void settle(ReviewRun& run) {
  if (run.state == run_state::cancelled) return;
  // Examples for 5 mails: 3 completed and 1 failed leave one open, so interrupted; 4 and 1 are
  // partial; 5 and 0 are completed; 0 and 5 are failed. A run without mails falls through to
  // failed as well, since 0 is not below 0 and nothing is completed.
  if (run.completed + run.failed < run.total) {
    run.state = std::string(run_state::interrupted);
    // An error already recorded is kept as the more specific one. It is cleared when the run
    // completes without a failure, while a partial run keeps it.
    if (!run.error) run.error = std::string(kMembersUnfinished);
  } else if (run.completed > 0) {
    run.state = std::string(run.failed > 0 ? run_state::partial : run_state::completed);
    if (run.failed == 0) run.error.reset();
  } else {
    run.state = std::string(run_state::failed);
    if (!run.error) run.error = std::string(kNothingAnalysed);
  }
}

// Builds the job without storing it; deliver writes it. The spoken text goes in `text` and the
// detail in `original_text`, the two fields that refresh_job later compares and replaces. One
// reading of the clock fills all four times, so the job is ready from its creation.
Result<Job> new_summary_job(const ReviewRun& run, const SummaryTexts& texts,
                            std::string_view sensitivity) {
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  Job job;
  job.id = std::move(*id);
  job.source_id = "local-ui";
  job.source_name = run.source_name;
  job.kind = "mail_review";
  job.title = std::string(kSummaryTitle);
  job.text = texts.spoken;
  job.original_text = texts.detail;
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = std::string(sensitivity);
  job.summary_mode = "ai";
  job.output_language = run.output_language;
  const std::int64_t now = domain::model::now_ms();
  job.created_at = now;
  job.updated_at = now;
  job.ready_at = now;
  job.merge_until = now;
  return job;
}

// Gives the chosen job the new result: the spoken text while it still
// waits without a usable one, the refreshed detail when the result changed.
Result<void> refresh_job(Connection& connection, const ReviewRun& run, std::string_view job_id,
                         const SummaryTexts& texts) {
  auto job = job_from(connection, job_id);
  // A job that can't be read leaves nothing to refresh, and the delivery goes on without an error.
  if (!job) return {};
  // A waiting job whose text is present and of valid length keeps it, even when the new result
  // reads differently. Otherwise it gets the new text and goes back to "queued" with its wait
  // reason and error cleared.
  if ((job->status == "pending_summary" || job->status == "queued") &&
      (job->text.empty() || !domain::spoken::validate_length(job->text))) {
    job->text = texts.spoken;
    job->output_language = run.output_language;
    job->status = "queued";
    job->wait_reason.reset();
    job->error.reset();
    job->updated_at = domain::model::now_ms();
    if (auto written = write_job(connection, *job); !written) return written;
  }
  const std::string refreshed = std::string(kRefreshedPrefix) + "\n\n" + texts.detail;
  // The detail is compared both bare, as a new job stores it, and with the refreshed prefix, as an
  // earlier pass stored it. Without the second comparison, delivering the same result again would
  // rewrite the job and raise the revision each time.
  if (job->original_text == texts.detail || job->original_text == refreshed) return {};
  job->original_text = refreshed;
  job->updated_at = domain::model::now_ms();
  if (auto written = write_job(connection, *job); !written) return written;
  return execute(connection, "UPDATE mail_review_delivery SET revision=revision+1 WHERE run_id=?1",
                 {run.id});
}

// The job already serving the run or its scope, else none.
Result<std::optional<std::string>> chosen_job(Connection& connection, const ReviewRun& run,
                                              std::span<const std::uint32_t> uids,
                                              const std::string& scope, bool& recorded) {
  auto own = review_reuse::delivery(connection, run.id);
  if (!own) return fail(std::move(own.error()));
  auto scoped = query_text(connection, "SELECT job_id FROM mail_review_scope_delivery WHERE scope_key=?1",
                           {scope});
  if (!scoped) return fail(std::move(scoped.error()));
  // `recorded` tells deliver whether the run itself already has a delivery; when it is false and a
  // job is found elsewhere, deliver links the run to that job by an alias.
  recorded = own->has_value();
  // The run's own delivery comes first, then the job of its scope, then the first job found among
  // the earlier matching runs. An empty answer makes deliver create a job.
  if (*own) return own;
  if (*scoped) return scoped;
  auto earlier = review_reuse::matching(connection, run, uids);
  if (!earlier) return fail(std::move(earlier.error()));
  for (const auto& candidate : *earlier) {
    auto job = review_reuse::delivery(connection, candidate.id);
    if (!job) return fail(std::move(job.error()));
    if (*job) return job;
  }
  return std::optional<std::string>{};
}

// Steps of a "completed" or "partial" run: the summary delivered, or the
// run "failed" when nothing in it is worth speaking.
Result<void> deliver(Connection& connection, ReviewRun& run, const std::vector<MemberRow>& rows,
                     std::string_view sensitivity) {
  namespace mail_policy = domain::mail_policy;
  std::vector<SummaryMember> members;
  for (const MemberRow& row : rows) {
    // Mails that are expired or unreadable count as completed in complete_run but have no place in
    // the summary. `members` can therefore be smaller than `run.completed`, or empty.
    if (row.state != "done" || !row.analysis || !row.message) continue;
    auto analysis = domain::record::from_text(*row.analysis, mail_policy::analysis_table());
    if (!analysis) return fail(std::move(analysis.error()));
    auto message = domain::record::from_text(*row.message, mail_policy::mail_message_table());
    if (!message) return fail(std::move(message.error()));
    // The judgement comes before the mail joins `members`, so a failure here ends the delivery
    // before any job or link is written.
    if (auto judged = withheld_codes::judge_for_review(connection, row.key, *message, *analysis); !judged) {
      return judged;
    }
    members.push_back(SummaryMember{row.uid, std::move(*message), std::move(*analysis)});
  }
  const bool speakable = std::any_of(members.begin(), members.end(), [](const SummaryMember& m) {
    return !mail_policy::is_promotion(m.analysis, &m.message) &&
           !mail_policy::is_verification_mail(m.analysis, &m.message);
  });
  // This covers an empty list as well, for example a run whose mails have all expired. The run is
  // changed in place and success is returned, because complete_run still has to store the failed
  // state.
  if (!speakable) {
    run.state = std::string(run_state::failed);
    run.error = std::string(kNothingSpeakable);
    return {};
  }
  const SummaryTexts texts = summary(run, members, run.failed);
  const std::string version = result_version(members, run.failed);
  auto uids = review_reuse::members(connection, run.id);
  if (!uids) return fail(std::move(uids.error()));
  const std::string scope = review_reuse::scope_key(run, *uids);
  bool recorded = false;
  auto chosen = chosen_job(connection, run, *uids, scope, recorded);
  if (!chosen) return fail(std::move(chosen.error()));
  if (!*chosen) {
    auto job = new_summary_job(run, texts, sensitivity);
    if (!job) return fail(std::move(job.error()));
    if (auto written = write_job(connection, *job); !written) return written;
    if (auto own = execute(connection, "INSERT INTO mail_review_delivery(run_id,job_id) VALUES(?1,?2)",
                           {run.id, job->id});
        !own) {
      return own;
    }
    // OR IGNORE leaves a scope row that already names a job. The row must exist before the result
    // is stored below, since that is a plain UPDATE by scope.
    if (auto scoped = execute(connection,
                              "INSERT OR IGNORE INTO mail_review_scope_delivery(scope_key,job_id) VALUES(?1,?2)",
                              {scope, job->id});
        !scoped) {
      return scoped;
    }
  } else {
    const std::string& job_id = **chosen;
    if (auto scoped = execute(connection,
                              "INSERT OR IGNORE INTO mail_review_scope_delivery(scope_key,job_id) VALUES(?1,?2)",
                              {scope, job_id});
        !scoped) {
      return scoped;
    }
    // mail_review_delivery allows each job one run, as its job_id is UNIQUE. Further runs sharing
    // the job are kept in the alias table, which has no such limit.
    if (!recorded) {
      if (auto alias = execute(connection,
                               "INSERT OR IGNORE INTO mail_review_delivery_alias(run_id,job_id) VALUES(?1,?2)",
                               {run.id, job_id});
          !alias) {
        return alias;
      }
    }
    if (auto refreshed = refresh_job(connection, run, job_id, texts); !refreshed) return refreshed;
  }
  // The result is stored on the scope row in both branches, so it describes the latest delivery
  // even if the job kept its spoken text. last_replay_job isn't touched.
  if (auto result = execute(connection,
                            "UPDATE mail_review_scope_delivery SET result_version=?2,summary_text=?3,"
                            "detail_text=?4 WHERE scope_key=?1",
                            {scope, version, texts.spoken, texts.detail});
      !result) {
    return result;
  }
  auto linked = review_reuse::delivery(connection, run.id);
  if (!linked) return fail(std::move(linked.error()));
  if (*linked) return operations::review_delivery_links(connection, run.id, **linked);
  return {};
}

}  // namespace

// Answers which job delivers the run's summary and how it stands. The id is that of the delivery,
// while the status comes from the latest replay of the scope if there is one. Without a scope row
// the run's own delivery serves for both, and without either the answer is empty.
Result<std::optional<DeliveryJob>> delivery_job(Connection& connection, const domain::mail_review::ReviewRun& run,
                                                const std::string& scope) {
  auto scoped = query_text(connection, "SELECT job_id FROM mail_review_scope_delivery WHERE scope_key=?1",
                           {scope});
  if (!scoped) return fail(std::move(scoped.error()));
  auto current = query_text(
      connection, "SELECT COALESCE(last_replay_job,job_id) FROM mail_review_scope_delivery WHERE scope_key=?1",
      {scope});
  if (!current) return fail(std::move(current.error()));
  auto own = review_reuse::delivery(connection, run.id);
  if (!own) return fail(std::move(own.error()));
  // `current` holds a value whenever `scoped` does: both read the same row, and job_id is NOT
  // NULL, so the COALESCE can't yield NULL there.
  const std::optional<std::string>& shown = *scoped ? *current : *own;
  if (!shown) return std::optional<DeliveryJob>{};
  // The status starts as cleared and stays so when the job can no longer be read. A job that is
  // read but has no projected status is reported as filtered.
  DeliveryJob answer{*scoped ? **scoped : **own, std::string(kCleared)};
  if (auto job = job_from(connection, *shown)) {
    auto status = mail_visibility::projected_status(connection, *job);
    if (!status) return fail(std::move(status.error()));
    answer.status = *status ? std::move(**status) : std::string(kFiltered);
  }
  return std::optional<DeliveryJob>{std::move(answer)};
}

namespace {

Result<std::optional<DeliveryJob>> run_delivery_job(Connection& connection, std::string_view run_id) {
  auto run = mail_review::read_run(connection, run_id);
  if (!run) return fail(std::move(run.error()));
  auto uids = review_reuse::members(connection, run->id);
  if (!uids) return fail(std::move(uids.error()));
  return delivery_job(connection, *run, review_reuse::scope_key(*run, *uids));
}

// One replay request at a time, so that a repeated request id finds the
// replay its first request recorded.
const runtime::AsyncMutex& replay_order() {
  // A function-local static gives one lock for the whole process, made on first use.
  static const runtime::AsyncMutex order;
  return order;
}

struct ReplaySource {
  std::string job_id;
  std::string scope;
};

// Finds the job to replay through the scope row alone; unlike delivery_job it doesn't fall back to
// the run's own delivery. The scope is returned too, so that the replay can be recorded on the
// same row.
Result<ReplaySource> replay_source(Connection& connection, std::string_view run_id) {
  auto run = mail_review::read_run(connection, run_id);
  if (!run) return fail(std::move(run.error()));
  auto uids = review_reuse::members(connection, run->id);
  if (!uids) return fail(std::move(uids.error()));
  std::string scope = review_reuse::scope_key(*run, *uids);
  auto job = query_text(connection, "SELECT job_id FROM mail_review_scope_delivery WHERE scope_key=?1",
                        {scope});
  if (!job || !*job) return fail(std::string(kSummaryNotReady));
  return ReplaySource{std::move(**job), std::move(scope)};
}

}  // namespace

// Closes one attempt of a run. The order matters: the counts feed settle, settle decides whether
// deliver runs, and deliver may still turn the run into a failed one, so the run is written last.
// The caller wraps it in a transaction, which keeps the job, its links and the run's state
// together.
Result<void> complete_run(Connection& connection, ReviewRun run, std::string_view sensitivity) {
  auto stored = mail_review::read_run(connection, run.id);
  if (!stored) return fail(std::move(stored.error()));
  // A result from an earlier attempt is dropped without an error, and the pending mark stays for
  // the attempt that is now current.
  if (stored->attempt != run.attempt) return {};
  // A cancellation stored in the meantime wins over the state the caller brought; settle leaves it
  // alone and nothing is delivered.
  if (stored->state == run_state::cancelled) run.state = std::string(run_state::cancelled);
  auto rows = member_rows(connection, run.id);
  if (!rows) return fail(std::move(rows.error()));
  // The counts are taken afresh from the stored rows, replacing those passed in. Expired and
  // unreadable mails count as completed because they are finished: of 4 rows, one done, one
  // expired, one failed and one in another state give 3 of 4, so interrupted.
  run.total = rows->size();
  run.completed = static_cast<std::uint64_t>(std::count_if(rows->begin(), rows->end(), [](const MemberRow& row) {
    return row.state == "done" || row.state == "expired" || row.state == "unreadable";
  }));
  run.failed = static_cast<std::uint64_t>(
      std::count_if(rows->begin(), rows->end(), [](const MemberRow& row) { return row.state == "failed"; }));
  run.updated_at = domain::model::now_ms();
  settle(run);
  if (run.state == run_state::completed || run.state == run_state::partial) {
    if (auto delivered = deliver(connection, run, *rows, sensitivity); !delivered) return delivered;
  }
  // An interrupted run keeps its pending mark, so pending_result_runs still returns it. The other
  // states, cancelled included, need no further result.
  if (run.state != run_state::interrupted) {
    if (auto done = execute(connection, "DELETE FROM mail_review_result_pending WHERE run_id=?1", {run.id});
        !done) {
      return done;
    }
  }
  return mail_review::write_run(connection, run);
}

}  // namespace tovu::storage::db::review_delivery

namespace tovu::storage::db {

// The lambda owns the run and the sensitivity, and complete_run takes its own copy of the run, so
// the changes made while settling reach the database and not the caller.
boost::asio::awaitable<Result<void>> Database::deliver_review_summary(domain::mail_review::ReviewRun run,
                                                                      std::string sensitivity) const {
  auto work = [run = std::move(run), sensitivity = std::move(sensitivity)](Connection& connection) {
    return transaction(connection, [&] { return review_delivery::complete_run(connection, run, sensitivity); });
  };
  co_return co_await call(std::move(work));
}

// Gives the job recorded for this run, without looking at the scope or at replays as
// review_delivery_job does.
boost::asio::awaitable<Result<std::optional<std::string>>> Database::review_delivery_jobs(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return review_reuse::delivery(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<review_delivery::DeliveryJob>>> Database::review_delivery_job(
    std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return review_delivery::run_delivery_job(connection, run_id);
  };
  co_return co_await call(std::move(work));
}

// Counts the run's finished mails that were analysed from their headers alone, directly in SQL, so
// the stored analyses needn't be loaded and parsed.
boost::asio::awaitable<Result<std::uint64_t>> Database::header_only_count(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) -> Result<std::uint64_t> {
    auto statement = connection.cached(
        "SELECT COUNT(*) FROM mail_review_members m JOIN mail_review_localized l ON l.key=m.key AND "
        "l.run_id=m.run_id WHERE m.run_id=?1 AND l.analysis_state='done' AND "
        "json_extract(l.analysis_json,'$.basis')='headers'");
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = (*statement)->bind_texts({run_id}); !bound) return fail(std::move(bound.error()));
    auto row = (*statement)->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return std::uint64_t{0};
    return (*statement)->u64(0);
  };
  co_return co_await call(std::move(work));
}

// Notes that the run's result is still to be delivered. Marking a run twice changes nothing;
// complete_run removes the mark once the run is settled as anything but interrupted.
boost::asio::awaitable<Result<void>> Database::mark_result_pending(std::string run_id) const {
  auto work = [run_id = std::move(run_id)](Connection& connection) {
    return execute(connection, "INSERT OR IGNORE INTO mail_review_result_pending(run_id) VALUES(?1)", {run_id});
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::vector<std::string>>> Database::pending_result_runs() const {
  co_return co_await call([](Connection& connection) -> Result<std::vector<std::string>> {
    auto statement = Statement::prepare(connection, "SELECT run_id FROM mail_review_result_pending");
    if (!statement) return fail(std::move(statement.error()));
    return text_rows(*statement);
  });
}

// Speaks a delivered summary again and returns the replay's job id. The request id makes this
// repeatable: asking again with the same run and request gives the recorded job instead of a
// second replay.
boost::asio::awaitable<Result<std::string>> Database::replay_review_summary(std::string run_id,
                                                                            std::string request_id) const {
  if (!uuid::parse(request_id)) co_return fail(std::string(review_delivery::kInvalidReplayRequest));
  // `order` must live until the coroutine ends. Lookup, replay and record are separate calls, and
  // without the lock two requests with the same id could both find nothing recorded and each start
  // a replay.
  auto order = co_await review_delivery::replay_order().lock();
  auto lookup = [run_id, request_id](Connection& connection) {
    return query_text(connection, "SELECT job_id FROM mail_review_replays WHERE run_id=?1 AND request_id=?2",
                      {run_id, request_id});
  };
  auto earlier = co_await call(std::move(lookup));
  if (!earlier) co_return fail(std::move(earlier.error()));
  if (*earlier) {
    auto job_row = co_await job(**earlier);
    if (!job_row) co_return fail(std::move(job_row.error()));
    // A deleted replay is reported as such and not made again; a new replay needs a new request
    // id.
    if (job_row->deleted) co_return fail(std::string(review_delivery::kReplayDeleted));
    // The repeated request may belong to another operation than the first, so that operation is
    // linked to the existing job and, if there is one, to its playback run.
    if (auto operation = context::operation_id()) {
      if (auto linked = co_await link_operation(operation, "job", job_row->id, "result"); !linked) {
        co_return fail(std::move(linked.error()));
      }
      if (!job_row->playback_run_id.empty()) {
        auto linked_run = co_await link_operation(operation, "playback_run", job_row->playback_run_id, "result");
        if (!linked_run) co_return fail(std::move(linked_run.error()));
      }
    }
    co_return job_row->id;
  }
  auto find = [run_id](Connection& connection) { return review_delivery::replay_source(connection, run_id); };
  auto source = co_await call(std::move(find));
  if (!source) co_return fail(std::move(source.error()));
  // The replay is made from the scope's delivery job and not from the latest replay. If it fails,
  // nothing has been recorded yet, so the same request id can be tried again.
  auto replay = co_await replay_job(source->job_id);
  if (!replay) co_return fail(std::move(replay.error()));
  // Stores the replay twice: under its request id for the lookup above, and as the scope's last
  // replay, whose status delivery_job then reports. The INSERT names no columns, so its values
  // must follow the table's order of run, request and job.
  auto record = [run_id, request_id, replay_id = replay->id, scope = source->scope](Connection& connection) -> Result<void> {
    if (auto inserted = execute(connection, "INSERT OR IGNORE INTO mail_review_replays VALUES(?1,?2,?3)",
                                {run_id, request_id, replay_id});
        !inserted) {
      return inserted;
    }
    return execute(connection, "UPDATE mail_review_scope_delivery SET last_replay_job=?2 WHERE scope_key=?1",
                   {scope, replay_id});
  };
  if (auto recorded = co_await call(std::move(record)); !recorded) co_return fail(std::move(recorded.error()));
  co_return replay->id;
}

}  // namespace tovu::storage::db
