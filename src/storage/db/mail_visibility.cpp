#include "storage/db/mail_visibility.h"

#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::mail_visibility {

namespace mail_policy = domain::mail_policy;

namespace {

struct AnalysedRow {
  std::string key;
  std::string analysis;
  std::optional<std::string> message;
};

Result<std::vector<AnalysedRow>> analysed_rows(Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT key,analysis_json,COALESCE(message_json,header_json) FROM mail_ledger WHERE "
      "analysis_state='done' AND analysis_json IS NOT NULL");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<AnalysedRow> rows;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return rows;
    auto key = statement->text(0);
    if (!key) return fail(std::move(key.error()));
    auto analysis = statement->text(1);
    if (!analysis) return fail(std::move(analysis.error()));
    auto message = statement->optional_text(2);
    if (!message) return fail(std::move(message.error()));
    rows.push_back({std::move(*key), std::move(*analysis), std::move(*message)});
  }
}

}  // namespace

Result<void> migrate(Connection& connection) {
  if (auto table = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_visibility(key TEXT PRIMARY KEY,kind TEXT NOT NULL);");
      !table) {
    return table;
  }
  auto rows = analysed_rows(connection);
  if (!rows) return fail(std::move(rows.error()));
  for (const auto& row : *rows) {
    auto analysis = domain::record::from_text(row.analysis, mail_policy::analysis_table());
    if (!analysis) {
      if (auto marked = execute(connection,
                                "UPDATE mail_ledger SET analysis_state='failed',error='"
                                "旧分析格式暂不可读，可重试；原始邮件保留' WHERE key=?1",
                                {row.key});
          !marked) {
        return marked;
      }
      continue;
    }
    std::optional<mail_policy::MailMessage> message;
    if (row.message) {
      if (auto read = domain::record::from_text(*row.message, mail_policy::mail_message_table())) {
        message = std::move(*read);
      }
    }
    if (auto remembered = remember(connection, row.key, *analysis, message ? &*message : nullptr);
        !remembered) {
      return remembered;
    }
  }
  return {};
}

Result<void> remember(Connection& connection, std::string_view key,
                      const mail_policy::Analysis& analysis, const mail_policy::MailMessage* message) {
  const char* kind = mail_policy::is_promotion(analysis, message)           ? "promotion"
                     : mail_policy::is_verification_mail(analysis, message) ? "verification"
                                                                            : nullptr;
  if (!kind) return execute(connection, "DELETE FROM mail_visibility WHERE key=?1", {key});
  return execute(connection,
                 "INSERT INTO mail_visibility VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
                 "kind=excluded.kind",
                 {key, kind});
}

Result<bool> promotion_key(Connection& connection, std::string_view key) {
  auto promotion = query_bool(
      connection, "SELECT EXISTS(SELECT 1 FROM mail_visibility WHERE key=?1 AND kind='promotion')",
      {key});
  if (!promotion) return fail(std::move(promotion.error()));
  return promotion->value_or(false);
}

// Completed by the mail store work.
Result<std::optional<domain::model::jobs::Job>> project(Connection&,
                                                        const domain::model::jobs::Job& job) {
  return std::optional<domain::model::jobs::Job>(job);
}

// Completed by the mail store work.
Result<bool> keep_event(Connection&, const domain::model::jobs::EventRecord&) { return true; }

// Completed by the mail store work.
Result<bool> mixed_unknown(Connection&, const domain::model::jobs::EventRecord&) { return false; }

// Completed by the mail store work.
Result<std::vector<std::string>> visible_event_ids(Connection&,
                                                   const domain::model::jobs::Job& job) {
  return job.event_ids;
}

}  // namespace tovu::storage::db::mail_visibility
