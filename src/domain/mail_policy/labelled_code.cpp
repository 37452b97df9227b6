#include "domain/mail_policy/labelled_code.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::size_t kWindowCharacters = 90;
// A window of 90 characters holds at most this many bytes.
constexpr std::size_t kWindowBytes = kWindowCharacters * 4;

// Delimiters trimmed around a keyword that follows a token.
bool is_delimiter(char32_t c) {
  if (text::is_white_space(c)) return true;
  switch (c) {
    case U'，': case U',': case U'：': case U':': case U'(': case U')': case U'（': case U'）':
    case U'[': case U']': case U'【': case U'】': case U'-': case U'=': case U'–':
      return true;
    default:
      return false;
  }
}

// What may separate a code keyword from the token that follows it.
bool is_adjacent_separator(char32_t c) {
  if (text::is_white_space(c)) return true;
  switch (c) {
    case U'：': case U':': case U'=': case U'\'': case U'，': case U',': case U'"':
      return true;
    default:
      return false;
  }
}

bool is_list_comma(char32_t c) { return c == U'，' || c == U',' || c == U'、'; }

bool is_one_of(std::string_view text, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool is_empty_or_link_phrase(std::string_view between) {
  const std::string_view trimmed = text::trim_if(between, is_delimiter);
  return trimmed.empty() || is_one_of(trimmed, words().link_phrases);
}

struct Found {
  std::size_t index = 0;  // in the keyword list
  std::size_t start = 0;
};

// Of the keywords wholly inside [from, to), the occurrence that starts last;
// on a tie the keyword later in the list. `found` lists the keywords that
// occur at all, ascending.
std::optional<Found> last_keyword_in(const std::vector<std::vector<std::size_t>>& starts,
                                     std::span<const std::string_view> keywords,
                                     const std::vector<std::size_t>& found, std::size_t from, std::size_t to) {
  std::optional<Found> best;
  for (const std::size_t k : found) {
    const std::size_t length = keywords[k].size();
    if (to < from + length) continue;
    const auto& list = starts[k];
    auto it = std::upper_bound(list.begin(), list.end(), to - length);
    if (it == list.begin()) continue;
    const std::size_t start = *--it;
    if (start < from) continue;
    if (!best || start >= best->start) best = Found{k, start};
  }
  return best;
}

// The first occurrence of keyword `k` wholly inside [from, to).
std::optional<std::size_t> first_occurrence_in(const std::vector<std::size_t>& list, std::size_t length,
                                               std::size_t from, std::size_t to) {
  auto it = std::lower_bound(list.begin(), list.end(), from);
  if (it == list.end() || *it + length > to) return std::nullopt;
  return *it;
}

// Where the window of 90 characters before byte `at` begins, and where the
// one after `at` ends (ASCII is stepped over without decoding).
std::size_t window_start(std::string_view text, std::size_t at) {
  for (std::size_t seen = 0; seen < kWindowCharacters && at > 0; ++seen) {
    at = static_cast<unsigned char>(text[at - 1]) < 0x80 ? at - 1 : text::decode_before(text, at).offset;
  }
  return at;
}

std::size_t window_end(std::string_view text, std::size_t at) {
  for (std::size_t seen = 0; seen < kWindowCharacters && at < text.size(); ++seen) {
    at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : text::decode_at(text, at).length;
  }
  return at;
}

bool any_in(const std::vector<std::size_t>& sorted, std::size_t from, std::size_t to) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), from);
  return it != sorted.end() && *it < to;
}

// The end of the last code-like token wholly inside [from, to).
std::optional<std::size_t> last_code_like_end(const CodeText& text, std::size_t from, std::size_t to) {
  const std::span<const CodeToken> tokens = text.tokens_in(from, to);
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (it->code_like) return it->offset + it->length;
  }
  return std::nullopt;
}

// The end of the last code-like token in [from, to) whose kind no word
// right before it names (code_words.h kind_named_right_before).
std::optional<std::size_t> last_unnamed_code_like_end(const CodeText& text, std::size_t from, std::size_t to) {
  const std::span<const CodeToken> tokens = text.tokens_in(from, to);
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (it->code_like && !kind_named_right_before(text, it->offset)) return it->offset + it->length;
  }
  return std::nullopt;
}

