// Reading, the reading-points state of one job (stored as `reading` inside
// the job's ContentState), and ReadingPoint, one point with the numbers of
// the evidence items that support it.
//
// Reading is open and every key has a default (`{}` is the empty reading;
// null is taken for `token`, `started_at` and `error` only); ReadingPoint is
// open with all three keys required. Writers put out every key, absent
// values as null. The rules that move a reading between its states are in
// reading_task.h.
#ifndef TOVU_DOMAIN_MODEL_JOBS_READING_H_
#define TOVU_DOMAIN_MODEL_JOBS_READING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

inline constexpr std::string_view kReadingVersion = "reading-v1";

// Values of Reading::state; empty when no reading was ever started.
namespace reading_state {
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view ready = "ready";
inline constexpr std::string_view failed = "failed";
}  // namespace reading_state

struct ReadingPoint {
  std::string topic;
  std::string summary;
  std::vector<std::uint64_t> evidence;  // numbers of the supporting evidence items

  static Result<ReadingPoint> from_text(std::string_view text);
  static Result<ReadingPoint> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const ReadingPoint&) const = default;
};

struct Reading {
  std::string version;                     // "reading-v1" for every reading a start writes
  std::string key;                         // digest of the reading inputs
  std::string language;                    // language of the points
  std::string state;                       // reading_state, or empty
  std::optional<std::string> token;        // claim of the running task
  std::optional<std::int64_t> started_at;  // start or latest heartbeat
  std::optional<std::string> error;        // failure of the last task
  std::vector<ReadingPoint> points;

  static Result<Reading> from_text(std::string_view text);
  static Result<Reading> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const Reading&) const = default;
};

const record::Table<ReadingPoint>& reading_point_table();
const record::Table<Reading>& reading_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_READING_H_
