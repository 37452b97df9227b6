#include "storage/db/usage.h"

#include <time.h>

#include "base/runtime/runtime.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::usage {

namespace {

std::string local_day(std::int64_t now_ms) {
  const time_t seconds = static_cast<time_t>(now_ms / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  char day[16];
  const std::size_t length = strftime(day, sizeof day, "%Y-%m-%d", &local);
  return std::string(day, length);
}

}  // namespace

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS usage_metrics(day TEXT NOT NULL,provider TEXT NOT NULL,kind TEXT "
      "NOT NULL,requests INTEGER NOT NULL DEFAULT 0,input_chars INTEGER NOT NULL DEFAULT "
      "0,output_chars INTEGER NOT NULL DEFAULT 0,tokens_in INTEGER NOT NULL DEFAULT 0,tokens_out "
      "INTEGER NOT NULL DEFAULT 0,PRIMARY KEY(day,provider,kind));");
}

std::string provider_label(const std::string& provider) {
  if (text::trim(provider).empty()) return "unknown";
  return std::string(text::truncate_scalars(provider, 80));
}

}  // namespace tovu::storage::db::usage

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::record_usage(usage::UsageEvent event,
                                                            std::int64_t now_ms) const {
  using usage::provider_label;
  auto work = [event = std::move(event), day = usage::local_day(now_ms)](Connection& connection) {
    const std::string provider = provider_label(event.provider);
    return execute_bound(
        connection,
        "INSERT INTO usage_metrics(day, provider, kind, requests, input_chars, output_chars, "
        "tokens_in, tokens_out) VALUES(?1, ?2, ?3, 1, ?4, ?5, ?6, ?7) ON CONFLICT(day, provider, "
        "kind) DO UPDATE SET requests = requests + 1, input_chars = input_chars + "
        "excluded.input_chars, output_chars = output_chars + excluded.output_chars, tokens_in = "
        "tokens_in + excluded.tokens_in, tokens_out = tokens_out + excluded.tokens_out",
        {day, provider, event.kind, event.input_chars, event.output_chars, event.tokens_in,
         event.tokens_out});
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db

namespace tovu::storage::db::usage {

std::function<void(UsageEvent)> usage_hook(runtime::Runtime& runtime,
                                           std::shared_ptr<const Database> database) {
  return [&runtime, database = std::move(database)](UsageEvent event) {
    auto task = [](std::shared_ptr<const Database> db, UsageEvent use) -> boost::asio::awaitable<void> {
      (void)co_await db->record_usage(std::move(use), domain::model::now_ms());
    };
    runtime.spawn(task(database, std::move(event)), "usage");
  };
}

}  // namespace tovu::storage::db::usage
