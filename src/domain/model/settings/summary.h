// The AI summary section of the settings document: the OpenAI-compatible
// chat service that summarises items, and an optional fallback model.
//
// `SummarySettings{}` is the section of a new settings document (and what
// every absent key of a `summary` table or object reads as). The secrets
// themselves live outside the settings; the section only records an origin
// for each of its two credential slots, "summary" (the primary service's
// credential) and "summary_fallback" (the fallback's own credential). The
// three helpers resolve where a fallback request goes and with which
// credential; they trim Unicode white space and never fail.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_SUMMARY_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/model/speech/openai.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::settings {

// Credential slots of the summary section ("summary" is also the slot the
// OpenAI speech provider borrows).
namespace slot {
inline constexpr std::string_view summary = speech::slot::summary;
inline constexpr std::string_view summary_fallback = "summary_fallback";
}  // namespace slot

// Where a fallback request goes.
struct FallbackTarget {
  std::string base_url;
  std::string model;
  std::string credential_slot;  // slot::summary or slot::summary_fallback

  bool operator==(const FallbackTarget&) const = default;
};

struct SummarySettings {
  std::uint32_t context_tokens = 16384;  // input budget of the model, in tokens
  std::string base_url = std::string(speech::OPENAI_BASE_URL);
  std::string model;  // empty: not configured
  std::string style = "standard";  // "concise", "standard" or "detailed"
  bool fallback_enabled = false;
  std::string fallback_base_url;  // blank: the primary base_url
  std::string fallback_model;
  bool fallback_reuse_key = true;  // the fallback uses the slot "summary"
  std::optional<std::string> credential_origin;           // of slot "summary"
  std::optional<std::string> fallback_credential_origin;  // of slot "summary_fallback"

  // The trimmed fallback_base_url, or the trimmed base_url when that is blank.
  std::string effective_fallback_base_url() const;
  // None unless the fallback is enabled and names a model (after trimming).
  std::optional<FallbackTarget> fallback_target() const;
  // The trimmed origin recorded for exactly "summary" or "summary_fallback";
  // none for any other name and for an absent or blank origin. The view is
  // into this section.
  std::optional<std::string_view> bound_origin_for_slot(std::string_view slot_name) const;

  // Serialized forms (format.cpp): the `summary` sub-table of config.toml,
  // the JSON value (keys sorted; origins left out when absent), and the
  // readers of a TOML value (as base/toml/read.h gives it) and a JSON value.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  static Result<SummarySettings> from_toml(const json::Value& value);
  static Result<SummarySettings> from_json_value(const json::Value& value);

  bool operator==(const SummarySettings&) const = default;
};

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_SUMMARY_H_
