#include "domain/mail_policy/withheld.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/text/entities.h"
#include "base/text/folded.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/labelled_code.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/said_codes.h"
#include "domain/mail_policy/sender.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::size_t kShortestCode = 4;
constexpr std::size_t kLongestCode = 10;
// A code written in three groups or more, or a secret after its label, may
// be longer ("4829-13A7-BB21").
constexpr std::size_t kLongestGrouped = 24;

bool has_digit(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool has_letter(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

void add_once(std::vector<std::string>& codes, std::unordered_set<std::string>& seen, std::string code) {
  if (seen.insert(code).second) codes.push_back(std::move(code));
}

enum class Kind { other, letter, digit };

Kind kind_of(char32_t c) {
  const char ascii = code_alnum_of(c);
  if (ascii >= '0' && ascii <= '9') return Kind::digit;
  return text::is_alphanumeric(c) || text::is_mark(c) ? Kind::letter : Kind::other;
}

// The text as its reader sees it: its entities decoded, its spaces of
// every width as spaces, its digits as ASCII digits, and each run of
// characters the reader does not see left out ("Verifi\u00ADcation",
// "482\u200B913", "\u2067482913\u2069"), a space in its place where it
// parts a word from a number ("code\u200B482913").
std::string as_seen(std::string_view written) {
  const std::string text = text::decode_entities(written);
  std::string out;
  out.reserve(text.size());
  Kind before = Kind::other;
  bool unseen = false;
  for (std::size_t at = 0; at < text.size();) {
    if (const std::size_t length = unseen_at(text, at); length > 0) {
      unseen = true;
      at += length;
      continue;
    }
    const text::Scalar scalar = text::decode_at(text, at);
    // A mark set on a digit is read past ("48\u03092913").
    if (before == Kind::digit && is_diacritic(scalar.value)) {
      at += scalar.length;
      continue;
    }
    const Kind kind = kind_of(scalar.value);
    if (unseen && kind != Kind::other && before != Kind::other && kind != before) out.push_back(' ');
    unseen = false;
    // A space of any width reads as a space ("482\u2009913"), a digit of
    // any script or drawn otherwise as its ASCII digit ("⑧④⑧⑦", "٤٨٢٩"), so
    // that the words beside it name it as they name a code of digits.
    const char ascii = scalar.value >= 0x80 && kind == Kind::digit ? code_alnum_of(scalar.value) : '\0';
    if (scalar.value != U'\n' && text::is_white_space(scalar.value)) {
      out.push_back(' ');
    } else if (ascii != '\0') {
      out.push_back(ascii);
    } else {
      out.append(text.substr(at, scalar.length));
    }
    before = kind;
    at += scalar.length;
  }
  return out;
}

// `text` with each Cyrillic or Greek capital drawn as a Latin one read as
// it inside a word of capitals and digits that holds an ASCII digit
// ("Х7Q2ZК9" -> "X7Q2ZK9"): a code written so is the code. A word of those
// scripts holds letters drawn as no Latin one, or no digit ("КОД", "ΚΩΔΙΚΟΣ
// 4829"), and stays.
std::string latin_in_codes(const std::string& text) {
  const auto look_alike = [](char32_t c) { return text::is_upper_case(c) ? latin_look_alike(c) : '\0'; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // The word from here: capitals, digits and look-alike capitals.
    std::size_t end = at;
    bool digit = false, drawn = false;
    while (end < text.size()) {
      const text::Scalar scalar = text::decode_at(text, end);
      const char32_t c = scalar.value;
      const bool ascii = (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
      if (!ascii && look_alike(c) == '\0') break;
      digit = digit || (c >= U'0' && c <= U'9');
      drawn = drawn || !ascii;
      end += scalar.length;
    }
    const bool word_start = at == 0 || !text::is_alphanumeric(text::decode_before(text, at).value);
    const bool word_end = end >= text.size() || !text::is_alphanumeric(text::decode_at(text, end).value);
    if (end > at && digit && drawn && word_start && word_end) {
      for (const text::Scalar scalar : text::scalars(std::string_view(text).substr(at, end - at))) {
        const char latin = look_alike(scalar.value);
        if (latin != '\0') {
          out.push_back(latin);
        } else {
          out.push_back(static_cast<char>(scalar.value));
        }
      }
      at = end;
      continue;
    }
    const std::size_t step = end > at ? end - at : text::decode_at(text, at).length;
    out.append(text, at, step);
    at += step;
  }
  return out;
}

// A hyphen, a dash or a minus sign, as between the groups of a code.
bool is_hyphen(char32_t c) { return group_separator(c) == GroupSeparator::kHyphen; }

// A line of nothing but a marker drawn across the mail ("-----", "=====").
bool is_marker(std::string_view line) {
  if (text::scalar_count(line) < 3) return false;
  for (const text::Scalar scalar : text::scalars(line)) {
    const char32_t c = scalar.value;
    const bool drawn = c == U'-' || c == U'_' || c == U'=' || c == U'*' || c == U'~' || c == U'#' ||
                       c == U'·' || c == U'•' || c == U'—' || c == U'–' || (c >= 0x2500 && c <= 0x257F);
    if (!drawn) return false;
  }
  return true;
}

// `line` without the bullet or number of a list item that opens it ("• ",
// "- ", "3. ", "10) ").
std::string_view without_bullet(std::string_view line) {
  for (const std::string_view bullet : {"• ", "· ", "- ", "* ", "– ", "— ", "‣ "}) {
    if (line.starts_with(bullet)) return text::trim(line.substr(bullet.size()));
  }
  std::size_t digits = 0;
  while (digits < line.size() && digits < 3 && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits > 0 && digits < 3 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
      line[digits + 1] == ' ') {
    return text::trim(line.substr(digits + 2));
  }
  return line;
}

// The character at `at` read as an ASCII letter or digit, '\0' for none.
char alnum_at(std::string_view text, std::size_t at) {
  return at < text.size() ? code_alnum_of(text::decode_at(text, at).value) : '\0';
}

// Whether three pairs of digits ("120327") can be read as a date: a day
// and a month in either order first, or a month and a day after a year.
bool reads_as_date(std::string_view pairs) {
  const auto pair = [&](std::size_t i) { return (pairs[2 * i] - '0') * 10 + (pairs[2 * i + 1] - '0'); };
  const auto day_month = [](int day, int month) { return day >= 1 && day <= 31 && month >= 1 && month <= 12; };
  return day_month(pair(0), pair(1)) || day_month(pair(1), pair(0)) || day_month(pair(2), pair(1));
}

// `line` with a letter prefix of one to three capitals and a hyphen before
// four digits or more left out ("G-482917" -> "482917"), and letters and
// digits in hyphened groups written as one ("X7Q-2ZK9" -> "X7Q2ZK9",
// "06-631" -> "06631"): groups of two or more capitals and digits, four to
// ten in all, with a letter and a digit among them, two groups of digits,
// three pairs of digits that no date reading holds, or four or five pairs.
std::string joined_groups(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    const bool starts_word = at == 0 || alnum_at(line, text::decode_before(line, at).offset) == '\0';
    const auto capital_or_digit = [&](std::size_t i) {
      return i < line.size() && ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= '0' && line[i] <= '9'));
    };
    if (!starts_word || !capital_or_digit(at)) {
      const text::Scalar scalar = text::decode_at(line, at);
      out.append(line.substr(at, scalar.length));
      at += scalar.length;
      continue;
    }
    // The groups from here.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t end = at;
    while (true) {
      std::size_t group_end = end;
      while (capital_or_digit(group_end)) ++group_end;
      groups.emplace_back(end, group_end);
      if (group_end >= line.size()) {
        end = group_end;
        break;
      }
      const text::Scalar next = text::decode_at(line, group_end);
      if (!is_hyphen(next.value) || !capital_or_digit(group_end + next.length)) {
        end = group_end;
        break;
      }
      end = group_end + next.length;
    }
    const bool ends_word = alnum_at(line, end) == '\0';
    std::string value;
    for (const auto& [from, to] : groups) value.append(line.substr(from, to - from));
    const auto [first_from, first_to] = groups.front();
    const std::string_view first = line.substr(first_from, first_to - first_from);
    const bool prefix = groups.size() == 2 && first.size() <= 3 && !has_digit(first) &&
                        groups[1].second - groups[1].first >= kShortestCode &&
                        !has_letter(line.substr(groups[1].first, groups[1].second - groups[1].first));
    // Two groups of digits of any lengths ("06-631") are one code too; three
    // pairs are a date's where they can be read as one ("12-03-27"), else a
    // code's ("79-31-47"), and so are four or five ("79-31-47-85-57").
    const bool pairs = groups.size() >= 3 && !has_letter(value) &&
                       std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.second - g.first == 2; }) &&
                       (groups.size() > 3 || !reads_as_date(value));
    const bool lettered = groups.size() >= 2 && value.size() >= kShortestCode && value.size() <= kLongestCode &&
                          has_digit(value) && (has_letter(value) || groups.size() == 2 || pairs) &&
                          std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.second - g.first >= 2; });
    if (ends_word && prefix) {
      out.append(line.substr(groups[1].first, end - groups[1].first));
    } else if (ends_word && lettered) {
      out.append(value);
    } else {
      // Groups that are no code (a date, a word) stay as they are, whole.
      out.append(line.substr(at, end - at));
    }
    at = end;
  }
  return out;
}

