// The full, paragraph-faithful translation of a job's mail bodies.
//
// Each mail body is cut into chunks (at least 512 bytes; the first and the
// last 64 when there are more than 128) and each chunk is one unit: one AI
// request (a background request of the content admission), checked to keep
// exactly the links of its core text, stored as a content step under the
// job's translation key so that a later run asks only for what is missing,
// and appended to the mail's presentation body (after a notice where a
// middle range was skipped). Progress is reported after every unit. The run
// waits while a summary attempt is running, and ends quietly as soon as the
// job no longer belongs to its claim.
#ifndef TOVU_INTEGRATIONS_CONTENT_TRANSLATION_H_
#define TOVU_INTEGRATIONS_CONTENT_TRANSLATION_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/summary_retry.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/ai/targets.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::integrations::content {

inline constexpr std::string_view kUnitTooLarge = "翻译片段超过模型容量预算，原文仍可查看";
inline constexpr std::string_view kTranslationMalformed = "翻译响应格式无效";
inline constexpr std::string_view kTranslationLinks = "翻译修改了链接或未覆盖正文片段";
inline constexpr std::string_view kTranslationSuperseded = "翻译任务已更新，旧结果已停止";
inline constexpr std::string_view kTranslationPolicyStopped = "翻译配置已改变，旧结果已停止";
inline constexpr std::string_view kTranslationPolicyChanged = "翻译配置已改变";

struct TranslationContext {
  const storage::db::Database* database = nullptr;
  domain::model::jobs::Job job;  // its content state carries chunk_bytes
  std::vector<domain::model::jobs::EventRecord> events;
  std::string language;
  std::string claim;  // the job's translation_claim held by this run
  // The core's current summary targets, refused when the credentials
  // changed since the claim.
  std::function<boost::asio::awaitable<std::expected<services::SummaryTargets, services::SummaryFailure>>()>
      checked_target;
  // The scheduler's policy check: the credentials are the claim's and the
  // job is not sender-only.
  std::function<boost::asio::awaitable<bool>()> policy_allows;
  services::ChatServices chat;
  std::chrono::steady_clock::duration retry_wait = std::chrono::seconds(1);
};

// The system prompt of a unit.
std::string translation_prompt(std::string_view language);

boost::asio::awaitable<std::expected<void, services::SummaryFailure>> translate(TranslationContext context);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_TRANSLATION_H_
