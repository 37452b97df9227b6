// One message read from the server without changing its flags: its
// structure and header first, then at most two text parts (the first plain
// one, then the first HTML one, each not empty by size), each at most
// 2 MiB with a MIME header of at most 128 KiB, decoded to plain text.
//
// No item for the UID means the message is gone (no value). A header or
// text over its limit, or a response the parser refuses, also names the
// category a poll sets the message aside under; other failures ("Could not
// fetch IMAP message metadata", "Could not fetch IMAP text body") have none.
#ifndef TOVU_INTEGRATIONS_MAIL_FETCH_H_
#define TOVU_INTEGRATIONS_MAIL_FETCH_H_

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_policy/mail_message.h"
#include "integrations/mail/client.h"
#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail::body {

enum class SetAside { header_limit, text_limit, parse };
std::string_view set_aside_name(SetAside category);

struct FetchFailure {
  std::string text;
  std::optional<SetAside> category;
};

std::expected<std::optional<domain::mail_policy::MailMessage>, FetchFailure> fetch_message_detail(
    Session& session, std::uint32_t uid);
Result<std::optional<domain::mail_policy::MailMessage>> fetch_message(Session& session, std::uint32_t uid);

// The FETCH response of `uid` among `responses`, or null.
const mail_protocol::ParsedResponse* item_of(const Responses& responses, std::uint32_t uid);
// Its header: RFC822.HEADER or BODY[HEADER] with data.
std::optional<std::string_view> header_of(const mail_protocol::ParsedResponse& item);
// Over 131072 bytes, or exactly that many without the empty line at its end.
bool header_over_limit(std::string_view header);

}  // namespace tovu::integrations::mail::body

#endif  // TOVU_INTEGRATIONS_MAIL_FETCH_H_
