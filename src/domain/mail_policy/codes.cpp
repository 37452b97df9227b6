#include "domain/mail_policy/codes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/folded.h"
#include "base/text/search.h"
#include "base/text/utf8.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/labelled_code.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/withheld.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::size_t kMaxEvidenceCharacters = 400;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool has_digit(std::string_view value) { return std::any_of(value.begin(), value.end(), is_digit); }

// A code-like token of capitals only: in a text written in capitals, a word.
bool is_capital_word(const CodeToken& token) { return token.code_like && !has_digit(token.value); }

// The letters and digits `code` spells, read as ASCII, with single group
// separators between two digits left out ("551 224", "５５１-２２４" ->
// "551224"); none when anything else stands in it.
std::optional<std::string> spelled(std::string_view code) {
  std::string value;
  bool parted = false;  // a separator follows the last character
  for (std::size_t at = 0; at < code.size();) {
    if (const std::size_t invisible = invisible_at(code, at); invisible > 0 && !value.empty()) {
      at += invisible;
      continue;
    }
    const AlnumAt read = ascii_alnum_at(code, at);
    if (read.ascii != '\0') {
      if (parted && !is_digit(read.ascii)) return std::nullopt;
      value.push_back(read.ascii);
      parted = false;
    } else {
      const text::Scalar scalar = text::decode_at(code, at);
      if (parted || value.empty() || !is_digit(value.back()) || !scalar.valid ||
          group_separator(scalar.value) == GroupSeparator::kNone) {
        return std::nullopt;
      }
      parted = true;
    }
    at += read.length;
  }
  if (parted || value.empty()) return std::nullopt;
  return value;
}

// The stretches of a text (as written) in which a code keyword written in
// capitals stands among no lower-case letter: the text around such a label
// is written in capitals, and its words are words, not codes.
class CapitalLabels {
 public:
  explicit CapitalLabels(const CodeText& text) {
    std::vector<std::pair<std::size_t, std::size_t>> labels;  // folded (start, end)
    for (const std::size_t k : text.code_keywords_found) {
      for (const std::size_t start : text.code_keyword_starts[k]) {
        labels.emplace_back(start, start + words().code_keywords[k].size());
      }
    }
    std::sort(labels.begin(), labels.end());
    const std::string_view written = text.text;
    for (const auto& [folded_start, folded_end] : labels) {
      const std::size_t start = text.folded.source_offset(folded_start);
      const std::size_t end = text.folded.source_offset(folded_end);
      if (!stretches_.empty() && start < stretches_.back().second) continue;  // in the last stretch
      if (!in_capitals(written.substr(start, end - start))) continue;
      const auto not_lower = [](char32_t c) { return !text::is_lower_case(c); };
      const std::size_t from = text::trim_end_if(written.substr(0, start), not_lower).size();
      const std::size_t to = written.size() - text::trim_start_if(written.substr(end), not_lower).size();
      stretches_.emplace_back(from, to);
    }
  }

  bool hold(const CodeToken& token) const {
    const std::size_t end = token.source_offset + token.source_length;
    return std::any_of(stretches_.begin(), stretches_.end(), [&](const auto& stretch) {
      return token.source_offset >= stretch.first && end <= stretch.second;
    });
  }

 private:
  // Some capital and no lower-case letter.
  static bool in_capitals(std::string_view label) {
    bool capital = false;
    for (const text::Scalar scalar : text::scalars(label)) {
      if (text::is_lower_case(scalar.value)) return false;
      capital = capital || text::is_upper_case(scalar.value);
    }
    return capital;
  }

  std::vector<std::pair<std::size_t, std::size_t>> stretches_;  // (start, end) as written, ascending
};

}  // namespace

