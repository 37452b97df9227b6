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

// Whether a word for a code is written joined to the words around it and
// found inside them: those of Katakana and Hangul ("コードを", "코드를"); a
// Han character stands in too many words of its own ("号码").
bool found_inside_words(std::string_view word) {
  const char32_t first = text::decode_at(word, 0).value;
  return (first >= 0x30A0 && first <= 0x30FF) || (first >= 0xAC00 && first <= 0xD7AF) ||
         (first >= 0x1100 && first <= 0x11FF);
}

// Whether `folded` holds the word for a code of a language with no letter
// or digit right before or after it (a plural "s" aside: "codes",
// "códigos"; inside the words of a script that joins them) and no kind
// beside it ("κωδικός πρόσβασης" is a password).
bool holds_code_word(std::string_view folded) {
  for (const std::string_view word : words().code_words) {
    const bool inside = found_inside_words(word);
    for (std::size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
      std::size_t end = at + word.size();
      if (end < folded.size() && folded[end] == 's' && static_cast<unsigned char>(word.back()) < 0x80) ++end;
      if (!inside && at > 0 && text::is_alphanumeric(text::decode_before(folded, at).value)) continue;
      if (!inside && end < folded.size() && text::is_alphanumeric(text::decode_at(folded, end).value)) continue;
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

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// Whether a word of a script written without spaces (Han, Kana, Hangul):
// found inside the words around it.
bool joined_script(std::string_view word) { return text::decode_at(word, 0).value >= 0x2E80; }

// Where each of `list` stands in `folded` as a whole word (a word of a
// script without spaces anywhere), as (start, end).
Spans whole_words(std::string_view folded, std::span<const std::string_view> list) {
  Spans out;
  for (const std::string_view word : list) {
    const bool inside = joined_script(word);
    for (std::size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (!inside && at > 0 && text::is_alphanumeric(text::decode_before(folded, at).value)) continue;
      if (!inside && end < folded.size() && text::is_alphanumeric(text::decode_at(folded, end).value)) continue;
      out.emplace_back(at, end);
    }
  }
  return out;
}

// The events `folded` (a clause, folded) tells in a language's own word
// order (language_words.h event_subjects): its subject, then the auxiliary
// and then the verb ("das passwort ihres kontos wurde heute um 09:12
// geändert"), or the auxiliary and the verb before the subject ("se ha
// cambiado tu contraseña"), all within kEventReach bytes, each as
// (start, end).
// Whether `folded` holds the subject of such an event.
bool holds_event_subject(std::string_view folded) {
  static const text::PatternSet subjects = [] {
    std::vector<std::string_view> all;
    for (const LanguageWords* language : language_tables()) {
      all.insert(all.end(), language->event_subjects.begin(), language->event_subjects.end());
    }
    return text::PatternSet(all);
  }();
  return subjects.contains_any(folded);
}

// Whether a condition, or a time still to come, stands before one of
// `verb` in `folded`.
bool conditioned_verb(std::string_view folded, const LanguageWords& language, const Spans& verb) {
  const Spans condition = whole_words(folded, language.event_conditions);
  return std::any_of(condition.begin(), condition.end(), [&](const auto& c) {
    return std::any_of(verb.begin(), verb.end(), [&](const auto& v) { return c.first < v.first; });
  });
}

Spans ordered_events(std::string_view folded) {
  constexpr std::size_t kEventReach = 120;
  static const text::PatternSet conditionals(words().conditional_words);
  Spans out;
  if (!holds_event_subject(folded) || conditionals.contains_any(folded)) return out;
  for (const LanguageWords* language : language_tables()) {
    if (language->event_subjects.empty()) continue;
    const Spans subject = whole_words(folded, language->event_subjects);
    if (subject.empty()) continue;
    const Spans auxiliary = whole_words(folded, language->event_auxiliaries);
    const Spans verb = whole_words(folded, language->event_verbs);
    const Spans negation = whole_words(folded, language->event_negations);
    // A condition, or a time still to come, before the verb.
    if (conditioned_verb(folded, *language, verb)) continue;
    // A negation before the verb, from the clause's start on: nothing
    // happened ("您的密码不会被更改").
    const auto denied = [&](std::size_t verb_at) {
      return std::any_of(negation.begin(), negation.end(), [&](const auto& n) { return n.first < verb_at; });
    };
    // A language whose verb forms tell the thing done by themselves
    // ("変更されました", "변경되었습니다", "изменён") has no auxiliaries: the
    // subject and the verb, in either order, tell the event.
    if (language->event_auxiliaries.empty()) {
      for (const auto& [v_from, v_to] : verb) {
        if (denied(v_from)) continue;
        for (const auto& [s_from, s_to] : subject) {
          if (s_to <= v_from && v_to - s_from <= kEventReach) out.emplace_back(s_from, v_to);
          if (s_from >= v_to && s_to - v_from <= kEventReach) out.emplace_back(v_from, s_to);
        }
      }
      continue;
    }
    for (const auto& [a_from, a_to] : auxiliary) {
      for (const auto& [v_from, v_to] : verb) {
        if (v_from < a_to || denied(v_from)) continue;
        for (const auto& [s_from, s_to] : subject) {
          if (s_to <= a_from && v_to - s_from <= kEventReach) out.emplace_back(s_from, v_to);
          if (s_from >= v_to && s_to - a_from <= kEventReach) out.emplace_back(a_from, s_to);
        }
      }
    }
  }
  return out;
}

// Whether `folded` (a clause, folded) opens with a condition or a time
// still to come of `language` ("if your password has been reset", "once
// …", "sobald …", "如果…"), and holds no advice that only conditions the
// reader's part ("if this wasn't you your password has been reset" still
// tells it).
bool opens_with_condition(std::string_view folded, const LanguageWords& language) {
  static const text::PatternSet advice(words().advice_phrases);
  std::size_t start = 0;
  while (start < folded.size() && !text::is_alphanumeric(text::decode_at(folded, start).value)) {
    start += text::decode_at(folded, start).length;
  }
  const std::string_view rest = folded.substr(start);
  const auto opens = [&](std::string_view word) {
    word = text::trim(word);
    if (word.empty() || !rest.starts_with(word)) return false;
    return joined_script(word) || word.size() == rest.size() ||
           !text::is_alphanumeric(text::decode_at(rest, word.size()).value);
  };
  const bool conditioned = std::any_of(language.event_conditions.begin(), language.event_conditions.end(), opens) ||
                           std::any_of(language.conditional_words.begin(), language.conditional_words.end(), opens);
  return conditioned && !advice.contains_any(folded);
}

// Whether the notice keyword `keyword` found in `folded` (a clause,
// folded) stands under a condition of a language whose keyword it is.
bool conditioned_keyword(std::string_view folded, std::string_view keyword) {
  for (const LanguageWords* language : language_tables()) {
    const auto& own = language->notice_keywords;
    if (std::find(own.begin(), own.end(), keyword) != own.end() && opens_with_condition(folded, *language)) {
      return true;
    }
  }
  return false;
}

// The length of the join word (language_words.h condition_joins) that
// opens `rest` after white space, white space included; 0 when none does.
std::size_t join_at(std::string_view rest) {
  std::size_t start = 0;
  while (start < rest.size() && text::is_white_space(text::decode_at(rest, start).value)) {
    start += text::decode_at(rest, start).length;
  }
  std::size_t longest = 0;
  for (const std::string_view join : words().condition_joins) {
    if (join.size() <= longest || !rest.substr(start).starts_with(join)) continue;
    const std::size_t end = start + join.size();
    if (!joined_script(join) && end < rest.size() && text::is_alphanumeric(text::decode_at(rest, end).value)) continue;
    longest = join.size();
  }
  return longest == 0 ? 0 : start + longest;
}

// The length of the condition word a reader's condition opens with ("if"
// of "if this was you", "如果" of "如果是您本人操作").
std::size_t opening_word(std::string_view condition) {
  const std::size_t space = condition.find(' ');
  if (space != std::string_view::npos) return space;
  for (const std::string_view word : words().conditional_words) {
    const std::string_view trimmed = text::trim(word);
    if (!trimmed.empty() && condition.starts_with(trimmed)) return trimmed.size();
  }
  return condition.size();
}

// `folded` with its conditions about the reader seeing or recognising the
// mail ("if you see this", "if this was you") blanked, each byte a space:
// they condition nothing of the event the clause tells after them. One
// that a join word ties to what follows ("if this was you and your
// password has been reset") conditions that too: its condition word stays
// and the rest of it and the join are blanked ("if  your password has
// been reset").
std::string without_reader_conditions(std::string_view folded) {
  static const text::PatternSet conditions(words().reader_conditions);
  std::string out(folded);
  const auto found = conditions.find_all(folded);
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::string_view condition = words().reader_conditions[k];
    for (const std::size_t at : found[k]) {
      const std::size_t joined = join_at(folded.substr(at + condition.size()));
      const std::size_t from = joined == 0 ? at : at + opening_word(condition);
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(from),
                out.begin() + static_cast<std::ptrdiff_t>(at + condition.size() + joined), ' ');
    }
  }
  return out;
}

// The notice keywords of `folded` (a clause, folded) that name an event,
// and the events it tells in a language's own word order: those not inside
// a phrase that tells why a code is sent ("Let's get your email verified",
// "验证通过后即可完成注册"), each as (start, end). A clause that opens with
// a condition tells no event by a fixed phrase either; one about the reader
// seeing the mail is no such condition.
Spans event_words(std::string_view read) {
  static const text::PatternSet keywords(words().notice_keywords);
  static const text::PatternSet requests(words().request_phrases);
  const std::string unconditioned = without_reader_conditions(read);
  const std::string_view folded = unconditioned;
  Spans out;
  Spans candidates = ordered_events(folded);
  const auto found = keywords.find_all(folded);
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::string_view keyword = words().notice_keywords[k];
    if (found[k].empty() || conditioned_keyword(folded, keyword)) continue;
    for (const std::size_t at : found[k]) candidates.emplace_back(at, at + keyword.size());
  }
  if (candidates.empty()) return out;
  Spans asked;
  const auto phrases = requests.find_all(folded);
  for (std::size_t r = 0; r < phrases.size(); ++r) {
    for (const std::size_t from : phrases[r]) asked.emplace_back(from, from + words().request_phrases[r].size());
  }
  for (const auto& [at, end] : candidates) {
    const bool inside = std::any_of(asked.begin(), asked.end(),
                                    [&](const auto& phrase) { return at < phrase.second && end > phrase.first; });
    if (!inside) out.emplace_back(at, end);
  }
  return out;
}

