// Parameter records of the job, speech, player, presence and camera methods.
#ifndef TOVU_CONTROL_PARAMS_JOBS_H_
#define TOVU_CONTROL_PARAMS_JOBS_H_

#include <optional>
#include <string>

#include "control/params/common.h"

namespace tovu::control::params {

// set_muted.
struct SetMutedParams {
  bool muted = false;  // mute (true) or unmute (false) spoken delivery
  bool operator==(const SetMutedParams&) const = default;
};

// job_action.
struct JobActionParams {
  std::string id;      // the job
  std::string action;  // what to do with it (the handler knows the names)
  std::optional<bool> confirm_private;  // acting on a private item is confirmed
  std::optional<bool> reminder_only;    // act on the job's reminder only
  bool operator==(const JobActionParams&) const = default;
};

// submit_speech, submit_sample.
struct SpeechTextParams {
  std::string text;  // the text to speak
  bool operator==(const SpeechTextParams&) const = default;
};

// player_action, presence_action.
struct ActionParams {
  std::string action;  // name of the player or presence action
  bool operator==(const ActionParams&) const = default;
};

// get_camera_frame, stop_camera_preview.
struct CameraSessionParams {
  std::string session_id;  // the camera preview session
  bool operator==(const CameraSessionParams&) const = default;
};

// get_available_voices.
struct AvailableVoicesParams {
  std::optional<bool> refresh;  // reload the voice lists from the providers
  bool operator==(const AvailableVoicesParams&) const = default;
};

// get_summary_evidence.
struct SummaryEvidenceParams {
  std::string id;        // the job
  std::string event_id;  // the event within it
  bool operator==(const SummaryEvidenceParams&) const = default;
};

// prepare_reading_points.
struct PrepareReadingPointsParams {
  std::string id;      // the job
  bool retry = false;  // prepare again after a failure
  bool operator==(const PrepareReadingPointsParams&) const = default;
};

const record::Table<SetMutedParams>& set_muted_params_table();
const record::Table<JobActionParams>& job_action_params_table();
const record::Table<SpeechTextParams>& speech_text_params_table();
const record::Table<ActionParams>& action_params_table();
const record::Table<CameraSessionParams>& camera_session_params_table();
const record::Table<AvailableVoicesParams>& available_voices_params_table();
const record::Table<SummaryEvidenceParams>& summary_evidence_params_table();
const record::Table<PrepareReadingPointsParams>& prepare_reading_points_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_JOBS_H_
