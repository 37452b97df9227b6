/*
 * Checks how a source's config is completed with the names of the environment variables that hold
 * its secrets. The helper parses a config text, normalizes a single source in place and writes its
 * config back as compact JSON, so each case compares plain text. Webhook sources get a token
 * variable built from their id, mail sources get a password variable and a credential mode, and
 * the two other kinds tried here come back unchanged.
 */
#include "storage/config_file/sources.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"

namespace {

namespace cf = tovu::storage::config_file;
using tovu::domain::model::jobs::Source;

// The config after normalizing a source of `kind` and `id` with `config`.
std::string normalized(const std::string& kind, const std::string& id, const std::string& config) {
  Source source;
  source.id = id;
  source.kind = kind;
  auto value = tovu::json::parse(config);
  EXPECT_TRUE(value) << config;
  source.config = *value;
  // Normalizing works in place on a span, here of one element over the local source, so the result
  // is read from source.config afterwards.
  cf::normalize_sources(std::span<Source>(&source, 1));
  return tovu::json::write_compact(source.config);
}

TEST(ConfigSources, TokenVariableMapsTheId) {
  // Letters are upper-cased, digits and "_" stay, and other characters become "_". "Ab9_z~" turns
  // into "AB9_Z_", which together with "_TOKEN" gives the double underscore; an empty id still
  // yields a name.
  const std::pair<const char*, const char*> cases[] = {
      {"my-hook", "TOVU_SOURCE_MY_HOOK_TOKEN"},
      {"Ab9_z~", "TOVU_SOURCE_AB9_Z__TOKEN"},
      {"é.x", "TOVU_SOURCE___X_TOKEN"},  // one "_" per character, not per byte
      {"", "TOVU_SOURCE__TOKEN"},
  };
  for (const auto& [id, variable] : cases) EXPECT_EQ(cf::token_variable(id), variable) << id;
}

TEST(ConfigSources, NormalizesWebhookAndMailVariables) {
  struct Case {
    const char* kind;
    const char* id;
    const char* config;
    const char* expected;
  };
  // A webhook's token_env is kept once the key is present, even when its value is null, and a
  // config that is neither an object nor null is left alone. For mail, a missing or empty
  // secret_env gets the derived name, taken from credential_id before the source id. A foreign
  // name survives only when credential_mode doesn't say "managed"; the mode then becomes
  // "reference". The derived name itself forces "managed", whatever the mode said before.
  const Case cases[] = {
      {"webhook", "my-hook", "{}", R"({"token_env":"TOVU_SOURCE_MY_HOOK_TOKEN"})"},
      {"webhook", "my-hook", "null", R"({"token_env":"TOVU_SOURCE_MY_HOOK_TOKEN"})"},
      {"webhook", "codex-hook", "{}",
       R"({"token_env":"TOVU_CODEX_HOOK_TOKEN","token_mode":"reference"})"},
      {"webhook", "my-hook", R"({"token_env":"TOVU_OWN"})", R"({"token_env":"TOVU_OWN"})"},
      {"webhook", "my-hook", R"({"token_env":null})", R"({"token_env":null})"},
      {"webhook", "my-hook", "[1]", "[1]"},
      {"mail", "work", "{}", R"({"credential_mode":"managed","secret_env":"TOVU_MAIL_WORK_PASSWORD"})"},
      {"mail", "work", R"({"secret_env":""})",
       R"({"credential_mode":"managed","secret_env":"TOVU_MAIL_WORK_PASSWORD"})"},
      {"mail", "work", R"({"credential_id":"acct-1"})",
       R"({"credential_id":"acct-1","credential_mode":"managed","secret_env":"TOVU_MAIL_ACCT_1_PASSWORD"})"},
      {"mail", "work", R"({"secret_env":"TOVU_MAIL_WORK_PASSWORD","credential_mode":"reference"})",
       R"({"credential_mode":"managed","secret_env":"TOVU_MAIL_WORK_PASSWORD"})"},
      {"mail", "work", R"({"secret_env":"TOVU_MINE","credential_mode":"managed"})",
       R"({"credential_mode":"managed","secret_env":"TOVU_MAIL_WORK_PASSWORD"})"},
      {"mail", "work", R"({"secret_env":"TOVU_MINE"})",
       R"({"credential_mode":"reference","secret_env":"TOVU_MINE"})"},
      {"local", "l", "{}", "{}"},
      {"notification", "n", "null", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.config);
    EXPECT_EQ(normalized(c.kind, c.id, c.config), c.expected);
  }
}

}  // namespace