// `line` with letters and digits spaced one by one written as one ("4 S L
// V", "Code: 4 8 2 9 1 3", "Ref. 5 4 5 2 3 è il tuo codice"): four to ten
// capitals and digits, a digit among them, each alone between single
// spaces.
std::string joined_spaced(std::string_view line) {
  // A capital or a digit standing alone at `i`.
  const auto unit_at = [&](std::size_t i) {
    if (i >= line.size()) return false;
    const char c = line[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return (i == 0 || alnum_at(line, text::decode_before(line, i).offset) == '\0') && alnum_at(line, i + 1) == '\0';
  };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    if (!unit_at(at)) {
      const std::size_t length = text::decode_at(line, at).length;
      out.append(line.substr(at, length));
      at += length;
      continue;
    }
    std::size_t end = at + 1;
    std::size_t units = 1;
    bool digit = is_digit(line[at]);
    while (end + 1 < line.size() && line[end] == ' ' && unit_at(end + 1)) {
      digit = digit || is_digit(line[end + 1]);
      ++units;
      end += 2;
    }
    if (units >= kShortestCode && units <= kLongestCode && digit) {
      for (std::size_t i = at; i < end; i += 2) out.push_back(line[i]);
    } else {
      out.append(line.substr(at, end - at));
    }
    at = end;
  }
  return out;
}

// Whether a word of three capitals, a currency's code ("EUR", "CHF"),
// stands right before [from, to) of `line` or right after it, spaces
// between.
bool currency_code_beside(std::string_view line, std::size_t from, std::size_t to) {
  const auto capital = [&](std::size_t at) { return at < line.size() && line[at] >= 'A' && line[at] <= 'Z'; };
  std::size_t before = from;
  while (before > 0 && line[before - 1] == ' ') --before;
  if (before < from && before >= 3 && capital(before - 1) && capital(before - 2) && capital(before - 3) &&
      (before == 3 || alnum_at(line, text::decode_before(line, before - 3).offset) == '\0')) {
    return true;
  }
  std::size_t after = to;
  while (after < line.size() && line[after] == ' ') ++after;
  return after > to && capital(after) && capital(after + 1) && capital(after + 2) && alnum_at(line, after + 3) == '\0';
}

// Whether [from, to) of `line`, a number, is an amount by what stands right
// beside it: a currency's sign or code, a currency's word after it
// (code_words.h tells_amount: "313.706 Ft"), a share's sign.
bool amount_at(std::string_view line, std::size_t from, std::size_t to) {
  std::size_t before = from;
  while (before > 0 && line[before - 1] == ' ') --before;
  if (before > 0 && text::is_currency_symbol(text::decode_before(line, before).value)) return true;
  std::size_t end = to;
  while (end < line.size() && line[end] == ' ') ++end;
  while (end < line.size() && !text::is_white_space(text::decode_at(line, end).value)) {
    end += text::decode_at(line, end).length;
  }
  return tells_amount(text::fold_text(line.substr(from, end - from)).text) || currency_code_beside(line, from, to);
}

// `line` with two groups of digits of one length parted by a space written
// as one ("482 913 是您的验证码"): two to five digits each, not a piece of
// a longer run of groups; or two groups of three to five digits parted by
// a dot ("313.706 为 验证码", "313.7062"), where no dot, comma or colon
// joins another number to them ("1.313.706", "313.706,50", "2026.03.04"
// stay as they are) and no currency or share beside them makes them an
// amount ("313.706 Ft", "€ 313.706"); a time or a price of two decimals
// ("10.30", "49.90") is no such pair. Whether the number so read is a code
// the words beside it decide, as for any other.
std::string joined_pairs(std::string_view line) {
  const auto digit = [&](std::size_t at) { return at < line.size() && line[at] >= '0' && line[at] <= '9'; };
  const auto digits_from = [&](std::size_t at) {
    std::size_t end = at;
    while (digit(end)) ++end;
    return end;
  };
  // What joins the parts of a written number to digits beside it.
  const auto joins_number = [](char c) { return c == '.' || c == ',' || c == ':'; };
  // Nothing of a letter or digit before, nor a group of digits going on
  // (for a dot, nor another number joined to it).
  const auto apart = [&](std::size_t at, bool dot) {
    if (at == 0) return true;
    if (at >= 2 && (line[at - 1] == ' ' || (dot && joins_number(line[at - 1]))) && digit(at - 2)) return false;
    return alnum_at(line, text::decode_before(line, at).offset) == '\0';
  };
  // A group of digits going on after `end` (for a dot, or another number
  // joined to it).
  const auto runs_on_after = [&](std::size_t end, bool dot) {
    if (end >= line.size()) return false;
    if (line[end] == ' ') return digit(end + 1);
    if (!dot) return false;
    const text::Scalar next = text::decode_at(line, end);
    const bool joins = joins_number(line[end]) || group_separator(next.value) == GroupSeparator::kDot;
    return joins && alnum_at(line, end + next.length) != '\0';
  };
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t first_end = digits_from(at);
    const std::size_t length = first_end - at;
    const text::Scalar gap = first_end < line.size() ? text::decode_at(line, first_end) : text::Scalar{};
    const bool dot = length > 0 && group_separator(gap.value) == GroupSeparator::kDot;
    if (length >= (dot ? 3 : 2) && length <= 5 && (gap.value == U' ' || dot) && apart(at, dot) &&
        digit(first_end + gap.length)) {
      const std::size_t second = first_end + gap.length;
      const std::size_t second_end = digits_from(second);
      const bool ends = second_end >= line.size() ||
                        (alnum_at(line, second_end) == '\0' && !runs_on_after(second_end, dot));
      const std::size_t second_length = second_end - second;
      const bool lengths = dot ? second_length >= 3 && second_length <= 5 : second_length == length;
      if (lengths && ends && !(dot && amount_at(line, at, second_end))) {
        out.append(line.substr(at, length)).append(line.substr(second, second_length));
        at = second_end;
        continue;
      }
    }
    if (first_end > at) {
      out.append(line.substr(at, first_end - at));
      at = first_end;
      continue;
    }
    const std::size_t step = text::decode_at(line, at).length;
    out.append(line.substr(at, step));
    at += step;
  }
  return out;
}