bool holds_token(const CodeText& text, std::string_view code, bool beside_digits) {
  // A number whose kind the mail names where it writes it, anywhere, is of
  // that kind ("Bandung 40115" and "kode pos 40115").
  const bool named_kind = std::any_of(text.tokens.begin(), text.tokens.end(), [&](const CodeToken& token) {
    return token.value == code && (is_order_number(text, token.offset, token.length) ||
                                   kind_named_near(text, token.offset, token.length) ||
                                   sentence_tells_price(text, token.offset, token.length));
  });
  if (named_kind) return false;
  std::optional<CapitalLabels> capitals;
  return std::any_of(text.tokens.begin(), text.tokens.end(), [&](const CodeToken& token) {
    if (!token.code_like || token.value != code) return false;
    if (!beside_digits || !is_capital_word(token)) return true;
    if (!capitals) capitals.emplace(text);
    return !capitals->hold(token);
  });
}

namespace {

// A word never taken for a code ("your" of "Your verification code").
bool is_stop_word(std::string_view word) {
  const std::string lowered = text::ascii_lower(word);
  return std::find(kCodeStopWords.begin(), kCodeStopWords.end(), lowered) != kCodeStopWords.end();
}

}  // namespace

std::optional<std::string> code_value(std::string_view code) {
  std::optional<std::string> value = spelled(code);
  if (!value || value->size() < 4 || value->size() > 10) return std::nullopt;
  // Only digits are written in groups.
  bool grouped = false;
  for (const text::Scalar scalar : text::scalars(code)) grouped = grouped || ascii_alnum_at(code, scalar.offset).ascii == '\0';
  if (grouped && !std::all_of(value->begin(), value->end(), is_digit)) return std::nullopt;
  if (is_stop_word(*value)) return std::nullopt;
  return value;
}

namespace {

// The words of the sender's display name that may be a brand, folded: a
// word that holds a digit is none ("482913" of "482913 Velmora", "X7Q2ZK"
// of "X7Q2ZK Velmora"), so that a code set in the name is still the
// mail's code.
std::vector<std::string> brand_words(std::string_view sender) {
  std::vector<std::string> words;
  const text::FoldedText name = text::fold_text(sender);
  for (const std::string_view word : text::split_white_space(name.text)) {
    if (!std::any_of(word.begin(), word.end(), is_digit)) words.emplace_back(word);
  }
  return words;
}

}  // namespace

std::string without_sender_name(std::string content, std::string_view sender) {
  const std::vector<std::string> words = brand_words(sender);
  if (words.empty()) return content;
  for (const CodeToken& token : code_tokens(content)) {
    if (!token.code_like) continue;
    const std::string folded = text::fold_text(token.value).text;
    if (std::find(words.begin(), words.end(), folded) == words.end()) continue;
    std::fill_n(content.begin() + static_cast<std::ptrdiff_t>(token.source_offset), token.source_length, ' ');
  }
  return content;
}

bool potential_code(const MailMessage& message) {
  return code_keyword(mail_text(message)).has_value() || !mail_codes(message).empty();
}

