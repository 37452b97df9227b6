#include "storage/config_file/document.h"

#include <set>
#include <utility>

#include "base/text/utf8.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "domain/model/settings/format.h"
#include "domain/model/settings/sources.h"
#include "domain/notification_policy/source_config.h"
#include "domain/record/record.h"
#include "storage/config/validate.h"
#include "storage/env_file/document.h"

namespace tovu::storage::config_file {

namespace {

namespace record = domain::record;
namespace source_kind = domain::model::jobs::source_kind;
using domain::model::jobs::Source;

const record::Table<Document>& document_table() {
  static const record::Table<Document> table{
      "Document",
      record::Unknown::skip,
      {record::defaulted("schema_version", &Document::schema_version),
       record::defaulted("client_theme_pending", &Document::client_theme_pending),
       record::defaulted("settings", &Document::settings, domain::model::settings::settings_table()),
       record::defaulted("mail_ai_default_migrated", &Document::mail_ai_default_migrated),
       record::defaulted("sources", &Document::sources,
                         record::list_of(domain::model::jobs::source_table()))}};
  return table;
}

bool is_id_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool valid_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id) {
    if (!is_id_byte(c)) return false;
  }
  return true;
}

bool known_kind(std::string_view kind) {
  return kind == source_kind::sms || kind == source_kind::mail || kind == source_kind::local ||
         kind == source_kind::webhook || kind == source_kind::notification;
}

bool is_reference(const json::Value& config, std::string_view mode_key) {
  const json::Value* mode = config.find(mode_key);
  return mode != nullptr && mode->is_string() && *mode->as_string() == "reference";
}

// The variable a webhook or mail source names for its secret, checked for
// its form and, among the sources that do not merely reference someone
// else's variable, for being used once.
Result<void> check_variable(const Source& source, std::set<std::string, std::less<>>& managed) {
  std::string_view variable_key;
  std::string_view mode_key;
  if (source.kind == source_kind::webhook) {
    variable_key = "token_env";
    mode_key = "token_mode";
  } else if (source.kind == source_kind::mail) {
    variable_key = "secret_env";
    mode_key = "credential_mode";
  } else {
    return {};
  }
  const json::Value* variable = source.config.find(variable_key);
  if (variable == nullptr || !variable->is_string() || variable->as_string()->empty()) return {};
  const std::string& name = *variable->as_string();
  if (!env_file::is_managed_name(name)) return fail(std::string(kVariableInvalid));
  if (is_reference(source.config, mode_key)) return {};
  if (!managed.insert(name).second) return fail(std::string(kVariableInvalid));
  return {};
}

Result<void> check_source(const Source& source, std::set<std::string, std::less<>>& ids,
                          std::set<std::string, std::less<>>& managed) {
  if (auto options = domain::notification_policy::validate_config(source); !options) {
    return options;
  }
  if (!valid_id(source.id) || !ids.insert(source.id).second || !known_kind(source.kind) ||
      !source.config.is_object()) {
    return fail(std::string(kSourceInvalid));
  }
  if (auto variable = check_variable(source, managed); !variable) return variable;
  for (std::string_view key : {"password", "token", "api_key", "authorization"}) {
    if (source.config.find(key) != nullptr) return fail(std::string(kSecretInConfig));
  }
  return {};
}

// Whether the settings table holds a `shortcuts` table without entries.
bool empty_shortcuts_table(const json::Value& root) {
  const json::Value* settings = root.find("settings");
  if (settings == nullptr) return false;
  const json::Value* shortcuts = settings->find("shortcuts");
  return shortcuts != nullptr && shortcuts->is_object() && shortcuts->as_object()->empty();
}

}  // namespace

Result<Document> Document::from_toml(const json::Value& root) {
  auto document = record::from_value(root, document_table());
  if (!document) return fail(std::string(kTypeInvalid));
  if (empty_shortcuts_table(root)) document->settings.shortcuts = {};
  return document;
}

Result<toml::Table> Document::to_toml() const {
  toml::Table root;
  root.set("schema_version", schema_version);
  root.set("client_theme_pending", client_theme_pending);
  if (auto written = settings.to_toml(root.set_table("settings")); !written) {
    return fail(std::string(kCannotEncode));
  }
  root.set("mail_ai_default_migrated", mail_ai_default_migrated);
  auto tables = domain::model::settings::sources_to_toml(sources);
  if (!tables) return fail(std::string(kCannotEncode));
  root.set("sources", std::move(*tables));
  return root;
}

Result<json::Value> parse_text(std::string_view bytes) {
  if (!text::is_valid_utf8(bytes)) return fail(std::string(kNotUtf8));
  // The reader's own description could quote the file: it is never shown.
  auto root = toml::parse(bytes);
  if (!root) return fail(std::string(kSyntax));
  return root;
}

Result<void> check(const Document& document) {
  if (document.schema_version != 1) return fail(std::string(kVersion));
  if (auto settings = config::validate(document.settings); !settings) return settings;
  std::size_t sms = 0;
  for (const Source& source : document.sources) {
    if (source.kind == source_kind::sms) ++sms;
  }
  if (sms > 1) return fail(std::string(kOneSms));
  if (document.sources.size() > kMaxSources) return fail(std::string(kTooManySources));
  std::set<std::string, std::less<>> ids;
  std::set<std::string, std::less<>> managed;
  for (const Source& source : document.sources) {
    if (auto checked = check_source(source, ids, managed); !checked) return checked;
  }
  return {};
}

Result<std::string> encode(const Document& document) {
  if (auto checked = check(document); !checked) return fail(std::move(checked.error()));
  auto table = document.to_toml();
  if (!table) return fail(std::move(table.error()));
  std::string text = toml::write(*table);
  if (text.size() > kConfigLimit) return fail(std::string(kTooLarge));
  return text;
}

}  // namespace tovu::storage::config_file