// Whether a clause that holds event words (`events`, in its folded form)
// says more than those words, a code and advice about it: the event of the
// code's own clause ("Mit dem Code 551234 wurde ein neues Gerät
// hinzugefügt"), not a code that expires ("验证码482913即将到期").
bool event_beside_code(std::string_view clause, const std::vector<std::pair<std::size_t, std::size_t>>& events,
                       const std::vector<std::string>& codes) {
  static const text::PatternSet advice(words().advice_phrases);
  static const text::PatternSet labels(words().code_keywords);
  static const text::PatternSet code_words(words().code_words);
  std::string folded = text::fold_text(clause).text;
  const std::string read = folded;
  const auto blank_out = [&folded](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to && at < folded.size(); ++at) folded[at] = ' ';
  };
  for (const auto& [from, to] : events) blank_out(from, to);
  const auto blank_all = [&](const text::PatternSet& set, const std::vector<std::string_view>& list) {
    const auto found = set.find_all(read);
    for (std::size_t k = 0; k < found.size(); ++k) {
      for (const std::size_t at : found[k]) blank_out(at, at + list[k].size());
    }
  };
  blank_all(advice, words().advice_phrases);
  blank_all(labels, words().code_keywords);
  blank_all(code_words, words().code_words);
  for (const TextSpan& span : code_spans(read, codes)) blank_out(span.offset, span.offset + span.length);
  return is_substantial(without_headings(folded));
}

