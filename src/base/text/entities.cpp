/*
 * Replaces character references in one pass from left to right and writes the result as UTF-8.
 * decode_entities finds how far a reference reaches, then hands its digits to numeric, or looks
 * its name up in kNamed and after that in accented. When none of them gives a character, only the
 * "&" is written and the scan goes on at the next byte, so the rest passes as ordinary text.
 * Output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
 */
#include "base/text/entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/text/utf8.h"

namespace tovu::text {
namespace {

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The named references mailers write, by name (case as HTML writes it).
constexpr std::array<std::pair<std::string_view, char32_t>, 38> kNamed = {{
    {"lt", U'<'},          {"gt", U'>'},        {"amp", U'&'},       {"quot", U'"'},      {"apos", U'\''},
    {"nbsp", U' '},        {"ensp", U'\u2002'}, {"emsp", U'\u2003'}, {"thinsp", U'\u2009'},
    {"shy", U'\u00AD'},    {"zwsp", U'\u200B'}, {"ZeroWidthSpace", U'\u200B'},
    {"zwnj", U'\u200C'},   {"zwj", U'\u200D'},  {"NoBreak", U'\u2060'}, {"lrm", U'\u200E'}, {"rlm", U'\u200F'},
    {"middot", U'\u00B7'}, {"bull", U'\u2022'}, {"hellip", U'\u2026'}, {"ndash", U'\u2013'}, {"mdash", U'\u2014'},
    {"minus", U'\u2212'},  {"lsquo", U'\u2018'}, {"rsquo", U'\u2019'}, {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'},
    {"laquo", U'\u00AB'},  {"raquo", U'\u00BB'}, {"copy", U'\u00A9'}, {"reg", U'\u00AE'}, {"trade", U'\u2122'},
    {"euro", U'\u20AC'},   {"pound", U'\u00A3'}, {"yen", U'\u00A5'}, {"cent", U'\u00A2'}, {"deg", U'\u00B0'},
    {"times", U'\u00D7'},
}};

// The Latin letters of U+00C0 to U+00FF by their names' base letter and
// accent ("oacute" is "o" and "acute"), as mailers write accented words
// ("c&oacute;digo de verificaci&oacute;n").
std::optional<char32_t> accented(std::string_view name) {
  struct Letter {
    std::string_view name;
    char32_t capital;  // the small letter is 0x20 above
  };
  // U+00D7 has no entry because it is the multiplication sign, which kNamed holds as "times".
  static constexpr Letter kLetters[] = {
      {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Atilde", 0xC3}, {"Auml", 0xC4},   {"Aring", 0xC5},
      {"AElig", 0xC6},  {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},  {"Euml", 0xCB},
      {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE},  {"Iuml", 0xCF},   {"ETH", 0xD0},    {"Ntilde", 0xD1},
      {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},  {"Otilde", 0xD5}, {"Ouml", 0xD6},   {"Oslash", 0xD8},
      {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB},  {"Uuml", 0xDC},   {"Yacute", 0xDD}, {"THORN", 0xDE},
  };
  // U+00DF and U+00FF lie 0x20 apart but are not a capital and its small letter, so the rule of
  // the table cannot produce them.
  if (name == "szlig") return U'\u00DF';
  if (name == "yuml") return U'\u00FF';
  for (const Letter& letter : kLetters) {
    if (name == letter.name) return letter.capital;
    // The small letter's name: its first letter, or "AE", "ETH", "THORN", small.
    const std::size_t capitals = letter.name == "AElig"                          ? 2
                                 : letter.name == "ETH" || letter.name == "THORN" ? letter.name.size()
                                                                                  : 1;
    if (name.size() != letter.name.size()) continue;
    bool small = true;
    for (std::size_t i = 0; i < name.size() && small; ++i) {
      // Setting bit 0x20 lowers an ASCII letter. Only the leading `capitals` letters are lowered,
      // so "aelig" matches "AElig", while "OACUTE" or "aElig" match nothing.
      const char want = i < capitals ? static_cast<char>(letter.name[i] | 0x20) : letter.name[i];
      small = name[i] == want;
    }
    // "oacute" matches the entry "Oacute" (0xD3) and gives 0xF3.
    if (small) return letter.capital + 0x20;
  }
  return std::nullopt;
}

// The character of a numeric reference's digits ("#8203", "#x200B"), none
// when they do not read as one.
std::optional<char32_t> numeric(std::string_view name) {
  // The name must begin with "#"; both calls in decode_entities make sure of that.
  std::string_view digits = name.substr(1);
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // The plus sign is dropped after the "x", so "#+65" and "#x+41" both give "A". A second sign
  // fails the digit test below.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const bool digit = base == 10 ? (c >= '0' && c <= '9') : hex_digit(c);
    if (!digit) return std::nullopt;
    // For a hexadecimal letter the bit 0x20 folds the case first: "B" becomes "b", and 'b' - 'a' +
    // 10 is 11.
    const std::uint32_t d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * base + d;
    // Testing after each digit keeps the value small enough that the next multiplication cannot
    // overflow 32 bits, however many digits follow.
    if (value >= 0x110000) return std::nullopt;
  }
  // Surrogates are not scalar values and have no UTF-8 form.
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

}  // namespace

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      const std::size_t next = std::min(text.find('&', i), text.size());
      out.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    // The name runs to the first character that is no letter, digit or "#"
    // (a numeric reference's digits may carry a plus sign: "&#+65;").
    std::size_t name_end = i + 1;
    // A plus sign belongs to the reference only straight after "#" or after "#x"; elsewhere it
    // ends the name, as in "&a+b;". The caller has already checked that `at` lies within the text.
    const auto sign_at = [&](std::size_t at) {
      if (text[at] != '+' || text[i + 1] != '#') return false;
      return at == i + 2 || (at == i + 3 && (text[i + 2] | 0x20) == 'x');
    };
    // At most 16 characters are taken as a name, which bounds the work for each "&" in text full
    // of stray ones. A longer name added to kNamed would need a higher limit.
    while (name_end < text.size() && name_end - i <= 16 &&
           (text[name_end] == '#' || (text[name_end] >= '0' && text[name_end] <= '9') ||
            ((text[name_end] | 0x20) >= 'a' && (text[name_end] | 0x20) <= 'z') || sign_at(name_end))) {
      ++name_end;
    }
    const std::size_t semicolon =
        name_end < text.size() && text[name_end] == ';' ? name_end - i - 1 : std::string_view::npos;
    // From here on `semicolon` is the length of the name, not an offset in the text: 2 for "&lt;".
    if (semicolon == std::string_view::npos) {
      // A numeric reference without its semicolon ends with its digits
      // ("&#52&#56"), as a browser reads it.
      std::size_t end = i + 1;
      if (end < text.size() && text[end] == '#') ++end;
      // `end` has moved past i + 1 only if a "#" was found, so an "x" that begins a plain name is
      // not taken for a hexadecimal prefix.
      const bool hex = end > i + 1 && end < text.size() && (text[end] == 'x' || text[end] == 'X');
      if (hex) ++end;
      const std::size_t digits = end;
      const auto digit = [&](char c) { return hex ? hex_digit(c) : c >= '0' && c <= '9'; };
      while (end < text.size() && end - digits < 8 && digit(text[end])) ++end;
      // The test `digits > i + 1` demands the "#", which leaves names without a semicolon unread.
      // For "&#52&#56" at i = 0, digits is 2 and end is 4, so "#52" gives "4" and the scan goes on
      // at the second "&".
      const std::optional<char32_t> bare =
          digits > i + 1 && end > digits ? numeric(text.substr(i + 1, end - i - 1)) : std::nullopt;
      if (bare) {
        append_utf8(out, *bare);
        i = end;
        continue;
      }
      // Moving on by one byte lets a reference that starts right behind be found: "&&lt;" becomes
      // "&<".
      out.push_back('&');
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, semicolon);
    std::optional<char32_t> replacement;
    // "&#;" has no digits and takes the other branch, where no name matches it.
    if (name.size() > 1 && name[0] == '#') {
      replacement = numeric(name);
    } else {
      // The comparison is exact in case, so "&LT;" stays as written.
      const auto named = std::find_if(kNamed.begin(), kNamed.end(), [&](const auto& entry) { return entry.first == name; });
      if (named != kNamed.end()) replacement = named->second;
      if (!replacement) replacement = accented(name);
    }
    if (!replacement) {
      out.push_back('&');
      ++i;
      continue;
    }
    append_utf8(out, *replacement);
    // The 2 counts the "&" and the ";": "&lt;" moves on by 2 + 2 bytes.
    i += semicolon + 2;
  }
  return out;
}

}  // namespace tovu::text
