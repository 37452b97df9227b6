/*
 * Folds text in one forward pass and notes only the places where the byte lengths of the two texts
 * drift apart. fold_text appends to `text` and `shifts` together, so the pairs come out sorted on
 * both sides. Both offset methods rely on that order, as they share the binary search in `across`
 * and differ only in which side of a pair they start from.
 */
#include "base/text/folded.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::text {
namespace {

char32_t folded_scalar(char32_t scalar) {
  if (const char ascii = ascii_alnum_of(scalar); ascii != 0) {
    return ascii >= 'A' && ascii <= 'Z' ? static_cast<char32_t>(ascii - 'A' + 'a') : static_cast<char32_t>(ascii);
  }
  // The general mapping leaves "ı" alone, since it is a lower-case letter already.
  if (scalar == U'İ' || scalar == U'ı') return U'i';
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar)));
}

// The offset on the other side of the shift at or before `at` (on the side
// `from` of the pairs), carried on over the characters since that shift.
template <class From, class To>
std::size_t across(const std::vector<std::pair<std::size_t, std::size_t>>& shifts, std::size_t at, From from,
                   To to) {
  if (shifts.empty()) return at;
  const auto after = std::upper_bound(shifts.begin(), shifts.end(), at,
                                      [&](std::size_t value, const auto& shift) { return value < from(shift); });
  // Ahead of the first shift both texts have the same offsets.
  if (after == shifts.begin()) return at;
  const auto& shift = *std::prev(after);
  // With "Ａ1", three bytes fold to one and the shift is (1, 3). Folded offset 2 then gives 3 + (2
  // - 1) = 4 in the source.
  return to(shift) + (at - from(shift));
}

}  // namespace

std::size_t FoldedText::source_offset(std::size_t folded) const {
  return across(shifts, folded, [](const auto& s) { return s.first; }, [](const auto& s) { return s.second; });
}

std::size_t FoldedText::folded_offset(std::size_t source) const {
  return across(shifts, source, [](const auto& s) { return s.second; }, [](const auto& s) { return s.first; });
}

FoldedText fold_text(std::string_view text) {
  FoldedText folded;
  folded.text.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {  // most text is ASCII: no decoding, no shift
      std::size_t end = at + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      const std::size_t from = folded.text.size();
      folded.text.append(text.substr(at, end - at));
      for (std::size_t i = from; i < folded.text.size(); ++i) {
        char& c = folded.text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      at = end;
      continue;
    }
    const Scalar scalar = decode_at(text, at);
    at += scalar.length;
    const std::size_t before = folded.text.size();
    if (scalar.valid) {
      append_utf8(folded.text, folded_scalar(scalar.value));
    } else {
      // Copied bytes keep their length, so they never add a shift.
      folded.text.append(text.substr(scalar.offset, scalar.length));
    }
    // `at` already stands behind the character here, so the pair marks the first offset at which
    // the new distance holds.
    if (folded.text.size() - before != scalar.length) folded.shifts.emplace_back(folded.text.size(), at);
  }
  return folded;
}

}  // namespace tovu::text