// `line` with a space between the word for a code and the digits written
// right after it, as a table's cells lay them out side by side
// ("Code482913" of "<td>Code</td><td>482913</td>").
std::string apart_from_label(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t word = 0;  // where the letters before `at` begin in `out`
  char32_t last = U'\0';
  for (std::size_t at = 0; at < line.size();) {
    const text::Scalar scalar = text::decode_at(line, at);
    const bool digit = scalar.value >= U'0' && scalar.value <= U'9';
    // The word for a code, or a compound ending with it, right before a
    // digit or a capital after a small letter ("BestätigungscodeQC-J2").
    const bool after_word = word < out.size() && (digit || (text::is_upper_case(scalar.value) && text::is_lower_case(last)));
    if (after_word) {
      const std::string folded = text::fold_text(std::string_view(out).substr(word)).text;
      const bool labelled = std::any_of(words().code_words.begin(), words().code_words.end(),
                                        [&](std::string_view code_word) {
                                          return code_word.size() >= 3 && folded.ends_with(code_word);
                                        });
      if (labelled) {
        out.push_back(' ');
        word = out.size();
      }
    }
    out.append(line.substr(at, scalar.length));
    if (!text::is_alphanumeric(scalar.value) || digit) word = out.size();
    last = scalar.value;
    at += scalar.length;
  }
  return out;
}

// `line` with each run of spaces read as one ("4  8  2  9  1  3", a
// table's cells set apart).
std::string single_spaced(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
  }
  return out;
}

// `line` with three pairs of digits parted by a hyphen or dash with spaces
// on each side written as one ("79  –  31  –  47" -> "793147"), as no date
// is written, whatever reading of a date they would allow; a longer run of
// such pairs ("79  –  31  –  47  –  85  –  57") stays whole, for
// joined_groups to read once its dashes are tight, none of its pairs read
// apart.
std::string joined_spaced_pairs(std::string_view line) {
  const auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  // The end of a spaced dash at `at` (spaces, a hyphen or dash, spaces),
  // `at` itself where none stands there.
  const auto spaced_dash = [&](std::size_t at) {
    std::size_t next = at;
    while (next < line.size() && line[next] == ' ') ++next;
    if (next == at || next >= line.size()) return at;
    const text::Scalar dash = text::decode_at(line, next);
    if (!is_hyphen(dash.value)) return at;
    const std::size_t after = next + dash.length;
    next = after;
    while (next < line.size() && line[next] == ' ') ++next;
    return next == after ? at : next;
  };
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    const bool starts = digit(at) && digit(at + 1) && !digit(at + 2) &&
                        (at == 0 || alnum_at(line, text::decode_before(line, at).offset) == '\0');
    if (starts) {
      // The pairs of the run from here, each after a spaced dash.
      std::vector<std::size_t> pairs{at};
      std::size_t end = at + 2;
      for (std::size_t next = spaced_dash(end); next > end && digit(next) && digit(next + 1) && !digit(next + 2);
           next = spaced_dash(end)) {
        pairs.push_back(next);
        end = next + 2;
      }
      if (pairs.size() == 3 && alnum_at(line, end) == '\0') {
        for (const std::size_t pair : pairs) out.append(line.substr(pair, 2));
        at = end;
        continue;
      }
      // A longer run stays as it is, none of its pairs read apart.
      if (pairs.size() > 3) {
        out.append(line.substr(at, end - at));
        at = end;
        continue;
      }
    }
    const std::size_t step = text::decode_at(line, at).length;
    out.append(line.substr(at, step));
    at += step;
  }
  return out;
}

// Whether the word at `at` of `line` (to the next space) opens with a
// secret's label or a code keyword ("PIN-код", "PIN", "OTP"): what a dash
// parts from a code is then its label, no group of it.
bool opens_with_label(std::string_view line, std::size_t at) {
  const std::size_t end = std::min(line.find(' ', at), line.size());
  const std::string folded = text::fold_text(line.substr(at, end - at)).text;
  const auto opens = [&](std::string_view label) {
    return folded.starts_with(label) &&
           (folded.size() == label.size() || !is_word_char(text::decode_at(folded, label.size()).value));
  };
  return std::any_of(words().secret_labels.begin(), words().secret_labels.end(), opens) ||
         std::any_of(words().code_keywords.begin(), words().code_keywords.end(), opens);
}

// `line` with the spaces around a hyphen or dash between two groups of
// capitals and digits left out ("482 - 913", "48 – 29 – 13" -> "482-913",
// "48–29–13"), so that the groups are read as joined_groups reads them; a
// label after the dash stays apart ("4SLV – PIN-код").
std::string tight_hyphens(std::string_view line) {
  const auto capital_or_digit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ' && !out.empty() && capital_or_digit(out.back())) {
      std::size_t past = at;
      while (past < line.size() && line[past] == ' ') ++past;
      if (past < line.size()) {
        const text::Scalar dash = text::decode_at(line, past);
        std::size_t next = past + dash.length;
        const bool spaced_after = next < line.size() && line[next] == ' ';
        while (next < line.size() && line[next] == ' ') ++next;
        if (is_hyphen(dash.value) && spaced_after && next < line.size() && capital_or_digit(line[next]) &&
            !opens_with_label(line, next)) {
          out.append(line.substr(past, dash.length));
          at = next;
          continue;
        }
      }
    }
    out.push_back(line[at]);
    ++at;
  }
  return out;
}

// Whether a line stands for one character of a code laid out one to a line.
bool single_character(std::string_view line) {
  if (line.empty()) return false;
  const text::Scalar scalar = text::decode_at(line, 0);
  return scalar.length == line.size() && code_alnum_of(scalar.value) != '\0';
}

