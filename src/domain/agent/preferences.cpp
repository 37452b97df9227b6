/*
 * Checks the project rules as a whole, with one message for whatever is wrong.
 */
#include "domain/agent/preferences.h"

#include <set>
#include <string_view>

#include "domain/agent/checks.h"

namespace tovu::domain::agent {

Result<void> Preferences::validate() const {
  const auto invalid = [] { return fail("Invalid agent project preferences"); };
  if (rules.size() > 100) return invalid();
  // Holds views into the rules' own strings, which stay unchanged while the set lives.
  std::set<std::string_view> seen;
  for (const ProjectRule& rule : rules) {
    if (!is_hex_id(rule.project_id)) return invalid();
    if (!seen.insert(rule.project_id).second) return invalid();
    if (!rule.alias.empty() && !valid_label(rule.alias)) return invalid();
  }
  return {};
}

}  // namespace tovu::domain::agent
