// The presentation of an existing mail analysis in another output
// language: one chat request that rewrites only the summary, reason and
// presentation (title and sender, empty body) from the mail's evidence,
// while category, purpose, verification, basis, fallback reason, evidence
// and deadline stay as they are. The answer must be complete, read as
// `Prose`, have a non-blank summary of a speakable length and a non-blank
// reason of at most 800 characters and keep the mail's subject and sender;
// a code of the mail that the new prose names is taken out of it and kept
// in the analysis's `named_codes`. The failures are MailAnalysisError
// values with fixed texts. Like the classification it takes no content
// admission slot, and an answer read counts as a "summary" request of the
// target's model whatever its checks make of it.
#ifndef TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_LOCALIZE_H_
#define TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_LOCALIZE_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "integrations/services/classification/mail.h"

namespace tovu::integrations::services::classification {

inline constexpr std::string_view kLocalizeIncomplete = "语言整理响应不完整";
inline constexpr std::string_view kLocalizeNoText = "语言整理没有文本";
inline constexpr std::string_view kLocalizeMalformed = "语言整理格式无效";
inline constexpr std::string_view kLocalizeInvalid = "语言整理内容无效";
inline constexpr std::string_view kLocalizeNoResult = "AI 服务未返回结果";
inline constexpr std::size_t kLocalizedReasonLimit = 800;

// The request's system text for the language.
std::string localize_system_prompt(std::string_view language);

boost::asio::awaitable<MailReview> localize_analysis(Analysis analysis, MailMessage mail, std::string language,
                                                     SummaryTargets target, ChatServices services = {});

}  // namespace tovu::integrations::services::classification

#endif  // TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_LOCALIZE_H_