// The lines of the text as they are laid out for reading codes: trimmed,
// blank and marker lines left out, bullets taken off, groups joined, and a
// code laid out one character to a line written on one line.
std::vector<std::string> laid_out(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text::trim(text.substr(start, end - start));
    if (!line.empty() && !is_marker(line)) {
      lines.push_back(
          joined_pairs(joined_spaced(joined_groups(
              apart_from_label(tight_hyphens(joined_spaced_pairs(without_bullet(single_spaced(line)))))))));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t run = i;
    while (run < lines.size() && single_character(lines[run])) ++run;
    if (run - i >= kShortestCode && run - i <= kLongestCode) {
      std::string joined;
      for (std::size_t k = i; k < run; ++k) joined.push_back(code_alnum_of(text::decode_at(lines[k], 0).value));
      out.push_back(std::move(joined));
      i = run;
      continue;
    }
    out.push_back(std::move(lines[i]));
    ++i;
  }
  return out;
}

// The codes of a list under a label that speaks of codes: each line that is
// one code under a line ending in a colon, or the codes after the colon of
// such a label, parted by commas ("Backup codes: 1234-5678, 2345-6789").
void add_listed(const std::vector<std::string>& lines, std::vector<std::string>& codes) {
  bool listing = false;
  for (const std::string& line : lines) {
    const std::optional<std::string> single = code_value(line);
    if (listing && single && is_code_like(*single) && has_digit(*single)) {
      codes.push_back(*single);
      continue;
    }
    listing = false;
    // The label's colon, ASCII or full-width, and what follows it.
    std::size_t colon = line.rfind(':');
    std::size_t after = colon + 1;
    if (const std::size_t wide = line.rfind("："); wide != std::string::npos && (colon == std::string::npos || wide > colon)) {
      colon = wide;
      after = wide + std::string_view("：").size();
    }
    if (colon == std::string::npos) continue;
    const std::string_view rest = text::trim(std::string_view(line).substr(after));
    // Several codes after the colon, parted by commas.
    std::vector<std::string> listed;
    bool all = !rest.empty();
    for (std::size_t from = 0; from <= rest.size() && all;) {
      std::size_t comma = rest.find_first_of(",;", from);
      if (comma == std::string_view::npos) comma = rest.size();
      const std::optional<std::string> value = code_value(text::trim(rest.substr(from, comma - from)));
      all = value && is_code_like(*value) && has_digit(*value);
      if (all) listed.push_back(*value);
      from = comma + 1;
    }
    if (!rest.empty() && !(all && listed.size() > 1)) continue;
    if (!speaks_of_codes(std::string_view(line).substr(0, colon))) continue;
    if (rest.empty()) {
      listing = true;
      continue;
    }
    codes.insert(codes.end(), listed.begin(), listed.end());
  }
}

// The codes of a list whose label no table holds ("Reservekoder:"), or
// one the rules read only in part: in a run of three lines or more, each
// one code of one length with a digit, every code is withheld where one of
// them is, whatever its groups look like ("1942-1788" under "1687-9800").
void add_list_of_withheld(const std::vector<std::string>& lines, std::vector<std::string>& codes,
                          std::unordered_set<std::string>& seen) {
  constexpr std::size_t kShortestList = 3;
  std::vector<std::string> run;
  const auto close_run = [&] {
    const bool withheld = std::any_of(run.begin(), run.end(), [&](const std::string& code) { return seen.contains(code); });
    if (run.size() >= kShortestList && withheld) {
      for (std::string& code : run) add_once(codes, seen, std::move(code));
    }
    run.clear();
  };
  for (const std::string& line : lines) {
    const std::optional<std::string> single = code_value(line);
    const bool listed = single && is_code_like(*single) && has_digit(*single);
    if (!listed || (!run.empty() && run.front().size() != single->size())) close_run();
    if (listed) run.push_back(*single);
  }
  close_run();
}

// The codes that close a line after a clause that speaks of a code and
// ends in a colon or a question mark ("here is the code for the shared
// account: 482913", "can you sign in with this code before 10? 482913"):
// one code-like token with a digit, and nothing after it.
void add_after_clause(const std::vector<std::string>& lines, std::vector<std::string>& codes) {
  for (const std::string& line : lines) {
    std::size_t mark = std::string::npos;
    std::size_t after = 0;
    for (const std::string_view ending : {":", "：", "?", "？"}) {
      const std::size_t at = line.rfind(ending);
      if (at != std::string::npos && (mark == std::string::npos || at > mark)) {
        mark = at;
        after = at + ending.size();
      }
    }
    if (mark == std::string::npos) continue;
    std::string_view rest = text::trim(std::string_view(line).substr(after));
    while (!rest.empty() && (rest.back() == '.' || rest.back() == '!' || rest.back() == ',')) rest.remove_suffix(1);
    const std::optional<std::string> value = code_value(rest);
    if (!value || !is_code_like(*value) || !has_digit(*value)) continue;
    // The clause the mark ends: from the end of the sentence before it.
    std::string_view clause = std::string_view(line).substr(0, mark);
    for (const std::string_view end : {". ", "! ", "? ", "。", "！", "？"}) {
      if (const std::size_t at = clause.rfind(end); at != std::string_view::npos) clause.remove_prefix(at + end.size());
    }
    if (speaks_of_code(clause)) codes.push_back(*value);
  }
}

// The ASCII letters and digits of a secret's value as a line writes it
// from `at` to the next blank, a mark that closes a sentence left off: 4
// to 24 of them, a digit among them, hyphens or dots between their groups
// alone besides ("Xk7-29qa" -> "Xk729qa"); none for any other word.
std::optional<std::string> secret_value(std::string_view line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') end += text::decode_at(line, end).length;
  std::string_view word = line.substr(at, end - at);
  while (!word.empty() && (word.back() == '.' || word.back() == ',' || word.back() == ';' || word.back() == '!' ||
                           word.back() == ')')) {
    word.remove_suffix(1);
  }
  std::string value;
  for (const text::Scalar scalar : text::scalars(word)) {
    if (const char ascii = code_alnum_of(scalar.value); ascii != '\0') {
      value.push_back(ascii);
    } else if (!is_hyphen(scalar.value) && scalar.value != U'.') {
      return std::nullopt;
    }
  }
  if (value.size() < kShortestCode || value.size() > kLongestGrouped || !has_digit(value)) return std::nullopt;
  return value;
}

// A temporary password's value as a line writes it from `at` to the next
// blank, a mark that closes a sentence left off: letters and digits with a
// password's symbols alone between them, a letter and a digit or a symbol
// among them ("x7#Kq!9z" -> "x7Kq9z"); or three words of small letters or
// more joined by hyphens ("correct-horse-battery" -> "correcthorsebattery").
// Its letters and digits, 4 to 32 of them; none for any other word.
std::optional<std::string> password_value(std::string_view line, std::size_t at) {
  constexpr std::size_t kLongestPassword = 32;
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') end += text::decode_at(line, end).length;
  std::string_view word = line.substr(at, end - at);
  while (!word.empty() && (word.back() == '.' || word.back() == ',' || word.back() == ';' || word.back() == ')')) {
    word.remove_suffix(1);
  }
  std::string value;
  bool symbol = false, hyphen = false, small_only = true;
  std::size_t words = 1, word_letters = 0, shortest_word = std::string::npos;
  char last = '\0';
  for (const char c : word) {
    const bool alnum = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (alnum) {
      value.push_back(c);
      small_only = small_only && c >= 'a' && c <= 'z';
      ++word_letters;
    } else if (c == '-' && last != '\0' && last != '-') {
      hyphen = true;
      ++words;
      shortest_word = std::min(shortest_word, word_letters);
      word_letters = 0;
    } else if (is_password_symbol(static_cast<unsigned char>(c)) && last != '\0' && !is_password_symbol(static_cast<unsigned char>(last))) {
      symbol = true;
    } else {
      return std::nullopt;
    }
    last = c;
  }
  shortest_word = std::min(shortest_word, word_letters);
  if (value.size() < kShortestCode || value.size() > kLongestPassword || !has_letter(value)) return std::nullopt;
  const bool mixed = !hyphen && (symbol || has_digit(value)) && value.size() <= kLongestGrouped;
  const bool words_joined = hyphen && !symbol && small_only && words >= 3 && shortest_word >= 3;
  if (!mixed && !words_joined) return std::nullopt;
  return value;
}

