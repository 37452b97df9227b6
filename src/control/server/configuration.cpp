#include "control/server/configuration.h"

#include <algorithm>
#include <array>
#include <string>

#include "storage/secrets/minimax.h"

namespace tovu::control::server {

namespace {

constexpr ControlError kConfigurationId{"invalid_params", "Configuration ID required"};
constexpr ControlError kRevisionRequired{
    "revision_required", "Read the configuration and supply its draft revision before saving"};
constexpr ControlError kConflictingRevisions{"invalid_params", "Conflicting configuration revisions"};
constexpr ControlError kMiniMaxOrigin{"invalid_params", "Matching MiniMax expected_origin required"};
constexpr ControlError kInvalidMiniMaxOrigin{"invalid_params", "Invalid MiniMax origin"};

constexpr std::array<std::string_view, 8> kCredentialNames = {
    "minimax",        "summary",        "minimax_cn",      "tts_openai",
    "calendar_ics",   "minimax_global", "minimax_custom",  "summary_fallback"};

bool is_minimax(std::string_view name) {
  return name == "minimax" || name == "minimax_cn" || name == "minimax_global" || name == "minimax_custom";
}

// A path of one or two keys into params; an empty path names nothing.
struct Path {
  std::string_view first;
  std::string_view second;
};

// The value at the path; null when any step is missing.
const json::Value* at(const json::Value& root, Path path) {
  if (path.first.empty()) return nullptr;
  const json::Value* value = root.find(path.first);
  if (value && !path.second.empty()) value = value->find(path.second);
  return value;
}

struct Row {
  std::string_view kind;
  Path id;
  Path revision;  // empty: no revision in params
};

std::optional<Row> row_for(const Request& request) {
  const std::string_view method = request.method;
  const json::Value& params = request.params;
  if (method == "mail_setup") {
    const json::Value* save = params.find("save");
    if (!save || *save != json::Value(true)) return std::nullopt;
    return Row{"source", {"draft", "id"}, {"draft", "revision"}};
  }
  if (method == "save_source") return Row{"source", {"source", "id"}, {"source", "revision"}};
  if (method == "delete_source" || method == "rotate_source_token") return Row{"source", {"id"}, {}};
  if (method == "save_sms_topics") return Row{"source", {"source_id"}, {}};
  if (method == "save_notification_apps") {
    const json::Object* object = params.as_object();
    const json::Value* id = params.find("source_id");
    if (!object || object->empty() || !id || !id->is_string()) return std::nullopt;
    return Row{"source", {"source_id"}, {}};
  }
  if (method == "save_automation") {
    const json::Value* id = at(params, {"rule", "id"});
    const json::Value* rule = params.find("rule");
    if (!rule || !rule->is_object() || !id || !id->as_string() || id->as_string()->empty()) {
      return std::nullopt;
    }
    return Row{"automation_rule", {"rule", "id"}, {"rule", "revision"}};
  }
  if (method == "delete_automation") return Row{"automation_rule", {"id"}, {}};
  if (method == "save_secret" || method == "secrets.set" || method == "remove_secret" ||
      method == "secrets.remove") {
    return Row{"credential", {"name"}, {}};
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::optional<ConfigurationExpectation>, ControlError> configuration_expectation(
    const Request& request) {
  auto row = row_for(request);
  if (!row) return std::nullopt;
  const json::Value* id_value = at(request.params, row->id);
  const std::string* id = id_value ? id_value->as_string() : nullptr;
  if (!id || id->empty() || id->size() > kMaxNameBytes) return std::unexpected(kConfigurationId);
  const bool credential = row->kind == "credential";
  if (credential && std::find(kCredentialNames.begin(), kCredentialNames.end(), *id) == kCredentialNames.end()) {
    return std::unexpected(kConfigurationId);
  }
  std::optional<std::uint64_t> params_revision;
  if (const json::Value* revision = at(request.params, row->revision)) params_revision = revision->as_u64();
  if (!request.expected_revision && !params_revision) return std::unexpected(kRevisionRequired);
  if (request.expected_revision && params_revision && *request.expected_revision != *params_revision) {
    return std::unexpected(kConflictingRevisions);
  }
  ConfigurationExpectation expectation{std::string(row->kind), *id,
                                       request.expected_revision ? *request.expected_revision : *params_revision};
  if (credential && is_minimax(*id)) {
    std::optional<std::string> requested;
    if (const json::Value* origin = request.params.find("expected_origin")) {
      if (!origin->is_string()) return std::unexpected(kMiniMaxOrigin);
      requested = *origin->as_string();
    }
    auto origin = storage::secrets::requested_minimax_origin(*id, requested);
    if (!origin) return std::unexpected(kMiniMaxOrigin);
    auto slot = storage::secrets::minimax_origin_slot(*origin);
    if (!slot) return std::unexpected(kInvalidMiniMaxOrigin);
    expectation.id = *slot;
  }
  return expectation;
}

}  // namespace tovu::control::server
