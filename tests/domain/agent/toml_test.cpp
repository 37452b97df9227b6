/*
 * Checks the exact TOML text that agent preferences produce, including key order, blank lines and
 * the two shapes a rule list can take. Preferences fill a nested table, which the writer then
 * turns into text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/toml/write.h"
#include "domain/agent/preferences.h"

namespace tovu::domain::agent {
namespace {

// Only the inner table holds keys, so the expected text has a [settings.agents] header but none
// for settings alone.
std::string agents_toml(const Preferences& preferences) {
  toml::Table document;
  preferences.to_toml(document.set_table("settings").set_table("agents"));
  return toml::write(document);
}

TEST(PreferencesToml, EmptyRulesAreAnEmptyInlineArray) {
  EXPECT_EQ(agents_toml(Preferences{}), R"([settings.agents]
announce_completion = true
include_project = false
mcp_reminders = false
mcp_playback = false
mcp_presence = false
rules = []
)");
}

TEST(PreferencesToml, RulesAreTablesInListOrder) {
  Preferences preferences;
  preferences.announce_completion = false;
  preferences.mcp_presence = true;
  // The identifier of b's comes first on purpose: sorted output would swap the two tables.
  preferences.rules = {{std::string(64, 'b'), "Shop", Route::quiet},
                       {std::string(64, 'a'), "", Route::permissions}};
  EXPECT_EQ(agents_toml(preferences), R"([settings.agents]
announce_completion = false
include_project = false
mcp_reminders = false
mcp_playback = false
mcp_presence = true

[[settings.agents.rules]]
project_id = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
alias = "Shop"
route = "quiet"

[[settings.agents.rules]]
project_id = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
alias = ""
route = "permissions"
)");
}

TEST(PreferencesToml, RuleAsInlineTable) {
  toml::Table table;
  toml::Array rules;
  // Inside an array value, a rule is written inline rather than under its own header. The
  // two-character identifier shows that conversion does not validate.
  rules.values.push_back(ProjectRule{"ab", "", Route::captions}.to_toml_value());
  table.set("rules", std::move(rules));
  EXPECT_EQ(toml::write(table),
            "rules = [{ project_id = \"ab\", alias = \"\", route = \"captions\" }]\n");
}

}  // namespace
}  // namespace tovu::domain::agent