// Whether a secret's label names a password, not a PIN.
bool names_password(std::string_view label) {
  for (const std::string_view pin : {"pin", "пин", "пін", "暗証番号", "번호"}) {
    if (label.find(pin) != std::string_view::npos) return false;
  }
  return true;
}

// The secrets after their labels (language_words.h secret_labels: "PIN:
// 4829", "Your PIN is 4829", "Ihre PIN lautet 4829", "temporary password:
// Xk7-29qa"): the value that follows a label, a colon, a dash and the
// words that link a code to its word ("is", "lautet") between, or that
// opens the next line where the label ends its own ("PIN:" over "4829");
// and the value before a label that a link phrase names it ("4829 is your
// PIN"). With `sign_in`, the labels are what asks to sign in with a value
// (language_words.h sign_in_phrases: "log in with 482913"), and only a
// value of 4 to 10 digits after one counts ("sign in with 1Password" names
// none).
void add_secrets(const std::vector<std::string>& lines, bool sign_in, std::vector<std::string>& codes) {
  const std::vector<std::string_view>& labels = sign_in ? words().sign_in_phrases : words().secret_labels;
  const auto digits = [](const std::string& value) {
    return value.size() <= kLongestCode && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const text::FoldedText folded = text::fold_text(line);
    const std::string_view t = folded.text;
    for (const std::string_view label : labels) {
      // A label that ends in a script written without spaces ("pin码",
      // "临时密码") is followed right away by its link or value ("PIN码是 8487").
      const bool joined = text::decode_before(label, label.size()).value >= U'\u2E80';
      for (std::size_t found = t.find(label); found != std::string_view::npos; found = t.find(label, found + 1)) {
        const std::size_t label_end = found + label.size();
        if (found > 0 && static_cast<unsigned char>(label.front()) < 0xE3 &&
            is_word_char(text::decode_before(t, found).value)) {
          continue;
        }
        // A digit may follow the label right away, as a table's cells set
        // them side by side ("PIN4829").
        if (!joined && label_end < t.size() && is_word_char(text::decode_at(t, label_end).value) &&
            !(t[label_end] >= '0' && t[label_end] <= '9')) {
          continue;
        }
        std::size_t at = label_end;
        for (int links = 0; links <= 2; ++links) {
          while (at < t.size()) {
            const text::Scalar scalar = text::decode_at(t, at);
            if (scalar.value != U' ' && scalar.value != U':' && scalar.value != U'：' && !is_hyphen(scalar.value)) break;
            at += scalar.length;
          }
          const bool link = std::any_of(words().code_links.begin(), words().code_links.end(), [&](std::string_view w) {
            const std::size_t end = at + w.size();
            return t.compare(at, w.size(), w) == 0 &&
                   (end >= t.size() || !is_word_char(text::decode_at(t, end).value));
          });
          if (!link || links == 2) break;
          while (at < t.size() && is_word_char(text::decode_at(t, at).value)) at += text::decode_at(t, at).length;
        }
        // A password's value may hold symbols, or be words joined by
        // hyphens ("x7#Kq!9z", "correct-horse-battery").
        const auto value_at = [&](std::string_view in, std::size_t from) {
          std::optional<std::string> found = secret_value(in, from);
          if (!found && !sign_in && names_password(label)) found = password_value(in, from);
          return found;
        };
        std::optional<std::string> value;
        if (at < t.size()) {
          value = value_at(line, folded.source_offset(at));
        } else if (i + 1 < lines.size()) {
          value = value_at(lines[i + 1], 0);
        }
        if (value && sign_in && !digits(*value)) value.reset();
        if (value) codes.push_back(std::move(*value));
        if (sign_in) continue;
        // The value before the label that a link phrase names it ("4829 is
        // your PIN", "4829 是您的 PIN码").
        std::size_t before = found;
        while (before > 0 && t[before - 1] == ' ') --before;
        std::string_view phrase;  // the longest that stands there
        for (const std::string_view each : words().link_phrases) {
          if (each.size() > phrase.size() && t.substr(0, before).ends_with(each)) phrase = each;
        }
        if (!phrase.empty()) {
          std::size_t end = before - phrase.size();
          while (end > 0 && t[end - 1] == ' ') --end;
          std::size_t start = end;
          while (start > 0 && t[start - 1] != ' ' && t[start - 1] != ':') --start;
          const std::size_t from = folded.source_offset(start);
          const std::size_t to = folded.source_offset(end);
          if (to > from) {
            if (std::optional<std::string> earlier = secret_value(std::string_view(line).substr(0, to), from)) {
              codes.push_back(std::move(*earlier));
            }
          }
        }
      }
    }
  }
}

// The numbers asked to sign in with between the two parts of a phrase of
// one language (language_words.h sign_in_openers, sign_in_closers: "kannst
// du dich mit 4829 anmelden?", "kun je met 4829 inloggen?", "can you use
// 4829 to sign in?"): 4 to 10 digits right after the opener, the closer
// after them with at most a few words between, none with a digit and no
// mark that ends a clause ("mit 4829 im Portal anmelden").
void add_signed_in_between(const std::vector<std::string>& lines, std::vector<std::string>& codes) {
  constexpr int kWordsBetween = 3;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto whole_at = [](std::string_view t, std::size_t at, std::string_view phrase) {
    return t.compare(at, phrase.size(), phrase) == 0 &&
           (at + phrase.size() >= t.size() || !is_word_char(text::decode_at(t, at + phrase.size()).value));
  };
  for (const std::string& line : lines) {
    const text::FoldedText folded = text::fold_text(line);
    const std::string_view t = folded.text;
    for (const LanguageWords* language : language_tables()) {
      // Whether a closer of the language follows from `at`, at most a few
      // words between, none with a digit, spaces alone parting them.
      const auto closed_after = [&](std::size_t at) {
        for (int between = 0; between <= kWordsBetween; ++between) {
          const std::size_t word = at;
          while (at < t.size() && t[at] == ' ') ++at;
          if (at == word && between > 0) return false;
          if (std::any_of(language->sign_in_closers.begin(), language->sign_in_closers.end(),
                          [&](std::string_view closer) { return whole_at(t, at, closer); })) {
            return true;
          }
          const std::size_t start = at;
          while (at < t.size() && is_word_char(text::decode_at(t, at).value)) {
            if (digit(t[at])) return false;
            at += text::decode_at(t, at).length;
          }
          if (at == start) return false;
        }
        return false;
      };
      for (const std::string_view opener : language->sign_in_openers) {
        for (std::size_t found = t.find(opener); found != std::string_view::npos; found = t.find(opener, found + 1)) {
          if (found > 0 && is_word_char(text::decode_before(t, found).value)) continue;
          std::size_t at = found + opener.size();
          if (at >= t.size() || t[at] != ' ') continue;
          while (at < t.size() && t[at] == ' ') ++at;
          std::size_t end = at;
          while (end < t.size() && digit(t[end])) ++end;
          const bool number = end - at >= kShortestCode && end - at <= kLongestCode &&
                              (end >= t.size() || !is_word_char(text::decode_at(t, end).value));
          if (number && closed_after(end)) codes.emplace_back(t.substr(at, end - at));
        }
      }
    }
  }
}

