#include "domain/mail_policy/code_words.h"

#include <algorithm>
#include <optional>
#include <span>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

// How far after a token that begins its sentence the word for a code is
// looked for, in words.
constexpr std::size_t kSentenceWords = 10;
// How many words after the word for a code may name its kind.
constexpr std::size_t kKindWordsAfter = 3;
// How many short link words may stand between the word and its code.
constexpr std::size_t kLinkWords = 3;

// Scripts written without spaces between words, whose words are found
// inside longer runs: Thai, Lao, Khmer, Burmese, the CJK scripts, Hangul.
bool is_joined_script(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
         (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F);
}

bool is_joined_word(std::string_view word) { return !word.empty() && is_joined_script(text::decode_at(word, 0).value); }

bool ends_sentence(char32_t c) {
  switch (c) {
    case U'.': case U'!': case U'?': case U'。': case U'！': case U'？': case U'\n': case U'।': case U'؟':
      return true;
    default:
      return false;
  }
}

char32_t before(std::string_view t, std::size_t at) { return at == 0 ? U'\0' : text::decode_before(t, at).value; }
char32_t after(std::string_view t, std::size_t at) { return at >= t.size() ? U'\0' : text::decode_at(t, at).value; }

// Offset past the characters before `at` that are neither word characters
// nor a sentence's end.
std::size_t skip_gap_back(std::string_view t, std::size_t at) {
  while (at > 0) {
    const text::Scalar scalar = text::decode_before(t, at);
    if (is_word_char(scalar.value) || ends_sentence(scalar.value)) break;
    at = scalar.offset;
  }
  return at;
}

std::size_t skip_gap_forward(std::string_view t, std::size_t at) {
  while (at < t.size()) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (is_word_char(scalar.value) || ends_sentence(scalar.value)) break;
    at += scalar.length;
  }
  return at;
}

// The run of word characters that ends at `at` (empty when none does).
std::size_t word_start_before(std::string_view t, std::size_t at) {
  while (at > 0) {
    const text::Scalar scalar = text::decode_before(t, at);
    if (!is_word_char(scalar.value)) break;
    at = scalar.offset;
  }
  return at;
}

std::size_t word_end_after(std::string_view t, std::size_t at) {
  while (at < t.size()) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (!is_word_char(scalar.value)) break;
    at += scalar.length;
  }
  return at;
}

