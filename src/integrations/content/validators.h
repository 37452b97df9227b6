// The checks a reply of the AI service must pass before the summary
// pipeline keeps it. Each answers success or the Chinese message that the
// content step sends back to the model in its correction request, or
// reports as the step's failure.
//
// `summary_value`: the trimmed "summary" text, 1 to 12,000 characters.
// `validate_extract`: a usable summary, a "facts" array of at most 20
// facts in at most 24,000 bytes of compact JSON, each with a quote (1 to
// 1,200 characters) found in the source, which replaces the model's quote
// by the source's own passage, and a text (not blank, at most 1,500).
// `validate_speech`: a spoken summary is in the target language (the tag
// as normalize_language reads it), holds no link or address that no source
// event holds, and repeats no verification code of a mail or SMS event.
// `named_codes`: the codes of those events that a text names, the reason
// validate_speech refuses it with the mail rules' spoken-code rejection.
#ifndef TOVU_INTEGRATIONS_CONTENT_VALIDATORS_H_
#define TOVU_INTEGRATIONS_CONTENT_VALIDATORS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/event_record.h"

namespace tovu::integrations::content {

inline constexpr std::size_t kMaxContentSummaryCharacters = 12'000;
inline constexpr std::size_t kMaxExtractFacts = 20;
inline constexpr std::size_t kMaxExtractBytes = 24'000;
inline constexpr std::size_t kMaxQuoteCharacters = 1'200;
inline constexpr std::size_t kMaxFactTextCharacters = 1'500;

inline constexpr std::string_view kSummaryOverBudget = "内容摘要超出安全预算，已保留详细步骤";
inline constexpr std::string_view kExtractMalformed = "事实提取格式无效";
inline constexpr std::string_view kExtractOverBudget = "事实提取超过片段预算";
inline constexpr std::string_view kFactUntraceable = "提取事实缺少可追溯原文位置";
inline constexpr std::string_view kWrongLanguage = "简报语言与目标语言不一致，原文已保留";
inline constexpr std::string_view kSpeechLinkMismatch = "简报中的链接或邮箱与原文不符";

Result<std::string> summary_value(const json::Value& value);

Result<void> validate_extract(json::Value& value, std::string_view source);

Result<void> validate_speech(std::string_view summary, std::string_view language,
                             std::span<const domain::model::jobs::EventRecord> events);

std::vector<std::string> named_codes(std::string_view text,
                                     std::span<const domain::model::jobs::EventRecord> events);

// The message the code rules read of a mail or SMS event (subject, sender
// and body); none for other events.
std::optional<domain::mail_policy::MailMessage> coded_message(const domain::model::jobs::EventRecord& event);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_VALIDATORS_H_
