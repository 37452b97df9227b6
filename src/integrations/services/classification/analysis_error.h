// The failure of an AI classification of a mail or text message: the
// provider failure with a short Chinese text for the user, and whether the
// model answered unusably (`invalid`; the reviews retry such an answer once).
//
// From an English failure text of the provider layer, the user text and the
// kind follow fixed rules: HTTP 401/403 are authentication problems, 429 a
// quota or rate problem, 5xx an unavailable service, time-outs and
// connection failures get their own texts; any other text is shown as it
// stands. `provider` keeps a provider failure's kind and retry-after and
// replaces its message by the user text.
#ifndef TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_ANALYSIS_ERROR_H_
#define TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_ANALYSIS_ERROR_H_

#include <string>
#include <string_view>

#include "domain/summary_retry.h"

namespace tovu::integrations::services::classification {

using domain::summary_retry::SummaryFailure;
using domain::summary_retry::SummaryFailureKind;

struct MailAnalysisError {
  SummaryFailure failure;
  std::string user_message;
  bool invalid = false;  // the model answered, unusably

  // An unusable answer: kind invalid_response, the text as message and
  // user text, `invalid` set.
  static MailAnalysisError invalid_answer(std::string text);
  // A failure text of the request layer (provider_user_message).
  static MailAnalysisError from_text(std::string_view text);
  static MailAnalysisError provider(const SummaryFailure& failure);

  bool operator==(const MailAnalysisError&) const = default;
};

// The user text of a provider failure text (the text itself when no rule
// matches).
std::string user_text_of(std::string_view text);
// The kind of a provider failure text, by plain substring tests.
SummaryFailureKind kind_of_text(std::string_view text);

// user_text_of as message and user text, kind_of_text of the input, no
// retry-after, `invalid` false.
MailAnalysisError provider_user_message(std::string text);

}  // namespace tovu::integrations::services::classification

#endif  // TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_ANALYSIS_ERROR_H_