bool listed(std::span<const std::string_view> list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Whether `head`, the first part of a compound with the word for a code,
// ends in a kind ("rabatt" of "Rabattcode", "buchungs" of "Buchungscode",
// "bonus" of "Bonuscode"), a linking "s" after it allowed.
bool ends_with_kind(std::string_view head) {
  const auto ends = [&](std::string_view kind) {
    return kind.size() >= 3 && (head.ends_with(kind) || (head.ends_with("s") && head.substr(0, head.size() - 1).ends_with(kind)));
  };
  return std::any_of(words().kind_words.begin(), words().kind_words.end(), ends) ||
         std::any_of(words().compound_kinds.begin(), words().compound_kinds.end(), ends);
}

// Whether a word right beside the word for a code names its kind: a kind
// word, or a word that names one only there ("bonus code", "code bonus").
bool kind_word_beside(std::string_view word) {
  return listed(words().kind_words, word) || listed(words().compound_kinds, word);
}

// Whether a word made of `head` and the word for a code `word` names a
// code: a compound of a language that writes them so, its first part of
// three letters or more and no kind ("inloggningskod", "kirjautumiskoodi",
// "Anmeldecode"; not "rabattkod", "Gutscheincode", "barcode"). Only words
// of Latin letters compound so.
bool is_code_compound(std::string_view head, std::string_view word) {
  if (word.empty() || static_cast<unsigned char>(word.front()) >= 0x80) return false;
  if (text::scalar_count(head) < 3) return false;
  return !ends_with_kind(head) && !listed(words().kind_words, head);
}

// Where a word for a code that ends at `at` starts, a prefix joined to it
// ("ال", "ה") or the first part of its compound included; none when no
// whole one ends there.
std::optional<std::size_t> code_word_ending_at(std::string_view t, std::size_t at) {
  for (const std::string_view word : words().code_words) {
    if (at < word.size() || t.substr(at - word.size(), word.size()) != word) continue;
    const std::size_t start = at - word.size();
    if (is_joined_word(word)) return start;
    const std::size_t run = word_start_before(t, start);
    if (run == start) return start;
    const std::string_view head = t.substr(run, start - run);
    if (listed(words().word_prefixes, head) || is_code_compound(head, word)) return run;
  }
  return std::nullopt;
}

// Where a word for a code that starts at `at` ends, a prefix joined to it
// included; none when no whole one starts there.
std::optional<std::size_t> code_word_starting_at(std::string_view t, std::size_t at) {
  const std::size_t run_end = word_end_after(t, at);
  const std::string_view run = t.substr(at, run_end - at);
  for (const std::string_view word : words().code_words) {
    if (is_joined_word(word)) {
      if (t.substr(at).starts_with(word)) return at + word.size();
    } else if (run == word) {
      return run_end;
    }
  }
  for (const std::string_view prefix : words().word_prefixes) {
    if (run.size() > prefix.size() && run.starts_with(prefix) && listed(words().code_words, run.substr(prefix.size()))) {
      return run_end;
    }
  }
  for (const std::string_view word : words().code_words) {
    if (run.size() > word.size() && run.ends_with(word) && is_code_compound(run.substr(0, run.size() - word.size()), word)) {
      return run_end;
    }
  }
  return std::nullopt;
}

// Whether a kind word stands right before the word for a code that starts
// at `start`: the word before it, or for a word of a script without spaces
// what is written right before it ("优惠码").
bool kind_before(std::string_view t, std::size_t start, bool joined) {
  if (joined) {
    const std::string_view head = t.substr(0, start);
    return std::any_of(words().kind_words.begin(), words().kind_words.end(),
                       [&](std::string_view kind) { return head.ends_with(kind); });
  }
  std::size_t end = start;
  // One blank or hyphen may part them ("discount code", "promo-code").
  if (end > 0 && (text::is_white_space(before(t, end)) || before(t, end) == U'-')) {
    end = text::decode_before(t, end).offset;
  }
  const std::size_t word = word_start_before(t, end);
  return word < end && kind_word_beside(t.substr(word, end - word));
}

// Whether one of the few words after the word for a code that ends at
// `end`, in its sentence, names its kind ("código de pedido", "Код заказа",
// "kode pos"); for a script without spaces, what is written right after it.
bool kind_after(std::string_view t, std::size_t end, bool joined) {
  if (joined) {
    const std::string_view tail = t.substr(end);
    return std::any_of(words().kind_words.begin(), words().kind_words.end(),
                       [&](std::string_view kind) { return tail.starts_with(kind); });
  }
  std::size_t at = end;
  for (std::size_t seen = 0; seen < kKindWordsAfter; ++seen) {
    at = skip_gap_forward(t, at);
    if (at >= t.size() || !is_word_char(after(t, at))) return false;
    const std::size_t word_end = word_end_after(t, at);
    const std::string_view word = t.substr(at, word_end - at);
    if (listed(words().kind_words, word) || (seen == 0 && listed(words().compound_kinds, word))) return true;
    // Beyond a digit the words are no longer its name.
    if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    at = word_end;
  }
  return false;
}

bool names_no_kind(std::string_view t, std::size_t start, std::size_t end) {
  const bool joined = is_joined_word(t.substr(start, end - start));
  return !kind_before(t, start, joined) && !kind_after(t, end, joined);
}

bool ends_in(const std::vector<std::size_t>& sorted, std::size_t at) {
  return std::binary_search(sorted.begin(), sorted.end(), at);
}

// The word for a code right before the token at `p`, with at most
// delimiters and link words between; with `keywords`, a code keyword there
// counts as the word does; without `code_words`, only a keyword counts.
bool word_right_before(const CodeText& text, std::size_t p, bool keywords, bool code_words = true) {
  const std::string_view t = text.folded.text;
  std::size_t at = skip_gap_back(t, p);
  for (std::size_t links = 0;; ++links) {
    if (keywords && ends_in(text.any_code_keyword_ends, at)) return true;
    if (const auto start = code_words ? code_word_ending_at(t, at) : std::nullopt) {
      return !kind_before(t, *start, is_joined_word(t.substr(*start, at - *start)));
    }
    if (links == kLinkWords) return false;
    // A link word of a script without spaces stands joined to the word
    // before it ("コードは", "码为"); any other is a word of its own.
    bool linked = false;
    for (const std::string_view link : words().code_links) {
      if (at < link.size() || t.substr(at - link.size(), link.size()) != link) continue;
      const std::size_t start = at - link.size();
      if (!is_joined_word(link) && is_word_char(before(t, start))) continue;
      at = skip_gap_back(t, start);
      linked = true;
      break;
    }
    if (!linked) return false;
  }
}

// The word for a code right after the token that ends at `end`, a suffix
// joined to the token ("-as", "'dır") and delimiters between.
bool word_right_after(std::string_view t, std::size_t end) {
  std::size_t at = end;
  const char32_t next = after(t, at);
  if (next == U'-' || next == U'\'' || next == U'’') {
    const std::size_t suffix = at + text::decode_at(t, at).length;
    const std::size_t suffix_end = word_end_after(t, suffix);
    if (suffix_end > suffix && suffix_end - suffix <= 6) at = suffix_end;
  }
  at = skip_gap_forward(t, at);
  const auto word_end = code_word_starting_at(t, at);
  return word_end && names_no_kind(t, at, *word_end);
}

bool in_any(const std::vector<std::size_t>& sorted, std::size_t from, std::size_t to) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), from);
  return it != sorted.end() && *it < to;
}

// A code keyword, or the word for a code that names no other kind, in
// [from, to) of the text.
bool speaks_of_code(const CodeText& text, std::size_t from, std::size_t to) {
  if (in_any(text.any_code_keyword_starts, from, to)) return true;
  const std::string_view t = text.folded.text;
  // Searched up to `to` only, so that a long text is not read to its end
  // for each token.
  const std::string_view until = t.substr(0, to);
  for (const std::string_view word : words().code_words) {
    const bool joined = is_joined_word(word);
    for (std::size_t at = until.find(word, from); at != std::string_view::npos; at = until.find(word, at + 1)) {
      std::size_t start = at;
      const std::size_t end = at + word.size();
      if (!joined) {
        // A whole word, one with a prefix joined before it, or a compound
        // that ends with it.
        if (word_end_after(t, end) != end) continue;
        start = word_start_before(t, at);
        const std::string_view head = t.substr(start, at - start);
        if (start != at && !listed(words().word_prefixes, head) && !is_code_compound(head, word)) continue;
      }
      if (names_no_kind(t, start, end)) return true;
    }
  }
  return false;
}

// Where the sentence that holds `p` starts.
std::size_t sentence_start(std::string_view t, std::size_t p) {
  std::size_t at = p;
  while (at > 0) {
    const text::Scalar scalar = text::decode_before(t, at);
    if (ends_sentence(scalar.value)) break;
    at = scalar.offset;
  }
  return at;
}

// Where the sentence that holds `p` ends, or `kSentenceWords` words after
// `p`, whichever comes first.
std::size_t sentence_reach(std::string_view t, std::size_t p) {
  std::size_t at = p;
  std::size_t seen = 0;
  bool in_word = false;
  while (at < t.size()) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (ends_sentence(scalar.value)) break;
    const bool word = is_word_char(scalar.value);
    if (word && !in_word && ++seen > kSentenceWords) break;
    in_word = word;
    at += scalar.length;
  }
  return at;
}

