/*
 * Builds the key tables for the job, speech, player, presence and camera requests. Each function
 * keeps its table in a local static, which the language initializes once even under concurrent
 * first calls, and returns a reference that stays valid while the program runs. read.cpp takes the
 * functions as template arguments, and methods of one shape name the same function.
 */
#include "control/params/jobs.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<SetMutedParams>& set_muted_params_table() {
  using P = SetMutedParams;
  // `muted` has to be sent: the struct's false is only an initial value, so {} is refused rather
  // than read as unmute.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("muted", &P::muted)}};
  return table;
}

const record::Table<JobActionParams>& job_action_params_table() {
  using P = JobActionParams;
  // Any string passes as `action` here. The two optional flags keep an omitted key apart from an
  // explicit false.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("action", &P::action),
      record::optional("confirm_private", &P::confirm_private),
      record::optional("reminder_only", &P::reminder_only)}};
  return table;
}

const record::Table<SpeechTextParams>& speech_text_params_table() {
  using P = SpeechTextParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("text", &P::text)}};
  return table;
}

const record::Table<ActionParams>& action_params_table() {
  using P = ActionParams;
  // Player and presence methods share this table, so an action name that only one of them knows is
  // not caught here.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("action", &P::action)}};
  return table;
}

const record::Table<CameraSessionParams>& camera_session_params_table() {
  using P = CameraSessionParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("session_id", &P::session_id)}};
  return table;
}

const record::Table<AvailableVoicesParams>& available_voices_params_table() {
  using P = AvailableVoicesParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::optional("refresh", &P::refresh)}};
  return table;
}

const record::Table<SummaryEvidenceParams>& summary_evidence_params_table() {
  using P = SummaryEvidenceParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("event_id", &P::event_id)}};
  return table;
}

const record::Table<PrepareReadingPointsParams>& prepare_reading_points_params_table() {
  using P = PrepareReadingPointsParams;
  // `retry` must be given even for a first attempt, as false.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("retry", &P::retry)}};
  return table;
}

}  // namespace tovu::control::params
