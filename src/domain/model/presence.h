// What the service knows about the user and the machine (Presence) and what
// it is speaking (Playback), as the status snapshot hands them to clients.
//
// A value-initialised record (Presence{}, Playback{}) holds the values from
// before anything was observed; the presence code, the core and the delivery
// pipeline replace fields as they learn more. Both are only written, in the
// value form: every key is present, an absent value is null, and a Presence
// whose idle_seconds is not finite writes null there. The tables serve a
// snapshot record that nests them.
#ifndef TOVU_DOMAIN_MODEL_PRESENCE_H_
#define TOVU_DOMAIN_MODEL_PRESENCE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::presence {

// Times are milliseconds since the Unix epoch.
struct Presence {
  std::string state = "unknown";  // "present", "away" or "locked" once determined
  bool identity_valid = false;
  std::optional<std::int64_t> identity_expires_at;
  std::optional<std::int64_t> last_verified_at;
  std::optional<std::uint64_t> last_verification_ms;
  std::string reason = "等待身份核验";
  bool locked = false;
  double idle_seconds = 0;
  std::string camera_permission = "unknown";
  bool camera_busy = false;
  bool output_muted = false;
  bool output_builtin_speaker = false;
  bool output_speaker_unknown = false;
  bool output_device_available = true;
  bool focus_active = false;
  std::string focus_status = "unsupported";
  bool calendar_busy = false;
  std::string calendar_status = "disabled";
  std::optional<std::string> next_meeting_title;
  std::optional<std::int64_t> next_meeting_start_ms;
  bool microphone_busy = false;
  std::string microphone_status = "unknown";
  bool accessibility = false;
  bool input_monitoring = false;
  bool enrolled = false;
  std::uint64_t identity_samples = 0;
  std::optional<std::string> identity_storage_error;

  bool operator==(const Presence&) const = default;
};

struct Playback {
  std::optional<std::string> job_id;
  std::string status = "idle";
  std::uint64_t elapsed_ms = 0;
  std::optional<std::uint64_t> duration_ms;

  bool operator==(const Playback&) const = default;
};

const record::Table<Presence>& presence_table();
const record::Table<Playback>& playback_table();

// The value forms (objects, keys in ascending byte order).
json::Value to_value(const Presence& presence);
json::Value to_value(const Playback& playback);

}  // namespace tovu::domain::model::presence

#endif  // TOVU_DOMAIN_MODEL_PRESENCE_H_
