/*
 * Decodes, checks, repairs, counts and cuts UTF-8. The forward decoder settles where each
 * character or ill-formed run ends; the backward decoder, the counters and the cutters take their
 * boundaries from it, so reading from either end splits a text at the same places. The loops over
 * a text end because each decoded step covers at least one byte.
 */
#include "base/text/utf8.h"

namespace tovu::text {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Byte ranges of well-formed sequences (Unicode, table 3-7): the lead byte
// fixes the length and the range of the second byte; later bytes are 80..BF.
struct LeadRule {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

// Returns false, leaving `rule` unset, for bytes that cannot begin a sequence: 80 to BF, C0 and C1
// (which could only spell ASCII in two bytes) and F5 to FF.
bool lead_rule(unsigned char lead, LeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    rule = {2, 0x80, 0xBF};
  } else if (lead == 0xE0) {
    // A second byte below A0 would spell a value under U+0800, which has a shorter form; F0 with
    // its limit of 90 does the same for values under U+10000.
    rule = {3, 0xA0, 0xBF};
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    rule = {3, 0x80, 0xBF};
  } else if (lead == 0xED) {
    rule = {3, 0x80, 0x9F};  // no surrogates
  } else if (lead == 0xF0) {
    rule = {4, 0x90, 0xBF};
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    rule = {4, 0x80, 0xBF};
  } else if (lead == 0xF4) {
    rule = {4, 0x80, 0x8F};  // nothing above U+10FFFF
  } else {
    return false;
  }
  return true;
}

}  // namespace

Scalar decode_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return {lead, offset, 1, true};
  LeadRule rule;
  if (!lead_rule(lead, rule)) return {kReplacementCharacter, offset, 1, false};

  // The mask keeps the payload bits of the lead byte: 1F, 0F or 07 for lengths 2, 3 and 4. E2 82
  // AC starts as 2, becomes 0x82 and ends as 0x20AC.
  char32_t value = lead & (0xFF >> (rule.length + 1));
  std::size_t used = 1;
  while (used < rule.length) {
    if (offset + used >= text.size()) break;
    const auto byte = static_cast<unsigned char>(text[offset + used]);
    const unsigned char low = used == 1 ? rule.second_low : 0x80;
    const unsigned char high = used == 1 ? rule.second_high : 0xBF;
    // The byte that does not fit is left unread, so it is decoded afresh as the next character: E2
    // 82 41 gives one replacement of length 2, then "A".
    if (byte < low || byte > high) break;
    value = (value << 6) | (byte & 0x3F);
    ++used;
  }
  if (used < rule.length) return {kReplacementCharacter, offset, used, false};
  return {value, offset, used, true};
}

Scalar decode_before(std::string_view text, std::size_t end) {
  // Find the nearest byte that is not a continuation byte, at most 3 back.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 &&
         is_continuation(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  if (!is_continuation(static_cast<unsigned char>(text[start]))) {
    const Scalar scalar = decode_at(text, start);
    // The candidate counts only if it ends exactly at `end`. In 41 80 the "A" is one byte long, so
    // the 80 stands alone; a cut-off E2 82 at the end of the text decodes to length 2 and comes
    // back as one replacement, as it does going forward.
    if (scalar.offset + scalar.length == end) return scalar;
  }
  // Forward decoding leaves the last byte on its own as an ill-formed byte.
  return {kReplacementCharacter, end - 1, 1, false};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    const Scalar scalar = decode_at(text, offset);
    if (!scalar.valid) return false;
    offset += scalar.length;
  }
  return true;
}

std::string to_valid_utf8(std::string text) {
  if (is_valid_utf8(text)) return text;
  std::string out;
  out.reserve(text.size() + 8);
  // Ill-formed runs already carry U+FFFD as their value, so appending the values is the whole
  // repair. One stray byte grows to three, so the result can be longer than the input.
  for (const Scalar scalar : scalars(text)) append_utf8(out, scalar.value);
  return out;
}

void append_utf8(std::string& out, char32_t scalar) {
  // Without this, a surrogate would be written as three bytes that the decoder here rejects.
  if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) scalar = kReplacementCharacter;
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) {
    offset += static_cast<unsigned char>(text[offset]) < 0x80 ? 1 : decode_at(text, offset).length;
  }
  return count;
}

std::size_t byte_offset_of_scalar(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; seen < index && offset < text.size(); ++seen) {
    offset += static_cast<unsigned char>(text[offset]) < 0x80 ? 1 : decode_at(text, offset).length;
  }
  return offset;
}

std::string_view truncate_scalars(std::string_view text, std::size_t count) {
  // The offset never exceeds the size of the text, so substr cannot throw.
  return text.substr(0, byte_offset_of_scalar(text, count));
}

std::string_view last_scalars(std::string_view text, std::size_t count) {
  std::size_t start = text.size();
  for (std::size_t seen = 0; seen < count && start > 0; ++seen) {
    start = decode_before(text, start).offset;
  }
  return text.substr(start);
}

}  // namespace tovu::text
