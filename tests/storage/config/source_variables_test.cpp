/*
 * Tests that a source may not take its token or password from a variable that belongs to a
 * provider key or a setting. Each row builds a source with one variable key and runs
 * check_source_variables on it. Which key is looked at depends on the kind: token_env for webhook,
 * secret_env for mail.
 */
#include "storage/config/source_variables.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::storage::config {
namespace {

using domain::model::jobs::Source;

// The variable is a JSON value rather than a string, so that a row can also hold a number.
Source source(std::string_view kind, std::string_view key, const json::Value& variable) {
  Source s;
  s.id = "s1";
  s.kind = std::string(kind);
  s.config = json::Value(json::Object{{std::string(key), variable}, {"token_mode", "reference"}});
  return s;
}

TEST(SourceVariables, TokensAndPasswordsMayNotNameProviderKeysOrSettings) {
  // All refusals share this message, so a failing row tells that a name was refused, not which
  // rule refused it.
  const std::string refused = "来源变量引用无效或重复；未保存";
  struct Case {
    std::string_view kind;
    std::string_view key;
    json::Value variable;
    std::string expected;
  };
  // This name has 64 characters between its fixed ends, and is refused like the provider keys with
  // fixed names.
  const std::string origin_slot = "TOVU_MINIMAX_ORIGIN_" + std::string(64, 'A') + "_API_KEY";
  const Case cases[] = {
      {"webhook", "token_env", "TOVU_SOURCE_MY_HOOK_TOKEN", "ok"},
      {"webhook", "token_env", "TOVU_LOCAL_API_TOKEN", "ok"},
      {"webhook", "token_env", "TOVU_CODEX_HOOK_TOKEN", "ok"},
      {"mail", "secret_env", "TOVU_MAIL_WORK_PASSWORD", "ok"},
      {"mail", "secret_env", "TOVU_WORK_MAIL_PASSWORD", "ok"},
      {"webhook", "token_env", "TOVU_SUMMARY_API_KEY", refused},
      {"webhook", "token_env", "TOVU_MINIMAX_CN_API_KEY", refused},
      {"webhook", "token_env", json::Value(origin_slot), refused},
      {"webhook", "token_env", "TOVU_CALENDAR_ICS_URL", refused},
      {"webhook", "token_env", "TOVU_OPENAI_TTS_API_KEY_ORIGIN", refused},
      {"webhook", "token_env", "TOVU_MINIMAX_CUSTOM_API_KEY_ORIGIN", refused},
      {"webhook", "token_env", "TOVU_API_HOST", refused},
      {"mail", "secret_env", "TOVU_SUMMARY_FALLBACK_API_KEY", refused},
      {"mail", "secret_env", "TOVU_MINIMAX_API_KEY_ORIGIN", refused},
      {"mail", "secret_env", "TOVU_API_PORT", refused},
      // Only the variable key of the source's own kind counts.
      {"webhook", "secret_env", "TOVU_SUMMARY_API_KEY", "ok"},
      {"mail", "token_env", "TOVU_SUMMARY_API_KEY", "ok"},
      {"local", "token_env", "TOVU_SUMMARY_API_KEY", "ok"},
      {"webhook", "token_env", json::Value(7), "ok"},
      {"webhook", "token_env", "", "ok"},
  };
  for (const Case& c : cases) {
    // A value that is not a string passes: the check judges names only. For such a row as_string
    // gives null, and the failure text prints "?".
    auto checked = check_source_variables(source(c.kind, c.key, c.variable));
    EXPECT_EQ(checked ? "ok" : checked.error().message, c.expected)
        << c.kind << " " << c.key << " " << (c.variable.as_string() ? *c.variable.as_string() : "?");
  }
  // With no config filled in there is no name to judge, and the source passes.
  Source without_config;
  without_config.kind = "webhook";
  EXPECT_TRUE(check_source_variables(without_config));
}

}  // namespace
}  // namespace tovu::storage::config
