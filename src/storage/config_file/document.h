// config.toml: the settings in force and the configured sources, as one
// TOML document.
//
//   auto root = config_file::parse_text(bytes);          // UTF-8, then TOML
//   auto document = config_file::Document::from_toml(*root);
//   auto checked = config_file::check(*document);
//   auto text = config_file::encode(*document);          // check + write
//
// The root table holds `schema_version` (1 when absent), then
// `client_theme_pending`, `settings` (the settings table; the default
// settings when absent), `mail_ai_default_migrated` and `sources` (an array
// of source tables, written without their revisions). Other keys are
// skipped; a key given twice is a syntax error. A `[settings.shortcuts]`
// table without entries stands for the default shortcuts (an action left
// out of a non-empty table has none).
//
// Every message is a fixed text that never quotes the file: a reading
// failure of any kind of value is kTypeInvalid, a syntax error kSyntax.
// `check` runs the document rules in order (version, settings check, one
// SMS source at most, 1000 sources at most, then per source its
// notification options, id, kind and config object, variable references,
// secret keys) and answers the first failure.
#ifndef TOVU_STORAGE_CONFIG_FILE_DOCUMENT_H_
#define TOVU_STORAGE_CONFIG_FILE_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::config_file {

inline constexpr std::string_view kConfigFileName = "config.toml";
inline constexpr std::size_t kConfigLimit = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxSources = 1000;

inline constexpr std::string_view kNotUtf8 = "config.toml 必须为 UTF-8";
inline constexpr std::string_view kSyntax = "config.toml 语法无效；未修改文件，内容已隐藏";
inline constexpr std::string_view kTypeInvalid = "config.toml 字段类型无效；未修改文件";
inline constexpr std::string_view kVersion = "config.toml 版本不受支持；未修改文件";
inline constexpr std::string_view kOneSms = "只能配置一个本机短信来源";
inline constexpr std::string_view kTooManySources = "来源数量超出限制";
inline constexpr std::string_view kSourceInvalid = "config.toml 来源标识、类型或配置无效；未修改文件";
inline constexpr std::string_view kVariableInvalid = "来源变量引用无效或重复；未保存";
inline constexpr std::string_view kSecretInConfig =
    "来源秘密不能直接写入 config.toml，请使用 .env 变量引用";
inline constexpr std::string_view kCannotEncode = "无法编码 config.toml；配置包含不支持的类型";
inline constexpr std::string_view kTooLarge = "config.toml 超出大小限制；未保存";

struct Document {
  std::uint32_t schema_version = 1;  // only 1 is accepted
  // The settings' theme came from the database and no client confirmed it.
  bool client_theme_pending = false;
  domain::model::settings::Settings settings;
  // The one-time switch-on of AI summaries for mail sources has run.
  bool mail_ai_default_migrated = false;
  std::vector<domain::model::jobs::Source> sources;

  // `root` is the file's root table as base/toml/read.h gives it.
  static Result<Document> from_toml(const json::Value& root);
  // kCannotEncode for a value TOML cannot hold (a null or an integer above
  // 9223372036854775807 in a source's config, for example).
  Result<toml::Table> to_toml() const;

  bool operator==(const Document&) const = default;
};

// The bytes as a TOML root table: kNotUtf8 or kSyntax.
Result<json::Value> parse_text(std::string_view bytes);

Result<void> check(const Document& document);

// The checked document as TOML text, at most kConfigLimit bytes.
Result<std::string> encode(const Document& document);

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_DOCUMENT_H_
