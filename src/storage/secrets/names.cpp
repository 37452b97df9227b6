/*
 * Maps credential names to environment variables and recognises both forms. `environment_name`
 * tries the fixed pairs first, then the per-origin pattern, then the mail prefix.
 * `is_provider_variable` tests the first two from the variable's side, so a change to either
 * mapping has to be made in both.
 */
#include "storage/secrets/names.h"

#include <array>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::storage::secrets {
namespace {

// The count must match the rows: a larger one would leave empty pairs at the end, and an empty
// name would then find a match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFixed{{
    {"minimax", "TOVU_MINIMAX_API_KEY"},
    {"minimax_global", "TOVU_MINIMAX_GLOBAL_API_KEY"},
    {"minimax_cn", "TOVU_MINIMAX_CN_API_KEY"},
    {"minimax_custom", "TOVU_MINIMAX_CUSTOM_API_KEY"},
    {"summary", "TOVU_SUMMARY_API_KEY"},
    {"summary_fallback", "TOVU_SUMMARY_FALLBACK_API_KEY"},
    {"tts_openai", "TOVU_OPENAI_TTS_API_KEY"},
    {"calendar_ics", "TOVU_CALENDAR_ICS_URL"},
}};

}  // namespace

bool is_valid_name(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameBytes && !text::has_control(name);
}

bool is_origin_slot(std::string_view name) {
  // The length has to be exactly 15 + 64 = 79. Upper-case digits are refused, so two spellings of
  // one hash cannot share a variable once variable_text has raised the case.
  if (name.size() != kOriginSlotPrefix.size() + 64 || !name.starts_with(kOriginSlotPrefix)) return false;
  for (const char c : name.substr(kOriginSlotPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string variable_text(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (const text::Scalar scalar : text::scalars(part)) {
    const char32_t c = scalar.value;
    if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
      out += static_cast<char>(c);
    } else if (c >= U'a' && c <= U'z') {
      out += static_cast<char>(c - U'a' + U'A');
    } else {
      out += '_';
    }
  }
  return out;
}

std::optional<std::string> environment_name(std::string_view name) {
  for (const auto& [credential, variable] : kFixed) {
    if (credential == name) return std::string(variable);
  }
  if (is_origin_slot(name)) return "TOVU_" + variable_text(name) + "_API_KEY";
  if (name.starts_with(kMailPrefix)) {
    // "mail:ops-1" becomes TOVU_MAIL_OPS_1_PASSWORD.
    return "TOVU_MAIL_" + variable_text(name.substr(kMailPrefix.size())) + "_PASSWORD";
  }
  return std::nullopt;
}

bool is_provider_variable(std::string_view variable) {
  for (const auto& [credential, fixed] : kFixed) {
    if (fixed == variable) return true;
  }
  // Has to equal "TOVU_" plus kOriginSlotPrefix in upper case, which is what environment_name
  // writes.
  constexpr std::string_view kSlotPrefix = "TOVU_MINIMAX_ORIGIN_";
  constexpr std::string_view kSlotSuffix = "_API_KEY";
  // With the total fixed at 20 + 64 + 8 = 92, the prefix and suffix cannot overlap and the 64
  // characters between them are in range.
  if (variable.size() != kSlotPrefix.size() + 64 + kSlotSuffix.size() || !variable.starts_with(kSlotPrefix) ||
      !variable.ends_with(kSlotSuffix)) {
    return false;
  }
  for (const char c : variable.substr(kSlotPrefix.size(), 64)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool is_minimax_slot(std::string_view name) {
  return name == "minimax" || name == "minimax_global" || name == "minimax_cn" || name == "minimax_custom";
}

}  // namespace tovu::storage::secrets
