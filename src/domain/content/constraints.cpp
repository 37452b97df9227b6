/*
 * Checks texts by plain matching of digits, letters and fixed term lists, in English and Chinese
 * alike. `critical_facts` takes its sentences from `sentences` and keeps those with a digit or a
 * constraint term, while `preserves_constraints` compares the number sets of two texts and then
 * their negation and condition terms. The term lists are lower case, so texts are lowered before
 * they are matched.
 */
#include "domain/content/constraints.h"

#include <set>
#include <string>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/chunks.h"

namespace tovu::domain::content {

namespace {

bool has_ascii_digit(std::string_view text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

const text::PatternSet& constraint_terms() {
  // Matched as substrings, not words: the spaces in " if " keep it from matching inside "gift" or
  // "life".
  static const text::PatternSet terms = {"not ", "unless", "until", "deadline", "must", "before",
                                         " if ", "不得", "不能", "不要", "除非", "否则",
                                         "截止", "金额", "条件", "需要"};
  return terms;
}

const text::PatternSet& negation_terms() {
  static const text::PatternSet terms = {"不", "未", "无", "not ", "no ", "never", "cannot", "don't"};
  return terms;
}

const text::PatternSet& condition_terms() {
  static const text::PatternSet terms = {"除非", "如果", "仅", "条件", "否则", "前",
                                         "unless", "until", "if ", "only", "without", "before"};
  return terms;
}

// The numbers of a text: maximal runs of digits, "," and ".", without "."
// at either end and without ",", when a digit is left.
std::set<std::string> numbers(std::string_view text) {
  std::set<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto in_run = [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; };
    if (!in_run(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && in_run(text[end])) ++end;
    std::string_view run = text.substr(i, end - i);
    while (!run.empty() && run.front() == '.') run.remove_prefix(1);
    while (!run.empty() && run.back() == '.') run.remove_suffix(1);
    // Commas go so that grouping does not matter: "1,250.00." loses its last dot and becomes
    // "1250.00", equal to a plain "1250.00". The comparison is textual, so "1250" is still a
    // different number.
    std::string number;
    for (char c : run) {
      if (c != ',') number.push_back(c);
    }
    if (has_ascii_digit(number)) out.insert(std::move(number));
    i = end;
  }
  return out;
}

}  // namespace

std::vector<model::jobs::Fact> critical_facts(std::string_view event_id, std::string_view text) {
  std::vector<model::jobs::Fact> facts;
  for (const std::string_view sentence : sentences(text)) {
    // A sentence is a slice of `text`, and what lies between two sentences
    // is white space, so its own offset is its first occurrence after the
    // previous one.
    if (!has_ascii_digit(sentence) && !constraint_terms().contains_any(text::to_lower(sentence))) {
      continue;
    }
    model::jobs::Fact fact;
    fact.event_id = std::string(event_id);
    // Works because each sentence is a view into `text`; a copy would make this pointer difference
    // meaningless. Offsets are in bytes and include white space that opens the sentence.
    fact.start = static_cast<std::uint64_t>(sentence.data() - text.data());
    fact.end = fact.start + sentence.size();
    fact.quote = std::string(sentence);
    fact.text = fact.quote;
    fact.kind = std::string(kCriticalSourceKind);
    facts.push_back(std::move(fact));
  }
  return facts;
}

bool preserves_constraints(std::string_view source, std::string_view rewrite) {
  const auto source_numbers = numbers(source);
  const auto rewrite_numbers = numbers(rewrite);
  // A smaller set cannot hold every number of the source, so this settles it early. Repeats count
  // once, and the rewrite may add numbers of its own.
  if (rewrite_numbers.size() < source_numbers.size()) return false;
  for (const auto& number : source_numbers) {
    if (!rewrite_numbers.contains(number)) return false;
  }
  const std::string lower_source = text::to_lower(source);
  const std::string lower_rewrite = text::to_lower(rewrite);
  // Any negation will do, not the same one: "must not pay" may become "never pay" or a Chinese
  // sentence with "不". A negation that only the rewrite has is accepted.
  if (negation_terms().contains_any(lower_source) && !negation_terms().contains_any(lower_rewrite)) {
    return false;
  }
  return !condition_terms().contains_any(lower_source) ||
         condition_terms().contains_any(lower_rewrite);
}

bool prose_language(std::string_view text, std::string_view language) {
  if (language == "zh") {
    for (const text::Scalar scalar : text::scalars(text)) {
      if (scalar.value >= 0x4E00 && scalar.value <= 0x9FFF) return true;
    }
    return false;
  }
  // Bytes suffice here, since in UTF-8 an ASCII byte is no part of a longer character. One letter
  // is enough; an empty text fails in either branch.
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

}  // namespace tovu::domain::content
