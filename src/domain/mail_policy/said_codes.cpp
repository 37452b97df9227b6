#include "domain/mail_policy/said_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <unordered_set>

#include "base/text/entities.h"
#include "base/text/folded.h"
#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

// At most this many characters part two characters of a written code, of
// which at most kGapMarks are no spaces ("482 - 913", "482  –  913").
constexpr std::size_t kGapCharacters = 7;
constexpr std::size_t kGapMarks = 3;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether two ASCII letters or digits are of one kind: both digits, or both
// letters.
bool same_kind(char a, char b) { return (is_digit(a) && is_digit(b)) || (is_letter(a) && is_letter(b)); }

// A character that parts the groups of a written code.
bool parts_groups(char32_t c) {
  if (text::is_white_space(c)) return true;
  switch (c) {
    case U'-': case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014':
    case U'\u2015': case U'\u2212': case U'\uFF0D': case U'.': case U'\u00B7': case U'\u30FB': case U'\uFF0E':
    case U',':
      return true;
    default:
      return false;
  }
}

// A hyphen, a dash or a minus sign, as between the groups of a code.
bool is_hyphen(char32_t c) { return group_separator(c) == GroupSeparator::kHyphen; }

// The character before `at` read as an ASCII letter or digit, '\0' when it
// reads as none or there is none.
char alnum_before(std::string_view text, std::size_t at) {
  if (at == 0) return '\0';
  const text::Scalar scalar = text::decode_before(text, at);
  return scalar.valid ? code_alnum_of(scalar.value) : '\0';
}

}  // namespace

char latin_look_alike(char32_t c) {
  switch (c) {
    case U'А': case U'а': case U'Α': return 'A';
    case U'В': case U'Β': return 'B';
    case U'С': case U'с': return 'C';
    case U'Е': case U'е': case U'Ε': return 'E';
    case U'Н': case U'Η': return 'H';
    case U'І': case U'і': case U'Ι': return 'I';
    case U'Ј': case U'ј': return 'J';
    case U'К': case U'Κ': return 'K';
    case U'М': case U'Μ': return 'M';
    case U'Ν': return 'N';
    case U'О': case U'о': case U'Ο': case U'ο': return 'O';
    case U'Р': case U'р': case U'Ρ': return 'P';
    case U'Ѕ': case U'ѕ': return 'S';
    case U'Т': case U'Τ': return 'T';
    case U'Х': case U'х': case U'Χ': return 'X';
    case U'У': case U'у': case U'Υ': return 'Y';
    case U'Ζ': return 'Z';
    default: return '\0';
  }
}

