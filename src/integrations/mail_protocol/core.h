// The tokens of IMAP server responses: NIL, numbers, strings (quoted or
// literal), astrings and nstrings. Each reads from the start of the bytes
// and answers complete, incomplete or failed (see types.h); values are views
// into the bytes. Quoted strings keep their backslashes; a literal must be
// the synchronising form "{n}" CR LF.
#ifndef TOVU_INTEGRATIONS_MAIL_PROTOCOL_CORE_H_
#define TOVU_INTEGRATIONS_MAIL_PROTOCOL_CORE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail_protocol::core {

ParseOutcome<std::string_view> nil(std::string_view input);
ParseOutcome<std::uint32_t> number(std::string_view input);
ParseOutcome<Bytes> string(std::string_view input);
ParseOutcome<Bytes> astring(std::string_view input);
ParseOutcome<Bytes> literal(std::string_view input);
ParseOutcome<std::optional<Bytes>> nstring(std::string_view input);
ParseOutcome<std::optional<Text>> nstring_utf8(std::string_view input);

}  // namespace tovu::integrations::mail_protocol::core

#endif  // TOVU_INTEGRATIONS_MAIL_PROTOCOL_CORE_H_
