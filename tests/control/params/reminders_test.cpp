// The reminder methods.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::text_failure;

// A plan without an end, so the edit test can show what a missing one reads as. The tests splice
// it into larger JSON texts, which is why its uses wrap it in a std::string before adding to it.
constexpr std::string_view kPlan =
    R"({"key": "k", "title": "Stand up", "text": "Stretch",
        "schedule": {"kind": "once", "at": "2026-11-14T08:00:00+08:00"}})";

// Each case goes through read_params, so what is compared is the record a handler would be given,
// with absent keys already filled in.
TEST(GetReminders, QueryReadsOptionalPageAndDefaultedFlag) {
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders, "{}"),
            (RemindersQuery{std::nullopt, std::nullopt, false}));
  // 4294967295 is 2^32 - 1, the largest u32. The failing cases below go one further, to
  // 4294967296, to pin the edge from both sides.
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders,
                                    R"({"offset": 0, "limit": 4294967295, "include_plans": true})"),
            (RemindersQuery{0u, 4294967295u, true}));
  // For the two optional numbers null means the same as an absent key. The flag differs: it has a
  // default for absence but refuses null, as the first failing case shows.
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders, R"({"offset": null, "limit": null})"),
            RemindersQuery{});
  // The page-size check is the handler's: a limit of 0 reads.
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders, R"({"limit": 0})").limit, 0u);
  // Numbers are judged by how they are written as well as by value: 2.0 is refused as a floating
  // point although it is whole, and "1" is refused as a string.
  expect_cases({
      {Method::get_reminders, R"({"include_plans": null})",
       "invalid type: null, expected a boolean"},
      {Method::get_reminders, R"({"limit": 4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {Method::get_reminders, R"({"limit": -1})", "invalid value: integer `-1`, expected u32"},
      {Method::get_reminders, R"({"limit": 2.0})",
       "invalid type: floating point `2.0`, expected u32"},
      {Method::get_reminders, R"({"offset": "1"})", "invalid type: string \"1\", expected u32"},
      {Method::get_reminders, R"({"page": 1})",
       "unknown field `page`, expected one of `offset`, `limit`, `include_plans`"},
      {Method::get_reminders, "[1, 2, true, 4]",
       "invalid length 4, expected fewer elements in array"},
  });
  // Positional: a short array leaves the optional keys without a default
  // unread.
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders, "[1, 2]"),
            (RemindersQuery{1u, 2u, false}));
  // With two elements only include_plans is missing, and it has a default. With one, limit is
  // missing too; it may be absent from an object but has no default to stand in for it in an
  // array, so the read fails.
  expect_case(
      {Method::get_reminders, "[1]", "invalid length 1, expected struct Query with 3 elements"});
}

TEST(CreateReminder, TextAndSignedTime) {
  // The smallest i64 must survive the parse unchanged. It also shows that no range of times is
  // applied at this stage.
  EXPECT_EQ(read_as<CreateReminderParams>(Method::create_reminder,
                                          R"({"text": "t", "at": -9223372036854775808})"),
            (CreateReminderParams{"t", INT64_MIN}));
  // 9223372036854775808 is one past the largest i64. The number 1e3 is refused as a floating
  // point, and the message prints it as `1000.0`, not as it was typed.
  expect_cases({
      {Method::create_reminder, R"({"text": "t", "at": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {Method::create_reminder, R"({"text": "t", "at": 1e3})",
       "invalid type: floating point `1000.0`, expected i64"},
      {Method::create_reminder, R"({"text": "t"})", "missing field `at`"},
  });
}

TEST(ReminderBatch, ReadsTheBatchByItsOwnTable) {
  // The tail closes the plans array, the batch and the parameters, in that order.
  const std::string params =
      std::string(R"({"batch": {"version": 1, "batch_id": "b", "plans": [)") + std::string(kPlan) +
      "]}}";
  // Saving and previewing must accept the same text and give the same record, so both methods run
  // through all the checks.
  for (Method method : {Method::create_reminder_batch, Method::preview_reminder_batch}) {
    const auto read = read_as<ReminderBatchParams>(method, params);
    EXPECT_EQ(read.batch.batch_id, "b");
    EXPECT_TRUE(read.batch.anchors.empty());
    // An ASSERT, because the next line indexes the vector and must not run on an empty one.
    ASSERT_EQ(read.batch.plans.size(), 1u);
    EXPECT_EQ(read.batch.plans[0].title, "Stand up");
    // The anchors may be left out, which reads as an empty map, but a null in their place is
    // refused. Unknown keys are refused inside the batch as well as beside it.
    expect_cases({
        {method, "{}", "missing field `batch`"},
        {method, R"({"batch": {"version": 1, "batch_id": "b", "plans": [], "extra": 1}})",
         "unknown field `extra`, expected one of `version`, `batch_id`, `anchors`, `plans`"},
        {method, R"({"batch": {"version": 1, "batch_id": "b", "anchors": null, "plans": []}})",
         "invalid type: null, expected a map"},
        {method, R"({"batch": {"version": -1, "batch_id": "b", "plans": []}})",
         "invalid value: integer `-1`, expected u32"},
    });
  }
  // Validation is the handler's: a batch the rules refuse still reads.
  expect_case({Method::create_reminder_batch,
               R"({"batch": {"version": 7, "batch_id": "", "plans": []}})", ""});
}

