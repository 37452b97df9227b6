// A text folded character by character for finding words and codes in it,
// with the way back to the text's own byte offsets.
//
//   const text::FoldedText folded = text::fold_text(mail);
//   const std::size_t at = text::find(folded.text, "giriş kodu");  // "GİRİŞ KODU" too
//   const std::size_t in_mail = folded.source_offset(at);
//
// Each character becomes one character: one that ascii_alnum_of reads as an
// ASCII letter or digit becomes that letter in lower case or that digit
// ("Ａ" -> "a", "５" and "٥" -> "5"), the Turkish "İ" and "ı" become "i", and
// every other character its simple lower-case mapping ("Ä" -> "ä",
// "ẞ" -> "ß"); ill-formed bytes are kept as they are. Characters keep their
// number and order, so N characters of one are N characters of the other;
// byte offsets differ after a character whose folded form takes other bytes.
#ifndef TOVU_BASE_TEXT_FOLDED_H_
#define TOVU_BASE_TEXT_FOLDED_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovu::text {

struct FoldedText {
  std::string text;
  // (offset in `text`, offset in the source) just after each character
  // whose folded form takes other bytes, ascending in both; empty when the
  // folding kept every offset.
  std::vector<std::pair<std::size_t, std::size_t>> shifts;

  // The offset in the source of a character boundary of `text`, and back.
  std::size_t source_offset(std::size_t folded) const;
  std::size_t folded_offset(std::size_t source) const;
};

FoldedText fold_text(std::string_view text);

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_FOLDED_H_
