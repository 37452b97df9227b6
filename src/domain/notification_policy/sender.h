// Who sent a notification, and the conversation key that keeps one sender's
// notifications together.
//
// The conversation key is the compact JSON text of
// ["notification_sender", <sender>]; the empty text means no conversation.
// A sender name is usable when it is not empty, has at most 80 characters
// and holds no control character. Applications that put the sender in the
// title (the bundle identifier "com.tencent.xinwechat", in any ASCII case)
// give the trimmed title as the sender, unless it is a generic title such as
// "微信" or "新消息".
#ifndef TOVU_DOMAIN_NOTIFICATION_POLICY_SENDER_H_
#define TOVU_DOMAIN_NOTIFICATION_POLICY_SENDER_H_

#include <optional>
#include <string>
#include <string_view>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::notification_policy {

bool usable_sender_name(std::string_view name);

// The key for a captured notification: from its sender text (trimmed) when
// that is usable, else from the title as sender, else empty.
std::string conversation_key(const model::jobs::Source& source, std::string_view title,
                             std::optional<std::string_view> sender);

// The sender of a stored notification event: from its conversation key when
// that is exactly such a key with a usable name, else from its title as
// sender; none when neither gives one. (The delivery and store code call
// this the sender label, parse_source_config.)
std::optional<std::string> event_sender(const model::jobs::Source& source,
                                        const model::jobs::EventRecord& event);

}  // namespace tovu::domain::notification_policy

#endif  // TOVU_DOMAIN_NOTIFICATION_POLICY_SENDER_H_
