/*
 * Counts summary, speech and subtitle-only work in one table row per local day, provider and kind,
 * and turns the rows into a report on the last seven days. The hook spawns a task for each event,
 * and record_usage adds that event to its row; usage_stats later reads the rows in one pass into
 * totals, days and providers. SQL compares days as text, so the report and the pruning rely on
 * format_date giving text that sorts in date order. The table must exist first, and its primary
 * key is what the upsert conflicts on.
 */
#include "storage/db/usage.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <utility>

#include "base/time/civil_text.h"

#include "base/runtime/runtime.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::usage {

namespace {

std::string local_day(std::int64_t now_ms) { return timefmt::format_date(local_date(now_ms)); }

// A negative count becomes 0, because a plain cast would turn -1 into 18446744073709551615 and
// swamp the sums.
std::uint64_t counted(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// Covers today and the six days before it: with today the 10th, the entries run from the 4th to
// the 10th.
Result<UsageStats> stats_in(Connection& connection, const timefmt::CivilDate& today) {
  auto first = timefmt::add_days(today, -6);
  if (!first) return fail(std::move(first.error()));
  UsageStats stats;
  // Creates the entries up front, oldest first, so that a day without rows still appears in the
  // report.
  for (std::int64_t back = 6; back >= 0; --back) {
    auto day = timefmt::add_days(today, -back);
    if (!day) return fail(std::move(day.error()));
    stats.days.push_back(UsageDay{timefmt::format_date(*day)});
  }
  const std::string from = timefmt::format_date(*first);
  auto statement = prepare_bound(connection,
                                 "SELECT day, provider, kind, requests, input_chars, tokens_in, "
                                 "tokens_out FROM usage_metrics WHERE day >= ?1 ORDER BY day ASC, "
                                 "provider ASC, kind ASC",
                                 {std::string_view(from)});
  if (!statement) return fail(std::move(statement.error()));
  // The ordered map sorts the provider list by provider and then by kind, and joins the rows of
  // different days under one pair.
  std::map<std::pair<std::string, std::string>, ProviderUsage> providers;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) break;
    auto day = statement->text(0);
    if (!day) return fail(std::move(day.error()));
    auto provider = statement->text(1);
    if (!provider) return fail(std::move(provider.error()));
    auto kind = statement->text(2);
    if (!kind) return fail(std::move(kind.error()));
    std::uint64_t numbers[4];
    // Columns 3 to 6 must keep the order of the SELECT, since the binding below names them by
    // position.
    for (int i = 0; i < 4; ++i) {
      auto number = statement->integer(3 + i);
      if (!number) return fail(std::move(number.error()));
      numbers[i] = counted(*number);
    }
    const auto [requests, input_chars, tokens_in, tokens_out] = numbers;
    auto on = std::find_if(stats.days.begin(), stats.days.end(),
                           [&](const UsageDay& entry) { return entry.day == *day; });
    // The query has no upper bound, so a row dated after today finds no entry and gets one at the
    // end; the ascending day order keeps the list sorted. The iterator is taken from insert
    // because growing the vector may invalidate the old one.
    if (on == stats.days.end()) on = stats.days.insert(stats.days.end(), UsageDay{*day});
    // A fallback counts as a summary too: 5 summary and 2 summary_fallback requests give 7 summary
    // requests, 2 of them fallbacks.
    if (*kind == "summary" || *kind == "summary_fallback") {
      stats.summary_requests += requests;
      if (*kind == "summary_fallback") stats.summary_fallback_requests += requests;
      stats.summary_tokens_in += tokens_in;
      stats.summary_tokens_out += tokens_out;
      on->summary_requests += requests;
      on->summary_tokens_in += tokens_in;
      on->summary_tokens_out += tokens_out;
    } else if (*kind == "tts") {
      stats.tts_requests += requests;
      stats.tts_chars += input_chars;
      on->tts_requests += requests;
      on->tts_chars += input_chars;
    } else if (*kind == "subtitle_only") {
      stats.subtitle_only_deliveries += requests;
      on->subtitle_only_deliveries += requests;
    }
    // Runs for each row whatever its kind, so a kind that none of the branches above knows still
    // shows up in the provider list.
    ProviderUsage& entry = providers[{*provider, *kind}];
    entry.provider = *provider;
    entry.kind = *kind;
    entry.requests += requests;
    entry.input_chars += input_chars;
    entry.tokens_in += tokens_in;
    entry.tokens_out += tokens_out;
  }
  for (auto& [key, entry] : providers) stats.providers.push_back(std::move(entry));
  return stats;
}

}  // namespace

