/*
 * Translates a finished text by finding the table row it came from. The rows are indexed once by
 * exact Chinese and exact English text, and those with a "{" in the Chinese are also cut into
 * patterns. A lookup tries the exact texts first, then matches the patterns row by row, collects
 * what stood at each placeholder and fills those runs into the row's text in the wanted language.
 * The index holds views and pointers into the page table, which must therefore stay unchanged.
 */
#include "domain/ui_language/message.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "base/text/number.h"
#include "base/text/unicode.h"
#include "domain/ui_language/page_texts.h"

namespace tovu::domain::ui_language {
namespace {

using Runs = std::vector<std::optional<std::string_view>>;

// A pattern cut at its placeholders "{digits}": literals[0], run
// numbers[0], literals[1], ... literals[n].
struct Pattern {
  // One longer than numbers, with empty pieces kept: "{0}/{1}" gives "", "/", "" and 0, 1.
  // match_runs relies on this when it reads literal k + 1.
  std::vector<std::string_view> literals;
  std::vector<std::size_t> numbers;
};

bool is_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The pieces are views into `pattern`, which must outlive the result. "来自 {0} · 验证码" is cut into
// "来自 ", " · 验证码" and the number 0.
Pattern cut(std::string_view pattern) {
  Pattern cut;
  std::size_t literal = 0;
  std::size_t at = 0;
  while ((at = pattern.find('{', at)) != std::string_view::npos) {
    std::size_t end = at + 1;
    while (end < pattern.size() && is_digit(pattern[end])) ++end;
    const auto number = end > at + 1 && end < pattern.size() && pattern[end] == '}'
                            ? text::parse_integer<std::uint32_t>(pattern.substr(at + 1, end - at - 1))
                            : std::nullopt;
    // A brace that opens no number is ordinary literal text: the search moves one byte on, while
    // `literal` stays where the current piece began.
    if (!number) {
      ++at;
      continue;
    }
    cut.literals.push_back(pattern.substr(literal, at - literal));
    cut.numbers.push_back(*number);
    literal = at = end + 1;
  }
  cut.literals.push_back(pattern.substr(literal));
  return cut;
}

// A row whose Chinese has a "{", with its texts cut once.
struct PatternRow {
  const PageText* row;
  Pattern chinese;
  std::optional<Pattern> english_one;
  Pattern english;
};

struct Lookup {
  std::map<std::string_view, const PageText*, std::less<>> by_chinese;
  std::map<std::string_view, const PageText*, std::less<>> by_english;  // each English form; a later row wins
  std::vector<PatternRow> patterns;                                      // in the table's order
};

const Lookup& lookup() {
  static const Lookup built = [] {
    Lookup made;
    for (const PageText& row : page_texts()) {
      made.by_chinese.insert_or_assign(row.chinese, &row);
      if (row.english_one) made.by_english.insert_or_assign(*row.english_one, &row);
      // Written after the form for one, so where both forms or two rows share an English text, the
      // last write decides.
      made.by_english.insert_or_assign(row.english, &row);
      if (row.chinese.find('{') == std::string::npos) continue;
      std::optional<Pattern> one;
      if (row.english_one) one = cut(*row.english_one);
      made.patterns.push_back(PatternRow{&row, cut(row.chinese), std::move(one), cut(row.english)});
    }
    return made;
  }();
  return built;
}

// Run `k` onwards from `at`, just after literal k, each run as short as
// the rest allows.
bool match_runs(std::string_view text, const Pattern& pattern, std::size_t k, std::size_t at,
                std::vector<std::string_view>& runs) {
  // Reached only by a pattern without placeholders, since the last placeholder is settled below;
  // the text must then equal its single literal.
  if (k == pattern.numbers.size()) return at == text.size();
  const std::string_view next = pattern.literals[k + 1];
  if (k + 1 == pattern.numbers.size()) {
    // The last run takes everything up to the closing literal, so no search is needed. The length
    // test keeps that literal from overlapping what is already matched: "a{0}a" does not match
    // "a".
    if (text.size() - at < next.size() || !text.ends_with(next)) return false;
    runs[k] = text.substr(at, text.size() - next.size() - at);
    return true;
  }
  // An earlier run starts empty and grows by a character whenever the rest fails to match. "{0},
  // {1}" on "a, b, c" gives "a" and "b, c".
  for (std::size_t end = at; end + next.size() <= text.size(); ++end) {
    // Runs end between characters, never inside one.
    if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (text.compare(end, next.size(), next) != 0) continue;
    runs[k] = text.substr(at, end - at);
    if (match_runs(text, pattern, k + 1, end + next.size(), runs)) return true;
  }
  return false;
}

// The runs of `text` by placeholder number, when the whole text matches.
std::optional<Runs> match(std::string_view text, const Pattern& pattern) {
  if (!text.starts_with(pattern.literals.front())) return std::nullopt;
  std::vector<std::string_view> runs(pattern.numbers.size());
  if (!match_runs(text, pattern, 0, pattern.literals.front().size(), runs)) return std::nullopt;
  Runs by_number;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t number = pattern.numbers[i];
    // Placeholders may stand in any order and skip numbers: a lone "{2}" gives three slots, the
    // first two without a run. When a number occurs twice, its later run stays.
    if (by_number.size() <= number) by_number.resize(number + 1);
    by_number[number] = runs[i];
  }
  return by_number;
}

// `text` with each "{N}" whose run is known in its place (N written as the
// page writes an index: no sign, no leading zero); any other "{word}" stays.
std::string fill(std::string_view text, const Runs& runs) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    std::size_t end = open + 1;
    while (end < text.size() && is_word(text[end])) ++end;
    if (end == open + 1 || end == text.size() || text[end] != '}') {
      // Only the brace is copied and the scan resumes right behind it, so in "{{0}" the inner
      // placeholder is still filled.
      out.push_back('{');
      at = open + 1;
      continue;
    }
    const std::string_view name = text.substr(open + 1, end - open - 1);
    const auto number = name.size() > 1 && name.front() == '0' ? std::nullopt : text::parse_integer<std::uint32_t>(name);
    if (number && *number < runs.size() && runs[*number]) {
      // Runs go straight to the output and are not scanned again, so a "{0}" inside a run stays as
      // it is.
      out.append(*runs[*number]);
    } else {
      out.append(text.substr(open, end - open + 1));
    }
    at = end + 1;
  }
  out.append(text.substr(at));
  return out;
}