namespace {

bool is_blank_between(std::string_view text, std::size_t from, std::size_t to) {
  for (const text::Scalar scalar : text::scalars(text.substr(from, to - from))) {
    if (text::is_alphanumeric(scalar.value)) return false;
  }
  return true;
}

// Whether the token that `at` of the folded text begins is a number of a
// duration ("10 minutes", "10 Minuten"): the number of how long a code
// stays valid, not a second number of the mail.
bool counts_a_duration(std::string_view folded, std::size_t end) {
  std::size_t at = end;
  while (at < folded.size() && (folded[at] == ' ' || folded[at] == '-')) ++at;
  const std::string_view rest = folded.substr(at);
  for (const DurationUnit& unit : words().duration_units) {
    if (rest.starts_with(unit.name)) return true;
  }
  return false;
}

// Whether a label of the text calls the token a code from where it stands
// (the token at [offset, offset + length) of the folded text, which a code
// keyword or the word for a code labels somewhere before or after it): on
// the token's own line, right before it over a line feed ("Your code:" over
// "482913"), or from another line (the subject "Your verification code"
// over the body) only where the token stands alone on its line or is the
// only number the text writes, or where its line says what it is sent for
// or how long it is valid (a request phrase or a validity marker of
// language_words.h: "Use 482913 to sign in"). A number
// among other words of a line of its own ("Velmora · 31877 · Windows 11")
// is judged by the words beside it, never by a label on another line.
bool labelled_from_where_it_stands(const CodeText& prepared, const CodeToken& token) {
  const std::string_view folded = prepared.folded.text;
  const std::size_t end = token.offset + token.length;
  const std::size_t feed_before = token.offset == 0 ? std::string_view::npos : folded.rfind('\n', token.offset - 1);
  const std::size_t line_from = feed_before == std::string_view::npos ? 0 : feed_before + 1;
  const std::size_t line_to = std::min(folded.find('\n', end), folded.size());
  const auto keyword = std::lower_bound(prepared.any_code_keyword_starts.begin(),
                                        prepared.any_code_keyword_starts.end(), line_from);
  if (keyword != prepared.any_code_keyword_starts.end() && *keyword < line_to) return true;
  // A line that speaks of a code, says what the number is sent for ("Use
  // 482913 to sign in before 09:12") or how long it stays valid ("It
  // expires in 10 minutes: 482913"), gives it as the code.
  static const text::PatternSet requests(words().request_phrases);
  static const text::PatternSet validity(words().validity_markers);
  const std::string_view line = folded.substr(line_from, line_to - line_from);
  if (speaks_of_code(line) || requests.contains_any(line) || validity.contains_any(line)) return true;
  if (keyword_adjacent_before(prepared, token.offset)) return true;
  if (is_blank_between(folded, line_from, token.offset) && is_blank_between(folded, end, line_to)) return true;
  // Any other run of digits is another number ("Windows 11", a date), but
  // that of how long the code stays valid.
  for (std::size_t at = 0; at < folded.size();) {
    if (!is_digit(folded[at])) {
      ++at;
      continue;
    }
    std::size_t run_end = at;
    while (run_end < folded.size() && is_digit(folded[run_end])) ++run_end;
    const bool own = at < end && run_end > token.offset;
    if (!own && !prepared.within_code_keyword(at, run_end) && !counts_a_duration(folded, run_end)) return false;
    at = run_end;
  }
  return true;
}

}  // namespace

std::vector<TextCode> text_codes_of(const CodeText& prepared, bool words) {
  // Nothing can be labelled without a code keyword, "code", "码" or a plain label.
  if (prepared.any_code_keyword_starts.empty() && !may_hold_code_word(prepared.folded.text)) return {};
  struct Found {
    const CodeToken* token;
    bool by_keyword;
  };
  std::vector<Found> found;
  bool with_digit = false;
  bool code_like = false;
  for (const CodeToken& token : prepared.tokens) {
    bool by_keyword = false;
    bool code = false;
    if (token.code_like) {
      by_keyword = is_labelled_code(prepared, token.offset, token.length);
      // The bare word for a code labels a number of the kind the words
      // beside it name ("Code: RB58213" over "Please quote your booking
      // code"), unless its own sentence asks for it as a code.
      code = by_keyword || (named_by_code_word(prepared, token.offset, token.length) &&
                            !is_order_number(prepared, token.offset, token.length) &&
                            (asked_for_in_sentence(prepared, token.offset, token.length) ||
                             !kind_named_beside(prepared, token.offset, token.length)));
      if (code && !labelled_from_where_it_stands(prepared, token)) code = by_keyword = false;
    } else {
      by_keyword = words && !is_stop_word(token.value) && is_keyword_adjacent(prepared, token.offset, token.length) &&
                   is_labelled_code(prepared, token.offset, token.length);
      code = by_keyword;
    }
    if (!code) continue;
    found.push_back({&token, by_keyword});
    with_digit = with_digit || has_digit(token.value);
    code_like = code_like || token.code_like;
  }
  std::optional<CapitalLabels> capitals;
  std::vector<TextCode> codes;
  for (const Found& each : found) {
    const CodeToken& token = *each.token;
    // Beside a code with a digit or in capitals, a word next to the label
    // is a word of the sentence ("Votre", "Anda", "lautet").
    if (code_like && !token.code_like) continue;
    if (with_digit && is_capital_word(token)) {
      if (!capitals) capitals.emplace(prepared);
      if (capitals->hold(token)) continue;
    }
    const auto same = std::find_if(codes.begin(), codes.end(), [&](const TextCode& c) { return c.value == token.value; });
    if (same == codes.end()) {
      codes.push_back({token.value, each.by_keyword});
    } else {
      same->by_keyword = same->by_keyword || each.by_keyword;
    }
  }
  return codes;
}

