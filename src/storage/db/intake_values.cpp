/*
 * Supplies the intake with job defaults, expiries and rule lists, and keeps no state between
 * calls. A new job's expiry goes through the same capped calculation that the intake uses directly
 * when a webhook item joins an earlier job.
 */
#include "storage/db/intake_values.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "base/uuid.h"

namespace tovu::storage::db {

namespace {

constexpr std::uint64_t kLongestTtlSeconds = 604'800;  // seven days

}  // namespace

Result<domain::model::jobs::Job> new_job(const NewJobValues& values) {
  auto id = uuid::generate_v4_hyphenated();
  if (!id) return fail(std::move(id.error()));
  domain::model::jobs::Job job;
  job.id = std::move(*id);
  job.status = domain::model::jobs::job_status::queued;
  job.kind = values.has_notice_text ? "mail_notice" : values.kind;
  job.title = values.title;
  job.output_language = values.output_language;
  job.source_id = values.source_id;
  job.source_name = values.source_name;
  job.priority = values.priority;
  job.sensitivity = values.sensitivity;
  job.created_at = values.created_at;
  job.updated_at = values.created_at;
  job.ready_at = values.ready_at;
  // The merge window of a new job closes at the moment it becomes ready.
  job.merge_until = values.ready_at;
  job.expires_at = expiry_after(values.ttl_seconds, values.created_at);
  return job;
}

std::optional<std::int64_t> expiry_after(std::optional<std::uint64_t> ttl_seconds,
                                         std::int64_t from) {
  if (!ttl_seconds) return std::nullopt;
  // The cap comes before the cast and the multiplication, so a huge time to live can neither turn
  // negative nor overflow there. From 1,000, 60 seconds give 61,000.
  return from + static_cast<std::int64_t>(std::min(*ttl_seconds, kLongestTtlSeconds)) * 1000;
}

std::vector<std::string> string_list(const json::Value& value, std::string_view key) {
  std::vector<std::string> list;
  const json::Value* member = value.find(key);
  const json::Array* items = member ? member->as_array() : nullptr;
  if (!items) return list;
  for (const json::Value& item : *items) {
    const std::string* text = item.as_string();
    if (!text) continue;
    const std::string_view trimmed = text::trim(*text);
    if (trimmed.empty()) continue;
    // Lower-cased here once, because the intake compares with lower-cased texts.
    list.push_back(text::to_lower(trimmed));
  }
  return list;
}

std::string_view first_line(std::string_view text) {
  // The result is a view into `text` and lives no longer than it; a carriage return before the
  // line feed stays in.
  const auto end = text.find('\n');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace tovu::storage::db
