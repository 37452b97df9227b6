// Why a summary request failed, and what is remembered about the retries of
// one job's summary.
//
// A SummaryFailure is made either by the code that knows the cause (the AI
// services client builds timeouts, rate limits, refusals and the like field
// by field) or from an error text by SummaryFailure::from, which can only
// tell a configuration problem from everything else. The job store keeps the
// kind's text form in the job's SummaryRetry record and retries the kinds
// for which worth_retrying holds.
//
// SummaryRetry is an open record (unknown keys skipped, every key defaulted,
// "struct SummaryRetry"); its text and value forms write the seven keys in
// declaration order, an absent value as null. Read and write it with
// domain/record/record.h and summary_retry_table().
#ifndef TOVU_DOMAIN_SUMMARY_RETRY_H_
#define TOVU_DOMAIN_SUMMARY_RETRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::summary_retry {

enum class SummaryFailureKind : std::uint8_t {
  timeout,
  connection,
  rate_limited,
  unavailable,
  authentication,
  configuration,
  invalid_response,
  rejected,
};

// "timeout", "connection", "rate_limited", "unavailable", "authentication",
// "configuration", "invalid_response", "rejected".
std::string_view text_form(SummaryFailureKind kind);
// The kind whose text form is `text`, exactly.
std::optional<SummaryFailureKind> kind_from_text(std::string_view text);
// Kinds a later attempt may cure: timeout, connection, rate_limited,
// unavailable and invalid_response. The others are final.
bool worth_retrying(SummaryFailureKind kind);

struct SummaryFailure {
  std::optional<std::uint64_t> retry_after_seconds;  // the service's own hint
  std::string message;                               // as given, not lower-cased
  SummaryFailureKind kind = SummaryFailureKind::invalid_response;
  // The codes of the item that a text refused on the way named; kept in
  // memory only, for the job store to mask and keep back.
  std::vector<std::string> named_codes;

  // Kind timeout, message "Provider request timed out", no hint.
  static SummaryFailure timeout();
  // Classifies an error text (taken over or copied): configuration when it
  // names a missing model, key or provider address (ASCII case ignored),
  // invalid_response otherwise; the message is the text unchanged.
  static SummaryFailure from(std::string message);

  bool operator==(const SummaryFailure&) const = default;
};

struct SummaryRetry {
  std::uint32_t attempts = 0;
  std::optional<std::string> attempt_id;
  std::optional<std::int64_t> started_at;   // ms since the Unix epoch
  std::optional<std::string> failure_kind;  // text form of the last failure's kind
  std::optional<std::string> mail_reload_id;
  std::optional<std::int64_t> mail_reload_started_at;  // ms since the Unix epoch
  std::optional<std::string> mail_reload_error;

  bool operator==(const SummaryRetry&) const = default;
};

const record::Table<SummaryRetry>& summary_retry_table();

}  // namespace tovu::domain::summary_retry

#endif  // TOVU_DOMAIN_SUMMARY_RETRY_H_
