#include "domain/mail_policy/notice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/text/folded.h"
#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/language_words.h"
#include "domain/spoken/clauses.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

void leave_out(std::string& out, std::string_view heading) {
  for (std::size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at)) {
    out.replace(at, heading.size(), " ");
  }
}

// `lowered` with the notice and safety headings it holds left out.
std::string without_headings(std::string_view lowered) {
  std::string out(lowered);
  for (const std::string_view heading : words().notice_headings) leave_out(out, heading);
  for (const std::string_view heading : words().safety_headings) leave_out(out, heading);
  return out;
}

bool is_blank(std::string_view text) {
  for (const text::Scalar scalar : text::scalars(text)) {
    if (text::is_alphanumeric(scalar.value)) return false;
  }
  return true;
}

// Whether `folded` holds the word for a code of a language with no letter
// or digit right before or after it and no kind beside it ("κωδικός
// πρόσβασης" is a password).
bool holds_code_word(std::string_view folded) {
  for (const std::string_view word : words().code_words) {
    for (std::size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (at > 0 && text::is_alphanumeric(text::decode_before(folded, at).value)) continue;
      if (end < folded.size() && text::is_alphanumeric(text::decode_at(folded, end).value)) continue;
      if (kind_beside_word(folded, at, end)) continue;
      return true;
    }
  }
  return false;
}

// Whether one clause says more than a code and advice about it; `codes`
// are those its text labels.
bool says_more(std::string_view clause, const std::vector<std::string>& codes) {
  static const text::PatternSet advice(words().advice_phrases);
  const std::string folded = without_headings(text::fold_text(clause).text);
  if (is_blank(folded) || folded.find(kMaskedCode) != std::string::npos) return false;
  if (advice.contains_any(folded) || holds_code_word(folded) || code_keyword(clause)) return false;
  return code_spans(clause, codes).empty();
}

// The words of the tables are read in the text folded (text::fold_text:
// lower case, "İ" and "ı" as "i"), as they are written.
bool notice_in(std::string_view text) {
  static const text::PatternSet keywords(words().notice_keywords);
  if (!keywords.contains_any(text::fold_text(text).text)) return false;
  std::optional<std::vector<std::string>> codes;  // read once a sentence needs them
  // A heading with nothing beside it (a subject, a line of its own) heads
  // the sentence after it, and counts when the text ends with it.
  bool heading = false;
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(text)) {
    bool notice = heading;
    bool blank = true;
    for (const std::string_view clause : sentence) {
      const std::string words = text::fold_text(clause).text;
      notice = notice || keywords.contains_any(words);
      blank = blank && is_blank(without_headings(words));
    }
    if (!notice) continue;
    if (!codes) codes = text_codes(text);
    for (const std::string_view clause : sentence) {
      if (says_more(clause, *codes)) return true;
    }
    heading = blank;
  }
  return heading;
}

// Whether some clause of `text` says more than a code and advice about it;
// `codes` are those it may hold.
bool says_more_beside(std::string_view text, const std::vector<std::string>& codes) {
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(text)) {
    for (const std::string_view clause : sentence) {
      if (says_more(clause, codes)) return true;
    }
  }
  return false;
}

}  // namespace

bool has_substantive_notice(std::string_view text) { return notice_in(text); }

bool has_substantive_notice_lowered(std::string_view lowered) { return notice_in(lowered); }

bool says_more_than_code(std::string_view text) { return says_more_beside(text, text_codes(text)); }

bool says_more_than_codes(std::string_view text, const std::vector<std::string>& codes) {
  std::vector<std::string> all = text_codes(text);
  add_codes(all, codes);
  return says_more_beside(text, all);
}

namespace {

bool ends_sentence_at(std::string_view text, std::size_t at) {
  const char32_t c = text::decode_before(text, at).value;
  switch (c) {
    case U'.': case U'!': case U'?': case U'。': case U'！': case U'？': case U'\n': case U'।': case U'؟':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_substantial(std::string_view line) {
  const std::string_view trimmed = text::trim(line);
  if (trimmed.empty()) return false;
  if (text::split_white_space(trimmed).size() >= 3) return true;
  std::size_t letters = 0;
  for (const text::Scalar scalar : text::scalars(trimmed)) {
    if (text::is_alphanumeric(scalar.value) && scalar.value >= 0x2E80) ++letters;
  }
  return letters >= 6;
}

CodePlace code_place(std::string_view body, std::string framed, const std::vector<std::string>& codes) {
  CodePlace place;
  place.content = std::move(framed);
  const std::string_view content = place.content;
  const std::vector<TextSpan> spans = code_spans(content, codes);
  if (spans.empty()) return place;
  const std::size_t at = spans.front().offset;
  place.in_body = true;
  // The sentence that holds it, and its paragraph: from the last blank line
  // before it.
  std::size_t sentence = at;
  while (sentence > 0 && !ends_sentence_at(content, sentence)) sentence = text::decode_before(content, sentence).offset;
  place.sentence_start = sentence;
  std::size_t clause = at;
  while (clause > sentence) {
    const text::Scalar before = text::decode_before(content, clause);
    if (before.value == U',' || before.value == U'，' || before.value == U';' || before.value == U'；' ||
        before.value == U':' || before.value == U'：' || before.value == U'、' || before.value == U'—' ||
        (before.value == U'–' && text::is_white_space(text::decode_at(content, clause).value))) {
      break;
    }
    clause = before.offset;
  }
  place.clause_start = clause;
  std::size_t sentence_end = at + spans.front().length;
  while (sentence_end < content.size()) {
    sentence_end += text::decode_at(content, sentence_end).length;
    if (ends_sentence_at(content, sentence_end)) break;
  }
  place.sentence_end = sentence_end;
  std::size_t line_start = content.rfind('\n', at == 0 ? 0 : at - 1);
  line_start = line_start == std::string_view::npos || at == 0 ? 0 : line_start + 1;
  std::size_t line_end = content.find('\n', at);
  if (line_end == std::string_view::npos) line_end = content.size();
  const std::string_view line = text::trim(content.substr(line_start, line_end - line_start));
  place.alone = line.size() == spans.front().length ||
                (!line.empty() && text::trim_if(line, [](char32_t c) { return !text::is_alphanumeric(c); }).size() ==
                                      spans.front().length);
  std::size_t paragraph = line_start;
  while (paragraph > 0) {
    const std::size_t previous_end = paragraph - 1;  // the line feed ending the line above
    std::size_t previous_start = content.rfind('\n', previous_end == 0 ? 0 : previous_end - 1);
    previous_start = previous_start == std::string_view::npos || previous_end == 0 ? 0 : previous_start + 1;
    // A line blank in the body (framing is blank here but is no break).
    if (text::trim(body.substr(previous_start, previous_end - previous_start)).empty()) break;
    paragraph = previous_start;
  }
  place.paragraph_start = paragraph;
  return place;
}

}  // namespace tovu::domain::mail_policy
