// Body sections of FETCH responses: BODY[section]<origin> followed by the
// data. A section is empty ("[]"), a part of the whole message (HEADER,
// HEADER.FIELDS[.NOT] (...), TEXT) or part numbers with an optional HEADER,
// TEXT or MIME; header field lists are read and not kept. The structure of
// a message (BODYSTRUCTURE) is read with the responses (rfc3501.h).
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_BODY_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_BODY_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail_protocol::body {

ParseOutcome<BodySection> msg_att_body_section(std::string_view input);
ParseOutcome<std::optional<BodySectionPath>> section(std::string_view input);
ParseOutcome<BodySectionPath> section_spec(std::string_view input);
ParseOutcome<MessageSectionKind> section_msgtext(std::string_view input);
ParseOutcome<MessageSectionKind> section_text(std::string_view input);
ParseOutcome<std::vector<std::uint32_t>> section_part(std::string_view input);

}  // namespace tovu::integrations::mail_protocol::body

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_BODY_H_