// A comma or a semicolon, which parts the clauses of a sentence.
bool ends_clause(char32_t c) { return c == U',' || c == U'，' || c == U'、' || c == U';' || c == U'；'; }

// Whether what its line holds up to the character at `last` is a name of
// one or two words ("velmora", "nordvik bank"); with `clause`, what its
// clause holds ("…登录, nordvik").
bool name_opens_line(std::string_view t, std::size_t last, bool clause = false) {
  std::size_t at = last + text::decode_at(t, last).length;
  int words = 0;
  bool in_word = false;
  while (at > 0) {
    const text::Scalar scalar = text::decode_before(t, at);
    if (scalar.value == U'\n' || (clause && ends_clause(scalar.value))) break;
    const bool word = is_word_char(scalar.value);
    if (word && !in_word && ++words > 2) return false;
    if (!word && scalar.value != U' ') return false;
    in_word = word;
    at = scalar.offset;
  }
  return words > 0;
}

// Whether the token at `p` begins its sentence (with `clause`, its clause).
// A name and a colon may open the sentence ("Velmora: 482913 is your
// code"), as a sender's texts open with one.
bool begins_sentence(std::string_view t, std::size_t p, bool clause) {
  // Back to the sentence's start, or to the first word before the token:
  // no further, so that a long sentence is not read again for each token.
  bool colon = false;
  for (std::size_t at = p; at > 0;) {
    const text::Scalar scalar = text::decode_before(t, at);
    if (ends_sentence(scalar.value) || (clause && ends_clause(scalar.value))) break;
    if (is_word_char(scalar.value)) return colon && name_opens_line(t, scalar.offset, clause);
    // In a clause, a dash may part the name ("Velmora - 482913 is your code").
    colon = colon || scalar.value == U':' || scalar.value == U'：' ||
            (clause && (scalar.value == U'-' || scalar.value == U'–' || scalar.value == U'—'));
    at = scalar.offset;
  }
  return true;
}

// Whether the token at [p, end) begins its sentence (with `clause`, its
// clause) and the sentence goes on to speak of a code.
bool begins_sentence_of_code(const CodeText& text, std::size_t p, std::size_t end, bool clause = false) {
  return begins_sentence(text.folded.text, p, clause) && speaks_of_code(text, end, sentence_reach(text.folded.text, end));
}

// The bounds of the line that holds `at`.
std::pair<std::size_t, std::size_t> line_around(std::string_view t, std::size_t at) {
  const std::size_t start = t.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = start == std::string_view::npos || at == 0 ? 0 : start + 1;
  const std::size_t end = t.find('\n', at);
  return {from, end == std::string_view::npos ? t.size() : end};
}

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool is_blank(std::string_view line) { return std::all_of(line.begin(), line.end(), is_blank_char); }

