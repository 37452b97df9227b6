/*
 * Checks labels and identifiers one character at a time, stopping at the first that breaks the
 * rule.
 */
#include "domain/agent/checks.h"

#include "base/text/unicode.h"

namespace tovu::domain::agent {

namespace {

bool forbidden_in_label(char32_t c) {
  return text::is_control(c) || text::is_bidi_control(c) || c == U'/' || c == U'\\';
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool valid_label(std::string_view label) {
  if (text::trim(label).empty()) return false;
  std::size_t count = 0;
  for (const text::Scalar scalar : text::scalars(label)) {
    // Counting precedes the test, so the 48th character passes and the 49th fails. Scalars are
    // counted, not bytes: 48 three-byte Chinese characters (144 bytes) fit.
    if (++count > 48 || forbidden_in_label(scalar.value)) return false;
  }
  return true;
}

bool is_hex_id(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

}  // namespace tovu::domain::agent
