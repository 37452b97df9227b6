// Reminder plans drafted by the AI service from a free-text description.
//
// The draft request is the fixed reminder-draft instruction with the
// language of the questions and prose, and the input {clarification,
// local_now, reminder_description, timezone}; it is sent with
// run_content_request under the stage "reminder_draft". `validate_draft`
// checks the answer: either 1 to 4 clarification questions (each non-blank,
// at most 240 characters), or plans that make a valid batch, which come back
// with a preview of each plan's next occurrence. Failures are texts for the
// user; nothing is stored.
#ifndef TOVU_INTEGRATIONS_SERVICES_REMINDERS_DRAFT_H_
#define TOVU_INTEGRATIONS_SERVICES_REMINDERS_DRAFT_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "integrations/services/ai/chat.h"

namespace tovu::integrations::services::reminders {

inline constexpr std::string_view kStage = "reminder_draft";
inline constexpr std::string_view kNotADraft = "AI 未返回有效的提醒草稿，请补充描述后重试";
inline constexpr std::string_view kDraftShape = "AI 返回的提醒草稿格式不正确，请重试";
inline constexpr std::string_view kQuestionsShape = "AI 的补充问题格式不正确，请重试";
inline constexpr std::string_view kQuestionsTooLong = "AI 的补充问题过长，请重试";
inline constexpr std::string_view kPlansInvalid = "AI 生成的时间规则无效，请补充描述后重试";

struct DraftRequest {
  std::string description;
  std::string clarification;  // empty when there is none
  std::string local_now;      // RFC 3339 with offset
  std::string timezone;       // IANA name
  std::string language;       // "en" for English questions and prose, else Chinese
};

std::string draft_system_prompt(std::string_view language);
json::Value draft_input(const DraftRequest& request);

// run_content_request with the stage "reminder_draft".
boost::asio::awaitable<ChatResult> request_draft(DraftRequest request, SummaryTargets targets,
                                                 RequestLabels labels = {}, ChatServices services = {});

Result<json::Value> validate_draft(const json::Value& answer, std::string_view batch_id, std::int64_t now_ms);

}  // namespace tovu::integrations::services::reminders

#endif  // TOVU_INTEGRATIONS_SERVICES_REMINDERS_DRAFT_H_