// How many words stand in [from, to) of `text`.
std::size_t word_count_between(std::string_view text, std::size_t from, std::size_t to) {
  return text::split_white_space(text.substr(from, to - from)).size();
}

// Offset of the first character at or after `at` that `skip` does not hold for.
template <class Predicate>
std::size_t skip_forward(std::string_view text, std::size_t at, Predicate skip) {
  while (at < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {  // most text is ASCII: no decoding
      if (!skip(static_cast<char32_t>(byte))) break;
      ++at;
      continue;
    }
    const text::Scalar scalar = text::decode_at(text, at);
    if (!skip(scalar.value)) break;
    at += scalar.length;
  }
  return at;
}

// Offset just after the last character before `at` that `skip` does not hold for.
template <class Predicate>
std::size_t skip_backward(std::string_view text, std::size_t at, Predicate skip) {
  while (at > 0) {
    const unsigned char byte = static_cast<unsigned char>(text[at - 1]);
    if (byte < 0x80) {
      if (!skip(static_cast<char32_t>(byte))) break;
      --at;
      continue;
    }
    const text::Scalar scalar = text::decode_before(text, at);
    if (!skip(scalar.value)) break;
    at = scalar.offset;
  }
  return at;
}

// Places where something that stands before or after a token ends or
// starts, given as ranges of offsets.
struct Range {
  std::size_t low = 0, high = 0;
};
struct Ranges {
  std::vector<Range> range;
  void add(std::size_t low, std::size_t high) { range.push_back({low, high}); }
  bool contain(std::size_t at) const {
    return std::any_of(range.begin(), range.end(), [at](Range r) { return at >= r.low && at <= r.high; });
  }
};

// A keyword that ends at e before the token at p is adjacent when, trimmed
// of separators, lowered[e, p) is empty, "为", "是" or "is": that is, when e
// falls in one of these ranges (each range's low end is where a word must
// end). Working them out once per token keeps the test independent of how
// far away the keyword is.
Ranges adjacent_before(std::string_view lowered, std::size_t p) {
  Ranges before;
  const std::size_t q0 = skip_backward(lowered, p, is_adjacent_separator);
  before.add(q0, p);
  for (const std::string_view word : {std::string_view("为"), std::string_view("是"), std::string_view("is")}) {
    if (q0 < word.size() || lowered[q0 - 1] != word.back()) continue;
    if (lowered.substr(q0 - word.size(), word.size()) != word) continue;
    const std::size_t word_start = q0 - word.size();
    before.add(skip_backward(lowered, word_start, is_adjacent_separator), word_start);
  }
  return before;
}

// Whether a code keyword ends in one of `ranges`.
bool code_keyword_ends_in(const CodeText& text, const Ranges& ranges) {
  return std::any_of(ranges.range.begin(), ranges.range.end(), [&](Range r) {
    auto it = std::lower_bound(text.any_code_keyword_ends.begin(), text.any_code_keyword_ends.end(), r.low);
    return it != text.any_code_keyword_ends.end() && *it <= r.high;
  });
}

// Whether `between`, what stands between a token and an order keyword
// after it, sets that keyword beside the token as its name: a dash or a
// comma and a few words ("12345678 – das ist Ihre Bestellnummer", "12345678,
// your order number").
bool names_it_aside(std::string_view between) {
  const std::string_view trimmed = text::trim(between);
  const bool aside = trimmed.starts_with("–") || trimmed.starts_with("—") || trimmed.starts_with("-") ||
                     trimmed.starts_with(",") || trimmed.starts_with("，");
  if (!aside || trimmed.find_first_of(".!?") != std::string_view::npos) return false;
  return text::split_white_space(trimmed).size() <= 5;
}