timefmt::CivilDate local_date(std::int64_t now_ms) {
  // Rounding down puts -1 ms in second -1; plain division would give 0, which is already the next
  // second.
  const time_t seconds = static_cast<time_t>(timefmt::floor_div(now_ms, 1000));
  struct tm local {};
  localtime_r(&seconds, &local);
  // In struct tm the years count from 1900 and the months from 0, hence the two corrections.
  return timefmt::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Result<void> prune_old(Connection& connection, std::int64_t days_to_keep, std::int64_t now_ms) {
  // At least 7 days are kept, so pruning never reaches into the report's window. With 3 asked for
  // on the 20th, the cutoff is the 13th: rows of the 12th go, those of the 13th stay, and the
  // report starts at the 14th.
  const std::int64_t kept = days_to_keep < 7 ? 7 : days_to_keep;
  auto cutoff = timefmt::add_days(local_date(now_ms), -kept);
  if (!cutoff) return fail(std::move(cutoff.error()));
  return execute(connection, "DELETE FROM usage_metrics WHERE day < ?1",
                 {timefmt::format_date(*cutoff)});
}

json::Value UsageDay::to_json() const {
  json::Value out = json::Value::object();
  out["day"] = day;
  out["summary_requests"] = summary_requests;
  out["summary_tokens_in"] = summary_tokens_in;
  out["summary_tokens_out"] = summary_tokens_out;
  out["tts_requests"] = tts_requests;
  out["tts_chars"] = tts_chars;
  out["subtitle_only_deliveries"] = subtitle_only_deliveries;
  return out;
}

json::Value ProviderUsage::to_json() const {
  json::Value out = json::Value::object();
  out["provider"] = provider;
  out["kind"] = kind;
  out["requests"] = requests;
  out["input_chars"] = input_chars;
  out["tokens_in"] = tokens_in;
  out["tokens_out"] = tokens_out;
  return out;
}

json::Value UsageStats::to_json() const {
  json::Value out = json::Value::object();
  out["summary_requests"] = summary_requests;
  out["summary_fallback_requests"] = summary_fallback_requests;
  out["summary_tokens_in"] = summary_tokens_in;
  out["summary_tokens_out"] = summary_tokens_out;
  out["tts_requests"] = tts_requests;
  out["tts_chars"] = tts_chars;
  out["subtitle_only_deliveries"] = subtitle_only_deliveries;
  json::Value day_list = json::Value::array();
  for (const auto& day : days) day_list.push_back(day.to_json());
  out["days"] = std::move(day_list);
  json::Value provider_list = json::Value::array();
  for (const auto& provider : providers) provider_list.push_back(provider.to_json());
  out["providers"] = std::move(provider_list);
  return out;
}

// The upsert in record_usage names day, provider and kind as its conflict target, which SQLite
// accepts only while a matching unique key exists.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS usage_metrics(day TEXT NOT NULL,provider TEXT NOT NULL,kind TEXT "
      "NOT NULL,requests INTEGER NOT NULL DEFAULT 0,input_chars INTEGER NOT NULL DEFAULT "
      "0,output_chars INTEGER NOT NULL DEFAULT 0,tokens_in INTEGER NOT NULL DEFAULT 0,tokens_out "
      "INTEGER NOT NULL DEFAULT 0,PRIMARY KEY(day,provider,kind));");
}

// A blank name would otherwise form a nameless group. The trimmed text serves only for that test,
// and the limit counts Unicode scalars, so the cut does not split a UTF-8 sequence.
std::string provider_label(const std::string& provider) {
  if (text::trim(provider).empty()) return "unknown";
  return std::string(text::truncate_scalars(provider, 80));
}

}  // namespace tovu::storage::db::usage

namespace tovu::storage::db {

// The first event of a day, provider and kind inserts a row, and later ones add to it: events with
// 100 and then 40 input tokens leave one row with 2 requests and 140 tokens. The day follows from
// now_ms, so work that runs after midnight still counts for the day passed in.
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

boost::asio::awaitable<Result<usage::UsageStats>> Database::usage_stats(
    timefmt::CivilDate today) const {
  auto work = [today](Connection& connection) { return usage::stats_in(connection, today); };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db

namespace tovu::storage::db::usage {

// The returned hook does not wait for the write. It holds the runtime by reference, so the runtime
// must outlive it, while the database is shared.
std::function<void(UsageEvent)> usage_hook(runtime::Runtime& runtime,
                                           std::shared_ptr<const Database> database) {
  return [&runtime, database = std::move(database)](UsageEvent event) {
    // The coroutine takes its values as parameters, which are kept in its own frame; captures
    // would live in this local lambda, which is gone once the hook returns. The result is dropped,
    // so a failed write goes unreported here.
    auto task = [](std::shared_ptr<const Database> db, UsageEvent use) -> boost::asio::awaitable<void> {
      (void)co_await db->record_usage(std::move(use), domain::model::now_ms());
    };
    runtime.spawn(task(database, std::move(event)), "usage");
  };
}

}  // namespace tovu::storage::db::usage