// Whether the token at [p, end) stands alone on its line, under a line (a
// blank line between allowed) that speaks of a code.
bool alone_under_code_line(const CodeText& text, std::size_t p, std::size_t end) {
  const std::string_view t = text.folded.text;
  // Only blanks between the token and the ends of its line, looked for from
  // the token, so that a long line is not read again for each token.
  std::size_t from = p;
  while (from > 0 && is_blank_char(t[from - 1])) --from;
  if (from > 0 && t[from - 1] != '\n') return false;
  std::size_t to = end;
  while (to < t.size() && is_blank_char(t[to])) ++to;
  if (to < t.size() && t[to] != '\n') return false;
  std::size_t line_end = from;
  for (int lines = 0; lines < 2 && line_end > 0; ++lines) {
    const auto [above_from, above_to] = line_around(t, line_end - 1);
    const std::string_view above = t.substr(above_from, above_to - above_from);
    if (!is_blank(above)) return speaks_of_code(text, above_from, above_to);
    line_end = above_from;
  }
  return false;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// How many words a label that opens with the word for a code may hold
// before its colon ("Codul pentru resetarea parolei: 846 251").
constexpr std::size_t kLabelWords = 6;

// Whether the token at `p` is the value of a label of its own line that
// opens with the word for a code, naming no kind, and ends in a colon: "Kôd
// za ponovno postavljanje lozinke: 320143", "Kód na obnovenie hesla: 158
// 462". No kind word stands in the label.
bool label_line_before(std::string_view t, std::size_t p) {
  std::size_t at = p;
  while (at > 0 && (text::decode_before(t, at).value == U' ' || text::decode_before(t, at).value == U'\t')) {
    at = text::decode_before(t, at).offset;
  }
  if (at == 0) return false;
  const char32_t colon = text::decode_before(t, at).value;
  if (colon != U':' && colon != U'：') return false;
  const std::size_t label_end = text::decode_before(t, at).offset;
  const std::size_t line = t.rfind('\n', label_end == 0 ? 0 : label_end - 1);
  const std::size_t label_start = line == std::string_view::npos || label_end == 0 ? 0 : line + 1;
  std::size_t first = label_start;
  while (first < label_end && !is_word_char(after(t, first))) first += text::decode_at(t, first).length;
  const auto word_end = code_word_starting_at(t, first);
  if (!word_end || *word_end > label_end || !names_no_kind(t, first, *word_end)) return false;
  std::size_t count = 0;
  for (std::size_t at_word = first; at_word < label_end;) {
    const text::Scalar scalar = text::decode_at(t, at_word);
    if (ends_sentence(scalar.value)) return false;
    if (!is_word_char(scalar.value)) {
      at_word += scalar.length;
      continue;
    }
    const std::size_t end = word_end_after(t, at_word);
    if (listed(words().kind_words, t.substr(at_word, end - at_word))) return false;
    if (++count > kLabelWords) return false;
    at_word = end;
  }
  return true;
}

// Whether a kind word may begin a compound that names its kind anywhere in
// a sentence: one of six letters or more ("kunden", "rabatt"); a shorter
// one begins too many words of other languages ("posta" the Croatian
// "postavljanje"), and counts only right before the number.
bool begins_compound(std::string_view kind) { return text::scalar_count(kind) >= 6; }

bool holds_digit(std::string_view token) {
  return std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A mark that parts the fields of a line ("4SLV · PIN", "4829 | PIN").
bool parts_fields(char32_t c) {
  switch (c) {
    case U'·': case U'•': case U'∙': case U'⋅': case U'‧': case U'・': case U'|': case U'¦': case U'/':
    case U'-': case U'–': case U'—': case U':': case U'：':
      return true;
    default:
      return false;
  }
}

// Whether a secret's label (language_words.h secret_labels) follows the
// token that ends at `end` of the folded text, spaces and at most one mark
// that parts fields between, and gives no value of its own after it (a
// word with a digit, link words between: "PIN: 4829", "PIN is 4829").
// Past the spaces and at most one mark that parts fields after `end`.
std::size_t past_field_mark(std::string_view t, std::size_t end) {
  std::size_t at = end;
  bool parted = false;
  while (at < t.size()) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (scalar.value == U' ') {
      at += scalar.length;
    } else if (!parted && parts_fields(scalar.value)) {
      parted = true;
      at += scalar.length;
    } else {
      break;
    }
  }
  return at;
}

bool secret_label_right_after(std::string_view t, std::size_t end) {
  const std::size_t at = past_field_mark(t, end);
  // The longest label that stands there ("pin-код", not its "pin").
  std::string_view label;
  for (const std::string_view each : words().secret_labels) {
    if (each.size() <= label.size() || t.compare(at, each.size(), each) != 0) continue;
    if (!is_joined_word(each) && is_word_char(after(t, at + each.size()))) continue;
    label = each;
  }
  if (label.empty()) return false;
  std::size_t past = at + label.size();
  for (std::size_t links = 0;; ++links) {
    past = skip_gap_forward(t, past);
    const std::size_t word_end = word_end_after(t, past);
    const std::string_view word = t.substr(past, word_end - past);
    if (holds_digit(word)) return false;
    if (links == kLinkWords || !listed(words().code_links, word)) return true;
    past = word_end;
  }
}

// Whether the sentence of the token at `offset` speaks of a share, or with
// `prices` of a price: a digit beside a percent sign ("20% off") or a
// currency sign ("$10 off", "15 €"). The code such a sentence gives is a
// discount's; a code of digits beside a price is a payment's to confirm
// as often, so only a word of letters and digits is taken for a discount
// there.
bool sentence_speaks_of_price(std::string_view t, std::size_t offset, bool prices) {
  // The sentence as far as kPriceReach bytes either side of the token: a
  // price further off is another matter.
  constexpr std::size_t kPriceReach = 240;
  std::size_t from = offset;
  while (from > 0 && offset - from < kPriceReach) {
    const text::Scalar scalar = text::decode_before(t, from);
    if (ends_sentence(scalar.value)) break;
    from = scalar.offset;
  }
  std::size_t to = offset;
  while (to < t.size() && to - offset < kPriceReach && !ends_sentence(text::decode_at(t, to).value)) {
    to += text::decode_at(t, to).length;
  }
  bool digit_before = false;
  for (std::size_t at = from; at < to;) {
    const text::Scalar scalar = text::decode_at(t, at);
    const bool sign = scalar.value == U'%' || scalar.value == U'％' || (prices && text::is_currency_symbol(scalar.value));
    const bool digit = scalar.value >= U'0' && scalar.value <= U'9';
    if (sign && (digit_before || (at + scalar.length < to && is_ascii_digit(t[at + scalar.length])))) return true;
    if (!text::is_white_space(scalar.value)) digit_before = digit;
    at += scalar.length;
  }
  return false;
}

}  // namespace

