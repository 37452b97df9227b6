#include "domain/mail_policy/code_text.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/labelled_code.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {

bool is_code_like(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
         std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool is_password_symbol(char32_t c) {
  return c < 0x80 && std::string_view("#!$%&*+=?@^_~").find(static_cast<char>(c)) != std::string_view::npos;
}

GroupSeparator group_separator(char32_t c) {
  switch (c) {
    case U' ': case U'\u00A0': case U'\u202F': case U'\u3000':
      return GroupSeparator::kSpace;
    case U'-': case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2212':
    case U'\uFF0D':
      return GroupSeparator::kHyphen;
    case U'.': case U'\u00B7': case U'\u30FB': case U'\uFF0E':
      return GroupSeparator::kDot;
    default:
      return GroupSeparator::kNone;
  }
}

GroupGap group_gap_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const text::Scalar scalar = text::decode_at(text, at);
  if (!scalar.valid) return {};
  const GroupSeparator single = group_separator(scalar.value);
  if (single == GroupSeparator::kNone) return {};
  std::size_t spaces = 0;
  while (at + spaces < text.size() && spaces < 3 && text[at + spaces] == ' ') ++spaces;
  const std::size_t after_spaces = at + spaces;
  if (spaces >= 1 && spaces <= 2 && after_spaces < text.size()) {
    // A hyphen or dash with a space or two on each side.
    const text::Scalar mark = text::decode_at(text, after_spaces);
    std::size_t end = after_spaces + mark.length;
    std::size_t trailing = 0;
    while (end < text.size() && trailing < 3 && text[end] == ' ') {
      ++end;
      ++trailing;
    }
    if (mark.valid && group_separator(mark.value) == GroupSeparator::kHyphen && trailing >= 1 && trailing <= 2) {
      return {GroupSeparator::kHyphen, end - at};
    }
  }
  if (spaces >= 2 && (after_spaces >= text.size() || text[after_spaces] != ' ')) {
    return {GroupSeparator::kSpace, spaces};
  }
  return {single, scalar.length};
}

std::vector<CodeToken> code_tokens(std::string_view text) { return prepare_code_text(text).tokens; }

std::size_t invisible_at(std::string_view text, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  if (byte == '&') {
    static constexpr std::string_view kEntities[] = {
        "&#8203;", "&#x200b;", "&#x200B;", "&#8204;", "&#x200c;", "&#x200C;", "&#8205;", "&#x200d;",
        "&#x200D;", "&#8288;", "&#x2060;", "&#65279;", "&#xfeff;", "&#xFEFF;", "&#173;",  "&#xad;",
        "&#xAD;",   "&shy;",   "&zwnj;",   "&zwj;",   "&ZeroWidthSpace;", "&NoBreak;"};
    const std::string_view rest = text.substr(at);
    for (const std::string_view entity : kEntities) {
      if (rest.starts_with(entity)) return entity.size();
    }
    return 0;
  }
  if (byte < 0x80) return 0;
  const text::Scalar scalar = text::decode_at(text, at);
  if (!scalar.valid) return 0;
  switch (scalar.value) {
    case U'\u200B': case U'\u200C': case U'\u200D': case U'\u2060': case U'\uFEFF': case U'\u00AD':
    case U'\u20E3':  // the keycap drawn around a digit ("4\uFE0F\u20E3")
      return scalar.length;
    default:
      // A variation selector draws the character before it otherwise.
      return scalar.value >= U'\uFE00' && scalar.value <= U'\uFE0F' ? scalar.length : 0;
  }
}

char code_alnum_of(char32_t scalar) {
  if (const char ascii = text::ascii_alnum_of(scalar); ascii != '\0') return ascii;
  const int drawn = text::drawn_digit(scalar);
  return drawn >= 0 ? static_cast<char>('0' + drawn) : '\0';
}

AlnumAt ascii_alnum_at(std::string_view text, std::size_t at) {
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {text::ascii_alnum_of(byte), 1};
  const text::Scalar scalar = text::decode_at(text, at);
  return {scalar.valid ? code_alnum_of(scalar.value) : '\0', scalar.length};
}

namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// `spans` (start, end) by start, each end raised to the furthest end of the
// spans up to it, for `reaches`.
Spans reach_of(Spans spans) {
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) spans[i].second = std::max(spans[i].second, spans[i - 1].second);
  return spans;
}

