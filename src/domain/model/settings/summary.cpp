#include "domain/model/settings/summary.h"

#include "base/text/unicode.h"

namespace tovu::domain::model::settings {

std::string SummarySettings::effective_fallback_base_url() const {
  const std::string_view fallback = text::trim(fallback_base_url);
  if (!fallback.empty()) return std::string(fallback);
  return std::string(text::trim(base_url));
}

std::optional<FallbackTarget> SummarySettings::fallback_target() const {
  if (!fallback_enabled) return std::nullopt;
  const std::string_view name = text::trim(fallback_model);
  if (name.empty()) return std::nullopt;
  return FallbackTarget{effective_fallback_base_url(), std::string(name),
                        std::string(fallback_reuse_key ? slot::summary : slot::summary_fallback)};
}

std::optional<std::string_view> SummarySettings::bound_origin_for_slot(
    std::string_view slot_name) const {
  const std::optional<std::string>* origin = nullptr;
  if (slot_name == slot::summary_fallback) {
    origin = &fallback_credential_origin;
  } else if (slot_name == slot::summary) {
    origin = &credential_origin;
  }
  if (origin == nullptr || !origin->has_value()) return std::nullopt;
  const std::string_view trimmed = text::trim(**origin);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace tovu::domain::model::settings