// Whether the number at [start, ...) of the text as written goes on a run of
// digit groups that a plus sign opens ("+49 30 12345678"), a phone number.
bool in_phone_number(std::string_view text, std::size_t start) {
  for (std::size_t at = start; at > 0;) {
    const text::Scalar scalar = text::decode_before(text, at);
    const char32_t c = scalar.value;
    if (c == U'+') return true;
    const bool goes_on = (c >= U'0' && c <= U'9') || c == U' ' || c == U'-' || c == U'.' || c == U'(' || c == U')' ||
                         c == U'\u00A0';
    if (!goes_on) return false;
    at = scalar.offset;
  }
  return false;
}

// Whether the number at `start` of the text as written is the year of a
// copyright line ("© 2027 Corvina"), spaces between.
bool copyright_year(std::string_view text, std::size_t start) {
  std::size_t at = start;
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t')) --at;
  return std::string_view(text).substr(0, at).ends_with("©");
}

// Whether a reference label stands right before the token at `offset` of
// the folded text, delimiters between ("Ref. 7731", "参考号：7731").
bool reference_right_before(const CodeText& text, std::size_t offset) {
  const std::string_view t = text.folded.text;
  std::size_t at = offset;
  for (int gap = 0; gap < 4 && at > 0; ++gap) {
    const text::Scalar scalar = text::decode_before(t, at);
    const char32_t c = scalar.value;
    if (!(text::is_white_space(c) || c == U'.' || c == U':' || c == U'#' || c == U'：' || c == U'-')) break;
    at = scalar.offset;
  }
  const std::string_view before = t.substr(0, at);
  return std::any_of(words().reference_labels.begin(), words().reference_labels.end(), [&](std::string_view label) {
    if (!before.ends_with(label)) return false;
    const std::size_t start = before.size() - label.size();
    const bool joined = static_cast<unsigned char>(label.front()) >= 0xE3;
    return joined || start == 0 || !text::is_alphanumeric(text::decode_before(before, start).value);
  });
}

// drop_other_kinds of a text already prepared.
void drop_other_kinds_in(const CodeText& prepared, std::string_view sender, const std::vector<std::string>& withheld,
                         std::vector<std::string>& codes) {
  drop_sender_words(codes, sender);
  // A word of capitals is a code only where the mail's own reading takes it
  // for one ("LUMORA: 验证码" over its code is a brand); a word of a capital
  // and small letters ("Nordvik") is a word wherever it stands.
  std::erase_if(codes, [&](const std::string& code) {
    const bool capital = std::any_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool small = std::any_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return !has_digit(code) &&
           ((capital && small) || (is_code_like(code) && std::find(withheld.begin(), withheld.end(), code) == withheld.end()));
  });
  if (codes.empty()) return;
  std::unordered_map<std::string_view, std::vector<const CodeToken*>> written_at;
  for (const CodeToken& token : prepared.tokens) written_at[token.value].push_back(&token);
  std::erase_if(codes, [&](const std::string& code) {
    const auto found = written_at.find(code);
    if (found == written_at.end()) return false;
    for (const CodeToken* token : found->second) {
      const bool other_kind = in_phone_number(prepared.text, token->source_offset) ||
                              copyright_year(prepared.text, token->source_offset) ||
                              kind_named_right_before(prepared, token->offset) ||
                              is_order_number(prepared, token->offset, token->length) ||
                              (has_letter(code) && sentence_tells_price(prepared, token->offset, token->length));
      if (!other_kind) return false;
    }
    return true;
  });
}

// Whether the `length` bytes at `offset` are all their line holds, white
// space aside.
bool alone_on_its_line(std::string_view text, std::size_t offset, std::size_t length) {
  const std::size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  const std::size_t line_end = text.find('\n', offset);
  const std::size_t from = offset == 0 || line_start == std::string_view::npos ? 0 : line_start + 1;
  const std::size_t to = line_end == std::string_view::npos ? text.size() : line_end;
  return text::trim(text.substr(from, to - from)) == text.substr(offset, length);
}

// A code written in three groups or more of capitals and digits, of one
// length each and parted by single hyphens or spaces ("4829-13A7-BB21",
// "4829 13A7 BB21"): its value and where each group begins in it.
struct GroupedCode {
  std::string value;
  std::vector<std::size_t> starts;
  std::size_t offset = 0;  // where it begins in the text
  std::size_t end = 0;     // and where it ends
};

std::vector<GroupedCode> grouped_codes(std::string_view text) {
  const auto capital_or_digit = [&](std::size_t i) {
    return i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9'));
  };
  std::vector<GroupedCode> found;
  for (std::size_t at = 0; at < text.size();) {
    if (!capital_or_digit(at) || (at > 0 && alnum_at(text, text::decode_before(text, at).offset) != '\0')) {
      ++at;
      continue;
    }
    GroupedCode code;
    code.offset = at;
    std::size_t pos = at;
    std::size_t end = at;
    std::size_t length = 0;
    char32_t separator = U'\0';
    while (true) {
      std::size_t group_end = pos;
      while (capital_or_digit(group_end)) ++group_end;
      end = group_end;
      if (length == 0) length = group_end - pos;
      // A group of another length, or one that goes on as a word, is none
      // of the code's.
      if (group_end - pos != length || alnum_at(text, group_end) != '\0') break;
      code.starts.push_back(code.value.size());
      code.value.append(text.substr(pos, group_end - pos));
      code.end = group_end;
      if (group_end >= text.size()) break;
      const text::Scalar next = text::decode_at(text, group_end);
      const bool parts = is_hyphen(next.value) || next.value == U' ';
      if (!parts || (separator != U'\0' && next.value != separator) || !capital_or_digit(group_end + next.length)) {
        break;
      }
      separator = next.value;
      pos = group_end + next.length;
    }
    if (code.starts.size() >= 3 && length >= 2 && length <= 6 && code.value.size() <= kLongestGrouped &&
        has_digit(code.value)) {
      found.push_back(std::move(code));
    }
    at = std::max(end, at + 1);
  }
  return found;
}