// Whether a span that starts at or before `from` ends at or after `to`.
bool reaches(const Spans& reach, std::size_t from, std::size_t to) {
  constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
  const auto it = std::upper_bound(reach.begin(), reach.end(), std::pair(from, kAny));
  return it != reach.begin() && std::prev(it)->second >= to;
}

// The spans of the occurrences `found[first + k]` of each of `words`.
void add_spans(Spans& spans, const std::vector<std::vector<std::size_t>>& found, std::size_t first,
               std::span<const std::string_view> words) {
  for (std::size_t k = 0; k < words.size(); ++k) {
    for (const std::size_t start : found[first + k]) spans.emplace_back(start, start + words[k].size());
  }
}

}  // namespace

KeywordStarts keyword_starts(std::string_view folded) {
  const AllWords& all = words();
  const std::size_t codes = all.code_keywords.size();
  const std::size_t orders = all.order_keywords.size();
  // Code keywords, order keywords and the words that hold a code keyword
  // without being one, found in one pass.
  static const text::PatternSet keywords = [&all] {
    std::vector<std::string_view> patterns(all.code_keywords.begin(), all.code_keywords.end());
    patterns.insert(patterns.end(), all.order_keywords.begin(), all.order_keywords.end());
    patterns.insert(patterns.end(), all.not_code_words.begin(), all.not_code_words.end());
    return text::PatternSet(patterns);
  }();
  std::vector<std::vector<std::size_t>> found = keywords.find_all(folded);
  Spans others;
  add_spans(others, found, codes, all.order_keywords);
  add_spans(others, found, codes + orders, all.not_code_words);
  const Spans covered = reach_of(std::move(others));
  // A code keyword that starts strictly inside one of those words.
  const auto inside_other_word = [&covered](std::size_t at) { return at > 0 && reaches(covered, at - 1, at + 1); };
  KeywordStarts starts;
  starts.code.resize(codes);
  starts.order.resize(orders);
  for (std::size_t k = 0; k < codes; ++k) {
    std::erase_if(found[k], inside_other_word);
    starts.code[k] = std::move(found[k]);
  }
  for (std::size_t k = 0; k < orders; ++k) starts.order[k] = std::move(found[codes + k]);
  return starts;
}

bool CodeText::within_code_keyword(std::size_t offset, std::size_t end) const {
  return reaches(code_keyword_reach, offset, end);
}

std::span<const CodeToken> CodeText::tokens_in(std::size_t from, std::size_t to) const {
  const auto first = std::lower_bound(tokens.begin(), tokens.end(), from,
                                      [](const CodeToken& token, std::size_t at) { return token.offset < at; });
  auto last = first;
  while (last != tokens.end() && last->offset + last->length <= to) ++last;
  return {first, last};
}

namespace {

constexpr std::size_t kMinCode = 4;
constexpr std::size_t kMaxCode = 10;

// A maximal run of characters that read as ASCII letters and digits.
struct Run {
  std::size_t start = 0, end = 0;  // in the text as written
  std::size_t characters = 0;
  bool digits = true;  // digits only
  bool ascii = true;   // written in ASCII
};

// The ASCII value of `run`.
void append_value(std::string_view text, const Run& run, std::string& value) {
  if (run.ascii) {
    value.append(text.substr(run.start, run.end - run.start));
    return;
  }
  for (std::size_t at = run.start; at < run.end;) {
    if (const std::size_t invisible = invisible_at(text, at); invisible > 0) {
      at += invisible;
      continue;
    }
    const AlnumAt read = ascii_alnum_at(text, at);
    value.push_back(read.ascii);
    at += read.length;
  }
}

// Digit groups parted by single separators of one kind, as they are read;
// each of them a run of digits.
class Groups {
 public:
  bool empty() const { return count_ == 0; }
  // Whether `run`, parted from the last group by `separator` alone, goes on
  // the groups.
  bool continued_by(const Run& run, GroupSeparator separator) const {
    return count_ > 0 && run.digits && separator != GroupSeparator::kNone &&
           (separator_ == GroupSeparator::kNone || separator == separator_);
  }
  void start(const Run& run) {
    clear();
    separator_ = GroupSeparator::kNone;
    digits_ = 0;
    uniform_ = true;
    add(run);
  }
  void extend(const Run& run, GroupSeparator separator) {
    separator_ = separator;
    add(run);
  }
  void clear() {
    groups_.clear();
    count_ = 0;
  }
  std::size_t start_offset() const { return start_; }
  std::size_t end_offset() const { return end_; }
  // The joined value when the groups may form one code: two or more of one
  // length, 4 to 10 digits in all; of three digits or more where dots part
  // them, so that a time or an amount ("10.30", "4.50") stays whole.
  std::optional<std::string> joined(std::string_view text) const {
    if (count_ < 2 || !uniform_ || digits_ < kMinCode || digits_ > kMaxCode) return std::nullopt;
    if (separator_ == GroupSeparator::kDot && length_ < 3) return std::nullopt;
    std::string value;
    for (const Run& group : groups_) append_value(text, group, value);
    return value;
  }