namespace {

// The tokens of the prepared text that are its codes, each once, in order
// (text_codes_of).
std::vector<std::string> codes_in(const CodeText& prepared, bool words) {
  std::vector<std::string> codes;
  for (TextCode& code : text_codes_of(prepared, words)) codes.push_back(std::move(code.value));
  return codes;
}

// Adds to `named` the codes of the prepared mail (`codes`, its codes_in
// with words) that `spoken` names; with `first`, stops at the first found.
void add_named(const CodeText& mail, const std::vector<std::string>& codes, std::string_view spoken, bool first,
               std::vector<std::string>& named) {
  for (const std::string& code : codes) {
    if (code_spans(spoken, {code}).empty()) continue;
    add_codes(named, {code});
    if (first) return;
  }
  // The spoken text may itself call a token of the mail a code, in a
  // wording the mail's own language has and the keywords do not.
  const bool beside_digits = std::any_of(codes.begin(), codes.end(), has_digit);
  const CodeText said = prepare_code_text(spoken);
  for (const std::string& code : codes_in(said, false)) {
    if (!holds_token(mail, code, beside_digits)) continue;
    add_codes(named, {code});
    if (first) return;
  }
}

}  // namespace

std::vector<std::string> named_codes(const CodeText& mail, std::initializer_list<std::string_view> texts) {
  // The mail is read for its codes once, whatever the number of texts.
  const std::vector<std::string> codes = codes_in(mail, true);
  std::vector<std::string> named;
  for (const std::string_view spoken : texts) add_named(mail, codes, spoken, false, named);
  return named;
}

namespace {

// What the mail says, its framing and its sender's name blanked (mail_codes).
std::string said_in(const MailMessage& message) {
  return without_sender_name(mail_content(message), spoken::sender_name(message.from));
}

}  // namespace

void drop_sender_words(std::vector<std::string>& codes, std::string_view sender) {
  const std::vector<std::string> words = brand_words(sender);
  if (words.empty()) return;
  std::erase_if(codes, [&](const std::string& code) {
    return std::find(words.begin(), words.end(), text::fold_text(code).text) != words.end();
  });
}

std::vector<std::string> named_codes(const MailMessage& message, std::initializer_list<std::string_view> texts) {
  const std::string said = said_in(message);
  std::vector<std::string> named = named_codes(prepare_code_text(said), texts);
  drop_other_kinds(message, withheld_codes(message), named);
  return named;
}

std::vector<std::string> named_codes(const MailMessage& message, std::string_view spoken) {
  return named_codes(message, {spoken});
}

Result<void> reject_spoken_codes(const MailMessage& message, std::string_view spoken) {
  const std::string said = said_in(message);
  const CodeText mail = prepare_code_text(said);
  std::vector<std::string> named;
  add_named(mail, codes_in(mail, true), spoken, false, named);
  drop_other_kinds(message, withheld_codes(message), named);
  if (!named.empty()) return fail(std::string(kSpokenCodeRejection));
  return {};
}

void add_codes(std::vector<std::string>& codes, const std::vector<std::string>& more) {
  for (const std::string& code : more) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
}

std::vector<std::string> mail_codes(const MailMessage& message) {
  // Only what the mail says names its codes: a reference, a brand or a
  // year of its greeting, signature or footer is none, nor is a word of its
  // sender's name.
  return text_codes(said_in(message));
}

