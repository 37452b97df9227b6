// The METADATA responses of IMAP: "METADATA" with a quoted mailbox and
// either (entry value ...) pairs or a list of entry names. Entries must
// begin with /private or /shared and go on with /admin (shared only),
// /comment or /vendor/...; entries and values are copied into owned text.
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC5464_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC5464_H_

#include <string_view>

#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail_protocol::rfc5464 {

ParseOutcome<MailboxDataItem> resp_metadata(std::string_view input);

}  // namespace tovu::integrations::mail_protocol::rfc5464

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC5464_H_