namespace {

// The character at `at` read as an ASCII letter or digit (ascii_alnum_at,
// or a letter drawn as one: latin_look_alike), or the one a numeric
// character reference there stands for ("&#52;", "&#x34;", "&#52" without
// its semicolon), as a plain-text part leaves them standing.
AlnumAt code_character_at(std::string_view text, std::size_t at) {
  if (text[at] == '&' && at + 1 < text.size() && text[at + 1] == '#') {
    std::size_t end = at + 2;
    const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
    if (hex) ++end;
    while (end < text.size() && end - at <= 10 && std::isxdigit(static_cast<unsigned char>(text[end])) != 0 &&
           (hex || (text[end] >= '0' && text[end] <= '9'))) {
      ++end;
    }
    if (end < text.size() && text[end] == ';') ++end;
    if (end - at <= 11) {
      const std::string decoded = text::decode_entities(text.substr(at, end - at));
      const text::Scalar scalar = text::decode_at(decoded, 0);
      const char ascii = scalar.valid && scalar.length == decoded.size() ? code_alnum_of(scalar.value) : '\0';
      if (ascii != '\0') return {ascii, end - at};
    }
  }
  const AlnumAt read = ascii_alnum_at(text, at);
  if (read.ascii != '\0' || static_cast<unsigned char>(text[at]) < 0x80) return read;
  const text::Scalar scalar = text::decode_at(text, at);
  if (const char latin = scalar.valid ? latin_look_alike(scalar.value) : '\0'; latin != '\0') {
    return {latin, scalar.length};
  }
  return read;
}

// Whether the character at [start, end) stands alone on its line, blanks
// beside it.
bool alone_on_line(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t before = start;
  while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t' || text[before - 1] == '\r')) --before;
  if (before > 0 && text[before - 1] != '\n') return false;
  std::size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\r')) ++after;
  return after == text.size() || text[after] == '\n';
}

// Where a letter prefix of one to three capitals and a hyphen that stands
// right before `at` begins ("G-" of "G-482917"); `at` when none does.
std::size_t prefix_start(std::string_view text, std::size_t at) {
  if (at == 0) return at;
  const text::Scalar hyphen = text::decode_before(text, at);
  if (!is_hyphen(hyphen.value)) return at;
  std::size_t start = hyphen.offset;
  std::size_t capitals = 0;
  while (start > 0 && capitals < 4 && text[start - 1] >= 'A' && text[start - 1] <= 'Z') {
    --start;
    ++capitals;
  }
  if (capitals == 0 || capitals > 3 || alnum_before(text, start) != '\0') return at;
  return start;
}

// Scripts written without spaces, whose digit words stand joined.
bool is_joined_script(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
         (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

// Whether a character goes on a word of a script written with spaces: a
// letter, digit or mark of such a script (a word of one stops beside one
// written without: "验证码W seven").
bool is_word_char(char32_t c) {
  return (text::is_alphanumeric(c) || text::is_mark(c) || c == U'\'' || c == U'’') && !is_joined_script(c);
}

// What may stand between two digits said one by one: white space, a
// hyphen or a comma ("five, five-one two", "五、五，一").
bool between_said_digits(char32_t c) {
  return text::is_white_space(c) || is_hyphen(c) || c == U',' || c == U'，' || c == U'、';
}

// One digit said in words: where the folded text says it.
struct SaidDigit {
  std::size_t start = 0, end = 0;
  char digit = '\0';
  bool joined = false;
  char letter = '\0';  // the letter it also reads as: a digit word of one letter (the Catalan "u")
};

// Where the folded text says a digit in words, whole words only (those of
// a script without spaces anywhere), the longest at each place, and where
// it writes a letter of a code alone ("Z G siete R").
std::vector<SaidDigit> said_digits(std::string_view folded) {
  const std::vector<DigitWord>& all = words().digit_words;
  static const text::PatternSet patterns = [&all] {
    std::vector<std::string_view> list;
    list.reserve(all.size());
    for (const DigitWord& word : all) list.push_back(word.word);
    return text::PatternSet(list);
  }();
  const std::vector<std::vector<std::size_t>> found = patterns.find_all(folded);
  std::vector<SaidDigit> out;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::string_view word = all[k].word;
    const bool joined = is_joined_script(text::decode_at(word, 0).value);
    for (const std::size_t start : found[k]) {
      const std::size_t end = start + word.size();
      if (!joined && ((start > 0 && is_word_char(text::decode_before(folded, start).value)) ||
                      (end < folded.size() && is_word_char(text::decode_at(folded, end).value)))) {
        continue;
      }
      out.push_back({start, end, all[k].digit, joined});
    }
  }
  for (std::size_t at = 0; at < folded.size(); ++at) {
    if (!is_letter(folded[at])) continue;
    const bool alone = (at == 0 || !is_word_char(text::decode_before(folded, at).value)) &&
                       (at + 1 >= folded.size() || !is_word_char(text::decode_at(folded, at + 1).value));
    if (alone) out.push_back({at, at + 1, upper(folded[at]), false});
  }
  // By place, the longest first; then one at each place, none inside another.
  std::sort(out.begin(), out.end(), [](const SaidDigit& a, const SaidDigit& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  std::vector<SaidDigit> kept;
  for (const SaidDigit& digit : out) {
    if (!kept.empty() && digit.start == kept.back().start && digit.end == kept.back().end) {
      // A digit word of one letter, and the letter alone.
      SaidDigit& both = kept.back();
      const char first = both.digit;
      both.digit = is_letter(first) ? digit.digit : first;
      both.letter = is_letter(first) ? first : digit.digit;
      continue;
    }
    if (!kept.empty() && digit.start < kept.back().end) continue;
    kept.push_back(digit);
  }
  return kept;
}

// Where `text` says one of `values` character by character, its digits in
// words.
std::vector<TextSpan> spans_in_words(std::string_view text, const std::unordered_set<std::string>& values,
                                     std::size_t shortest, std::size_t longest) {
  const text::FoldedText folded = text::fold_text(text);
  const std::vector<SaidDigit> digits = said_digits(folded.text);
  std::vector<TextSpan> spans;
  // Whether the units [at, at + length) of the run from `from` say `value`,
  // each by its digit or the letter it also reads as.
  const auto says = [&](std::size_t at, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      const SaidDigit& unit = digits[at + i];
      if (unit.digit != value[i] && unit.letter != value[i]) return false;
    }
    return true;
  };
  const auto close_run = [&](std::size_t from, std::size_t to) {
    std::string said;
    bool either = false;  // some unit reads two ways
    for (std::size_t i = from; i < to; ++i) {
      said.push_back(digits[i].digit);
      either = either || digits[i].letter != '\0';
    }
    for (std::size_t at = 0; at < said.size();) {
      std::size_t matched = 0;
      for (std::size_t length = std::min(said.size() - at, longest); length >= shortest && matched == 0; --length) {
        if (values.contains(said.substr(at, length))) {
          matched = length;
        } else if (either) {
          for (const std::string& value : values) {
            if (value.size() == length && says(from + at, value)) matched = length;
          }
        }
      }
      if (matched == 0) {
        ++at;
        continue;
      }
      const std::size_t start = folded.source_offset(digits[from + at].start);
      const std::size_t end = folded.source_offset(digits[from + at + matched - 1].end);
      spans.push_back({start, end - start});
      at += matched;
    }
  };
  std::size_t run = 0;
  for (std::size_t i = 1; i <= digits.size(); ++i) {
    bool goes_on = i < digits.size();
    if (goes_on) {
      const std::size_t gap_from = digits[i - 1].end;
      const std::size_t gap_to = digits[i].start;
      goes_on = gap_from < gap_to || (digits[i - 1].joined && digits[i].joined);
      for (std::size_t at = gap_from; goes_on && at < gap_to;) {
        const text::Scalar scalar = text::decode_at(folded.text, at);
        goes_on = between_said_digits(scalar.value);
        at += scalar.length;
      }
    }
    if (!goes_on) {
      close_run(run, i);
      run = i;
    }
  }
  return spans;
}

}  // namespace

std::size_t unseen_at(std::string_view text, std::size_t at) {
  if (const std::size_t invisible = invisible_at(text, at); invisible > 0) return invisible;
  if (static_cast<unsigned char>(text[at]) < 0x80) return 0;
  const text::Scalar scalar = text::decode_at(text, at);
  if (!scalar.valid) return 0;
  const bool mark = scalar.value == U'\u200E' || scalar.value == U'\u200F' || scalar.value == U'\u061C';
  return mark || text::is_bidi_control(scalar.value) ? scalar.length : 0;
}

bool is_diacritic(char32_t c) { return (c >= U'\u0300' && c <= U'\u036F') || (c >= U'\u1AB0' && c <= U'\u1AFF'); }

std::vector<TextSpan> said_spans(std::string_view text, const std::vector<std::string>& codes) {
  std::unordered_set<std::string> values;
  bool digits = false;  // some code holds a digit that may be said in words
  std::size_t shortest = std::string::npos, longest = 0;
  std::array<bool, 128> begins{};
  for (const std::string& code : codes) {
    std::string value;
    for (const char c : code) {
      if (is_digit(c) || is_letter(c)) value.push_back(upper(c));
    }
    if (value.empty()) continue;
    shortest = std::min(shortest, value.size());
    longest = std::max(longest, value.size());
    begins[static_cast<unsigned char>(value.front())] = true;
    digits = digits || std::any_of(value.begin(), value.end(), is_digit);
    values.insert(std::move(value));
  }
  std::vector<TextSpan> spans;
  if (values.empty()) return spans;

  std::string read;               // the characters from `at` on, as ASCII capitals and digits
  std::vector<std::size_t> ends;  // the end in `text` of each of them
  for (std::size_t at = 0; at < text.size();) {
    const AlnumAt first = code_character_at(text, at);
    const char head = upper(first.ascii);
    if (head == '\0' || !begins[static_cast<unsigned char>(head) & 0x7F] ||
        same_kind(alnum_before(text, at), head)) {
      at += first.length;
      continue;
    }
    read.assign(1, head);
    ends.assign(1, at + first.length);
    for (std::size_t pos = ends.back(); read.size() < longest && pos < text.size();) {
      // What parts this character from the next: the unseen characters, and
      // a few that part groups.
      std::size_t gap = 0;
      std::size_t marks = 0;
      bool line_feed = false;
      // A password's symbol parts two characters only alone between them
      // ("x7#Kq!9z").
      bool symbol = false;
      while (pos < text.size() && !symbol) {
        if (const std::size_t unseen = unseen_at(text, pos); unseen > 0) {
          pos += unseen;
          continue;
        }
        const text::Scalar scalar = text::decode_at(text, pos);
        // A mark set on the digit before.
        if (gap == 0 && is_digit(read.back()) && is_diacritic(scalar.value)) {
          pos += scalar.length;
          continue;
        }
        // Not where a character reference begins ("&#52;").
        symbol = gap == 0 && is_password_symbol(scalar.value) && code_character_at(text, pos).ascii == '\0';
        if (!scalar.valid || (!parts_groups(scalar.value) && !symbol) || gap == kGapCharacters) break;
        const bool mark = !text::is_white_space(scalar.value);
        if (mark && marks == kGapMarks) break;
        line_feed = line_feed || scalar.value == U'\n';
        marks += mark ? 1 : 0;
        ++gap;
        pos += scalar.length;
      }
      if (pos >= text.size()) break;
      const AlnumAt next = code_character_at(text, pos);
      if (next.ascii == '\0') break;
      // A line feed parts only a code laid out one character to a line.
      if (line_feed) {
        const std::size_t last = ends.size() == 1 ? at : text::decode_before(text, ends.back()).offset;
        if (!alone_on_line(text, last, ends.back()) || !alone_on_line(text, pos, pos + next.length)) break;
      }
      read.push_back(upper(next.ascii));
      pos += next.length;
      ends.push_back(pos);
    }
    // The longest code that starts here and ends where no letter or digit of
    // its kind goes on.
    std::size_t matched = 0;
    for (std::size_t length = std::min(read.size(), longest); length >= shortest && matched == 0; --length) {
      if (!values.contains(read.substr(0, length))) continue;
      const std::size_t end = ends[length - 1];
      const char after = end < text.size() ? code_character_at(text, end).ascii : '\0';
      if (!same_kind(after, read[length - 1])) matched = length;
    }
    if (matched > 0) {
      const std::size_t start = prefix_start(text, at);
      spans.push_back({start, ends[matched - 1] - start});
      at = ends[matched - 1];
    } else {
      at += first.length;
    }
  }
  if (!digits) return spans;
  return merged_spans(spans, spans_in_words(text, values, shortest, longest));
}

std::vector<TextSpan> merged_spans(const std::vector<TextSpan>& a, const std::vector<TextSpan>& b) {
  if (b.empty()) return a;
  std::vector<TextSpan> all;
  all.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all),
             [](const TextSpan& x, const TextSpan& y) { return x.offset < y.offset; });
  std::vector<TextSpan> spans;
  for (const TextSpan& span : all) {
    if (!spans.empty() && span.offset < spans.back().offset + spans.back().length) continue;
    spans.push_back(span);
  }
  return spans;
}

}  // namespace tovu::domain::mail_policy