std::vector<std::string> text_codes(std::string_view text) { return codes_in(prepare_code_text(text), false); }

namespace {

// The digit that an English digit word ("five", any case) or a Chinese
// numeral read digit by digit ("五", "幺") spells; '\0' for anything else.
char word_digit(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kWords = {"zero", "one", "two",   "three", "four",
                                                              "five", "six", "seven", "eight", "nine"};
  if (word.size() < 3 || word.size() > 5) return '\0';
  const std::string lowered = text::ascii_lower(word);
  for (std::size_t d = 0; d < kWords.size(); ++d) {
    if (lowered == kWords[d]) return static_cast<char>('0' + d);
  }
  return '\0';
}

char numeral_digit(char32_t c) {
  switch (c) {
    case U'零': case U'〇': return '0';
    case U'一': case U'幺': return '1';
    case U'二': return '2';
    case U'三': return '3';
    case U'四': return '4';
    case U'五': return '5';
    case U'六': return '6';
    case U'七': return '7';
    case U'八': return '8';
    case U'九': return '9';
    default: return '\0';
  }
}

// What may stand between two digits said one by one: white space, a
// hyphen or a comma ("five, five-one two", "五、五，一").
bool between_spelled_digits(char32_t c) {
  return text::is_white_space(c) || group_separator(c) == GroupSeparator::kHyphen || c == U',' || c == U'，' ||
         c == U'、';
}

// One digit said in words, and where the text says it.
struct SpelledDigit {
  char digit = '\0';
  std::size_t offset = 0;
  std::size_t end = 0;
};

// Where `text` says one of the all-digit `values` digit by digit in words
// ("five five one two six four", "五五一二六四"), whole words only, the
// longest at each place; left to right, never overlapping.
std::vector<TextSpan> spelled_code_spans(std::string_view text, const std::vector<std::string>& values,
                                         std::size_t shortest, std::size_t longest) {
  std::vector<TextSpan> spans;
  std::vector<SpelledDigit> run;
  const auto close_run = [&] {
    std::string digits;
    for (const SpelledDigit& spelled : run) digits.push_back(spelled.digit);
    for (std::size_t at = 0; at < run.size();) {
      std::size_t matched = 0;
      for (std::size_t length = std::min(run.size() - at, longest); length >= shortest && matched == 0; --length) {
        const std::string_view said = std::string_view(digits).substr(at, length);
        if (std::find(values.begin(), values.end(), said) != values.end()) matched = length;
      }
      if (matched == 0) {
        ++at;
        continue;
      }
      spans.push_back({run[at].offset, run[at + matched - 1].end - run[at].offset});
      at += matched;
    }
    run.clear();
  };
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (std::size_t at = 0; at < text.size();) {
    if (is_letter(text[at])) {
      std::size_t end = at;
      while (end < text.size() && is_letter(text[end])) ++end;
      const char digit = word_digit(text.substr(at, end - at));
      if (digit == '\0') {
        close_run();
      } else {
        run.push_back({digit, at, end});
      }
      at = end;
      continue;
    }
    const text::Scalar scalar = text::decode_at(text, at);
    if (const char digit = scalar.valid ? numeral_digit(scalar.value) : '\0'; digit != '\0') {
      run.push_back({digit, at, at + scalar.length});
    } else if (run.empty() || !scalar.valid || !between_spelled_digits(scalar.value)) {
      close_run();
    }
    at += scalar.length;
  }
  close_run();
  return spans;
}

}  // namespace

