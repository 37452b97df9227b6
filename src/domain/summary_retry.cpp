#include "domain/summary_retry.h"

#include <array>
#include <utility>

#include "base/text/unicode.h"
#include "domain/record/table.h"

namespace tovu::domain::summary_retry {
namespace {

constexpr std::array<std::string_view, 8> kTextForms = {
    "timeout",        "connection",    "rate_limited",     "unavailable",
    "authentication", "configuration", "invalid_response", "rejected",
};

// Pieces of the error texts with which the summary client reports that it
// lacks a model, a key or an address, in English and in Chinese.
constexpr std::array<std::string_view, 5> kConfigurationMarks = {
    "model is required", "key is not configured", "provider url", "配置", "密钥",
};

}  // namespace

std::string_view text_form(SummaryFailureKind kind) {
  return kTextForms[static_cast<std::size_t>(kind)];
}

std::optional<SummaryFailureKind> kind_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kTextForms.size(); ++i) {
    if (kTextForms[i] == text) return static_cast<SummaryFailureKind>(i);
  }
  return std::nullopt;
}

bool worth_retrying(SummaryFailureKind kind) {
  switch (kind) {
    case SummaryFailureKind::authentication:
    case SummaryFailureKind::configuration:
    case SummaryFailureKind::rejected:
      return false;
    default:
      return true;
  }
}

SummaryFailure SummaryFailure::timeout() {
  return SummaryFailure{std::nullopt, "Provider request timed out", SummaryFailureKind::timeout};
}

SummaryFailure SummaryFailure::from(std::string message) {
  // Only A-Z are folded, so the Chinese marks compare byte for byte.
  const std::string folded = text::ascii_lower(message);
  SummaryFailureKind kind = SummaryFailureKind::invalid_response;
  for (std::string_view mark : kConfigurationMarks) {
    if (folded.find(mark) != std::string::npos) {
      kind = SummaryFailureKind::configuration;
      break;
    }
  }
  return SummaryFailure{std::nullopt, std::move(message), kind};
}

// Every key has a default (an absent optional is none, null too), so `{}`
// and a positional array that stops anywhere both read.
const record::Table<SummaryRetry>& summary_retry_table() {
  static const record::Table<SummaryRetry> table{
      "SummaryRetry",
      record::Unknown::skip,
      {
          record::defaulted("attempts", &SummaryRetry::attempts),
          record::defaulted("attempt_id", &SummaryRetry::attempt_id),
          record::defaulted("started_at", &SummaryRetry::started_at),
          record::defaulted("failure_kind", &SummaryRetry::failure_kind),
          record::defaulted("mail_reload_id", &SummaryRetry::mail_reload_id),
          record::defaulted("mail_reload_started_at", &SummaryRetry::mail_reload_started_at),
          record::defaulted("mail_reload_error", &SummaryRetry::mail_reload_error),
      }};
  return table;
}

}  // namespace tovu::domain::summary_retry
