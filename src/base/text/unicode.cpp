/*
 * Classifies single code points and builds the cleaning, splitting and lower-casing of UTF-8 text
 * on those tests. Small sets are written out as ranges, while larger ones ask ICU, often behind a
 * shortcut for low code points. The lower-casing functions are not interchangeable: to_lower
 * applies the full mapping and may change the length, lower_keeping_offsets leaves every byte
 * offset valid, and ascii_lower touches only A to Z. The one piece of state kept between calls is
 * an ICU case map for each thread.
 */
#include "base/text/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace tovu::text {

// This set is what trimming and splitting go by. The zero-width space U+200B is not in it, so it
// stays part of a word.
bool is_white_space(char32_t scalar) {
  switch (scalar) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return scalar >= 0x2000 && scalar <= 0x200A;
  }
}

// Tab and line breaks count as controls too, so remove_control joins "a\nb" into "ab", where
// one_line would put a space.
bool is_control(char32_t scalar) { return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F); }

// Covers the embeddings, overrides and isolates. The marks U+200E and U+200F fall outside both
// ranges, so one_line keeps them.
bool is_bidi_control(char32_t scalar) {
  return (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069);
}

bool is_currency_symbol(char32_t scalar) {
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_SC_MASK) != 0;
}

bool is_mark(char32_t scalar) {
  // No combining mark lies below U+0300, which spares the property lookup for common text.
  if (scalar < 0x300) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & U_GC_M_MASK) != 0;
}

// Gives the base letter when nothing but nonspacing marks follow it in the canonical
// decomposition: "é" and "ế" both give "e". Whatever does not fit comes back unchanged, and so
// does the input when ICU fails.
char32_t without_accents(char32_t scalar) {
  // No character below U+00C0 has a canonical decomposition.
  if (scalar < 0xC0) return scalar;
  // The final sigma is a letter form without a decomposition, so it is mapped by hand.
  if (scalar == U'ς') return U'σ';
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return scalar;
  UChar decomposed[8];
  const int32_t length = unorm2_getDecomposition(nfd, static_cast<UChar32>(scalar), decomposed, 8, &status);
  if (U_FAILURE(status) || length <= 0) return scalar;
  UChar32 base = 0;
  int32_t at = 0;
  U16_NEXT(decomposed, at, length, base);
  // A character that decomposes to a single other one, such as the ohm sign to the Greek omega,
  // also ends here and stays as it was.
  if (at == length) return scalar;  // no mark follows
  while (at < length) {
    UChar32 mark = 0;
    U16_NEXT(decomposed, at, length, mark);
    // The diaeresis U+0308 is kept as part of the letter, so "ä" stays "ä". The category test
    // keeps Hangul syllables whole, since their parts are letters and not marks.
    if (mark == 0x0308 || (U_GET_GC_MASK(mark) & U_GC_MN_MASK) == 0) return scalar;
  }
  return static_cast<char32_t>(base);
}

bool is_alphanumeric(char32_t scalar) {
  if (scalar < 0x80) {
    return (scalar >= '0' && scalar <= '9') || (scalar >= 'a' && scalar <= 'z') ||
           (scalar >= 'A' && scalar <= 'Z');
  }
  const auto c = static_cast<UChar32>(scalar);
  // The Alphabetic property reaches beyond the letter categories. The number categories below add
  // signs such as "½" and "②".
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_lower_case(char32_t scalar) {
  if (scalar < 0x80) return scalar >= 'a' && scalar <= 'z';
  return u_charType(static_cast<UChar32>(scalar)) == U_LOWERCASE_LETTER;
}

bool is_upper_case(char32_t scalar) {
  if (scalar < 0x80) return scalar >= 'A' && scalar <= 'Z';
  const auto type = u_charType(static_cast<UChar32>(scalar));
  // Title-case digraphs such as "ǅ" count as upper case.
  return type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
}

// Keeps the case of letters and answers 0 for no match, which cannot be confused with the digit
// zero, as that is the character '0'. "Ａ" gives 'A' and "٥" gives '5'.
char ascii_alnum_of(char32_t scalar) {
  if (scalar < 0x80) {
    const auto c = static_cast<char>(scalar);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : 0;
  }
  if (scalar >= U'Ａ' && scalar <= U'Ｚ') return static_cast<char>('A' + (scalar - U'Ａ'));
  if (scalar >= U'ａ' && scalar <= U'ｚ') return static_cast<char>('a' + (scalar - U'ａ'));
  const auto c = static_cast<UChar32>(scalar);
  if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return 0;  // full-width digits are decimal digits too
  const int32_t value = u_charDigitValue(c);
  return value >= 0 && value <= 9 ? static_cast<char>('0' + value) : 0;
}

// Reads numbers that Unicode files as "other number", such as "②" and "²", both 2. "½" and "⑩"
// equal no single digit and give -1, as do the ordinary decimal digits of any script.
int drawn_digit(char32_t scalar) {
  if (scalar < 0x80) return -1;
  const auto c = static_cast<UChar32>(scalar);
  if (u_charType(c) != U_OTHER_NUMBER) return -1;
  const double value = u_getNumericValue(c);
  for (int digit = 0; digit <= 9; ++digit) {
    if (value == digit) return digit;
  }
  return -1;
}

std::string_view trim(std::string_view text) { return trim_if(text, is_white_space); }
std::string_view trim_start(std::string_view text) { return trim_start_if(text, is_white_space); }
std::string_view trim_end(std::string_view text) { return trim_end_if(text, is_white_space); }

bool has_control(std::string_view text) {
  for (const Scalar scalar : scalars(text)) {
    if (is_control(scalar.value)) return true;
  }
  return false;
}

std::string remove_control(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const Scalar scalar : scalars(text)) {
    // Ill-formed bytes are not control characters; they pass unchanged.
    if (!is_control(scalar.value)) out.append(text.substr(scalar.offset, scalar.length));
  }
  return out;
}

