// The small value builders of the job intake: a new job with its fixed
// defaults, the expiry of a time to live, the keyword and sender lists of a source's rules, and the first
// line of a text.
#ifndef TOVU_STORAGE_DB_INTAKE_VALUES_H_
#define TOVU_STORAGE_DB_INTAKE_VALUES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {

// What the intake knows of a job before it fills in its texts.
struct NewJobValues {
  std::string title;
  std::string output_language;
  std::string source_id;
  std::string source_name;
  std::string kind;
  std::string priority;
  std::string sensitivity;
  std::int64_t created_at = 0;
  std::int64_t ready_at = 0;
  std::optional<std::uint64_t> ttl_seconds;
  bool has_notice_text = false;  // the item carries a prepared notice text
};

// A job with a new random id, status "queued", the kind "mail_notice" for an
// item with a prepared notice text (else the given kind), `updated_at` the
// created time, `merge_until` the ready time and `expires_at` the expiry
// after the created time (expiry_after). Texts, lists and
// flags start empty. Fails only when no random id can be drawn.
Result<domain::model::jobs::Job> new_job(const NewJobValues& values);

// The expiry of an item with a time to live of `ttl_seconds`: `from` plus
// at most seven days; none without a time to live.
std::optional<std::int64_t> expiry_after(std::optional<std::uint64_t> ttl_seconds,
                                         std::int64_t from);

// The string elements of the array under `key` of an object, each trimmed
// of white space and lower-cased, the empty ones dropped; anything else
// gives the empty list.
std::vector<std::string> string_list(const json::Value& value, std::string_view key);

// The text up to the first line feed (all of it without one).
std::string_view first_line(std::string_view text);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_INTAKE_VALUES_H_
