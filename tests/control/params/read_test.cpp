// The dispatcher's entry point: method names, null parameters, the methods
// that read no record, the per-method failure texts and the redaction of
// secret-bearing parameters.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support.h"

namespace tovu::control::params::testing {
namespace {

Method method_at(std::size_t i) { return static_cast<Method>(i); }

TEST(DispatcherMethods, SixtySevenDistinctNamesFoundExactly) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const std::string_view name = method_name(method_at(i));
    names.insert(name);
    EXPECT_EQ(find_method(name), method_at(i)) << name;
  }
  EXPECT_EQ(names.size(), 67u);
  EXPECT_EQ(find_method("secrets.set"), Method::secrets_set);
  EXPECT_EQ(find_method("mail.drafts.discard"), Method::mail_drafts_discard);
  for (std::string_view unknown :
       {"secrets_set", "Set_Muted", "set_muted ", "", "operations.list", "agent.receive"}) {
    EXPECT_EQ(find_method(unknown), std::nullopt) << unknown;
  }
}

TEST(DispatcherMethods, FailureTextsAreTheMethodsOwn) {
  const std::map<Method, std::string_view> own = {
      {Method::get_reminders, "Invalid reminder query"},
      {Method::create_reminder_batch, "Invalid reminder batch"},
      {Method::preview_reminder_batch, "Invalid reminder batch"},
      {Method::preview_reminders_from_text, "Invalid reminder description"},
      {Method::reminder_plan_action, "Invalid reminder action"},
      {Method::update_reminder_plan, "Invalid reminder edit"},
      {Method::mail_drafts_discard, "Invalid mail draft identity"}};
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const Method method = method_at(i);
    const auto it = own.find(method);
    EXPECT_EQ(failure_text(method),
              it != own.end() ? it->second : std::string_view("Invalid action parameters"))
        << method_name(method);
  }
  // Every method that reads a record refuses a key it does not know, and
  // says which.
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    const Method method = method_at(i);
    if (method == Method::get_reminder_plans) continue;
    auto read = read_params(method, parse(R"({"zz_unknown": 1})"));
    ASSERT_FALSE(read.has_value()) << method_name(method);
    // (Not for the methods with a secret: they never repeat the caller's words.)
    const std::string_view said = carries_secret(method) ? "unknown field, expected" : "unknown field `zz_unknown`";
    EXPECT_TRUE(read.error().message.starts_with(said)) << read.error().message;
  }
}

// What the caller is told of a read that failed: the failing value's place
// (nested keys, positions) and the reader's message.
TEST(DispatcherMethods, AFailedReadNamesTheFailingValue) {
  struct Told {
    Method method;
    std::string_view params;
    std::string_view told;
  };
  const Told cases[] = {
      {Method::create_source, R"({"name": "x"})", "missing field `kind`"},
      {Method::create_source, R"({"name": "x", "kind": 5})", "kind: invalid type: integer `5`, expected a string"},
      {Method::create_source, R"(["x", 5])", "[1]: invalid type: integer `5`, expected a string"},
      {Method::set_muted, R"({"muted": "true"})", "muted: invalid type: string \"true\", expected a boolean"},
      {Method::get_mail_review_body, R"({"id": "r", "uid": 4294967296})",
       "uid: invalid value: integer `4294967296`, expected u32"},
      {Method::save_source, R"({"source": {"id": "x", "name": "x", "kind": "webhook", "enabled": "yes"}})",
       "source.enabled: invalid type: string \"yes\", expected a boolean"},
      {Method::submit_speech, R"({"text": "a", "txt": "b"})", "unknown field `txt`, expected `text`"},
  };
  for (const Told& c : cases) {
    auto read = read_params(c.method, parse(c.params));
    ASSERT_FALSE(read.has_value()) << c.params;
    EXPECT_EQ(read.error().message, c.told) << c.params;
  }
}

TEST(DispatcherMethods, NullParamsReadAsAnEmptyObject) {
  expect_cases({
      {Method::check_and_speak, "null", ""},
      {Method::check_and_speak, "{}", ""},
      {Method::get_available_voices, "null", ""},
      {Method::get_reminders, "null", ""},
      {Method::set_muted, "null", "missing field `muted`"},
      {Method::delete_source, "null", "missing field `id`"},
      {Method::mail_drafts_discard, "null", "missing field `id`"},
  });
  EXPECT_EQ(read_as<RemindersQuery>(Method::get_reminders, "null"), RemindersQuery{});
}

TEST(DispatcherMethods, GetReminderPlansReadsNothing) {
  for (std::string_view params : {"null", "{}", R"({"x": 1})", "[1, 2]", R"("text")", "5"}) {
    auto read = read_params(Method::get_reminder_plans, parse(params));
    ASSERT_TRUE(read.has_value()) << params;
    EXPECT_TRUE(std::holds_alternative<NoParams>(*read));
  }
}

TEST(DispatcherMethods, ParametersOfTheWrongShapeFail) {
  // The envelope lets only objects and null through; the readers themselves
  // refuse the other shapes.
  expect_cases({
      {Method::set_muted, "true", "invalid type: boolean `true`, expected struct Params"},
      {Method::set_muted, R"("x")", "invalid type: string \"x\", expected struct Params"},
      {Method::get_reminders, "5", "invalid type: integer `5`, expected struct Query"},
      {Method::check_and_speak, "1.5",
       "invalid type: floating point `1.5`, expected struct Params"},
  });
}

TEST(SecretParameters, FailuresNeverDescribeTheValue) {
  const std::set<Method> secret = {Method::save_secret, Method::secrets_set, Method::mail_setup,
                                   Method::unlock_history, Method::configure_history_password};
  for (std::size_t i = 0; i < kMethodCount; ++i) {
    EXPECT_EQ(carries_secret(method_at(i)), secret.contains(method_at(i)))
        << method_name(method_at(i));
  }
  struct SecretCase {
    Method method;
    std::string_view params;
    std::string_view told;  // what the caller is told: the place and the fault, no value
  };
  // Each of these would quote "hunter2" (or 20240101) in the reader's message.
  const SecretCase cases[] = {
      {Method::secrets_set, R"({"name": "TOVU_KEY", "value": "hunter2", "expected_origin": 1})",
       "expected_origin: invalid type, expected a string"},
      {Method::save_secret, R"(["TOVU_KEY", "hunter2", 5])", "[2]: invalid type, expected a string"},
      {Method::save_secret, R"("hunter2")", "invalid type, expected struct Params"},
      {Method::save_secret, R"({"name": "summary", "value": 20240101})", "value: invalid type, expected a string"},
      {Method::unlock_history, R"("hunter2")", "invalid type, expected struct Params"},
      {Method::configure_history_password, R"({"password": "hunter2", "x": 1})", "unknown field, expected `password`"},
      {Method::configure_history_password, R"({"hunter2": 1})", "unknown field, expected `password`"},
      {Method::mail_setup, R"({"draft": "hunter2", "password": "hunter2", "save": true})",
       "draft: invalid type, expected struct Source"},
  };
  for (const SecretCase& c : cases) {
    SCOPED_TRACE(c.params);
    std::string diagnostic;
    auto read = read_params(c.method, parse(c.params), &diagnostic);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message, c.told);
    EXPECT_EQ(diagnostic, "Invalid action parameters; detail=redacted");
  }
  // The same mistake on a method without a secret keeps its detail.
  expect_case({Method::authorize_secret, R"("hunter2")",
               "invalid type: string \"hunter2\", expected struct Params"});
}

}  // namespace
}  // namespace tovu::control::params::testing
