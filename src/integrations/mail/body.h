// The readable text of a message: its text parts, their decoding to plain
// text, and HTML turned into lines.
//
// `text_parts` collects, depth first, the text/plain and text/html parts of
// a body structure that are not attachments (at most 100, 16 levels deep,
// the first 100 children of each multipart); a single-part message is
// section 1. `decode_text_part` undoes a part's transfer encoding and
// character set (the part's MIME header first, its structure next, UTF-8
// last), repairs the end of a part that arrived cut short and marks it with
// "[Body excerpt truncated.]", turns HTML into text and drops control
// characters. Its failures ("unsupported transfer encoding", "invalid
// charset", "invalid MIME", "unsupported charset", "invalid charset data")
// only say that the part gave no text. `html_to_text` keeps the text,
// links as "[text](<address>)" (http, https and mailto addresses without
// user names), image alt texts, line breaks of block elements (headings
// too) and a space between a row's cells, and drops scripts, styles, the
// head and comments.
#ifndef TOVU_INTEGRATIONS_MAIL_BODY_H_
#define TOVU_INTEGRATIONS_MAIL_BODY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text/entities.h"
#include "domain/mail_policy/body.h"
#include "integrations/mail_protocol/types.h"

namespace tovu::integrations::mail::body {

using domain::mail_policy::body::body_usable;
using domain::mail_policy::body::suspect_encoded_body;

inline constexpr std::size_t kHeaderLimit = 131072;
inline constexpr std::size_t kMimeHeaderLimit = 131072;
inline constexpr std::size_t kTextLimit = 2097152;
inline constexpr int kMaxDepth = 16;
inline constexpr std::size_t kMaxChildren = 100;
inline constexpr std::size_t kMaxTextParts = 100;

struct TextPart {
  std::vector<std::uint32_t> section;  // the IMAP part numbers
  std::string encoding;                // "7bit", "base64", ... or the server's own word
  std::optional<std::string> charset;
  std::uint32_t size = 0;  // octets, as the server states
  bool is_html = false;
  bool operator==(const TextPart&) const = default;
};

void text_parts(const mail_protocol::BodyStructure& body, const std::vector<std::uint32_t>& path, int depth,
                std::vector<TextPart>& out);
bool is_attachment(const std::optional<mail_protocol::Params>& params,
                   const std::optional<mail_protocol::ContentDisposition>& disposition);
std::optional<std::string> charset_param(const std::optional<mail_protocol::Params>& params);

Result<std::string> decode_text_part(const TextPart& part, std::string_view mime_header, std::string_view text);

std::string html_to_text(std::string_view html);
using text::decode_entities;
std::optional<std::string> attribute_value(std::string_view tag, std::string_view name);

}  // namespace tovu::integrations::mail::body

#endif  // TOVU_INTEGRATIONS_MAIL_BODY_H_