bool named_by_code_word(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  if (offset + length > t.size() || !holds_digit(t.substr(offset, length))) return false;
  const std::string_view token = t.substr(offset, length);
  const bool letters = std::any_of(token.begin(), token.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (sentence_speaks_of_price(t, offset, letters)) return false;
  const std::size_t end = offset + length;
  return word_right_before(text, offset, false) || word_right_after(t, end) ||
         begins_sentence_of_code(text, offset, end) || alone_under_code_line(text, offset, end) ||
         label_line_before(t, offset);
}

bool named_words_before(const CodeText& text, std::size_t offset) {
  const std::string_view t = text.folded.text;
  std::size_t at = skip_gap_back(t, offset);
  // The link word right before the code ("lautet", "is").
  bool linked = false;
  for (const std::string_view link : words().code_links) {
    if (at < link.size() || t.substr(at - link.size(), link.size()) != link) continue;
    const std::size_t start = at - link.size();
    if (!is_joined_word(link) && is_word_char(before(t, start))) continue;
    at = start;
    linked = true;
    break;
  }
  if (!linked) return false;
  for (std::size_t count = 0; count <= kLabelWords; ++count) {
    at = skip_gap_back(t, at);
    if (ends_in(text.any_code_keyword_ends, at)) return true;
    if (const auto start = code_word_ending_at(t, at)) {
      return !kind_before(t, *start, is_joined_word(t.substr(*start, at - *start)));
    }
    // A word between: none of another number or kind.
    const std::size_t start = word_start_before(t, at);
    const std::string_view word = t.substr(start, at - start);
    if (word.empty() || holds_digit(word) || listed(words().kind_words, word) || ends_with_kind(word)) return false;
    at = start;
  }
  return false;
}

bool compound_named_across_word(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  if (offset + length > t.size()) return false;
  // The token closes its clause, the further groups of a code written in
  // groups after it ("4slv vnvb b7eq") with it.
  std::size_t end = offset + length;
  for (int group = 0; group < 4 && end + 1 < t.size() && (t[end] == ' ' || t[end] == '-'); ++group) {
    std::size_t run = end + 1;
    while (run < t.size() && ((t[run] >= '0' && t[run] <= '9') || (t[run] >= 'a' && t[run] <= 'z'))) ++run;
    if (run - end - 1 < 3 || run - end - 1 > 6) break;
    end = run;
  }
  while (end < t.size() && t[end] == ' ') ++end;
  const char32_t next = after(t, end);
  if (next != U'\0' && !ends_sentence(next) && !ends_clause(next) && next != U')') return false;
  // One word of letters between, spaces alone around it.
  const std::size_t link_end = offset;
  if (link_end == 0 || t[link_end - 1] != ' ') return false;
  const std::size_t at = link_end - 1;
  const std::size_t link_start = word_start_before(t, at);
  const std::string_view link = t.substr(link_start, at - link_start);
  constexpr std::size_t kLinkLetters = 6;
  if (link.empty() || text::scalar_count(link) > kLinkLetters || holds_digit(link) || listed(words().kind_words, link) ||
      listed(words().number_words, link) || listed(words().code_words, link)) {
    return false;
  }
  if (link_start == 0 || t[link_start - 1] != ' ') return false;
  const std::size_t compound_end = link_start - 1;
  const auto start = code_word_ending_at(t, compound_end);
  if (!start) return false;
  // A first part of four letters or more ("kontrol", not "uni" of "Unicode").
  const std::string_view compound = t.substr(*start, compound_end - *start);
  constexpr std::size_t kHeadLetters = 4;
  const bool head = std::any_of(words().code_words.begin(), words().code_words.end(), [&](std::string_view word) {
    return compound.size() > word.size() && compound.ends_with(word) &&
           text::scalar_count(compound.substr(0, compound.size() - word.size())) >= kHeadLetters;
  });
  return head && !kind_before(t, *start, false);
}

bool begins_clause_of_code(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  if (offset + length > t.size() || !holds_digit(t.substr(offset, length))) return false;
  return begins_sentence_of_code(text, offset, offset + length, true);
}

namespace {

// Whether the token at [offset, offset + length), with a digit, opens its
// clause right after the name's colon or dash, or after nothing: no sign
// of a price or an order's number ("€4829", "#48291") before it.
bool opens_clause_bare(std::string_view t, std::size_t offset, std::size_t length) {
  if (offset + length > t.size() || !holds_digit(t.substr(offset, length))) return false;
  std::size_t at = offset;
  while (at > 0 && t[at - 1] == ' ') --at;
  const char32_t mark = before(t, at);
  const bool opens = mark == U'\0' || ends_sentence(mark) || ends_clause(mark) || mark == U':' || mark == U'：' ||
                     mark == U'-' || mark == U'–' || mark == U'—';
  return opens && begins_sentence(t, offset, true);
}

}  // namespace

bool begins_clause_before_secret_label(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  return opens_clause_bare(t, offset, length) && secret_label_right_after(t, offset + length);
}

bool begins_clause_before_code_label(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  if (!opens_clause_bare(t, offset, length)) return false;
  std::size_t at = past_field_mark(t, offset + length);
  // The longest link phrase that stands there ("为 码", "is your code").
  std::size_t linked = 0;
  for (const std::string_view phrase : words().link_phrases) {
    if (phrase.size() <= linked || t.compare(at, phrase.size(), phrase) != 0) continue;
    if (!is_joined_word(phrase) && is_word_char(after(t, at + phrase.size()))) continue;
    linked = phrase.size();
  }
  at += linked;
  while (at < t.size() && t[at] == ' ') ++at;
  if (std::binary_search(text.any_code_keyword_starts.begin(), text.any_code_keyword_starts.end(), at)) return true;
  const auto word_end = code_word_starting_at(t, at);
  return word_end && names_no_kind(t, at, *word_end);
}

bool named_right_before(const CodeText& text, std::size_t offset) {
  return word_right_before(text, offset, true) || label_line_before(text.folded.text, offset);
}

bool keyword_right_before(const CodeText& text, std::size_t offset) {
  return word_right_before(text, offset, true, false);
}

bool speaks_of_code(std::string_view text) {
  const CodeText prepared = prepare_code_text(text);
  return speaks_of_code(prepared, 0, prepared.folded.text.size());
}

bool speaks_of_codes(std::string_view label) {
  const CodeText prepared = prepare_code_text(label);
  const std::string_view t = prepared.folded.text;
  if (speaks_of_code(prepared, 0, t.size())) return true;
  for (const std::string_view word : words().code_words) {
    if (is_joined_word(word)) continue;
    for (std::size_t at = t.find(word); at != std::string_view::npos; at = t.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      for (const std::string_view ending : {"s", "es"}) {
        if (t.compare(end, ending.size(), ending) != 0) continue;
        const std::size_t plural = end + ending.size();
        if (word_end_after(t, plural) != plural) continue;
        // A whole word, or a compound that ends with it ("Sicherungscodes",
        // "herstelcodes"; not "Gutscheincodes", "barcodes").
        const std::size_t start = word_start_before(t, at);
        const std::string_view head = t.substr(start, at - start);
        if (start != at && !listed(words().word_prefixes, head) && !is_code_compound(head, word)) continue;
        if (names_no_kind(t, start, plural)) return true;
      }
    }
  }
  return false;
}

namespace {

// Words after a number within which a kind word names the number's kind.
constexpr int kKindReachAfter = 3;

// The end of the `count`th word that begins at or after `at` (the end of
// `t` when fewer follow).
std::size_t words_after(std::string_view t, std::size_t at, int count) {
  for (int seen = 0; at < t.size();) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (!is_word_char(scalar.value)) {
      at += scalar.length;
      continue;
    }
    at = word_end_after(t, at);
    if (++seen == count) return at;
  }
  return t.size();
}

// Whether [from, to) of the folded text holds a kind word, as a word or as
// the start of a compound.
bool names_kind_words_in(const CodeText& text, std::size_t from, std::size_t to) {
  const std::string_view t = text.folded.text;
  const std::string_view until = t.substr(0, to);
  for (const std::string_view kind : words().kind_words) {
    const bool joined = is_joined_word(kind);
    for (std::size_t at = until.find(kind, from); at != std::string_view::npos; at = until.find(kind, at + 1)) {
      // A kind of one character of a script without spaces names a kind
      // only right beside the word for a code ("号码"; "账号" is an account).
      if (joined) {
        if (text::scalar_count(kind) >= 2) return true;
        continue;
      }
      if (word_start_before(t, at) != at) continue;
      // A short kind is a word of its own; a longer one may begin a compound
      // ("Kundennummer", "ügyfélszáma"; not "posta" the Croatian
      // "postavljanje").
      if (begins_compound(kind) || word_end_after(t, at + kind.size()) == at + kind.size()) return true;
    }
  }
  return false;
}

}  // namespace

