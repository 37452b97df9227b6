#include "domain/model/jobs/reading_task.h"

#include <utility>

#include "domain/model/jobs/claim.h"

namespace tovu::domain::model::jobs {

namespace {

bool task_matches(const Reading& reading, std::string_view key, std::string_view token) {
  return reading.key == key && reading.token == token;
}

}  // namespace

bool reading_start_needed(const Reading& reading, std::string_view key, bool retry,
                          std::int64_t now) {
  if (reading.key != key || reading.version != kReadingVersion) return true;
  if (reading.state == reading_state::ready) return false;
  if (reading.state == reading_state::failed) return retry;
  if (reading.state == reading_state::pending) return !claim_is_honoured(reading.started_at, now);
  return true;
}

void start_reading(Reading& reading, std::string key, std::string language, std::string token,
                   std::int64_t now) {
  reading.version = kReadingVersion;
  reading.key = std::move(key);
  reading.language = std::move(language);
  reading.state = reading_state::pending;
  reading.token = std::move(token);
  reading.started_at = now;
  reading.error.reset();
  reading.points.clear();
}

bool reading_heartbeat(Reading& reading, std::string_view key, std::string_view token,
                       std::int64_t now) {
  if (!task_matches(reading, key, token)) return false;
  reading.started_at = now;
  return true;
}

bool finish_reading(Reading& reading, std::string_view key, std::string_view token,
                    std::vector<ReadingPoint> points) {
  if (!task_matches(reading, key, token)) return false;
  reading.token.reset();
  reading.points = std::move(points);
  reading.state = reading_state::ready;
  reading.error.reset();
  return true;
}

bool fail_reading(Reading& reading, std::string_view key, std::string_view token,
                  std::string message) {
  if (!task_matches(reading, key, token)) return false;
  reading.token.reset();
  reading.error = std::move(message);
  reading.state = reading_state::failed;
  return true;
}

bool interrupt_reading(Reading& reading) {
  if (reading.state != reading_state::pending) return false;
  reading.state = reading_state::failed;
  reading.token.reset();
  reading.error = std::string(kReadingInterrupted);
  return true;
}

}  // namespace tovu::domain::model::jobs