// The words of the tables are read in the text folded (text::fold_text:
// lower case, "İ" and "ı" as "i"), as they are written.
bool notice_in(std::string_view text) {
  static const text::PatternSet keywords(words().notice_keywords);
  const std::string folded_text = text::fold_text(text).text;
  if (!keywords.contains_any(folded_text) && !holds_event_subject(folded_text)) return false;
  std::optional<std::vector<std::string>> codes;  // read once a sentence needs them
  // A heading with nothing beside it (a subject, a line of its own) heads
  // the sentence after it, and counts when the text ends with it.
  bool heading = false;
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(text)) {
    // The clause a question mark ends asks and tells nothing done ("Was
    // your password changed?"); the clauses before it still tell theirs
    // ("Your password was changed today – was this you?").
    const bool question = asks_question(text, sentence);
    bool notice = heading;
    bool blank = true;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> events;
    for (const std::string_view clause : sentence) {
      const std::string folded = text::fold_text(clause).text;
      const bool asked = question && clause.data() == sentence.back().data();
      events.push_back(asked ? Spans{} : event_words(folded));
      notice = notice || !events.back().empty();
      blank = blank && is_blank(without_headings(folded));
    }
    if (!notice) continue;
    if (!codes) codes = text_codes(text);
    for (std::size_t i = 0; i < sentence.size(); ++i) {
      if (says_more(sentence[i], *codes)) return true;
      if (!events[i].empty() && event_beside_code(sentence[i], events[i], *codes)) return true;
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

bool tells_conditioned_event(std::string_view clause) {
  const std::string folded = text::fold_text(clause).text;
  if (!holds_event_subject(folded)) return false;
  for (const LanguageWords* language : language_tables()) {
    if (language->event_subjects.empty() || whole_words(folded, language->event_subjects).empty()) continue;
    const Spans verb = whole_words(folded, language->event_verbs);
    if (!verb.empty() && conditioned_verb(folded, *language, verb)) return true;
  }
  return false;
}

namespace {

bool is_question_mark(char32_t c) { return c == U'?' || c == U'？'; }
bool is_exclamation_mark(char32_t c) { return c == U'!' || c == U'！'; }

// Whether the words of a clause make it a question (language_words.h
// question_words, question_endings): "¿", a word that opens it before its
// subject or a second-person verb that opens it ("Cambiaste tu
// contraseña?!"), or a particle of a script written without spaces or an
// inverted pronoun ("-t-il") anywhere in it.
bool worded_as_question(std::string_view clause) {
  if (clause.find("¿") != std::string_view::npos) return true;
  const std::string folded = text::fold_text(clause).text;
  std::size_t start = 0;
  while (start < folded.size() && !text::is_alphanumeric(text::decode_at(folded, start).value)) {
    start += text::decode_at(folded, start).length;
  }
  const std::string_view rest = std::string_view(folded).substr(start);
  for (const std::string_view word : words().question_words) {
    if (joined_script(word) || word.starts_with('-')) {
      if (rest.find(word) != std::string_view::npos) return true;
    } else if (rest.starts_with(word) &&
               (word.size() == rest.size() || !text::is_alphanumeric(text::decode_at(rest, word.size()).value))) {
      return true;
    }
  }
  std::size_t first_end = 0;
  while (first_end < rest.size() && text::is_alphanumeric(text::decode_at(rest, first_end).value)) {
    first_end += text::decode_at(rest, first_end).length;
  }
  const std::string_view first = rest.substr(0, first_end);
  constexpr std::size_t kLettersBeforeEnding = 3;
  return std::any_of(words().question_endings.begin(), words().question_endings.end(), [&](std::string_view ending) {
    return first.ends_with(ending) && text::scalar_count(first.substr(0, first.size() - ending.size())) >= kLettersBeforeEnding;
  });
}

}  // namespace

bool asks_question(std::string_view text, const std::vector<std::string_view>& sentence) {
  if (sentence.empty()) return false;
  std::size_t at = static_cast<std::size_t>(sentence.back().data() + sentence.back().size() - text.data());
  while (at < text.size()) {
    const text::Scalar scalar = text::decode_at(text, at);
    if (is_question_mark(scalar.value) || is_exclamation_mark(scalar.value)) break;
    if (!text::is_white_space(scalar.value) && scalar.value != U'"' && scalar.value != U'”' && scalar.value != U'»' &&
        scalar.value != U')') {
      return false;
    }
    at += scalar.length;
  }
  // The marks that end it: a question mark asks; one beside an exclamation
  // mark ("?!", "!?") is surprise over a statement unless the clause's words
  // ask ("Was your password changed?!").
  bool question = false;
  bool exclamation = false;
  while (at < text.size()) {
    const text::Scalar scalar = text::decode_at(text, at);
    if (is_question_mark(scalar.value)) {
      question = true;
    } else if (is_exclamation_mark(scalar.value)) {
      exclamation = true;
    } else {
      break;
    }
    at += scalar.length;
  }
  if (!question) return false;
  return !exclamation || worded_as_question(sentence.back());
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

bool is_digit_at(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// The end of the run of ASCII digits that starts at `at`.
std::size_t digits_end(std::string_view text, std::size_t at) {
  while (is_digit_at(text, at)) ++at;
  return at;
}

}  // namespace

bool tells_when(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!is_digit_at(text, at) || (at > 0 && is_digit_at(text, at - 1))) {
      ++at;
      continue;
    }
    const std::size_t first = digits_end(text, at);
    const std::size_t length = first - at;
    const std::string_view rest = text.substr(first);
    // A time of day: one or two digits, a colon or "h" and two digits; or
    // the hour word of a script without spaces.
    if (length <= 2 && rest.size() >= 3 && (rest[0] == ':' || rest[0] == 'h') && is_digit_at(rest, 1) &&
        is_digit_at(rest, 2) && !is_digit_at(rest, 3)) {
      return true;
    }
    // (Not a number of hours: "24時間", "5시간".)
    for (const std::string_view mark : {"時", "时", "点", "點", "시", "年", "년"}) {
      if (rest.starts_with(mark) && !rest.starts_with("時間") && !rest.starts_with("시간")) return true;
    }
    if (length <= 2 && (rest.starts_with("月") || rest.starts_with("월"))) return true;
    // A date in digits, or an IP address: three or four groups of digits
    // parted by one mark each ("03.03.2027", "2027-03-04", "203.0.113.5").
    std::size_t groups = 1;
    std::size_t longest = length;
    char mark = '\0';
    std::size_t next = first;
    while (next + 1 < text.size() && (text[next] == '.' || text[next] == '/' || text[next] == '-') &&
           (mark == '\0' || text[next] == mark) && is_digit_at(text, next + 1)) {
      mark = text[next];
      const std::size_t end = digits_end(text, next + 1);
      longest = std::max(longest, end - next - 1);
      ++groups;
      next = end;
    }
    if (longest <= 4 && (groups == 3 || (groups == 4 && mark == '.'))) return true;
    at = next;
  }
  return false;
}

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
