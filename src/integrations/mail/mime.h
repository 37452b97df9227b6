// Mail header blocks and small messages, read with GMime.
//
// `parse_headers` reads a block of header lines into the fields in their
// order, each value decoded by `decode_header_text` (header_words.h: folded
// lines joined, RFC 2047 encoded words decoded word by word, raw 8-bit bytes
// read as UTF-8, else GB18030, the text on one line without controls or
// bidi controls), past an mbox "From " envelope line that
// opens it; nothing when the bytes hold no header block.
// `first_header` finds the first field of a name, in any letter case.
// `parse_content_type` splits a Content-Type value into type, subtype and
// parameters (RFC 2231 continuations joined, names lower-cased).
// `message_body` parses a whole message and gives its body with the
// transfer encoding undone; base64 and quoted-printable are decoded
// leniently (stray bytes skipped), so only a message that does not parse
// at all fails.
#ifndef TOVU_INTEGRATIONS_MAIL_MIME_H_
#define TOVU_INTEGRATIONS_MAIL_MIME_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovu::integrations::mail::mime {

struct Header {
  std::string name;
  std::string value;  // decoded
};
using Headers = std::vector<Header>;

struct ContentType {
  std::string type;
  std::string subtype;
  std::vector<std::pair<std::string, std::string>> params;  // names in lower case
};

std::optional<Headers> parse_headers(std::string_view block);
std::optional<std::string> first_header(const Headers& headers, std::string_view name);
std::optional<ContentType> parse_content_type(std::string_view value);
std::optional<std::string> message_body(std::string_view message);

}  // namespace tovu::integrations::mail::mime

#endif  // TOVU_INTEGRATIONS_MAIL_MIME_H_