bool sentence_names_kind(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  const std::size_t from = sentence_start(t, offset);
  std::size_t to = offset + length;
  while (to < t.size() && !ends_sentence(text::decode_at(t, to).value)) to += text::decode_at(t, to).length;
  if (in_any(text.any_order_keyword_starts, from, to)) return true;
  // Before the number the whole sentence counts ("Ihre Kundennummer lautet
  // 50921187"); after it only the few words beside it ("48213377 numaralı
  // siparişiniz"), so that a word of a language without a table further on
  // ("… kaj poste ŝanĝu …") is not read as a kind.
  to = std::min(to, words_after(t, offset + length, kKindReachAfter));
  return names_kind_words_in(text, from, to);
}

bool kind_named_right_before(const CodeText& text, std::size_t offset) {
  const std::string_view t = text.folded.text;
  std::size_t at = skip_gap_back(t, offset);
  // A number word cut short ends in a full stop ("Invoice no. 20271184",
  // "Rechnung Nr. 70412253").
  if (at > 0 && t[at - 1] == '.') {
    const std::size_t word = word_start_before(t, at - 1);
    if (word < at - 1 && listed(words().number_words, t.substr(word, at - 1 - word))) return true;
  }
  for (std::size_t links = 0;; ++links) {
    const std::size_t start = word_start_before(t, at);
    if (start == at) return false;
    const std::string_view word = t.substr(start, at - start);
    if (listed(words().kind_words, word) || listed(words().number_words, word) ||
        listed(words().reference_labels, word)) {
      return true;
    }
    // A word that names a kind only beside the word for a code, right after
    // it ("código bonus: ETE20", "code bonus : ETE20").
    if (listed(words().compound_kinds, word) && code_word_ending_at(t, skip_gap_back(t, start))) return true;
    // In a script without spaces, a kind that ends what stands before it
    // ("お客様番号", "订单号"), as beside the word for a code.
    if (is_joined_word(word) && kind_before(t, at, true)) return true;
    // A compound that a kind of four letters or more begins, right before
    // the number ("Kundennummer", "kundnummer", "Postleitzahl").
    for (const std::string_view kind : words().kind_words) {
      if (!is_joined_word(kind) && text::scalar_count(kind) >= 4 && word.starts_with(kind)) return true;
    }
    // The word for a code with a kind before it, as a word ("discount
    // code") or as the first part of its compound ("barcode",
    // "Gutscheincode").
    for (const std::string_view code_word : words().code_words) {
      if (is_joined_word(code_word) || !word.ends_with(code_word)) continue;
      const std::size_t word_start = at - code_word.size();
      if (word_start > start) {
        const std::string_view head = t.substr(start, word_start - start);
        if (ends_with_kind(head) || listed(words().kind_words, head)) return true;
        continue;
      }
      return kind_before(t, start, false);
    }
    if (links == kLinkWords) return false;
    // A link word between ("code is", "lautet").
    if (!listed(words().code_links, word)) return false;
    at = skip_gap_back(t, start);
  }
}

bool kind_beside_word(std::string_view folded, std::size_t start, std::size_t end) {
  return !names_no_kind(folded, start, end);
}

bool names_codes_of_a_kind(const CodeText& text) {
  const std::string_view t = text.folded.text;
  // Words of scripts without spaces are left out: "码" stands in too many
  // words ("号码") to tell. Only a kind before the word counts: the kind
  // after it names a thing of its own too often ("κωδικός πρόσβασης", a
  // password; "codice qui sotto").
  for (const std::string_view word : words().code_words) {
    if (is_joined_word(word)) continue;
    for (std::size_t at = t.find(word); at != std::string_view::npos; at = t.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (word_end_after(t, end) != end) continue;
      const std::size_t start = word_start_before(t, at);
      if (start != at) {
        // A compound: its first part a kind ("Buchungscode", "rabattkod").
        const std::string_view head = t.substr(start, at - start);
        if (listed(words().word_prefixes, head)) continue;
        if (ends_with_kind(head) || listed(words().kind_words, head)) return true;
        continue;
      }
      if (kind_before(t, start, false)) return true;
    }
  }
  return false;
}

