// Source, one configured source of items (a mail account, the text-message
// store, the notification center, the local user interface or a caller of
// the local HTTP API), in its three forms: the text form (the `data` column
// of the `sources` table), the value form (control answers and the
// `save_source` and `mail_setup` parameters) and the table form (one table
// of the `sources` array of `config.toml`).
//
// An open record of ten keys: `revision` defaults to 0, `token_hint` is
// optional (null in the JSON forms, left out of the table form), every other
// key is required; `config` is any JSON value (null included) and is kept
// as it is, its object keys in ascending byte order in every form. A table
// of `config.toml` is read by turning it into a JSON value (toml/read.h) and
// reading that with from_value. The `config` of a mail source is a
// MailConfig (mail_config.h).
#ifndef TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_
#define TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

// Values of Source::kind.
namespace source_kind {
inline constexpr std::string_view sms = "sms";
inline constexpr std::string_view mail = "mail";
inline constexpr std::string_view local = "local";
inline constexpr std::string_view webhook = "webhook";
inline constexpr std::string_view notification = "notification";
}  // namespace source_kind

// The names of the sources the service makes itself, stored as written
// here (in Chinese); the views show them in the interface language, and a
// name a user gave stays as it is.
namespace service_source_name {
inline constexpr std::string_view manual = "手动播报";
inline constexpr std::string_view env_client = "外部应用（.env）";
inline constexpr std::string_view env_mail = "邮箱（.env）";
inline constexpr std::string_view codex_hook = "Codex 会话";
}  // namespace service_source_name
inline bool is_service_source_name(std::string_view name) {
  namespace names = service_source_name;
  return name == names::manual || name == names::env_client || name == names::env_mail || name == names::codex_hook;
}

struct Source {
  std::uint64_t revision = 0;  // every change names the revision it was based on
  std::string id;
  std::string name;
  std::string kind;  // source_kind (not checked by the reader)
  bool enabled = false;
  std::string sensitivity;  // "normal"
  bool summary_enabled = false;
  std::optional<std::string> token_hint;  // display hint of the access token
  json::Value config;                     // kind-specific settings
  std::int64_t created_at = 0;            // milliseconds since the Unix epoch

  static Result<Source> from_text(std::string_view text);
  // Also the table form, once config.toml's table is a JSON value.
  static Result<Source> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;
  // The table form: keys in declaration order, `token_hint` left out when
  // absent, `config` as nested tables and arrays. TOML has no null and no
  // integer above 9223372036854775807: such a value in `config` (or
  // `config` null itself) or such a `revision` fails the write.
  Result<toml::Table> to_toml() const;

  bool operator==(const Source&) const = default;
};

const record::Table<Source>& source_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_SOURCE_H_
