/*
 * Settles in place which environment variable holds the secret of a webhook or mail source.
 * normalize_sources picks the routine by kind, and both routines write through settable, which may
 * turn a null config into an object. A second run over the result changes nothing while the id and
 * `credential_id` stay the same.
 */
#include "storage/config_file/sources.h"

#include <optional>

#include "storage/secrets/names.h"

namespace tovu::storage::config_file {

namespace {

namespace source_kind = domain::model::jobs::source_kind;
using domain::model::jobs::Source;

// The config as an object to set keys in; none for a config that is
// neither an object nor null.
json::Value* settable(json::Value& config) {
  if (config.is_null()) config = json::Value::object();
  return config.is_object() ? &config : nullptr;
}

const std::string* text_member(const json::Value& config, std::string_view key) {
  const json::Value* member = config.find(key);
  return member != nullptr ? member->as_string() : nullptr;
}

void normalize_webhook(Source& source) {
  // A `token_env` that is already there is kept whatever its value, even an empty text.
  if (source.config.find("token_env") != nullptr) return;
  json::Value* config = settable(source.config);
  if (config == nullptr) return;
  if (source.id == "codex-hook") {
    (*config)["token_env"] = "TOVU_CODEX_HOOK_TOKEN";
    (*config)["token_mode"] = "reference";
  } else {
    (*config)["token_env"] = token_variable(source.id);
  }
}

void normalize_mail(Source& source) {
  const std::string* credential_id = text_member(source.config, "credential_id");
  const std::string key =
      credential_id != nullptr && !credential_id->empty() ? *credential_id : source.id;
  // When no name can be formed, `managed` is the empty text.
  const std::string managed =
      secrets::environment_name(std::string(secrets::kMailPrefix) + key).value_or("");
  const std::string* secret_env = text_member(source.config, "secret_env");
  const std::string* mode = text_member(source.config, "credential_mode");
  std::optional<std::string> new_env;
  std::string new_mode;
  if (secret_env == nullptr || secret_env->empty()) {
    new_env = managed;
    new_mode = "managed";
  } else if (*secret_env == managed) {
    new_mode = "managed";
  } else if (mode != nullptr && *mode == "managed") {
    new_env = managed;
    new_mode = "managed";
  } else {
    new_mode = "reference";
  }
  // The pointers read above point into the config, and setting a key may move its members. The
  // decision is therefore held in new_env and new_mode, and those pointers are not used from here
  // on.
  json::Value* config = settable(source.config);
  if (config == nullptr) return;
  if (new_env) (*config)["secret_env"] = *new_env;
  (*config)["credential_mode"] = new_mode;
}

}  // namespace

void normalize_sources(std::span<Source> sources) {
  for (Source& source : sources) {
    if (source.kind == source_kind::webhook) {
      normalize_webhook(source);
    } else if (source.kind == source_kind::mail) {
      normalize_mail(source);
    }
  }
}

std::string token_variable(std::string_view id) {
  return "TOVU_SOURCE_" + secrets::variable_text(id) + "_TOKEN";
}

}  // namespace tovu::storage::config_file