namespace {

// The last line feed of `t` in [from, to), or npos.
std::size_t last_feed(std::string_view t, std::size_t from, std::size_t to) {
  const std::size_t found = t.substr(from, to - from).rfind('\n');
  return found == std::string_view::npos ? found : from + found;
}

// The first line feed of `t` in [from, to), or `to`.
std::size_t first_feed(std::string_view t, std::size_t from, std::size_t to) {
  const std::size_t found = t.substr(from, to - from).find('\n');
  return found == std::string_view::npos ? to : from + found;
}

// The start of the paragraph of `t` that holds `at`: past the last blank
// line above it, looked for back to `floor` only.
std::size_t paragraph_start(std::string_view t, std::size_t at, std::size_t floor) {
  const std::size_t feed = last_feed(t, floor, at);
  std::size_t line = feed == std::string_view::npos ? floor : feed + 1;
  while (line > floor) {
    const std::size_t above = last_feed(t, floor, line - 1);
    const std::size_t above_start = above == std::string_view::npos ? floor : above + 1;
    if (is_blank(t.substr(above_start, line - 1 - above_start))) return line;
    line = above_start;
  }
  return floor;
}

// The end of the paragraph of `t` that holds `at`: the end of its last
// line, looked for up to `ceiling` only.
std::size_t paragraph_end(std::string_view t, std::size_t at, std::size_t ceiling) {
  std::size_t line_end = first_feed(t, at, ceiling);
  while (line_end < ceiling) {
    const std::size_t next_end = first_feed(t, line_end + 1, ceiling);
    if (is_blank(t.substr(line_end + 1, next_end - line_end - 1))) return line_end;
    line_end = next_end;
  }
  return ceiling;
}

// Past the blank lines from `at` on (forward, as far as `limit`) or before
// it (back, as far as `limit`).
std::size_t past_blank_lines(std::string_view t, std::size_t at, bool forward, std::size_t limit) {
  const auto blank = [](char c) { return c == '\n' || is_blank_char(c); };
  if (forward) {
    while (at < limit && blank(t[at])) ++at;
  } else {
    while (at > limit && blank(t[at - 1])) --at;
  }
  return at;
}

// Whether the word for a code that ends at `end` labels a number of its own:
// a code-like token right after it, past delimiters and link words.
bool labels_own_number(const CodeText& text, std::size_t end) {
  const std::string_view t = text.folded.text;
  std::size_t at = skip_gap_forward(t, end);
  for (std::size_t links = 0; links <= kLinkWords && at < t.size(); ++links) {
    const auto tokens = text.tokens_in(at, t.size());
    if (!tokens.empty() && tokens.front().offset == at) return tokens.front().code_like;
    const std::size_t word_end = word_end_after(t, at);
    if (word_end == at || !listed(words().code_links, t.substr(at, word_end - at))) return false;
    at = skip_gap_forward(t, word_end);
  }
  return false;
}

// Whether [from, to) of the folded text holds the word for a code with a
// kind before it, as a word or as the first part of its compound, that
// labels no number of its own.
bool names_kind_in(const CodeText& text, std::size_t from, std::size_t to) {
  const std::string_view t = text.folded.text;
  const std::string_view until = t.substr(0, to);
  for (const std::string_view word : words().code_words) {
    if (is_joined_word(word)) continue;
    for (std::size_t at = until.find(word, from); at != std::string_view::npos; at = until.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (word_end_after(t, end) != end) continue;
      const std::size_t start = word_start_before(t, at);
      bool kind = false;
      if (start != at) {
        const std::string_view head = t.substr(start, at - start);
        kind = !listed(words().word_prefixes, head) && (ends_with_kind(head) || listed(words().kind_words, head));
      } else {
        kind = kind_before(t, start, false);
      }
      if (kind && !labels_own_number(text, end)) return true;
    }
  }
  return false;
}

}  // namespace

bool names_unnumbered_codes_of_a_kind(const CodeText& text) {
  return names_kind_in(text, 0, text.folded.text.size());
}

bool kind_named_beside(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  // As far as kBesideReach bytes either side: a paragraph further off, or a
  // long one's far end, is another matter (and a large mail is read in time
  // linear in its size).
  constexpr std::size_t kBesideReach = 600;
  const std::size_t floor = offset > kBesideReach ? offset - kBesideReach : 0;
  const std::size_t ceiling = std::min(t.size(), offset + length + kBesideReach);
  const std::size_t before = past_blank_lines(t, paragraph_start(t, offset, floor), false, floor);
  const std::size_t after = past_blank_lines(t, paragraph_end(t, offset + length, ceiling), true, ceiling);
  const std::size_t from = before <= floor ? floor : paragraph_start(t, before - 1, floor);
  const std::size_t to = after >= ceiling ? ceiling : paragraph_end(t, after, ceiling);
  return names_kind_in(text, from, to) || discount_beside(text, offset, length);
}

namespace {

// Whether the words of the sentence before `offset` of the folded text say
// the kind of the code that follows them: a code keyword ("Your
// verification code: K7Q2ZM"), or the word for a code compounded with a
// first part that names no other kind ("Via kontrolkodo estas A2A2A2",
// "Ihr Sicherheitscode"). The bare word for a code ("Code: ETE20") says
// nothing of it.
bool label_tells_kind(const CodeText& text, std::size_t offset) {
  const std::string_view t = text.folded.text;
  const std::size_t from = sentence_start(t, offset);
  if (in_any(text.any_code_keyword_starts, from, offset)) return true;
  for (std::size_t at = from; at < offset;) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (!is_word_char(scalar.value)) {
      at += scalar.length;
      continue;
    }
    const std::size_t end = std::min(word_end_after(t, at), offset);
    const std::string_view run = t.substr(at, end - at);
    for (const std::string_view word : words().code_words) {
      if (is_joined_word(word) || run.size() <= word.size() || !run.ends_with(word)) continue;
      if (is_code_compound(run.substr(0, run.size() - word.size()), word)) return true;
    }
    at = end;
  }
  return false;
}

}  // namespace