std::vector<TextSpan> code_spans(std::string_view text, const std::vector<std::string>& codes) {
  std::vector<std::string> values;
  for (const std::string& code : codes) {
    if (std::optional<std::string> value = spelled(code)) values.push_back(std::move(*value));
  }
  std::vector<TextSpan> spans;
  if (values.empty()) return spans;
  const std::unordered_set<std::string_view> known(values.begin(), values.end());
  std::size_t shortest = values.front().size(), longest = shortest;
  // The characters a code begins with: no code starts elsewhere.
  std::array<bool, 128> begins{};
  for (const std::string& value : values) {
    shortest = std::min(shortest, value.size());
    longest = std::max(longest, value.size());
    begins[static_cast<unsigned char>(value.front()) & 0x7F] = true;
  }
  std::string read;                // the letters and digits from `at` on, as ASCII
  std::vector<std::size_t> ends;   // the end in `text` of each of them
  for (std::size_t at = 0; at < text.size();) {
    const AlnumAt first = ascii_alnum_at(text, at);
    if (first.ascii == '\0' || !begins[static_cast<unsigned char>(first.ascii) & 0x7F]) {
      at += first.length;
      continue;
    }
    read.clear();
    ends.clear();
    for (std::size_t pos = at; read.size() < longest && pos < text.size();) {
      // The invisible characters set inside a code are read through, and
      // masked with it.
      std::size_t past = pos;
      while (past < text.size() && invisible_at(text, past) > 0) past += invisible_at(text, past);
      if (past > pos) {
        if (past >= text.size() || ascii_alnum_at(text, past).ascii == '\0') break;
        pos = past;
      }
      AlnumAt next = ascii_alnum_at(text, pos);
      if (next.ascii == '\0') {
        // What parts two groups between two digits (group_gap_at: "482 913",
        // "482 - 913", "4  8  2").
        if (!is_digit(read.back())) break;
        const GroupGap gap = group_gap_at(text, pos);
        if (gap.separator == GroupSeparator::kNone || pos + gap.length >= text.size()) break;
        next = ascii_alnum_at(text, pos + gap.length);
        if (!is_digit(next.ascii)) break;
        pos += gap.length;
      }
      read.push_back(next.ascii);
      pos += next.length;
      ends.push_back(pos);
    }
    // The longest code that starts here, so that a code holding a shorter
    // one is masked whole.
    std::size_t matched = 0;
    for (std::size_t length = std::min(read.size(), longest); length >= shortest && matched == 0; --length) {
      if (known.contains(std::string_view(read).substr(0, length))) matched = length;
    }
    if (matched > 0) {
      spans.push_back({at, ends[matched - 1] - at});
      at = ends[matched - 1];
    } else {
      at += first.length;
    }
  }
  // A code of digits may also be said digit by digit in words.
  std::vector<std::string> digits;
  for (const std::string& value : values) {
    if (std::all_of(value.begin(), value.end(), is_digit)) digits.push_back(value);
  }
  if (digits.empty()) return spans;
  return merged_spans(spans, spelled_code_spans(text, digits, shortest, longest));
}

std::string replace_codes(std::string_view text, const std::vector<std::string>& codes,
                          std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const TextSpan& span : said_spans(text, codes)) {
    out.append(text.substr(at, span.offset - at)).append(replacement);
    at = span.offset + span.length;
  }
  out.append(text.substr(at));
  return out;
}

std::string mask_codes(std::string_view text, const std::vector<std::string>& codes) {
  return replace_codes(text, codes, kMaskedCode);
}

std::string name_without_codes(std::string_view sender, const std::vector<std::string>& codes) {
  const std::string_view name = spoken::sender_name(sender);
  const std::vector<TextSpan> spans = codes.empty() ? std::vector<TextSpan>() : said_spans(name, codes);
  std::string kept;
  for (const std::string_view word : text::split_white_space(name)) {
    const std::size_t begin = static_cast<std::size_t>(word.data() - name.data());
    const std::size_t end = begin + word.size();
    const bool says_code = std::any_of(spans.begin(), spans.end(), [&](const TextSpan& span) {
      return span.offset < end && begin < span.offset + span.length;
    });
    if (says_code) continue;
    if (!kept.empty()) kept.push_back(' ');
    kept.append(word);
  }
  return kept;
}

}  // namespace tovu::domain::mail_policy
