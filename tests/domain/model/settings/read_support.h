// Reading settings in each encoding for the tests of this folder.
#ifndef TOVU_TESTS_DOMAIN_MODEL_SETTINGS_READ_SUPPORT_H_
#define TOVU_TESTS_DOMAIN_MODEL_SETTINGS_READ_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/toml/read.h"
#include "domain/model/settings/settings.h"

namespace tovu::domain::model::settings::testing {

// Reads `json` as JSON text and as a parsed JSON value; both must read and
// agree.
inline Settings read_json(std::string_view json) {
  const Result<Settings> from_text = Settings::from_json_text(json);
  EXPECT_TRUE(from_text) << json << ": " << from_text.error().message;
  const Result<json::Value> value = json::parse(json);
  EXPECT_TRUE(value) << json;
  if (!value) return {};
  const Result<Settings> from_value = Settings::from_json_value(*value);
  EXPECT_TRUE(from_value) << json << ": " << from_value.error().message;
  if (!from_text || !from_value) return {};
  EXPECT_EQ(*from_text, *from_value) << json;
  return *from_text;
}

// The message of reading `json` as a parsed value ("(read)" when it reads);
// the text reader must fail with the same message and a position.
inline std::string json_failure(std::string_view json) {
  const Result<json::Value> value = json::parse(json);
  if (!value) return "(not JSON)";
  const Result<Settings> from_value = Settings::from_json_value(*value);
  const Result<Settings> from_text = Settings::from_json_text(json);
  if (from_value) {
    EXPECT_TRUE(from_text) << json;
    return "(read)";
  }
  EXPECT_FALSE(from_text) << json;
  if (!from_text) {
    EXPECT_TRUE(from_text.error().message.starts_with(from_value.error().message + " at line "))
        << from_text.error().message;
  }
  return from_value.error().message;
}

// The `settings` table of a config.toml text, read as settings.
inline Result<Settings> read_toml(std::string_view toml_text) {
  const Result<json::Value> document = toml::parse(toml_text);
  if (!document) return fail("(not TOML) " + document.error().message);
  const json::Value* table = document->find("settings");
  if (table == nullptr) return fail("(no settings table)");
  return Settings::from_toml(*table);
}

}  // namespace tovu::domain::model::settings::testing

#endif  // TOVU_TESTS_DOMAIN_MODEL_SETTINGS_READ_SUPPORT_H_
