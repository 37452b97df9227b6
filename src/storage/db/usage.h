// Usage metrics: per local day, provider and kind, running sums of
// requests, characters and tokens (usage_metrics), recorded one use at a
// time with an additive upsert, pruned by the retention pass and summed
// over the last seven days for the status snapshot.
//
// The storage calls are Database::record_usage and Database::usage_stats
// (database.h). `usage_hook` is the hook the core start registers with the
// AI and speech clients: each reported use starts one task that records it
// and drops the answer. Days are local calendar dates ("%Y-%m-%d", the
// process's time zone).
#ifndef TOVU_STORAGE_DB_USAGE_H_
#define TOVU_STORAGE_DB_USAGE_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/time/civil.h"
#include "domain/model/clock.h"

namespace tovu::runtime {
class Runtime;
}  // namespace tovu::runtime

namespace tovu::storage::db {
class Connection;
class Database;
}  // namespace tovu::storage::db

namespace tovu::storage::db::usage {

// One reported use of a provider.
struct UsageEvent {
  std::string provider;
  std::string kind;  // "summary", "summary_fallback", "tts", "subtitle_only"
  std::int64_t input_chars = 0;
  std::int64_t output_chars = 0;
  std::int64_t tokens_in = 0;
  std::int64_t tokens_out = 0;
};

// One day of the seven-day summary.
struct UsageDay {
  std::string day;  // "%Y-%m-%d"
  std::uint64_t summary_requests = 0;
  std::uint64_t summary_tokens_in = 0;
  std::uint64_t summary_tokens_out = 0;
  std::uint64_t tts_requests = 0;
  std::uint64_t tts_chars = 0;
  std::uint64_t subtitle_only_deliveries = 0;
  json::Value to_json() const;
  bool operator==(const UsageDay&) const = default;
};

// The sums of one provider and kind over the window.
struct ProviderUsage {
  std::string provider;
  std::string kind;
  std::uint64_t requests = 0;
  std::uint64_t input_chars = 0;
  std::uint64_t tokens_in = 0;
  std::uint64_t tokens_out = 0;
  json::Value to_json() const;
  bool operator==(const ProviderUsage&) const = default;
};

// The seven-day summary: totals ("summary_fallback" counts in both summary
// request totals), the days from today - 6 on in ascending order (a row
// dated after today adds its day at the end) and the providers by provider,
// then kind.
struct UsageStats {
  std::uint64_t summary_requests = 0;
  std::uint64_t summary_fallback_requests = 0;
  std::uint64_t summary_tokens_in = 0;
  std::uint64_t summary_tokens_out = 0;
  std::uint64_t tts_requests = 0;
  std::uint64_t tts_chars = 0;
  std::uint64_t subtitle_only_deliveries = 0;
  std::vector<UsageDay> days;
  std::vector<ProviderUsage> providers;
  // An object with its keys in ascending order.
  json::Value to_json() const;
};

// Schema step: creates usage_metrics when missing.
Result<void> migrate(Connection& connection);

// The local calendar date of the instant.
timefmt::CivilDate local_date(std::int64_t now_ms);

// Deletes the days before the local date of `now_ms` minus `days_to_keep`
// days; fewer than 7 days (a negative count too) keep 7. The retention pass
// keeps 30.
Result<void> prune_old(Connection& connection, std::int64_t days_to_keep,
                       std::int64_t now_ms = domain::model::now_ms());

// The stored provider label: the first 80 characters of the given text
// when it holds a character that is not white space, else "unknown".
std::string provider_label(const std::string& provider);

// The hook: one task on `runtime` per reported use, nothing waited for.
std::function<void(UsageEvent)> usage_hook(runtime::Runtime& runtime,
                                           std::shared_ptr<const Database> database);

}  // namespace tovu::storage::db::usage

#endif  // TOVU_STORAGE_DB_USAGE_H_