// `codes` with each that is one or more whole groups of a code written in
// groups (grouped_codes) given as the whole of it: "4829" of
// "4829-13A7-BB21" is "482913A7BB21".
void whole_of_groups(const std::vector<GroupedCode>& grouped, std::vector<std::string>& codes) {
  for (std::string& code : codes) {
    for (const GroupedCode& whole : grouped) {
      const bool piece = std::any_of(whole.starts.begin(), whole.starts.end(), [&](std::size_t start) {
        const std::size_t end = start + code.size();
        const bool ends_group = end == whole.value.size() ||
                                std::find(whole.starts.begin(), whole.starts.end(), end) != whole.starts.end();
        return ends_group && whole.value.compare(start, code.size(), code) == 0;
      });
      if (piece && code.size() < whole.value.size()) {
        code = whole.value;
        break;
      }
    }
  }
}

// The codes of the sender in a mail that speaks of a code: each word of its
// display name ("482913 Velmora", "X7Q2ZK Velmora" over "Your code is
// below") and each part of its address's local part ("482913" of
// "482913@notify.example") that spoken::is_code_in_name takes for one, a
// year aside ("Festival 2027", "team2027").
void add_sender_codes(std::string_view from, std::string_view text, std::vector<std::string>& codes) {
  std::vector<std::string_view> words = text::split_white_space(spoken::sender_name(from));
  for (const std::string_view part : address_parts(from)) words.push_back(part);
  std::vector<std::string> found;
  for (const std::string_view word : words) {
    if (!spoken::is_code_in_name(word)) continue;
    std::string value;
    for (const text::Scalar scalar : text::scalars(word)) value.push_back(code_alnum_of(scalar.value));
    found.push_back(std::move(value));
  }
  if (found.empty() || !speaks_of_code(text)) return;
  codes.insert(codes.end(), found.begin(), found.end());
}

// The lines of the mail as withheld_codes reads them, and the same joined
// by line feeds, a word of its sender's name blanked (no code, nor between
// a label and its code).
struct Seen {
  std::vector<std::string> lines;
  std::string text;
};

Seen seen_of(const MailMessage& message) {
  Seen seen;
  seen.lines = laid_out(latin_in_codes(as_seen(mail_text(message))));
  for (const std::string& line : seen.lines) {
    if (!seen.text.empty()) seen.text.push_back('\n');
    seen.text.append(line);
  }
  seen.text = without_sender_name(std::move(seen.text), spoken::sender_name(message.from));
  return seen;
}

// Whether the token is a number of another kind where the text writes it:
// a piece of a phone number, its kind named beside it, an order number, or
// letters and digits in a sentence that tells a price.
bool other_kind_at(const CodeText& prepared, const CodeToken& token) {
  return in_phone_number(prepared.text, token.source_offset) || copyright_year(prepared.text, token.source_offset) ||
         kind_named_near(prepared, token.offset, token.length) ||
         is_order_number(prepared, token.offset, token.length) ||
         (has_letter(token.value) && sentence_tells_price(prepared, token.offset, token.length));
}

}  // namespace

bool writes_as_code(const MailMessage& message, std::string_view code) {
  const Seen seen = seen_of(message);
  const CodeText prepared = prepare_code_text(seen.text);
  // Written as a code somewhere, and nowhere named a number of another kind
  // ("4050-262 Porto" over "Código postal: 4050-262").
  bool written = false;
  for (const CodeToken& token : prepared.tokens) {
    if (token.value != code) continue;
    if (other_kind_at(prepared, token)) return false;
    written = written || token.code_like;
  }
  if (written || code.size() <= kLongestCode || !has_letter(code)) return written;
  // A code of letters and digits in three groups or more, longer than a
  // token ("4SLV-VNVB-B7EQ"); digits alone so are a tracking or card number.
  const std::vector<GroupedCode> grouped = grouped_codes(seen.text);
  return std::any_of(grouped.begin(), grouped.end(), [&](const GroupedCode& whole) { return whole.value == code; });
}

bool piece_of_grouped_code(const MailMessage& message, std::string_view code) {
  if (code.empty()) return false;
  std::vector<std::string> whole{std::string(code)};
  whole_of_groups(grouped_codes(seen_of(message).text), whole);
  return whole.front() != code;
}

