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

// The character of a numeric reference's digits ("#8203", "#x200B"), none
// when they do not read as one.
std::optional<char32_t> numeric(std::string_view name) {
  std::string_view digits = name.substr(1);
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const bool digit = base == 10 ? (c >= '0' && c <= '9') : hex_digit(c);
    if (!digit) return std::nullopt;
    const std::uint32_t d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * base + d;
    if (value >= 0x110000) return std::nullopt;
  }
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
    const std::size_t semicolon = text.substr(i + 1, 16).find(';');
    if (semicolon == std::string_view::npos) {
      out.push_back('&');
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, semicolon);
    std::optional<char32_t> replacement;
    if (name.size() > 1 && name[0] == '#') {
      replacement = numeric(name);
    } else {
      const auto named = std::find_if(kNamed.begin(), kNamed.end(), [&](const auto& entry) { return entry.first == name; });
      if (named != kNamed.end()) replacement = named->second;
    }
    if (!replacement) {
      out.push_back('&');
      ++i;
      continue;
    }
    append_utf8(out, *replacement);
    i += semicolon + 2;
  }
  return out;
}

}  // namespace tovu::text
