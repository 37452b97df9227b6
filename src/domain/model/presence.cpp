#include "domain/model/presence.h"

#include "domain/record/record.h"

namespace tovu::domain::model::presence {

// Both records are written only; the rules given to the fields say what a
// writer puts for them (an optional as null when absent) and keep the tables
// honest should a reader ever need them.
const record::Table<Presence>& presence_table() {
  using P = Presence;
  static const record::Table<Presence> table{
      "Presence",
      record::Unknown::skip,
      {
          record::required("state", &P::state),
          record::required("identity_valid", &P::identity_valid),
          record::optional("identity_expires_at", &P::identity_expires_at),
          record::optional("last_verified_at", &P::last_verified_at),
          record::optional("last_verification_ms", &P::last_verification_ms),
          record::required("reason", &P::reason),
          record::required("locked", &P::locked),
          record::required("idle_seconds", &P::idle_seconds),
          record::required("camera_permission", &P::camera_permission),
          record::required("camera_busy", &P::camera_busy),
          record::required("output_muted", &P::output_muted),
          record::required("output_builtin_speaker", &P::output_builtin_speaker),
          record::required("output_speaker_unknown", &P::output_speaker_unknown),
          record::required("output_device_available", &P::output_device_available),
          record::required("focus_active", &P::focus_active),
          record::required("focus_status", &P::focus_status),
          record::required("calendar_busy", &P::calendar_busy),
          record::required("calendar_status", &P::calendar_status),
          record::optional("next_meeting_title", &P::next_meeting_title),
          record::optional("next_meeting_start_ms", &P::next_meeting_start_ms),
          record::required("microphone_busy", &P::microphone_busy),
          record::required("microphone_status", &P::microphone_status),
          record::required("accessibility", &P::accessibility),
          record::required("input_monitoring", &P::input_monitoring),
          record::required("enrolled", &P::enrolled),
          record::required("identity_samples", &P::identity_samples),
          record::optional("identity_storage_error", &P::identity_storage_error),
      }};
  return table;
}

const record::Table<Playback>& playback_table() {
  static const record::Table<Playback> table{
      "Playback",
      record::Unknown::skip,
      {
          record::optional("job_id", &Playback::job_id),
          record::required("status", &Playback::status),
          record::required("elapsed_ms", &Playback::elapsed_ms),
          record::optional("duration_ms", &Playback::duration_ms),
      }};
  return table;
}

json::Value to_value(const Presence& presence) {
  return record::to_value(presence, presence_table());
}

json::Value to_value(const Playback& playback) {
  return record::to_value(playback, playback_table());
}

}  // namespace tovu::domain::model::presence
