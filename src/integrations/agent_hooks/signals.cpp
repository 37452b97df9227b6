/*
 * Turns hook events of coding agents into one common signal form. A payload is read field by
 * field, its event name is mapped to a kind for the given client, and the project, session and
 * turn are added; an event that maps to nothing, or lacks a session, gives no signal. Session,
 * turn, project and event identities are stored as hashes, while the project's label stays
 * readable. One client has a payload shape of its own and takes a separate path, and signals made
 * without a payload are built directly.
 */
#include "integrations/agent_hooks/signals.h"

#include <chrono>
#include <cstdlib>
#include <initializer_list>

#include "base/text/utf8.h"
#include "base/uuid.h"
#include "domain/agent/checks.h"
#include "storage/db/tokens.h"

namespace tovu::integrations::agent_hooks {
namespace {

using domain::agent::Client;
using domain::agent::Kind;

constexpr std::size_t kMaxField = 4096;

// A string member of 1 to 4096 bytes; anything else counts as absent.
std::optional<std::string> field(const json::Value& object, std::string_view name) {
  // A payload that is no object has no fields, so callers may pass any JSON value.
  const json::Value* value = object.is_object() ? object.find(name) : nullptr;
  const std::string* text = value ? value->as_string() : nullptr;
  // An overlong string is dropped whole, not cut, since a cut identifier could equal another one.
  if (text == nullptr || text->empty() || text->size() > kMaxField) return std::nullopt;
  return *text;
}

// The order of the names is their preference: a later name is read only when the earlier ones are
// absent or unusable.
std::optional<std::string> first_field(const json::Value& object, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (auto text = field(object, name)) return text;
  }
  return std::nullopt;
}

bool one_of(const std::optional<std::string>& text, std::initializer_list<std::string_view> names) {
  if (!text) return false;
  for (std::string_view name : names) {
    if (*text == name) return true;
  }
  return false;
}

// Maps an event name, and where needed its status or notification type, to a kind. No value means
// the event is not reported, which is also the result for a client without a case here.
std::optional<Kind> kind_for(Client client, const std::string& event, const json::Value& payload) {
  const auto notification = field(payload, "notification_type");
  switch (client) {
    case Client::claude:
    case Client::codex:
      if (event == "UserPromptSubmit") return Kind::started;
      if (event == "PermissionRequest") return Kind::permission;
      if (event == "Stop") return Kind::finished;
      if (event == "Interrupt") return Kind::cancelled;
      if (event == "SessionEnd") return Kind::ended;
      // The two clients share the names above; the ones below count for claude alone.
      if (client != Client::claude) return std::nullopt;
      if (event == "StopFailure") return Kind::failed;
      if (event == "Notification" &&
          one_of(notification, {"agent_needs_input", "elicitation_dialog", "elicitation_url_dialog"})) {
        return Kind::input;
      }
      return std::nullopt;
    case Client::cursor: {
      // For this client "stop" alone does not tell the outcome: "completed", "aborted" and "error"
      // give three kinds, and an unknown or absent status gives no signal.
      const auto status = field(payload, "status");
      if (event == "stop" && one_of(status, {"completed"})) return Kind::finished;
      if (event == "stop" && one_of(status, {"aborted"})) return Kind::cancelled;
      if (event == "stop" && one_of(status, {"error"})) return Kind::failed;
      if (event == "sessionEnd") return Kind::ended;
      return std::nullopt;
    }
    case Client::gemini:
      if (event == "AfterAgent") return Kind::finished;
      if (event == "Notification" && one_of(notification, {"ToolPermission"})) return Kind::permission;
      return std::nullopt;
    case Client::copilot:
      if (event == "Stop" || event == "agentStop") return Kind::finished;
      if (event == "Notification" && one_of(notification, {"elicitation_dialog"})) return Kind::input;
      if (event == "Notification" && one_of(notification, {"permission_prompt"})) return Kind::permission;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The same kind, turn and source give the same id again, so a repeated delivery can be recognised.
// `turn` comes in already hashed; without one its place stays empty, as in "title::source".
std::string event_identity(Kind kind, const std::optional<std::string>& turn, std::string_view source) {
  std::string identity(domain::agent::title_of(kind));
  identity.append(":").append(turn.value_or("")).append(":").append(source);
  return storage::db::token_hash(identity);
}

// Hashes the whole directory, not its label, so "/a/app" and "/b/app" share the label "app" but
// not the id. Without a directory, the projects of one client share one id.
std::string project_id(const std::optional<std::string>& directory, Client client) {
  if (directory && !directory->empty()) return storage::db::token_hash(*directory);
  return storage::db::token_hash(domain::agent::client_label(client));
}

// Reads a payload whose details lie in a nested object, "data" or else "properties". Only a
// permission request and its answer give a signal, and both need a request id and a session.
std::optional<domain::agent::Signal> from_open_code(const json::Value& payload, std::int64_t occurred_at,
                                                    std::optional<std::string> terminal) {
  if (!payload.is_object()) return std::nullopt;
  const json::Value* data = payload.find("data");
  if (data == nullptr) data = payload.find("properties");
  if (data == nullptr) return std::nullopt;
  const auto type = field(payload, "type");
  Kind kind;
  std::optional<std::string> request;
  if (one_of(type, {"permission.asked"})) {
    kind = Kind::permission;
    request = field(*data, "id");
  } else if (one_of(type, {"permission.replied"})) {
    kind = Kind::answered;
    // The answer names the request under another key than the question does. Both end up hashed in
    // `turn`, which is what links an answer to its question.
    request = field(*data, "requestID");
  } else {
    return std::nullopt;
  }
  if (!request) return std::nullopt;
  const auto session = field(*data, "sessionID");
  if (!session) return std::nullopt;
  const auto directory = field(payload, "directory");
  domain::agent::Signal signal;
  signal.client = Client::open_code;
  signal.kind = kind;
  signal.project = project_label(directory.value_or(""), Client::open_code);
  signal.project_id = project_id(directory, Client::open_code);
  signal.session = storage::db::token_hash(*session);
  signal.turn = storage::db::token_hash(*request);
  std::string identity(domain::agent::title_of(kind));
  // The kind is part of the hash, so a question and its answer get different event ids although
  // they share the request.
  signal.event_id = storage::db::token_hash(identity + ":" + *request);
  signal.occurred_at = occurred_at;
  signal.terminal = std::move(terminal);
  return signal;
}

}  // namespace

std::int64_t occurred_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A system clock set before 1970 gives 0 instead of a negative time.
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

// Takes the last part of a path with either kind of slash: "/home/me/app/" gives "app". Trailing
// slashes go first, or the last part would be empty. When label_length rejects the result, the
// client's label stands in.
std::string project_label(std::string_view path, Client client) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  if (const auto cut = path.find_last_of("/\\"); cut != std::string_view::npos) path.remove_prefix(cut + 1);
  if (domain::agent::label_length(path)) return std::string(path);
  return std::string(domain::agent::client_label(client));
}

std::optional<std::string> terminal_identity() {
  const char* raw = std::getenv("ITERM_SESSION_ID");
  if (raw == nullptr) return std::nullopt;
  std::string_view value(raw);
  if (!text::is_valid_utf8(value)) return std::nullopt;
  // Only the part behind the last colon is the UUID; a value without a colon is parsed whole.
  // Writing it out again from the parsed form gives each terminal a single spelling.
  if (const auto colon = value.rfind(':'); colon != std::string_view::npos) value.remove_prefix(colon + 1);
  auto parsed = uuid::parse(value);
  if (!parsed) return std::nullopt;
  return uuid::hyphenated(*parsed);
}

std::optional<domain::agent::Signal> from_payload(Client client, const json::Value& payload, std::int64_t occurred_at,
                                                  std::optional<std::string> terminal) {
  if (client == Client::open_code) return from_open_code(payload, occurred_at, std::move(terminal));
  const auto event = field(payload, "hook_event_name");
  if (!event || *event == "SubagentStop") return std::nullopt;
  if (*event == "Stop") {
    // `payload` is surely an object here, because field found the event name in it.
    const json::Value* active = payload.find("stop_hook_active");
    if (active && *active == json::Value(true)) return std::nullopt;
  }
  const auto kind = kind_for(client, *event, payload);
  if (!kind) return std::nullopt;
  auto directory = field(payload, "cwd");
  if (!directory) {
    const json::Value* roots = payload.find("workspace_roots");
    const json::Array* list = roots ? roots->as_array() : nullptr;
    // The first workspace root replaces a missing "cwd". It does not pass through field and may be
    // empty, in which case project_id uses the client's label.
    if (list && !list->empty() && (*list)[0].is_string()) directory = *(*list)[0].as_string();
  }
  const auto session = first_field(payload, {"session_id", "conversation_id", "sessionId"});
  if (!session) return std::nullopt;
  std::optional<std::string> turn;
  if (auto raw = first_field(payload, {"turn_id", "generation_id"})) turn = storage::db::token_hash(*raw);
  auto source = first_field(payload, {"event_id", "request_id", "tool_use_id"});
  if (!source) {
    // Without an id of its own, an event is identified by its turn, so a repeated "finished" of
    // one turn keeps its event id. Permission and input requests can occur several times in a turn
    // and would fall together that way, so they get a random UUID, as do events without a turn.
    // Two deliveries of such an event then count as two.
    if (*kind != Kind::permission && *kind != Kind::input && turn) {
      source = *turn;
    } else {
      auto fresh = uuid::generate_v4_hyphenated();
      if (!fresh) return std::nullopt;
      source = std::move(*fresh);
    }
  }
  domain::agent::Signal signal;
  signal.client = client;
  signal.kind = *kind;
  signal.project = project_label(directory.value_or(""), client);
  signal.project_id = project_id(directory, client);
  signal.session = storage::db::token_hash(*session);
  signal.turn = turn;
  signal.event_id = event_identity(*kind, turn, *source);
  signal.occurred_at = occurred_at;
  signal.terminal = std::move(terminal);
  return signal;
}

// Builds a signal from a label and a key alone. The same key gives the same event id, and all
// direct signals of one client share a session, the hash of the client's label.
domain::agent::Signal direct(Client client, std::optional<std::string_view> project, std::string_view key) {
  std::string label(domain::agent::client_label(client));
  if (project && domain::agent::label_length(*project)) label = std::string(*project);
  domain::agent::Signal signal;
  signal.client = client;
  signal.kind = client == Client::tovu ? Kind::test : Kind::report;
  // The hash must be taken before the next line moves the label away. Here it covers the label, as
  // there is no directory.
  signal.project_id = storage::db::token_hash(label);
  signal.project = std::move(label);
  signal.session = storage::db::token_hash(domain::agent::client_label(client));
  signal.event_id = storage::db::token_hash(key);
  signal.occurred_at = occurred_now();
  return signal;
}

}  // namespace tovu::integrations::agent_hooks