TEST(RemindersFromText, ClarificationDefaultsToEmpty) {
  EXPECT_EQ(read_as<RemindersFromTextParams>(
                Method::preview_reminders_from_text,
                R"({"text": "每天八点喝水", "timezone": "Asia/Shanghai", "batch_id": "b"})"),
            (RemindersFromTextParams{"每天八点喝水", "", "Asia/Shanghai", "b"}));
  // The array order is text, clarification, timezone, batch_id. The defaulted key keeps its place
  // in the middle, so an array that goes on to the timezone has to give a clarification.
  EXPECT_EQ(read_as<RemindersFromTextParams>(Method::preview_reminders_from_text,
                                             R"(["t", "c", "UTC", "b"])"),
            (RemindersFromTextParams{"t", "c", "UTC", "b"}));
  // Leaving the clarification out gives "", yet null fails: a default covers absence, not a null.
  // The timezone has no default at all.
  expect_cases({
      {Method::preview_reminders_from_text, R"({"text": "t", "batch_id": "b"})",
       "missing field `timezone`"},
      {Method::preview_reminders_from_text,
       R"({"text": "t", "clarification": null, "timezone": "UTC", "batch_id": "b"})",
       "invalid type: null, expected a string"},
      // The defaulted clarification counts in the position reported.
      {Method::preview_reminders_from_text, R"(["t"])",
       "invalid length 2, expected struct Params with 4 elements"},
  });
}

TEST(ReminderPlans, ActionAndEdit) {
  // The action stays plain text in this record, so the read itself compares no names of actions.
  EXPECT_EQ(read_as<ReminderPlanActionParams>(Method::reminder_plan_action,
                                              R"({"id": "p", "action": "pause"})"),
            (ReminderPlanActionParams{"p", "pause"}));
  expect_cases({
      {Method::reminder_plan_action, R"({"id": "p"})", "missing field `action`"},
      {Method::reminder_plan_action, R"({"id": "p", "action": "pause", "at": 1})",
       "unknown field `at`, expected `id` or `action`"},
  });

  // The revision is 2^64 - 1, the largest u64. Reading it exactly rules out a detour through a
  // double, which would round it to 2^64.
  const auto edit = read_as<UpdateReminderPlanParams>(
      Method::update_reminder_plan,
      std::string(R"({"id": "p", "revision": 18446744073709551615, "plan": )") +
          std::string(kPlan) + "}");
  EXPECT_EQ(edit.id, "p");
  EXPECT_EQ(edit.revision, UINT64_MAX);
  EXPECT_EQ(edit.plan.key, "k");
  EXPECT_EQ(edit.plan.end, domain::reminders::End{});
  // The weekly case fails two levels down, in the plan's schedule. The list in its message names
  // the kinds a schedule may have.
  expect_cases({
      {Method::update_reminder_plan, R"({"id": "p", "revision": -1})",
       "invalid value: integer `-1`, expected u64"},
      {Method::update_reminder_plan,
       R"({"id": "p", "revision": 1, "plan": {"key": "k", "title": "t", "text": "x",
           "schedule": {"kind": "weekly"}}})",
       "unknown variant `weekly`, expected one of `once`, `daily`, `interval`"},
      {Method::update_reminder_plan, R"({"id": "p", "revision": 1})", "missing field `plan`"},
  });
  // Reading the text straight through the table adds the line and column, which read_params leaves
  // out because it works on a parsed value. Column 22 is the bracket that closes the empty plan
  // array.
  EXPECT_EQ(text_failure(R"({"id": "p", "plan": [], "revision": 1})",
                         update_reminder_plan_params_table()),
            "invalid length 0, expected struct PlanInput with 5 elements at line 1 column 22");
}

}  // namespace
}  // namespace tovu::control::params::testing
