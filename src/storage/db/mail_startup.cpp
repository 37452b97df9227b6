/*
 * Finishes, at service start, mail work that an earlier run left open. Recovery and redelivery are
 * coroutines built from Database calls, while the adoption of old drafts works on the Connection
 * itself, inside one transaction handed to db.call. Adoption first gathers the matching meta rows,
 * then for each one adds a row to mail_setup_attempts and writes the new id back into the draft's
 * JSON.
 */
#include "storage/db/mail_startup.h"

#include <string>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_drafts.h"

namespace tovu::storage::db::mail_review {

boost::asio::awaitable<Result<void>> recover_mail_reviews(const Database& db) {
  co_return co_await db.recover_interrupted();
}

// A run that is not reusable is passed over, and so is one whose source lookup fails or finds
// nothing. An error in any other step ends the pass, so the runs later in the list are not tried.
boost::asio::awaitable<Result<void>> redeliver_pending_reviews(const Database& db) {
  auto pending = co_await db.pending_result_runs();
  if (!pending) co_return fail(std::move(pending.error()));
  for (const std::string& run_id : *pending) {
    auto reusable = co_await db.reuse_review_results(run_id);
    if (!reusable) co_return fail(std::move(reusable.error()));
    if (!*reusable) continue;
    auto run = co_await db.load_review(run_id);
    if (!run) co_return fail(std::move(run.error()));
    // A run whose source is gone, or does not read, stays pending.
    auto source = co_await db.source(run->source_id);
    if (!source || !*source) continue;
    std::string sensitivity = (*source)->sensitivity;
    auto delivered = co_await db.deliver_review_summary(std::move(*run), std::move(sensitivity));
    if (!delivered) co_return delivered;
  }
  co_return Result<void>{};
}

namespace {

struct LegacyDraft {
  std::string key;
  std::string value;
};

// Gathers every row before the caller writes, because adopt updates the same meta table and SQLite
// does not define whether a row changed under a running SELECT turns up in it again. A setup_id of
// JSON null counts as missing, and a value that is not JSON makes json_extract, and so the whole
// call, fail.
Result<std::vector<LegacyDraft>> legacy_drafts(Connection& connection) {
  auto statement = Statement::prepare(connection,
                                      "SELECT key,value FROM meta WHERE key GLOB 'mail_draft:*' AND "
                                      "json_extract(value,'$.setup_id') IS NULL");
  if (!statement) return fail(std::move(statement.error()));
  std::vector<LegacyDraft> drafts;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return drafts;
    auto key = statement->text(0);
    if (!key) return fail(std::move(key.error()));
    auto value = statement->text(1);
    if (!value) return fail(std::move(value.error()));
    drafts.push_back({std::move(*key), std::move(*value)});
  }
}

// One draft of the older layout becomes an "interrupted" attempt of its
// own, and the draft names it.
Result<void> adopt(Connection& connection, const config_file::SharedConfigFiles& files,
                   const LegacyDraft& draft) {
  auto record = json::parse(draft.value);
  if (!record) return fail(std::move(record.error()));
  // A value that is not an object and an object without a source end in the same error.
  const json::Value* member = record->is_object() ? record->find("source") : nullptr;
  if (!member) return fail(std::string(mail_drafts::kLegacyDraftUnreadable));
  auto source = domain::model::jobs::Source::from_value(*member);
  if (!source) return fail(std::string(mail_drafts::kLegacyDraftUnreadable));
  auto setup_id = uuid::generate_v4_hyphenated();
  if (!setup_id) return fail(std::move(setup_id.error()));
  // A secret_env that is missing or not a text leaves the variable column an empty text, not NULL.
  const json::Value* secret_env = source->config.find("secret_env");
  const std::string* named = secret_env ? secret_env->as_string() : nullptr;
  const std::string variable = named ? *named : std::string();
  // Without config files the draft is still adopted, only remember_active is skipped.
  if (files) {
    if (auto remembered = mail_drafts::remember_active(connection, *files, *source); !remembered) {
      return remembered;
    }
  }
  if (auto inserted = execute_bound(connection,
                                    "INSERT INTO mail_setup_attempts(id,source_id,variable,state,"
                                    "created_at,published) VALUES(?1,?2,?3,'interrupted',?4,1)",
                                    {*setup_id, source->id, variable, domain::model::now_ms()});
      !inserted) {
    return inserted;
  }
  (*record)["setup_id"] = *setup_id;
  (*record)["state"] = "interrupted";
  // With setup_id now in the value, the row no longer matches the query of legacy_drafts, so a
  // later start does not give this draft a second attempt.
  return execute(connection, "UPDATE meta SET value=?2 WHERE key=?1",
                 {draft.key, json::write_compact(*record)});
}

}  // namespace

boost::asio::awaitable<Result<void>> adopt_legacy_mail_drafts(const Database& db) {
  auto work = [files = db.config_files()](Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      auto drafts = legacy_drafts(connection);
      if (!drafts) return fail(std::move(drafts.error()));
      for (const LegacyDraft& draft : *drafts) {
        if (auto adopted = adopt(connection, files, draft); !adopted) return adopted;
      }
      return {};
    });
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::mail_review
