#include "storage/db/review_delivery.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/civil_text.h"
#include "base/time/rfc2822.h"
#include "base/time/rfc3339.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_review/review_run.h"
#include "domain/spoken/notices.h"
#include "domain/record/record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/review_reuse.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::review_delivery {

namespace {

Result<std::vector<domain::mail_review::ReviewRun>> all_runs(Connection& connection) {
  return json_rows(connection, "SELECT data FROM mail_reviews", [](std::string_view data) {
    return domain::record::from_text(data, domain::mail_review::review_run_table());
  });
}

// The text's words joined by single spaces, cut to `characters`.
std::string compact(std::string_view text, std::size_t characters) {
  const std::string folded = text::collapse_white_space(text);
  return std::string(text::truncate_scalars(folded, characters));
}

// The calendar day of a mail's Date header in its own offset ("2026-11-14"),
// none when it reads neither as RFC 2822 nor as RFC 3339.
std::optional<std::string> mail_day(std::string_view date) {
  auto parsed = timefmt::parse_rfc2822(date);
  if (!parsed) parsed = timefmt::parse_rfc3339(date);
  if (!parsed) return std::nullopt;
  auto civil = timefmt::local_civil(*parsed);
  if (!civil) return std::nullopt;
  return timefmt::format_date(civil->date);
}

bool headers_only(const domain::mail_policy::Analysis& analysis) {
  return analysis.basis == "headers";
}

std::string detail_line(const SummaryMember& member) {
  const auto& analysis = member.analysis;
  const bool headers = headers_only(analysis);
  std::string deadline;
  if (!headers && analysis.deadline) {
    deadline = "；原邮件截止提示：" + compact(*analysis.deadline, 120);
  }
  return fmt::format("历史记录《{}》，发件人 {}：{}。{}{}。依据：{}。来源 UID {}。",
                     compact(member.message.subject, 100), compact(member.message.from, 80),
                     compact(analysis.summary, 220),
                     headers ? "仅依据标题和发件人，需核对原邮件" : "依据邮件片段", deadline,
                     compact(analysis.evidence, 180), member.uid);
}

std::string spoken_item(const SummaryMember& member, bool english, std::string_view language) {
  const auto& analysis = member.analysis;
  const std::string sender =
      compact(analysis.presentation ? analysis.presentation->sender : member.message.from, 80);
  const std::string notice =
      domain::spoken::mail_notice_in(english ? "en" : language, sender, analysis.summary);
  const std::optional<std::string> day = mail_day(member.message.date);
  const bool headers = headers_only(analysis);
  if (english) {
    std::string item = "In a historical email";
    if (day) item += " dated " + *day;
    item += ", " + notice;
    if (headers) item += " Only the subject and sender were available.";
    return item;
  }
  std::string item = fmt::format("在{}的历史邮件中，{}", day ? *day : "此前", notice);
  if (headers) item += "仅有标题和发件人，正文暂不可用。";
  return item;
}

}  // namespace

SummaryTexts summary(const domain::mail_review::ReviewRun& run,
                     std::span<const SummaryMember> members, std::uint64_t failed) {
  namespace mail_policy = domain::mail_policy;
  std::size_t action = 0;
  std::size_t important = 0;
  std::size_t header_only = 0;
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
    if (lines == 20) break;
    if (lines > 0) texts.detail += "\n\n";
    texts.detail += detail_line(member);
    ++lines;
  }

  std::vector<const SummaryMember*> speakable;
  for (const SummaryMember& member : members) {
    if (mail_policy::is_promotion(member.analysis, &member.message) ||
        mail_policy::is_verification_mail(member.analysis, &member.message)) {
      continue;
    }
    speakable.push_back(&member);
  }
  const bool english = run.output_language == "en";
  std::string& spoken = texts.spoken;
  spoken = english ? fmt::format("Reviewed {} historical emails from {} to {}.", speakable.size(),
                                 run.from, run.through)
                   : fmt::format("回顾了{}至{}的{}封邮件。", run.from, run.through, speakable.size());
  if (failed > 0) {
    spoken += english ? fmt::format(" Another {} could not be analyzed.", failed)
                      : fmt::format("其中另有{}封暂未能分析。", failed);
  }
  if (action > 0) {
    spoken += english ? " These historical requests may already have been handled."
                      : "以下请求来自历史邮件，不代表现在仍待处理。";
  }
  std::vector<const SummaryMember*> candidates;
  for (const SummaryMember* member : speakable) {
    if (member->analysis.category != "low") candidates.push_back(member);
  }
  const std::size_t budget = english ? 1200 : 540;
  bool over_budget = false;
  for (std::size_t i = 0; i < candidates.size() && i < 3; ++i) {
    const std::string item = spoken_item(*candidates[i], english, run.output_language);
    if (text::scalar_count(spoken) + text::scalar_count(item) + 100 > budget) {
      over_budget = true;
      break;
    }
    spoken += "\n";
    spoken += item;
  }
  if (over_budget || members.size() > 20 || candidates.size() > 3) {
    spoken += english ? " See the review for the remaining items." : "其余事项请查看本次回顾结果。";
  }
  return texts;
}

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
    if (columns->contains(std::string(name))) continue;
    std::string alter = "ALTER TABLE mail_review_scope_delivery ADD COLUMN ";
    alter.append(name).append(" TEXT");
    if (auto added = connection.execute_batch(alter); !added) return added;
  }
  if (auto languages = connection.execute_batch(
          "UPDATE jobs SET data=json_set(data,'$.output_language','zh') WHERE "
          "json_extract(data,'$.kind') IN ('mail_notice','mail_review') AND "
          "COALESCE(json_extract(data,'$.output_language'),'')=''");
      !languages) {
    return languages;
  }
  auto runs = all_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  for (const auto& run : *runs) {
    if (run.output_language != "zh") continue;
    auto uids = review_reuse::members(connection, run.id);
    if (!uids) return fail(std::move(uids.error()));
    const std::string current = review_reuse::scope_key(run, *uids);
    const std::string legacy = review_reuse::legacy_scope_key(run, *uids);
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

Result<void> migrate_replay_jobs(Connection& connection) {
  auto exists = table_exists(connection, "mail_review_scope_delivery");
  if (!exists) return fail(std::move(exists.error()));
  if (!*exists) return {};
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
    if (delivery->deleted || replay->deleted || replay->replay_of ||
        replay->text != delivery->text || replay->original_text != delivery->original_text) {
      continue;
    }
    replay->replay_of = delivery_id;
    replay->kind = "speak";
    replay->source_id = "local-ui";
    replay->content.translation_state = domain::model::jobs::translation_state::not_needed;
    replay->content.reading = domain::model::jobs::Reading{};
    if (auto written = write_job(connection, *replay); !written) return written;
    if (auto moved = execute(connection, "UPDATE jobs SET source_id='local-ui' WHERE id=?1",
                             {replay_id});
        !moved) {
      return moved;
    }
  }
  return {};
}

}  // namespace tovu::storage::db::review_delivery
