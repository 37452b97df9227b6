#include "storage/db/mail_startup.h"

#include <utility>

#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::mail_review {

namespace {

boost::asio::awaitable<Result<void>> nothing_yet(const Database& db) {
  co_return co_await db.call([](Connection&) -> Result<void> { return {}; });
}

}  // namespace

boost::asio::awaitable<Result<void>> recover_mail_reviews(const Database& db) {
  co_return co_await db.recover_interrupted();
}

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

boost::asio::awaitable<Result<void>> adopt_legacy_mail_drafts(const Database& db) { return nothing_yet(db); }

}  // namespace tovu::storage::db::mail_review
