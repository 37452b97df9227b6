// The text of one Messages row: the plain `text` column, or else the
// string at the start of the `attributedBody` archive, read only in the few
// exact typedstream shapes the Messages app writes. Anything else, and any
// archive that is malformed, too long or truncated, gives no text.
//
//   auto body = platform::sms::message_body(text, sender, archive);  // (text, sender)
#ifndef TOVU_PLATFORM_SMS_BODY_H_
#define TOVU_PLATFORM_SMS_BODY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tovu::platform::sms {

// The text column when it is not blank, else the decoded archive; nothing
// without a text or without a sender.
std::optional<std::pair<std::string, std::string>> message_body(
    const std::optional<std::string>& text, const std::optional<std::string>& sender,
    const std::optional<std::vector<std::uint8_t>>& archive);

// The leading plain string of an archived attributed string, or nothing.
std::optional<std::string> decode_typedstream(std::span<const std::uint8_t> archive);

}  // namespace tovu::platform::sms

#endif  // TOVU_PLATFORM_SMS_BODY_H_
