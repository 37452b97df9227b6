// What becomes of one text message of a live SMS pass: claimed once
// (sms_claims, keyed by the SHA-256 of its guid), left out by the source's
// exclusions or as a personal sender, classified by the AI service, and
// under the source-change lock, after the store and the source are checked
// again, spoken as a notice, raised as a code alert or passed over. Each
// claimed message ends in one recorded outcome.
#ifndef TOVU_APP_LIVE_SMS_MESSAGE_H_
#define TOVU_APP_LIVE_SMS_MESSAGE_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "app/live_sms/live_sms.h"
#include "base/error.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/source.h"
#include "domain/sms_policy/sms_message.h"

namespace tovu::app::live_sms {

inline constexpr std::string_view kClassificationTimeout = "短信分类超时";
inline constexpr std::string_view kClassificationInvalid = "短信分类结果格式或原文依据无效";
inline constexpr std::string_view kClassificationQuota = "短信分类服务额度不足或请求过频";
inline constexpr std::string_view kClassificationAuthentication = "短信分类服务认证失败";
inline constexpr std::string_view kClassificationUnavailable = "短信分类服务暂不可用，请检查配置与连接";
inline constexpr std::string_view kRecheckFailed = "权限复查失败";
inline constexpr std::string_view kSourceMissing = "来源不存在";

// What the pass does after a message.
enum class Step { next, stop };

// The message's claim key: lower-case hex SHA-256 of its guid.
std::string claim_key(const domain::sms_policy::SmsMessage& message);

boost::asio::awaitable<Result<Step>> handle_message(core::Core& core, const domain::model::jobs::Source& source,
                                                    domain::sms_policy::SmsMessage message,
                                                    std::string fingerprint, Timing timing = {});

// The notice item: "<label> · 服务短信", the text, event "sms:<key>", a day.
domain::model::jobs::Incoming notice_input(const domain::sms_policy::SmsMessage& message, std::string_view key,
                                           std::string notice_text, std::string output_language);

// The source still enabled, unchanged (config and epoch), and not excluding
// the message.
bool policy_still_allows(const domain::model::jobs::Source& current, const domain::model::jobs::Source& pass,
                         const domain::sms_policy::SmsMessage& message);

}  // namespace tovu::app::live_sms

#endif  // TOVU_APP_LIVE_SMS_MESSAGE_H_