// An order keyword right after a token that ends at `end`, with at most
// delimiters or a link phrase between: "123456 is your order number",
// "123456，订单号", or set aside after it (names_it_aside). A label on a
// later line, or one with a number of its own after it, names that number
// ("Your code:\n\n482913\n\nInvoice number: 20270000").
bool order_keyword_right_after(const CodeText& text, std::size_t end, std::size_t after_end) {
  const std::string_view lowered = text.folded.text;
  for (const std::size_t k : text.order_keywords_found) {
    const auto at =
        first_occurrence_in(text.order_keyword_starts[k], words().order_keywords[k].size(), end, after_end);
    if (!at) continue;
    const std::string_view between = lowered.substr(end, *at - end);
    // An order label that opens a line below names the number after it
    // ("Code: 4SLV" over "订单号: 90417725").
    if (between.find('\n') != std::string_view::npos) continue;
    const std::size_t label_end = *at + words().order_keywords[k].size();
    if (last_code_like_end(text, label_end, std::min(lowered.find('\n', label_end), lowered.size()))) continue;
    if (is_empty_or_link_phrase(between) || names_it_aside(between)) return true;
  }
  return false;
}

// An order keyword in the before-window of [p, end) nearer than any code
// keyword with no code-like token after it, or one right after the token.
bool names_order_number(const CodeText& text, std::size_t p, std::size_t end, std::size_t after_end,
                        const std::optional<Found>& code_before, const std::optional<Found>& order_before) {
  if (order_before && (!code_before || code_before->start < order_before->start)) {
    const std::size_t from = order_before->start + words().order_keywords[order_before->index].size();
    if (!last_code_like_end(text, from, p)) return true;
  }
  return order_keyword_right_after(text, end, after_end);
}

}  // namespace

bool is_labelled_code(const CodeText& text, std::size_t p, std::size_t n) {
  const std::size_t end = p + n;
  // Without a code keyword within reach of either window nothing can label
  // the token; most tokens of a long mail end here.
  if (!any_in(text.any_code_keyword_starts, p > kWindowBytes ? p - kWindowBytes : 0, end + kWindowBytes)) {
    return false;
  }
  // A token inside a label is a piece of it ("RULAMA" of "DOĞRULAMA KODU").
  if (text.within_code_keyword(p, end)) return false;
  const std::string_view lowered = text.folded.text;
  const std::size_t before_start = window_start(lowered, p);
  const std::size_t after_end = window_end(lowered, end);

  const std::optional<Found> code_before =
      last_keyword_in(text.code_keyword_starts, words().code_keywords, text.code_keywords_found, before_start, p);
  const std::optional<Found> order_before =
      last_keyword_in(text.order_keyword_starts, words().order_keywords, text.order_keywords_found, before_start, p);
  if (names_order_number(text, p, end, after_end, code_before, order_before)) return false;
  if (code_before) {
    const std::size_t from = code_before->start + words().code_keywords[code_before->index].size();
    // A number with a label of its own between the keyword and the token
    // is that label's ("Verification code for customer no. 88120453:
    // 551234"), and so is the token where such a label stands right before
    // it, words after the keyword.
    if (kind_named_right_before(text, p) && word_count_between(lowered, from, p) >= 3) return false;
    const std::optional<std::size_t> last = last_unnamed_code_like_end(text, from, p);
    if (!last) return true;
    // A list of codes after one keyword: "验证码 123456 或 654321".
    const std::string_view between = text::trim_if(text::trim(lowered.substr(*last, p - *last)), is_list_comma);
    if (is_one_of(between, kConnectors)) return true;
  }
  // "123456 是您的验证码", "123456 is your verification code".
  for (const std::size_t k : text.code_keywords_found) {
    const auto at = first_occurrence_in(text.code_keyword_starts[k], words().code_keywords[k].size(), end, after_end);
    if (at && is_empty_or_link_phrase(lowered.substr(end, *at - end))) return true;
  }
  return false;
}

bool is_order_number(const CodeText& text, std::size_t p, std::size_t n) {
  const std::size_t end = p + n;
  if (!any_in(text.any_order_keyword_starts, p > kWindowBytes ? p - kWindowBytes : 0, end + kWindowBytes)) {
    return false;
  }
  const std::string_view lowered = text.folded.text;
  const std::size_t before_start = window_start(lowered, p);
  const AllWords& all = words();
  return names_order_number(
      text, p, end, window_end(lowered, end),
      last_keyword_in(text.code_keyword_starts, all.code_keywords, text.code_keywords_found, before_start, p),
      last_keyword_in(text.order_keyword_starts, all.order_keywords, text.order_keywords_found, before_start, p));
}