// A run of breaks becomes one space, written only when the next kept character arrives: "a\r\n\tb"
// gives "a b". Dropped controls inside the run do not split it. Ordinary spaces are not merged, so
// "a \nb" keeps its own space and gains another.
std::string one_line(std::string_view text) {
  const auto breaks_line = [](char32_t c) {
    return c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
  };
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (const Scalar scalar : scalars(text)) {
    if (breaks_line(scalar.value)) {
      pending_space = true;
    } else if (!is_control(scalar.value) && !is_bidi_control(scalar.value)) {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      // Ill-formed bytes pass unchanged, as remove_control leaves them.
      out.append(text.substr(scalar.offset, scalar.length));
    }
  }
  // A break at the end still leaves its space, just as one at the start does.
  if (pending_space) out.push_back(' ');
  return out;
}

// The words are views into `text`, so its storage must outlive them. Runs of white space give no
// empty words, and blank text gives an empty list.
std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t word_start = text.size();  // text.size(): not inside a word
  for (const Scalar scalar : scalars(text)) {
    const bool white = is_white_space(scalar.value);
    if (white && word_start != text.size()) {
      words.push_back(text.substr(word_start, scalar.offset - word_start));
      word_start = text.size();
    } else if (!white && word_start == text.size()) {
      word_start = scalar.offset;
    }
  }
  // A word that reaches the end of the text has no white space after it to close it in the loop.
  if (word_start != text.size()) words.push_back(text.substr(word_start));
  return words;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const std::string_view word : split_white_space(text)) {
    // Words are never empty, so `out` is empty only before the first one and no space leads or
    // trails.
    if (!out.empty()) out.push_back(' ');
    out.append(word);
  }
  return out;
}

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The root locale's case mapping of this thread, or null when ICU has none.
UCaseMap* root_case_map() {
  // The map is opened on a thread's first call and closed when the thread ends. A failed opening
  // is remembered as null and not tried again on that thread.
  thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
      ucasemap_close(opened);
      opened = nullptr;
    }
    return std::unique_ptr<UCaseMap, CaseMapCloser>(opened);
  }();
  return map.get();
}

// Well-formed UTF-8 is lowered as it stands, without a UTF-16 copy (the
// search index lowers every text it scans); no value when ICU cannot.
std::optional<std::string> lower_utf8(std::string_view text) {
  UCaseMap* map = root_case_map();
  // ICU takes lengths as int32_t. Half the maximum leaves room for the buffer's extra bytes below.
  if (!map || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 2)) {
    return std::nullopt;
  }
  // Some letters grow when lowered: "Ⱥ" takes two bytes and "ⱥ" three. The eight spare bytes
  // absorb a few of these without a second try.
  std::string out(text.size() + 8, '\0');
  for (int tries = 0; tries < 2; ++tries) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                             static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // On overflow ICU reports the full length needed, so the second try has exactly enough room.
      // A missing terminator is only a warning, which U_FAILURE does not count.
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace

std::string to_lower(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return ascii_lower(text);  // the root mapping of ASCII is ASCII lower-casing
  }
  if (is_valid_utf8(text)) {
    // When ICU gives no result here, the UTF-16 way below handles the text instead.
    if (auto lowered = lower_utf8(text)) return std::move(*lowered);
  }
  // Ill-formed bytes become U+FFFD on the way through UTF-16.
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

// Bytes of 0x80 and above are left alone, so multi-byte characters stay intact.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A letter is lowered only if its small form takes as many bytes: "Ä" becomes "ä", while "İ" stays
// because "i" is a byte shorter. Offsets found in the result therefore hold in the source.
std::string lower_keeping_offsets(std::string_view text) {
  std::string out(text);
  for (std::size_t at = 0; at < out.size();) {
    const unsigned char byte = static_cast<unsigned char>(out[at]);
    if (byte < 0x80) {  // most text is ASCII: no decoding
      if (byte >= 'A' && byte <= 'Z') out[at] = static_cast<char>(byte - 'A' + 'a');
      ++at;
      continue;
    }
    const Scalar scalar = decode_at(out, at);
    if (scalar.valid) {
      const auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(scalar.value)));
      if (lower != scalar.value) {
        std::string encoded;
        append_utf8(encoded, lower);
        if (encoded.size() == scalar.length) out.replace(at, scalar.length, encoded);
      }
    }
    at += scalar.length;
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace tovu::text