std::vector<std::string> withheld_codes(const MailMessage& message) {
  const Seen read = seen_of(message);
  const std::vector<std::string>& lines = read.lines;
  const std::string& seen_text = read.text;
  const CodeText prepared = prepare_code_text(seen_text);
  // Without a code keyword, a mail that calls its codes a kind of their own
  // ("Please quote your booking code") gives that kind's number after the
  // bare word for a code ("Code: RB58213"); a kind's code that gives its
  // own number ("Kargo kodu: 90417725") leaves the bare word's a code.
  const bool codes_of_a_kind = prepared.any_code_keyword_starts.empty() && names_unnumbered_codes_of_a_kind(prepared);

  std::vector<std::string> codes;
  std::unordered_set<std::string> seen;
  std::vector<const CodeToken*> capitals;  // labelled words of capitals only
  for (const CodeToken& token : prepared.tokens) {
    if (!token.code_like) continue;
    // A secret's value right before its label, a mark that parts fields
    // between ("Nordvik: 4SLV · PIN-код"), is withheld as one after it is,
    // whatever kind the mail calls its codes.
    const bool before_secret = begins_clause_before_secret_label(prepared, token.offset, token.length);
    const bool labelled = is_labelled_code(prepared, token.offset, token.length) ||
                          ((before_secret ||
                            (!codes_of_a_kind &&
                             (named_by_code_word(prepared, token.offset, token.length) ||
                              begins_clause_of_code(prepared, token.offset, token.length) ||
                              (has_digit(token.value) && (named_words_before(prepared, token.offset) ||
                                                          compound_named_across_word(prepared, token.offset,
                                                                                     token.length)))))) &&
                           !is_order_number(prepared, token.offset, token.length));
    // A code keyword that ends in a word for a number ("認証番号 1736")
    // names a code, not a number of that kind.
    const bool other_kind =
        kind_named_right_before(prepared, token.offset) && !is_keyword_adjacent(prepared, token.offset, token.length);
    if (!labelled || other_kind ||
        in_phone_number(seen_text, token.source_offset) || copyright_year(seen_text, token.source_offset)) {
      continue;
    }
    // A reference is no code ("Ref. 7731 · 验证码 4SLV", "Ref: TS-4H8N" under
    // a code's line), unless a code keyword right beside it names it one
    // ("Ref. 482913 is your verification code").
    if (reference_right_before(prepared, token.offset) &&
        !is_keyword_adjacent(prepared, token.offset, token.length)) {
      continue;
    }
    // Letters and digits in a sentence that tells a price: a discount's.
    if (has_letter(token.value) && sentence_tells_price(prepared, token.offset, token.length)) continue;
    if (!has_digit(token.value)) {
      capitals.push_back(&token);
      continue;
    }
    add_once(codes, seen, token.value);
  }
  // A code written in three groups or more right after its label ("码:
  // XRXL-9B2K-NMKC"), whatever its first group holds, is withheld whole.
  const std::vector<GroupedCode> grouped = grouped_codes(seen_text);
  for (const GroupedCode& whole : grouped) {
    const auto first = std::lower_bound(prepared.tokens.begin(), prepared.tokens.end(), whole.offset,
                                        [](const CodeToken& token, std::size_t at) { return token.source_offset < at; });
    if (first == prepared.tokens.end() || first->source_offset != whole.offset) continue;
    // After a reference only where its keyword follows it, as a code of
    // one token is ("Ref. 82TM S4FR AGUR 为 验证码").
    const std::size_t length = prepared.folded.folded_offset(whole.end) - first->offset;
    const bool after_reference = reference_right_before(prepared, first->offset);
    const bool keyword_after = after_reference && is_keyword_adjacent(prepared, first->offset, length);
    if (other_kind_at(prepared, *first) || (after_reference && !keyword_after)) continue;
    // Or opening its clause right before its label, a mark that parts
    // fields between ("Nordvik: JRWT-EZZY-6C2Z · U kode is").
    const bool opens_clause = !codes_of_a_kind && begins_clause_before_code_label(prepared, first->offset, length) &&
                              !is_order_number(prepared, first->offset, length);
    // Or alone on the line under its label ("码:" over "4SLV VNVB B7EQ"), read
    // as the label of the same line would be.
    bool under_label = false;
    if (whole.offset > 0 && alone_on_its_line(seen_text, whole.offset, whole.end - whole.offset)) {
      const std::size_t line_feed = seen_text.rfind('\n', whole.offset - 1);
      under_label = line_feed != std::string::npos &&
                    named_right_before(prepared, prepared.folded.folded_offset(line_feed));
    }
    // Or closing its clause after a compound of the word for a code and a
    // word ("Via kontrolkodo estas JRWT-EZZY-6C2Z.").
    const bool after_compound = !codes_of_a_kind && compound_named_across_word(prepared, first->offset, length);
    if (named_right_before(prepared, first->offset) || opens_clause || under_label || after_compound ||
        keyword_after) {
      add_once(codes, seen, whole.value);
    }
  }
  // A word of capitals is a code right after its keyword, link words
  // between ("Votre code de vérification est KWPRTS", "验证码是 CSUM"), or
  // alone on the line under it ("验证码:" over "CSUM"), whatever number
  // another line gives; right
  // before one only in a mail that labels no code with digits ("QXRTPL is
  // your code"; not the brand of "Your LUMORA one-time code is 482913").
  const bool labels_digits = !codes.empty();
  for (const CodeToken* token : capitals) {
    const bool alone = alone_on_its_line(seen_text, token->source_offset, token->source_length);
    if (keyword_right_before(prepared, token->offset) || (alone && keyword_adjacent_before(prepared, token->offset)) ||
        (!labels_digits && is_keyword_adjacent(prepared, token->offset, token->length))) {
      add_once(codes, seen, token->value);
    }
  }
  std::vector<std::string> listed;
  add_listed(lines, listed);
  for (std::string& code : listed) add_once(codes, seen, std::move(code));
  std::vector<std::string> secrets;
  add_secrets(lines, false, secrets);
  add_secrets(lines, true, secrets);
  add_signed_in_between(lines, secrets);
  add_sender_codes(message.from, seen_text, secrets);
  for (std::string& secret : secrets) add_once(codes, seen, std::move(secret));
  std::vector<std::string> closing;
  if (!codes_of_a_kind) add_after_clause(lines, closing);
  drop_other_kinds_in(prepared, spoken::sender_name(message.from), codes, closing);
  for (std::string& code : closing) add_once(codes, seen, std::move(code));
  // What the rules read of what the mail says is withheld too, a number of
  // another kind aside.
  std::vector<std::string> said = mail_codes(message);
  drop_other_kinds_in(prepared, spoken::sender_name(message.from), codes, said);
  for (std::string& code : said) {
    // A piece of a code read whole ("2ZK9" of "X7Q-2ZK9") is masked with it.
    const bool piece = std::any_of(codes.begin(), codes.end(), [&](const std::string& whole) {
      return whole.size() > code.size() && whole.find(code) != std::string::npos;
    });
    if (!piece) add_once(codes, seen, std::move(code));
  }
  add_list_of_withheld(lines, codes, seen);
  whole_of_groups(grouped, codes);
  std::vector<std::string> once;
  std::unordered_set<std::string> kept;
  for (std::string& code : codes) add_once(once, kept, std::move(code));
  return once;
}

std::optional<std::string> proposed_code(std::string_view written) {
  // Written as the mail writes it, its references read as their characters
  // ("&#56;&#52;87" -> "8487"), as the mail's own reading reads them.
  const std::string decoded = text::decode_entities(written);
  const std::string_view code = decoded;
  // A letter prefix is read past, as the mail's own reading reads it
  // ("G-482917" -> "482917").
  const std::string_view trimmed = text::trim(code);
  if (const std::string joined = joined_groups(trimmed); joined != trimmed && !has_letter(joined)) {
    if (std::optional<std::string> value = code_value(joined)) return value;
  }
  if (std::optional<std::string> value = code_value(code)) return value;
  std::string value;
  for (std::size_t at = 0; at < code.size();) {
    const text::Scalar scalar = text::decode_at(code, at);
    at += scalar.length;
    if (const char ascii = code_alnum_of(scalar.value); ascii != '\0') {
      value.push_back(ascii);
    } else if (!is_hyphen(scalar.value) && !text::is_white_space(scalar.value) && scalar.value != U'.' &&
               scalar.value != U',') {
      return std::nullopt;
    }
  }
  // Longer than a token, it is one only where the mail writes it in three
  // groups or more (writes_as_code).
  if (value.size() < kShortestCode || value.size() > kLongestGrouped || !is_code_like(value)) return std::nullopt;
  return value;
}

void drop_other_kinds(const MailMessage& message, const std::vector<std::string>& withheld,
                      std::vector<std::string>& codes) {
  const std::string text = mail_text(message);
  drop_other_kinds_in(prepare_code_text(text), spoken::sender_name(message.from), withheld, codes);
}

std::string written_code(const MailMessage& message, std::string_view code) {
  const std::string text = mail_text(message);
  for (const TextSpan& span : said_spans(text, {std::string(code)})) {
    const std::string_view written = std::string_view(text).substr(span.offset, span.length);
    // As written: its letters and digits, and the hyphens between them.
    std::string out;
    std::string read;  // the letters and digits alone, in capitals
    for (std::size_t at = 0; at < written.size();) {
      if (const std::size_t unseen = unseen_at(written, at); unseen > 0) {
        at += unseen;
        continue;
      }
      const text::Scalar scalar = text::decode_at(written, at);
      at += scalar.length;
      const char ascii = code_alnum_of(scalar.value);
      if (ascii != '\0') {
        out.push_back(ascii);
        read.push_back(ascii >= 'a' && ascii <= 'z' ? static_cast<char>(ascii - 'a' + 'A') : ascii);
      } else if (is_hyphen(scalar.value)) {
        out.push_back('-');
      }
    }
    std::string wanted(code);
    for (char& c : wanted) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    // Written, not said in words: the code, a prefix of capitals before it.
    if (read.size() >= wanted.size() && read.size() <= wanted.size() + 3 && read.ends_with(wanted)) return out;
  }
  return std::string(code);
}

}  // namespace tovu::domain::mail_policy