namespace {

// The prepared windows around the token at [p, p + n) of `text` (offsets as
// written), and the token's offsets in them.
struct Windowed {
  CodeText prepared;
  std::size_t offset = 0, length = 0;
};

Windowed windowed(std::string_view text, std::size_t p, std::size_t n) {
  // Only the two windows matter, so only they are prepared.
  const std::size_t from = window_start(text, p);
  const std::size_t to = window_end(text, p + n);
  Windowed out{prepare_code_text(text.substr(from, to - from))};
  out.offset = out.prepared.folded.folded_offset(p - from);
  out.length = out.prepared.folded.folded_offset(p - from + n) - out.offset;
  return out;
}

}  // namespace

bool is_labelled_code(std::string_view text, std::size_t p, std::size_t n) {
  if (p > text.size() || n > text.size() - p) return false;
  const Windowed around = windowed(text, p, n);
  return is_labelled_code(around.prepared, around.offset, around.length);
}

bool is_keyword_adjacent(const CodeText& text, std::size_t p, std::size_t n) {
  if (text.any_code_keyword_starts.empty()) return false;
  const std::string_view lowered = text.folded.text;
  const std::size_t end = p + n;

  const Ranges before = adjacent_before(lowered, p);
  // A keyword that starts at s after the token is adjacent when, trimmed of
  // delimiters, lowered[end, s) is empty or a link phrase.
  const std::size_t first_word = skip_forward(lowered, end, is_delimiter);
  Ranges after;
  after.add(end, first_word);
  // Only a few first bytes begin a link phrase; any other needs no
  // comparisons.
  static const std::array<bool, 256> link_leads = [] {
    std::array<bool, 256> leads{};
    for (const std::string_view phrase : words().link_phrases) leads[static_cast<unsigned char>(phrase.front())] = true;
    return leads;
  }();
  const bool may_link =
      first_word < lowered.size() && link_leads[static_cast<unsigned char>(lowered[first_word])];
  for (const std::string_view phrase : words().link_phrases) {
    if (may_link && lowered.substr(first_word).starts_with(phrase)) {
      const std::size_t phrase_end = first_word + phrase.size();
      after.add(phrase_end, skip_forward(lowered, phrase_end, is_delimiter));
    }
  }

  // Most tokens have no keyword ending just before them or starting just
  // after them; only the others need each keyword's nearest occurrence.
  std::size_t lowest = p;
  for (const Range range : before.range) lowest = std::min(lowest, range.low);
  std::size_t highest = end;
  for (const Range range : after.range) highest = std::max(highest, range.high);
  if (!any_in(text.any_code_keyword_ends, lowest, p + 1) && !any_in(text.any_code_keyword_starts, end, highest + 1)) {
    return false;
  }

  for (const std::size_t k : text.code_keywords_found) {
    const auto& starts = text.code_keyword_starts[k];
    const std::size_t length = words().code_keywords[k].size();
    if (p >= length) {
      auto it = std::upper_bound(starts.begin(), starts.end(), p - length);
      if (it != starts.begin() && before.contain(*std::prev(it) + length)) return true;
    }
    auto it = std::lower_bound(starts.begin(), starts.end(), end);
    if (it != starts.end() && after.contain(*it)) return true;
  }
  return false;
}

bool may_hold_code_word(std::string_view folded) {
  static const text::PatternSet code_words(words().code_words);
  return code_words.contains_any(folded);
}

bool labelled_right_before(const CodeText& text, std::size_t p) {
  const std::string_view lowered = text.folded.text;
  const Ranges before = adjacent_before(lowered, p);
  return code_keyword_ends_in(text, before) || named_right_before(text, p);
}

bool keyword_adjacent_before(const CodeText& text, std::size_t p) {
  return code_keyword_ends_in(text, adjacent_before(text.folded.text, p));
}

bool is_keyword_adjacent(std::string_view text, std::size_t p, std::size_t n) {
  if (p > text.size() || n > text.size() - p) return false;
  const CodeText prepared = prepare_code_text(text);
  const std::size_t offset = prepared.folded.folded_offset(p);
  return is_keyword_adjacent(prepared, offset, prepared.folded.folded_offset(p + n) - offset);
}

}  // namespace tovu::domain::mail_policy
