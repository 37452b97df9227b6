#include "domain/mail_policy/body.h"

#include <cstddef>
#include <string>

#include "base/text/unicode.h"

namespace tovu::domain::mail_policy::body {

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Positions where "=" is followed by two hexadecimal digits.
std::size_t escape_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '=' && is_hex(text[i + 1]) && is_hex(text[i + 2])) ++count;
  }
  return count;
}

}  // namespace

bool body_usable(std::string_view body) {
  std::string without_note;
  without_note.reserve(body.size());
  for (std::size_t at = 0; at < body.size();) {
    const auto found = body.find(kTruncatedNote, at);
    if (found == std::string_view::npos) {
      without_note.append(body.substr(at));
      break;
    }
    without_note.append(body.substr(at, found - at));
    at = found + kTruncatedNote.size();
  }
  if (text::trim(without_note).empty()) return false;
  if (body.starts_with("[No readable text body.")) return false;
  if (body.starts_with("[Text body could not be decoded.")) return false;
  return !suspect_encoded_body(body);
}

bool suspect_encoded_body(std::string_view body) {
  const std::size_t count = escape_count(body);
  return count >= 8 && body.size() / 2 < 3 * count;
}

}  // namespace tovu::domain::mail_policy::body
