// The text checks of coding-agent records.
//
// `valid_label` (also named `label_length`): the rule for a project's display
// name and a non-empty alias. `is_hex_id`: the 64-hexadecimal-digit
// identifiers of projects, sessions, turns and events.
#ifndef TOVU_DOMAIN_AGENT_CHECKS_H_
#define TOVU_DOMAIN_AGENT_CHECKS_H_

#include <string_view>

namespace tovu::domain::agent {

// Not empty after trimming white space, at most 48 characters (counted
// untrimmed), and no C0 control, U+007F to U+009F, bidirectional embedding,
// override or isolate (U+202A to U+202E, U+2066 to U+2069), "/" or "\".
bool valid_label(std::string_view label);
inline bool label_length(std::string_view label) { return valid_label(label); }

// Exactly 64 characters, each 0-9, A-F or a-f.
bool is_hex_id(std::string_view text);

}  // namespace tovu::domain::agent

#endif  // TOVU_DOMAIN_AGENT_CHECKS_H_