 private:
  void add(const Run& run) {
    if (count_ == 0) {
      start_ = run.start;
      length_ = run.characters;
    } else if (run.characters != length_) {
      uniform_ = false;
    }
    ++count_;
    digits_ += run.characters;
    end_ = run.end;
    // Past kMaxCode digits the groups can no longer be a code; only where
    // they end still matters.
    if (digits_ <= kMaxCode) groups_.push_back(run);
  }

  std::vector<Run> groups_;
  GroupSeparator separator_ = GroupSeparator::kNone;
  std::size_t count_ = 0, length_ = 0;  // groups, and the digits of the first
  std::size_t start_ = 0, end_ = 0, digits_ = 0;
  bool uniform_ = true;
};

// The separator between two runs (group_gap_at), or kNone when they are
// parted by anything else; several spaces only between single digits ("4
// 8 2  9 1 3"; not "551  224").
GroupSeparator separator_between(std::string_view text, std::size_t end, std::size_t start) {
  if (start <= end) return GroupSeparator::kNone;
  const GroupGap gap = group_gap_at(text, end);
  if (gap.separator == GroupSeparator::kNone || end + gap.length != start) return GroupSeparator::kNone;
  if (gap.separator == GroupSeparator::kSpace && text.substr(end, 2) == "  ") {
    const auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const bool single = end >= 1 && digit(end - 1) && !(end >= 2 && digit(end - 2)) && digit(start) && !digit(start + 1);
    if (!single) return GroupSeparator::kNone;
  }
  return gap.separator;
}

// Whether a group separator and a letter or digit follow `end`, a digit
// after a space: groups that run on in another form ("551 224-301",
// "551-224-AB") are not one code.
bool runs_on(std::string_view text, std::size_t end) {
  if (end >= text.size()) return false;
  const text::Scalar scalar = text::decode_at(text, end);
  const GroupSeparator separator = scalar.valid ? group_separator(scalar.value) : GroupSeparator::kNone;
  if (separator == GroupSeparator::kNone) return false;
  const std::size_t next = end + scalar.length;
  if (next >= text.size()) return false;
  const char follows = ascii_alnum_at(text, next).ascii;
  // After a space, a word that follows is the sentence going on ("207 461
  // to sign in"); only more digits run on.
  if (separator == GroupSeparator::kSpace) return follows >= '0' && follows <= '9';
  return follows != '\0';
}

bool is_ascii_digit_at(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// What joins the parts of a date, a time, an address or an amount
// ("2027-03-04", "04.03.2027", "09:30", "198.51.100.7", "3/4/2027").
bool joins_number_parts(char c) { return c == '-' || c == '.' || c == ':' || c == '/'; }

// Whether the run of digits at [start, end) is a part of a date, a time,
// an IP address or a decimal number: digits joined to it without a space
// by ".", ":" or "/", or by two hyphens ("2027-03-04"), or a year written
// with its unit ("2027年", "2027년"). A single hyphen between two groups
// ("551-224") is how codes are written too, and stays.
bool in_written_number(std::string_view text, std::size_t start, std::size_t end) {
  if (text.substr(end).starts_with("年") || text.substr(end).starts_with("년")) return true;
  std::size_t first = start;
  while (first >= 2 && joins_number_parts(text[first - 1]) && is_ascii_digit_at(text, first - 2)) {
    first -= 2;
    while (first > 0 && is_ascii_digit_at(text, first - 1)) --first;
  }
  std::size_t last = end;
  while (last + 1 < text.size() && joins_number_parts(text[last]) && is_ascii_digit_at(text, last + 1)) {
    last += 2;
    while (is_ascii_digit_at(text, last)) ++last;
  }
  std::size_t hyphens = 0;
  for (std::size_t at = first; at < last; ++at) {
    if (text[at] == '-') {
      ++hyphens;
    } else if (joins_number_parts(text[at])) {
      return true;
    }
  }
  return hyphens >= 2;
}

// Whether the run at [start, end) is a piece of a longer word: a letter of
// a script with capitals that reads as no ASCII letter stands right beside
// it ("rulama" of "doğrulama", "tigungs" of "Bestätigungs"). Letters of
// scripts without capitals part words from codes ("验证码482913").
bool is_word_fragment(std::string_view text, std::size_t start, std::size_t end) {
  const auto cased = [](char32_t c) { return text::is_lower_case(c) || text::is_upper_case(c); };
  if (start > 0 && cased(text::decode_before(text, start).value)) return true;
  return end < text.size() && cased(text::decode_at(text, end).value);
}

// Whether [start, end) stands alone on its line, only white space beside it.
bool alone_on_line(std::string_view text, std::size_t start, std::size_t end) {
  const auto blank = [](char32_t c) { return text::is_white_space(c) && c != U'\n'; };
  std::size_t before = start;
  while (before > 0) {
    const text::Scalar scalar = text::decode_before(text, before);
    if (!blank(scalar.value)) break;
    before = scalar.offset;
  }
  if (before > 0 && text[before - 1] != '\n') return false;
  std::size_t after = end;
  while (after < text.size()) {
    const text::Scalar scalar = text::decode_at(text, after);
    if (!blank(scalar.value)) break;
    after += scalar.length;
  }
  return after == text.size() || text[after] == '\n';
}

// A token at [start, end) of the text as written; its value is to be set.
CodeToken& add_token(CodeText& prepared, std::size_t start, std::size_t end) {
  CodeToken& token = prepared.tokens.emplace_back();
  token.offset = prepared.folded.folded_offset(start);
  token.length = prepared.folded.folded_offset(end) - token.offset;
  token.source_offset = start;
  token.source_length = end - start;
  return token;
}

// The tokens of the prepared text, its keywords already found.
void read_tokens(CodeText& prepared) {
  const std::string_view text = prepared.text;
  std::vector<CodeToken>& tokens = prepared.tokens;
  Groups groups;
  // The groups become one token when a code label stands right before them
  // or when they stand alone on their line ("615 092").
  const auto close_groups = [&] {
    std::optional<std::string> value = groups.joined(text);
    if (!value || runs_on(text, groups.end_offset())) return;
    const std::size_t start = groups.start_offset();
    if (!alone_on_line(text, start, groups.end_offset()) &&
        !labelled_right_before(prepared, prepared.folded.folded_offset(start))) {
      return;
    }
    while (!tokens.empty() && tokens.back().source_offset >= start) tokens.pop_back();
    CodeToken& token = add_token(prepared, start, groups.end_offset());
    token.value = std::move(*value);
    token.code_like = true;  // digits
  };
  const auto add_run = [&](const Run& run) {
    const GroupSeparator separator =
        groups.empty() ? GroupSeparator::kNone : separator_between(text, groups.end_offset(), run.start);
    if (groups.continued_by(run, separator)) {
      groups.extend(run, separator);
    } else {
      close_groups();
      groups.clear();
      if (run.digits) groups.start(run);
    }
    if (run.characters >= kMinCode && run.characters <= kMaxCode && !is_word_fragment(text, run.start, run.end) &&
        !(run.digits && run.ascii && in_written_number(text, run.start, run.end))) {
      CodeToken& token = add_token(prepared, run.start, run.end);
      append_value(text, run, token.value);
      token.code_like = run.digits || is_code_like(token.value);
    }
  };

  Run run;
  bool in_run = false;
  for (std::size_t at = 0; at < text.size();) {
    // Most text is ASCII, which is read without decoding.
    const AlnumAt read = ascii_alnum_at(text, at);
    if (read.ascii == '\0') {
      // A run goes on through the invisible characters set inside it.
      if (in_run) {
        std::size_t past = at;
        while (past < text.size() && invisible_at(text, past) > 0) past += invisible_at(text, past);
        if (past > at && past < text.size() && ascii_alnum_at(text, past).ascii != '\0') {
          run.ascii = false;
          at = past;
          continue;
        }
        add_run(run);
      }
      in_run = false;
      at += read.length;
      continue;
    }
    if (!in_run) {
      run = Run{at, at, 0, true, true};
      in_run = true;
    }
    ++run.characters;
    run.digits = run.digits && read.ascii >= '0' && read.ascii <= '9';
    run.ascii = run.ascii && read.length == 1;
    at += read.length;
    run.end = at;
  }
  if (in_run) add_run(run);
  close_groups();
}

}  // namespace

namespace {

// Whether a character may carry an accent that without_accents takes off:
// Latin, Greek and Cyrillic letters and the combining marks.
bool may_carry_accent(char32_t c) {
  return (c >= 0xC0 && c <= 0x24F) || (c >= 0x300 && c <= 0x4FF) || (c >= 0x1E00 && c <= 0x1FFF);
}

// `word` without its accents: each letter as without_accents leaves it, a
// combining mark other than the diaeresis left out.
std::string bare_word(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (const text::Scalar scalar : text::scalars(word)) {
    if (text::is_mark(scalar.value) && scalar.value != 0x0308 && may_carry_accent(scalar.value)) continue;
    text::append_utf8(out, text::without_accents(scalar.value));
  }
  return out;
}

struct Transparent {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The words of the tables that the code rules look for (the word for a
// code, the words of the code, order and not-code keywords, kind and link
// words), as the tables write them and by their letters without accents.
struct TableSpellings {
  std::unordered_set<std::string, Transparent, std::equal_to<>> listed;
  // The tables' spelling of each bare word, one without accents first.
  std::unordered_map<std::string, std::string, Transparent, std::equal_to<>> by_bare;

  TableSpellings() {
    const AllWords& all = words();
    for (const auto* list : {&all.code_words, &all.code_keywords, &all.order_keywords, &all.not_code_words,
                             &all.kind_words, &all.code_links, &all.link_phrases}) {
      for (const std::string_view entry : *list) {
        for (std::size_t at = 0; at < entry.size();) {
          const text::Scalar scalar = text::decode_at(entry, at);
          if (!is_word_char(scalar.value)) {
            at += scalar.length;
            continue;
          }
          std::size_t end = at;
          while (end < entry.size() && is_word_char(text::decode_at(entry, end).value)) {
            end += text::decode_at(entry, end).length;
          }
          add(entry.substr(at, end - at));
          at = end;
        }
      }
    }
  }

  void add(std::string_view word) {
    listed.emplace(word);
    std::string bare = bare_word(word);
    const bool plain = bare == word;
    auto [it, inserted] = by_bare.try_emplace(std::move(bare), word);
    if (!inserted && plain) it->second = std::string(word);
  }

  // The tables' spelling of a word of a text that they list in other
  // accents, or none: a word written with accents that a table lists
  // without them ("kôd" -> "kod"); one of four letters or more written
  // without accents, or with others, that a table lists with its own
  // ("codigo" -> "código", "κωδικοσ" -> "κωδικός"). A word a table lists as
  // it is written stays.
  const std::string* spelling(std::string_view word, bool accented) const {
    if (listed.contains(word)) return nullptr;
    const std::string bare = accented ? bare_word(word) : std::string(word);
    const auto it = by_bare.find(bare);
    if (it == by_bare.end() || it->second == word) return nullptr;
    if (it->second == it->first) return accented ? &it->second : nullptr;
    return text::scalar_count(bare) >= 4 ? &it->second : nullptr;
  }
};

// `folded` (of `source`) with each word that the tables list in other
// accents written as they list it, its way back to `source` kept.
text::FoldedText with_table_spellings(text::FoldedText folded) {
  static const TableSpellings tables;
  struct Respelled {
    std::size_t start, end;  // in folded.text
    const std::string* spelling;
  };
  std::vector<Respelled> respelled;
  const std::string_view t = folded.text;
  for (std::size_t at = 0; at < t.size();) {
    const text::Scalar first = text::decode_at(t, at);
    if (!is_word_char(first.value)) {
      at += first.length;
      continue;
    }
    std::size_t end = at;
    bool accented = false;
    bool joined_script = false;
    while (end < t.size()) {
      const text::Scalar scalar = text::decode_at(t, end);
      if (!is_word_char(scalar.value)) break;
      accented = accented || may_carry_accent(scalar.value);
      joined_script = joined_script || scalar.value >= 0x2E80;
      end += scalar.length;
    }
    const std::string_view word = t.substr(at, end - at);
    if (!joined_script && (accented || word.size() >= 4)) {
      if (const std::string* spelling = tables.spelling(word, accented)) respelled.push_back({at, end, spelling});
    }
    at = end;
  }
  if (respelled.empty()) return folded;

  text::FoldedText out;
  out.text.reserve(t.size());
  std::size_t copied = 0;     // in folded.text
  std::size_t old_shift = 0;  // the first of folded.shifts not yet carried over
  const auto carry_shifts_until = [&](std::size_t until) {
    // The shifts of the copied stretch, moved by what the respellings so
    // far added or took away.
    const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(out.text.size()) - static_cast<std::ptrdiff_t>(copied);
    for (; old_shift < folded.shifts.size() && folded.shifts[old_shift].first <= until; ++old_shift) {
      const auto [at, source] = folded.shifts[old_shift];
      if (at <= copied) continue;
      out.shifts.emplace_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + moved), source);
    }
  };
  for (const Respelled& each : respelled) {
    carry_shifts_until(each.start);
    out.text.append(t.substr(copied, each.start - copied));
    copied = each.start;
    // Character by character where the two spellings have as many, else
    // the word whole.
    const std::string_view old_word = t.substr(each.start, each.end - each.start);
    const std::string_view new_word = *each.spelling;
    if (text::scalar_count(old_word) == text::scalar_count(new_word)) {
      std::size_t old_at = 0;
      for (const text::Scalar scalar : text::scalars(new_word)) {
        old_at += text::decode_at(old_word, old_at).length;
        out.text.append(new_word.substr(scalar.offset, scalar.length));
        out.shifts.emplace_back(out.text.size(), folded.source_offset(each.start + old_at));
      }
    } else {
      out.text.append(new_word);
      out.shifts.emplace_back(out.text.size(), folded.source_offset(each.end));
    }
    copied = each.end;
    while (old_shift < folded.shifts.size() && folded.shifts[old_shift].first <= each.end) ++old_shift;
  }
  carry_shifts_until(t.size());
  out.text.append(t.substr(copied));
  return out;
}

}  // namespace

CodeText prepare_code_text(std::string_view text) {
  CodeText prepared;
  prepared.text = text;
  prepared.folded = with_table_spellings(text::fold_text(text));
  KeywordStarts starts = keyword_starts(prepared.folded.text);
  const std::vector<std::string_view>& code_keywords = words().code_keywords;
  Spans spans;
  for (std::size_t k = 0; k < code_keywords.size(); ++k) {
    if (!starts.code[k].empty()) prepared.code_keywords_found.push_back(k);
    for (const std::size_t start : starts.code[k]) {
      prepared.any_code_keyword_starts.push_back(start);
      prepared.any_code_keyword_ends.push_back(start + code_keywords[k].size());
      spans.emplace_back(start, start + code_keywords[k].size());
    }
  }
  std::sort(prepared.any_code_keyword_starts.begin(), prepared.any_code_keyword_starts.end());
  std::sort(prepared.any_code_keyword_ends.begin(), prepared.any_code_keyword_ends.end());
  for (std::size_t k = 0; k < starts.order.size(); ++k) {
    const auto& found = starts.order[k];
    if (!found.empty()) prepared.order_keywords_found.push_back(k);
    prepared.any_order_keyword_starts.insert(prepared.any_order_keyword_starts.end(), found.begin(), found.end());
  }
  std::sort(prepared.any_order_keyword_starts.begin(), prepared.any_order_keyword_starts.end());
  prepared.code_keyword_reach = reach_of(std::move(spans));
  prepared.code_keyword_starts = std::move(starts.code);
  prepared.order_keyword_starts = std::move(starts.order);
  read_tokens(prepared);
  return prepared;
}

bool is_word_char(char32_t c) { return text::is_alphanumeric(c) || text::is_mark(c); }

}  // namespace tovu::domain::mail_policy
