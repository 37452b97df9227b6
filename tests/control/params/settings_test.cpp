// The settings, secrets and history methods.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::read_text;
using domain::record::testing::text_failure;

TEST(SecretParams, SaveAndRemoveReadTheirKeys) {
  // The two names must stay interchangeable: the same text gives the same record, and the same
  // missing key is refused by both.
  for (Method method : {Method::save_secret, Method::secrets_set}) {
    EXPECT_EQ(read_as<SaveSecretParams>(
                  method, R"({"name": "TOVU_API_KEY", "value": "v", "expected_origin": "env"})"),
              (SaveSecretParams{"TOVU_API_KEY", "v", "env"}));
    // The keys may come in any order, and an empty value is read as it is. Whether an empty secret
    // may be stored is not decided by the read.
    EXPECT_EQ(read_as<SaveSecretParams>(method, R"({"value": "", "name": "N"})"),
              (SaveSecretParams{"N", "", std::nullopt}));
    // Positional, as the readers accept it.
    EXPECT_EQ(read_as<SaveSecretParams>(method, R"(["N", "v", null])"),
              (SaveSecretParams{"N", "v", std::nullopt}));
    // The failures of secret methods are redacted (read_test.cpp); what
    // fails is checked on the record itself.
    EXPECT_FALSE(read_params(method, parse(R"({"name": "N"})")));
  }
  // Column 13 is the closing brace: a missing key is noticed only when the object ends.
  EXPECT_EQ(text_failure(R"({"name": "N"})", save_secret_params_table()),
            "missing field `value` at line 1 column 13");
  // Keys are matched with their case, so `Value` is not `value`. Column 21 is the closing quote of
  // that key, so it is refused before its value is read.
  EXPECT_EQ(text_failure(R"({"name": "N", "Value": "v"})", save_secret_params_table()),
            "unknown field `Value`, expected one of `name`, `value`, `expected_origin` at line 1 "
            "column 21");
  // In the array form the origin cannot simply be left off, which is why the three-element array
  // above ends in an explicit null.
  EXPECT_EQ(text_failure(R"(["N"])", save_secret_params_table()),
            "invalid length 1, expected struct Params with 3 elements at line 1 column 5");

  // Removal takes no value. A client that sends the keys of a save is refused, and the value is
  // not quietly dropped.
  for (Method method : {Method::remove_secret, Method::secrets_remove}) {
    // An origin of null and an absent one must read the same, so both give nullopt.
    EXPECT_EQ(read_as<RemoveSecretParams>(method, R"({"name": "N", "expected_origin": null})"),
              (RemoveSecretParams{"N", std::nullopt}));
    EXPECT_EQ(read_as<RemoveSecretParams>(method, R"({"name": "N"})"),
              (RemoveSecretParams{"N", std::nullopt}));
    expect_cases({
        {method, R"({"expected_origin": "file"})", "missing field `name`"},
        {method, R"({"name": "N", "expected_origin": false})",
         "invalid type: boolean `false`, expected a string"},
        {method, R"({"name": "N", "value": "v"})",
         "unknown field `value`, expected `name` or `expected_origin`"},
    });
  }
}

// These records have one key each, so an unknown key gets the short form of the message, "expected
// `name`", without a list.
TEST(SettingsParams, SingleTextKeys) {
  EXPECT_EQ(read_as<AuthorizeSecretParams>(Method::authorize_secret, R"({"name": "N"})").name,
            "N");
  EXPECT_EQ(read_as<ClearEnvironmentOverrideParams>(Method::clear_environment_override,
                                                    R"({"variable": "TOVU_PORT"})")
                .variable,
            "TOVU_PORT");
  // A record of one key also reads from an array of one element.
  EXPECT_EQ(read_as<AdoptLegacyThemeParams>(Method::adopt_legacy_theme, R"(["dark"])").theme,
            "dark");
  for (Method method : {Method::unlock_history, Method::configure_history_password}) {
    EXPECT_EQ(read_as<HistoryPasswordParams>(method, R"({"password": "p w"})").password, "p w");
    // Only the refusal is checked through read_params. The wording of a failure is checked on the
    // table itself, just below.
    EXPECT_FALSE(read_params(method, parse("{}")));
  }
  // Column 14 is the number itself. The message quotes the wrong value, here `1`, so the raw text
  // of a failed password read can contain what the client sent.
  EXPECT_EQ(text_failure(R"({"password": 1})", history_password_params_table()),
            "invalid type: integer `1`, expected a string at line 1 column 14");
  expect_cases({
      {Method::authorize_secret, R"({"name": "N", "value": "v"})",
       "unknown field `value`, expected `name`"},
      {Method::clear_environment_override, R"({"name": "TOVU_PORT"})",
       "unknown field `name`, expected `variable`"},
      {Method::adopt_legacy_theme, R"({"theme": null})", "invalid type: null, expected a string"},
      {Method::adopt_legacy_theme, R"(["dark", "light"])",
       "invalid length 2, expected fewer elements in array"},
  });
  // The same array fails in two ways. From a parsed value its length is known and reported as 2;
  // from text the reader stops at column 10, where the second element starts.
  EXPECT_EQ(text_failure(R"(["dark", "light"])", adopt_legacy_theme_params_table()),
            "trailing characters at line 1 column 10");
}

TEST(UpdateSettings, PatchIsAnyValueKeptAsItIs) {
  // Nested objects, fractions and arrays of mixed types all have to come through, since the patch
  // is not matched against any settings here.
  const auto params = read_as<UpdateSettingsParams>(
      Method::update_settings, R"({"patch": {"speech": {"volume": 0.5}, "muted": [1, "x"]}})");
  // The expected text has its keys in the other order on purpose: two objects are equal whatever
  // the order their keys were written in.
  EXPECT_EQ(params.patch, parse(R"({"muted": [1, "x"], "speech": {"volume": 0.5}})"));
  EXPECT_EQ(read_as<UpdateSettingsParams>(Method::update_settings, R"({"patch": 3})").patch,
            parse("3"));
  // The kind takes every value, null included; the merge judges it.
  EXPECT_TRUE(read_as<UpdateSettingsParams>(Method::update_settings, R"({"patch": null})")
                  .patch.is_null());
  // Null is a value but absence is not: a patch that is left out fails, while the null above is
  // read. A revision is not a key of this record.
  expect_cases({
      {Method::update_settings, "{}", "missing field `patch`"},
      {Method::update_settings, R"({"patch": {}, "expected_revision": 3})",
       "unknown field `expected_revision`, expected `patch`"},
  });
  // The same holds when the table reads the text directly, without a parsed value in between.
  EXPECT_EQ(read_text(R"({"patch": {"b": 1, "a": 2}})", update_settings_params_table()).patch,
            parse(R"({"a": 2, "b": 1})"));
}

}  // namespace
}  // namespace tovu::control::params::testing