bool counts_one(const Runs& runs) {
  if (runs.empty() || !runs.front()) return false;
  // Compared as a number after trimming, so " 1 " takes the form for one as well. A run that is no
  // number takes the general form.
  const auto value = text::parse_f64(text::trim(*runs.front()));
  return value && *value == 1.0;
}

std::string in_language(const PageText& row, bool english, const Runs& runs) {
  if (!english) return fill(row.chinese, runs);
  return fill(row.english_one && counts_one(runs) ? *row.english_one : row.english, runs);
}

}  // namespace

std::string translate_message(std::string_view language, std::string_view text) {
  if (text.empty()) return {};
  const bool english = language == "en";
  const Lookup& table = lookup();
  // Exact texts come before patterns, so a table text that itself holds "{0}" is translated with
  // the placeholder left in it.
  if (auto row = table.by_chinese.find(text); row != table.by_chinese.end()) {
    return english ? row->second->english : std::string(text);
  }
  if (!english) {
    if (auto row = table.by_english.find(text); row != table.by_english.end()) return row->second->chinese;
  }
  for (const PatternRow& row : table.patterns) {
    // All forms of one row are tried before the next row, so the table's order outweighs the
    // language of the match. English forms are tried for "en" too: a filled English text then
    // finds its own row and gets the form that suits its count.
    std::vector<const Pattern*> tried;
    if (english) tried.push_back(&row.chinese);
    if (row.english_one) tried.push_back(&*row.english_one);
    tried.push_back(&row.english);
    if (!english) tried.push_back(&row.chinese);
    for (const Pattern* pattern : tried) {
      if (auto runs = match(text, *pattern)) return in_language(*row.row, english, *runs);
    }
  }
  return std::string(text);
}

}  // namespace tovu::domain::ui_language
