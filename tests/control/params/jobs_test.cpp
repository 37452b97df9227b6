// The job, speech, player, presence and camera methods.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::text_failure;

TEST(SetMuted, RequiresABoolean) {
  EXPECT_FALSE(read_as<SetMutedParams>(Method::set_muted, R"({"muted": false})").muted);
  EXPECT_TRUE(read_as<SetMutedParams>(Method::set_muted, "[true]").muted);
  expect_cases({
      {Method::set_muted, R"({"muted": "true"})",
       "invalid type: string \"true\", expected a boolean"},
      {Method::set_muted, R"({"muted": 1})", "invalid type: integer `1`, expected a boolean"},
      {Method::set_muted, R"({"muted": null})", "invalid type: null, expected a boolean"},
      {Method::set_muted, "{}", "missing field `muted`"},
      {Method::set_muted, "[]", "invalid length 0, expected struct Params with 1 element"},
  });
}

TEST(JobAction, FlagsAreOptional) {
  EXPECT_EQ(read_as<JobActionParams>(Method::job_action, R"({"id": "j1", "action": "archive"})"),
            (JobActionParams{"j1", "archive", std::nullopt, std::nullopt}));
  EXPECT_EQ(read_as<JobActionParams>(
                Method::job_action,
                R"({"reminder_only": false, "confirm_private": true, "action": "a", "id": "j"})"),
            (JobActionParams{"j", "a", true, false}));
  EXPECT_EQ(read_as<JobActionParams>(Method::job_action, R"(["j", "a", null, true])"),
            (JobActionParams{"j", "a", std::nullopt, true}));
  expect_cases({
      {Method::job_action, R"({"id": "j", "action": "a", "force": true})",
       "unknown field `force`, expected one of `id`, `action`, `confirm_private`, "
       "`reminder_only`"},
      {Method::job_action, R"({"id": "j", "action": "a", "confirm_private": "yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {Method::job_action, R"({"id": "j"})", "missing field `action`"},
      // A wrong value is reported before a missing key.
      {Method::job_action, R"({"confirm_private": 0})",
       "invalid type: integer `0`, expected a boolean"},
      {Method::job_action, R"(["j"])", "invalid length 1, expected struct Params with 4 elements"},
      {Method::job_action, R"(["j", "a", null, null, null])",
       "invalid length 5, expected fewer elements in array"},
  });
}

TEST(JobsParams, SingleTextKeys) {
  for (Method method : {Method::submit_speech, Method::submit_sample}) {
    EXPECT_EQ(read_as<SpeechTextParams>(method, R"({"text": "你好"})").text, "你好");
    expect_case({method, R"({"text": ["a"]})", "invalid type: sequence, expected a string"});
  }
  for (Method method : {Method::player_action, Method::presence_action}) {
    EXPECT_EQ(read_as<ActionParams>(method, R"({"action": "pause"})").action, "pause");
    expect_case({method, R"({"name": "pause"})", "unknown field `name`, expected `action`"});
  }
  for (Method method : {Method::get_camera_frame, Method::stop_camera_preview}) {
    EXPECT_EQ(read_as<CameraSessionParams>(method, R"({"session_id": "s"})").session_id, "s");
    expect_case({method, R"({"session": "s"})", "unknown field `session`, expected `session_id`"});
  }
  EXPECT_EQ(read_as<IdParams>(Method::retry_full_translation, R"({"id": "j"})").id, "j");
  expect_case({Method::retry_full_translation, R"({"id": 7})",
               "invalid type: integer `7`, expected a string"});
}

TEST(JobsParams, VoicesEvidenceAndReadingPoints) {
  EXPECT_EQ(read_as<AvailableVoicesParams>(Method::get_available_voices, "{}").refresh,
            std::nullopt);
  EXPECT_EQ(read_as<AvailableVoicesParams>(Method::get_available_voices, R"({"refresh": null})")
                .refresh,
            std::nullopt);
  EXPECT_EQ(read_as<AvailableVoicesParams>(Method::get_available_voices, R"({"refresh": true})")
                .refresh,
            true);
  EXPECT_EQ(read_as<SummaryEvidenceParams>(Method::get_summary_evidence,
                                           R"({"id": "j", "event_id": "e"})"),
            (SummaryEvidenceParams{"j", "e"}));
  EXPECT_EQ(read_as<PrepareReadingPointsParams>(Method::prepare_reading_points,
                                                R"({"id": "j", "retry": true})"),
            (PrepareReadingPointsParams{"j", true}));
  expect_cases({
      {Method::get_available_voices, R"({"refresh": "no"})",
       "invalid type: string \"no\", expected a boolean"},
      {Method::get_summary_evidence, R"({"id": "j", "job_id": "e"})",
       "unknown field `job_id`, expected `id` or `event_id`"},
      {Method::prepare_reading_points, R"({"id": "j"})", "missing field `retry`"},
  });
  EXPECT_EQ(text_failure(R"({"id": "j", "retry": 0})", prepare_reading_points_params_table()),
            "invalid type: integer `0`, expected a boolean at line 1 column 22");
}

}  // namespace
}  // namespace tovu::control::params::testing
