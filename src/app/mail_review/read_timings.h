// The time limits of re-reading an original mail and of a job's key-point
// reading. Tests shorten them; the service keeps the defaults.
#ifndef TOVU_APP_MAIL_REVIEW_READ_TIMINGS_H_
#define TOVU_APP_MAIL_REVIEW_READ_TIMINGS_H_

#include <chrono>

namespace tovu::app::mail_review {

struct ReadTimings {
  std::chrono::milliseconds original_read{std::chrono::seconds(60)};  // the server read of one original
  std::chrono::milliseconds reading_budget{std::chrono::seconds(900)};  // one key-point generation
};

ReadTimings read_timings();
void set_read_timings(ReadTimings timings);

}  // namespace tovu::app::mail_review

#endif  // TOVU_APP_MAIL_REVIEW_READ_TIMINGS_H_
