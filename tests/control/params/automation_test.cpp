// The automation methods and the methods without parameters.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::text_failure;
using domain::record::testing::value_failure;

constexpr Method kWithoutParameters[] = {
    Method::recheck_sms,          Method::lock_history,          Method::get_snapshot,
    Method::clear_history,        Method::check_and_speak,       Method::get_permissions,
    Method::get_mail_reviews,     Method::get_output_devices,    Method::get_camera_devices,
    Method::unlock_history_face,  Method::start_camera_preview,  Method::get_notification_apps,
    Method::recheck_notifications, Method::migrate_legacy_credentials};

TEST(MethodsWithoutParameters, AcceptOnlyAnEmptyObjectOrNull) {
  for (Method method : kWithoutParameters) {
    expect_cases({
        {method, "{}", ""},
        {method, "null", ""},
        {method, "[]", ""},
        {method, R"({"x": 1})", "unknown field `x`, there are no fields"},
        // The first key in ascending byte order is the one reported.
        {method, R"({"b": 1, "a": 2})", "unknown field `a`, there are no fields"},
        {method, R"({"x": null})", "unknown field `x`, there are no fields"},
        {method, "[1]", "invalid length 1, expected fewer elements in array"},
    });
    EXPECT_TRUE(std::holds_alternative<NoParams>(*read_params(method, parse("{}"))));
  }
  EXPECT_EQ(text_failure(R"({"b": 1, "a": 2})", no_params_table()),
            "unknown field `b`, there are no fields at line 1 column 4");
}

TEST(SaveAutomation, ReadsTheRuleByItsOwnTable) {
  const auto params = read_as<SaveAutomationParams>(
      Method::save_automation,
      R"({"rule": {"id": "r1", "name": "Notify", "trigger": "summary.ready",
                   "enabled": true, "executable": "/usr/bin/true", "args": ["-v"],
                   "timeout_seconds": 30}})");
  EXPECT_EQ(params.rule.revision, 0u);
  EXPECT_EQ(params.rule.id, "r1");
  EXPECT_EQ(params.rule.source_id, std::nullopt);
  EXPECT_EQ(params.rule.args, std::vector<std::string>{"-v"});
  EXPECT_EQ(params.rule.timeout_seconds, 30u);
  // The save check is the handler's: a rule the check refuses still reads.
  expect_cases({
      {Method::save_automation,
       R"({"rule": {"id": "r", "name": " ", "trigger": "x", "enabled": true,
                    "executable": "relative", "args": [], "timeout_seconds": 0}})",
       ""},
      {Method::save_automation, "{}", "missing field `rule`"},
      {Method::save_automation, R"({"rule": null})",
       "invalid type: null, expected struct AutomationRule"},
      {Method::save_automation,
       R"({"rule": {"id": "r", "name": "n", "trigger": "t", "enabled": true,
                    "executable": "/x", "args": [1], "timeout_seconds": 1}})",
       "invalid type: integer `1`, expected a string"},
  });
}

TEST(AutomationRuns, CursorIsAPairOfTimeAndIdentifier) {
  EXPECT_EQ(read_as<AutomationRunsParams>(Method::get_automation_runs, R"({"cursor": [5, "a"]})")
                .cursor,
            (Cursor{5, "a"}));
  EXPECT_EQ(read_as<AutomationRunsParams>(Method::get_automation_runs, R"({"cursor": null})")
                .cursor,
            std::nullopt);
  EXPECT_EQ(read_as<AutomationRunsParams>(Method::get_automation_runs, "{}").cursor,
            std::nullopt);
  EXPECT_EQ(read_as<AutomationRunsParams>(Method::get_automation_runs,
                                          R"({"cursor": [-9223372036854775808, ""]})")
                .cursor,
            (Cursor{INT64_MIN, ""}));
  expect_cases({
      {Method::get_automation_runs, R"({"cursor": [5]})",
       "invalid length 1, expected a tuple of size 2"},
      {Method::get_automation_runs, R"({"cursor": []})",
       "invalid length 0, expected a tuple of size 2"},
      {Method::get_automation_runs, R"({"cursor": [5, "a", "b"]})",
       "invalid length 3, expected fewer elements in array"},
      {Method::get_automation_runs, R"({"cursor": ["a", 5]})",
       "invalid type: string \"a\", expected i64"},
      {Method::get_automation_runs, R"({"cursor": [5, 6]})",
       "invalid type: integer `6`, expected a string"},
      {Method::get_automation_runs, R"({"cursor": [1.5, "a"]})",
       "invalid type: floating point `1.5`, expected i64"},
      {Method::get_automation_runs, R"({"cursor": 5})",
       "invalid type: integer `5`, expected a tuple of size 2"},
      {Method::get_automation_runs, R"({"cursor": {"0": 5, "1": "a"}})",
       "invalid type: map, expected a tuple of size 2"},
  });
  // From JSON text an over-long cursor is trailing characters.
  EXPECT_EQ(text_failure(R"({"cursor": [5, "a", "b"]})", automation_runs_params_table()),
            "trailing characters at line 1 column 21");
}

TEST(DeleteAutomation, ReadsAnIdentifier) {
  EXPECT_EQ(read_as<IdParams>(Method::delete_automation, R"({"id": "r1"})").id, "r1");
  expect_cases({
      {Method::delete_automation, R"({"id": 7})", "invalid type: integer `7`, expected a string"},
      {Method::delete_automation, R"({"Id": "r1"})", "unknown field `Id`, expected `id`"},
  });
}

}  // namespace
}  // namespace tovu::control::params::testing
