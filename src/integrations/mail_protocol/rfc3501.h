// IMAP4rev1 server responses, with the CONDSTORE items (HIGHESTMODSEQ,
// MODSEQ) and METADATA data, read one at a time.
//
// `parse_response` reads exactly one response from the start of the bytes:
// a continuation, an untagged response or a tagged completion. Complete
// carries the bytes after its CR LF; incomplete means read more and call
// again with the whole buffer; failed means the bytes are not a response
// this client knows (unknown untagged data, unknown FETCH attributes, bytes
// that are not UTF-8 where text is required, trailing spaces after data).
// Nothing is kept between calls.
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC3501_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC3501_H_

#include <string_view>

#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail_protocol::rfc3501 {

ParseOutcome<ParsedResponse> parse_response(std::string_view input);

}  // namespace tovu::integrations::mail_protocol::rfc3501

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_RFC3501_H_
