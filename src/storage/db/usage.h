// Usage metrics: per local day, provider and kind, running sums of
// requests, characters and tokens (usage_metrics), recorded one use at a
// time with an additive upsert.
//
// The storage call is Database::record_usage (database.h). `usage_hook` is the
// hook the core start registers with the AI and speech clients: each
// reported use starts one task that records it and drops the answer.
#ifndef TOVU_STORAGE_DB_USAGE_H_
#define TOVU_STORAGE_DB_USAGE_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/error.h"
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

// Schema step: creates usage_metrics when missing.
Result<void> migrate(Connection& connection);

// The stored provider label: the first 80 characters of the given text
// when it holds a character that is not white space, else "unknown".
std::string provider_label(const std::string& provider);

// The hook: one task on `runtime` per reported use, nothing waited for.
std::function<void(UsageEvent)> usage_hook(runtime::Runtime& runtime,
                                           std::shared_ptr<const Database> database);

}  // namespace tovu::storage::db::usage

#endif  // TOVU_STORAGE_DB_USAGE_H_