bool discount_beside(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view t = text.folded.text;
  const std::string_view token = t.substr(offset, length);
  if (!std::any_of(token.begin(), token.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  // As kind_named_beside reads the paragraphs.
  constexpr std::size_t kBesideReach = 600;
  const std::size_t floor = offset > kBesideReach ? offset - kBesideReach : 0;
  const std::size_t ceiling = std::min(t.size(), offset + length + kBesideReach);
  const std::size_t own_from = paragraph_start(t, offset, floor);
  const std::size_t own_to = paragraph_end(t, offset + length, ceiling);
  if (tells_price(t.substr(own_from, own_to - own_from))) return true;
  // A share a paragraph away is the code's only where its own label says
  // nothing of its kind.
  if (label_tells_kind(text, offset)) return false;
  const std::size_t before = past_blank_lines(t, own_from, false, floor);
  const std::size_t after = past_blank_lines(t, own_to, true, ceiling);
  const std::size_t from = before <= floor ? floor : paragraph_start(t, before - 1, floor);
  const std::size_t to = after >= ceiling ? ceiling : paragraph_end(t, after, ceiling);
  return tells_share(t.substr(from, to - from));
}

bool asked_for_in_sentence(const CodeText& text, std::size_t offset, std::size_t length) {
  static const text::PatternSet requests(words().request_phrases);
  const std::string_view t = text.folded.text;
  // The sentence as far as kAskReach bytes either side of the token.
  constexpr std::size_t kAskReach = 240;
  std::size_t from = offset;
  while (from > 0 && offset - from < kAskReach && !ends_sentence(text::decode_before(t, from).value)) {
    from = text::decode_before(t, from).offset;
  }
  std::size_t to = offset + length;
  while (to < t.size() && to - offset < kAskReach && !ends_sentence(text::decode_at(t, to).value)) {
    to += text::decode_at(t, to).length;
  }
  if (!requests.contains_any(t.substr(from, to - from))) return false;
  // No kind named anywhere in the sentence ("… to complete your order
  // pickup").
  return !sentence_names_kind(text, offset, length) && !names_kind_words_in(text, offset + length, to);
}

bool kind_named_near(const CodeText& text, std::size_t offset, std::size_t length) {
  if (kind_named_right_before(text, offset)) return true;
  const std::string_view t = text.folded.text;
  std::size_t to = offset + length;
  while (to < t.size() && !ends_sentence(text::decode_at(t, to).value)) to += text::decode_at(t, to).length;
  to = std::min(to, words_after(t, offset + length, kKindReachAfter));
  for (std::size_t at = offset + length; at < to;) {
    const text::Scalar scalar = text::decode_at(t, at);
    if (!is_word_char(scalar.value)) {
      at += scalar.length;
      continue;
    }
    const std::size_t end = word_end_after(t, at);
    const std::string_view word = t.substr(at, end - at);
    if (listed(words().kind_words, word)) return true;
    for (const std::string_view kind : words().kind_words) {
      if (!is_joined_word(kind) && begins_compound(kind) && word.starts_with(kind)) return true;
    }
    at = end;
  }
  return false;
}

namespace {

// A share's sign, or with `prices` a currency's, right after a digit or
// right before one.
bool tells_sign(std::string_view folded, bool prices) {
  bool digit_before = false;
  for (std::size_t at = 0; at < folded.size();) {
    const text::Scalar scalar = text::decode_at(folded, at);
    const bool sign = scalar.value == U'%' || scalar.value == U'％' ||
                      (prices && text::is_currency_symbol(scalar.value));
    if (sign && (digit_before || (at + scalar.length < folded.size() && is_ascii_digit(folded[at + scalar.length])))) {
      return true;
    }
    if (!text::is_white_space(scalar.value)) digit_before = scalar.value >= U'0' && scalar.value <= U'9';
    at += scalar.length;
  }
  return false;
}

}  // namespace

bool tells_price(std::string_view folded) { return tells_sign(folded, true); }

bool tells_share(std::string_view folded) { return tells_sign(folded, false); }

bool tells_amount(std::string_view folded) {
  if (tells_price(folded)) return true;
  for (const std::string_view word : words().currency_words) {
    const bool joined = is_joined_word(word);
    for (std::size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (!joined && end < folded.size() && text::is_alphanumeric(text::decode_at(folded, end).value)) continue;
      // The amount right before it, white space between.
      std::size_t before = at;
      while (before > 0 && text::is_white_space(text::decode_before(folded, before).value)) {
        before = text::decode_before(folded, before).offset;
      }
      if (before > 0 && is_ascii_digit(folded[before - 1])) return true;
    }
  }
  return false;
}

bool tells_payment_event(std::string_view folded) {
  for (const std::string_view word : words().payment_events) {
    const bool joined = is_joined_word(word);
    for (std::size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (!joined && at > 0 && text::is_alphanumeric(text::decode_before(folded, at).value)) continue;
      if (!joined && end < folded.size() && text::is_alphanumeric(text::decode_at(folded, end).value)) continue;
      return true;
    }
  }
  return false;
}

bool sentence_tells_price(const CodeText& text, std::size_t offset, std::size_t length) {
  const std::string_view token = std::string_view(text.folded.text).substr(offset, length);
  const bool letters = std::any_of(token.begin(), token.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return sentence_speaks_of_price(text.folded.text, offset, letters);
}

bool ends_with_code_word(std::string_view lowered) {
  const std::size_t end = text::trim_end(lowered).size();
  return code_word_ending_at(lowered, end).has_value();
}

bool begins_with_code_word(std::string_view lowered) {
  const std::size_t start = lowered.size() - text::trim_start(lowered).size();
  return code_word_starting_at(lowered, start).has_value();
}

}  // namespace tovu::domain::mail_policy
