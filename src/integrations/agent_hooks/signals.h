// Agent signals built from what coding-agent clients report.
//
// `from_payload` reads one hook payload of a client (Claude Code, Codex,
// Cursor, OpenCode, Gemini CLI, Copilot CLI) and answers the signal of the
// moment it describes, or nothing when the moment is not one to announce.
// Identifiers (sessions, turns, events, working directories) enter the
// signal only as SHA-256 digests; the project is a short label.
// `direct` builds the report signal of a speech request that comes from no
// hook (a test signal for the client tovu).
#ifndef TOVU_INTEGRATIONS_AGENT_HOOKS_SIGNALS_H_
#define TOVU_INTEGRATIONS_AGENT_HOOKS_SIGNALS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "domain/agent/enums.h"
#include "domain/agent/signal.h"

namespace tovu::integrations::agent_hooks {

// Milliseconds since the Unix epoch; 0 when the clock reads before it.
std::int64_t occurred_now();

// The last component of `path` (trailing separators dropped) when it is a
// valid label, else the client's display name.
std::string project_label(std::string_view path, domain::agent::Client client);

// The iTerm2 session of ITERM_SESSION_ID as a lower-case hyphenated UUID.
std::optional<std::string> terminal_identity();

// `occurred_at` and `terminal` are the caller's, so that one run uses one
// time and tests need no environment.
std::optional<domain::agent::Signal> from_payload(domain::agent::Client client, const json::Value& payload,
                                                  std::int64_t occurred_at, std::optional<std::string> terminal);

domain::agent::Signal direct(domain::agent::Client client, std::optional<std::string_view> project,
                             std::string_view key);

}  // namespace tovu::integrations::agent_hooks

#endif  // TOVU_INTEGRATIONS_AGENT_HOOKS_SIGNALS_H_
