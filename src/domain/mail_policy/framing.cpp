#include "domain/mail_policy/framing.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <initializer_list>
#include <span>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/language_words.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::size_t kShortLine = 80;  // characters of a reference or name line
constexpr std::size_t kTeamLineWords = 6;

bool is_letter_or_digit_at(std::string_view text, std::size_t at) {
  return at < text.size() && text::is_alphanumeric(text::decode_at(text, at).value);
}

// Whether `word` stands in `lowered` at `at` as a word: no letter or digit
// before it, nor after it where it ends in a letter of a script that parts
// its words.
bool word_at(std::string_view lowered, std::size_t at, std::string_view word) {
  if (lowered.substr(at, word.size()) != word) return false;
  if (at > 0 && text::is_alphanumeric(text::decode_before(lowered, at).value)) return false;
  const char32_t last = text::decode_before(word, word.size()).value;
  return last >= 0x3000 || !is_letter_or_digit_at(lowered, at + word.size());
}

bool opens_with(std::string_view lowered, std::span<const std::string_view> list) {
  for (const std::string_view word : list) {
    if (word_at(lowered, 0, word)) return true;
  }
  return false;
}

bool holds_word(std::string_view lowered, std::span<const std::string_view> list) {
  for (const std::string_view word : list) {
    for (std::size_t at = lowered.find(word); at != std::string_view::npos; at = lowered.find(word, at + 1)) {
      if (word_at(lowered, at, word)) return true;
    }
  }
  return false;
}

// The length of the word of `list` that `lowered` opens with, 0 when none.
std::size_t opening(std::string_view lowered, std::span<const std::string_view> list) {
  for (const std::string_view word : list) {
    if (word_at(lowered, 0, word)) return word.size();
  }
  return 0;
}

// How many words and characters may stand before the mark that ends a
// greeting ("Sehr geehrte Frau Wagner,", "尊敬的王先生："); a line that goes
// on longer without one says something after a name of two words at most
// ("Hi Maya we noticed a new sign-in from Lyon.").
constexpr std::size_t kGreetingWords = 5;
constexpr std::size_t kGreetingCharacters = 40;
constexpr std::size_t kNameWords = 2;

// Where a greeting of `opened` bytes that opens `line` ends: after its
// first mark, near its start; else after the name that follows it.
std::size_t greeting_end(std::string_view line, std::size_t opened) {
  std::size_t words = 0;
  std::size_t characters = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < line.size();) {
    const text::Scalar scalar = text::decode_at(line, at);
    at += scalar.length;
    switch (scalar.value) {
      case U',': case U'，': case U'!': case U'！': case U':': case U'：': case U';': case U'；': case U'.':
      case U'。': case U'、':
        return at;
      default:
        break;
    }
    const bool space = text::is_white_space(scalar.value);
    if (!space && !in_word) ++words;
    in_word = !space;
    if (++characters > kGreetingCharacters || words > kGreetingWords) break;
  }
  if (characters <= kGreetingCharacters && words <= kGreetingWords) return line.size();
  // No mark near its start: the greeting and the name after it.
  std::size_t end = opened;
  for (std::size_t name = 0; name < kNameWords; ++name) {
    std::size_t next = end;
    while (next < line.size() && text::is_white_space(text::decode_at(line, next).value)) {
      next += text::decode_at(line, next).length;
    }
    if (next == end && end != opened) break;
    std::size_t word_end = next;
    while (word_end < line.size() && !text::is_white_space(text::decode_at(line, word_end).value)) {
      word_end += text::decode_at(line, word_end).length;
    }
    if (word_end == next) break;
    end = word_end;
  }
  return end;
}

// Whether `lowered`, a trimmed line, opens with the sender's name and
// nothing else of a word follows it ("Account Security, ref 7731").
bool names_sender(std::string_view lowered, std::string_view sender) {
  if (sender.size() <= 1 || !lowered.starts_with(sender) || is_letter_or_digit_at(lowered, sender.size())) {
    return false;
  }
  // A sentence that begins with the sender's name says something.
  const std::string_view rest = lowered.substr(sender.size());
  return text::split_white_space(rest).size() <= 3 &&
         !(rest.ends_with(".") || rest.ends_with("。") || rest.ends_with("!") || rest.ends_with("！"));
}

bool is_team_line(std::string_view lowered) {
  // The length first: a body of one long line is never split into words.
  return text::scalar_count(lowered) <= kShortLine && text::split_white_space(lowered).size() <= kTeamLineWords &&
         holds_word(lowered, words().team_words);
}

// A line that addresses the reader by name in Japanese ("山田 太郎 様").
bool is_japanese_address(std::string_view lowered) {
  return text::scalar_count(lowered) <= 30 && (lowered.ends_with("様") || lowered.ends_with("様、"));
}

void blank(std::string& out, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; ++at) {
    if (out[at] != '\n') out[at] = ' ';
  }
}

// A line of the body: its bounds, trimmed, and its paragraph.
struct Line {
  std::size_t offset = 0;  // of the trimmed line in the body
  std::string_view text;   // trimmed
  std::size_t paragraph = 0;
};

std::vector<Line> lines_of(std::string_view body) {
  std::vector<Line> lines;
  std::size_t paragraph = 0;
  bool blank_before = false;
  for (std::size_t start = 0; start <= body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view raw = body.substr(start, end - start);
    const std::string_view line = text::trim(raw);
    if (line.empty()) {
      blank_before = true;
    } else {
      if (blank_before && !lines.empty()) ++paragraph;
      blank_before = false;
      lines.push_back({start + static_cast<std::size_t>(line.data() - raw.data()), line, paragraph});
    }
    if (end == body.size()) break;
    start = end + 1;
  }
  return lines;
}

std::size_t word_count(std::string_view line) { return text::split_white_space(line).size(); }

bool holds_digit(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ends_with_any(std::string_view line, std::initializer_list<std::string_view> ends) {
  return std::any_of(ends.begin(), ends.end(), [&](std::string_view end) { return line.ends_with(end); });
}

// A sentence's end at the end of a line.
bool ends_a_sentence(std::string_view line) { return ends_with_any(line, {".", "。", "?", "？", "।", "؟"}); }

// What ends a line that greets or signs off: a comma, an exclamation mark
// or a colon ("Hi Emma,", "Kedves Nagy Péter!", "Hola, Javier:", "您好：").
bool ends_as_address(std::string_view line) {
  return ends_with_any(line, {",", "!", ":", "，", "！", "：", "、", "،"});
}

// Whether the first line of a body, by its shape, greets the reader: a
// short line without digits that ends as a greeting does ("Hi Emma,",
// "Здравствуйте, Анна!", "Hola, Javier:"), or one that names the reader as
// Korean does ("정하늘 님, 안녕하세요.").
bool greets_by_shape(std::string_view line) {
  if (holds_digit(line) || word_count(line) > 5 || text::scalar_count(line) > 50) return false;
  if (line.find("님") != std::string_view::npos || line.find("안녕하세요") != std::string_view::npos) return true;
  return ends_as_address(line);
}

// Whether the line holds a run of four digits or more: a signature's line
// never does (a code set on a line of its own does).
bool holds_number(std::string_view line) {
  std::size_t run = 0;
  for (const char c : line) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    if (run >= 4) return true;
  }
  return false;
}

// A line that holds a reference of the mail by its shape: a few words
// ending with a token of capitals, a hyphen and more ("Ref: TS-4H8N",
// "编号 NW-SIGNIN", "NW-OTP").
bool is_reference_shape(std::string_view line) {
  if (word_count(line) > 4) return false;
  const std::vector<std::string_view> words = text::split_white_space(line);
  const std::string_view last = words.back();
  const std::size_t hyphen = last.find('-');
  if (hyphen == std::string_view::npos || hyphen < 2 || hyphen + 1 >= last.size()) return false;
  for (std::size_t at = 0; at < hyphen; ++at) {
    if (last[at] < 'A' || last[at] > 'Z') return false;
  }
  return std::all_of(last.begin(), last.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Whether a line stands as a line of a signature: short, a few words, no
// sentence ending it, and not a token alone (a code set on a line of its
// own is no signature).
bool signs_by_shape(std::string_view line) {
  if (text::scalar_count(line) > 60 || word_count(line) > 8 || ends_a_sentence(line) || holds_number(line)) {
    return false;
  }
  bool letter = false;
  for (const text::Scalar scalar : text::scalars(line)) {
    if (text::is_alphanumeric(scalar.value) && text::ascii_alnum_of(scalar.value) == '\0') letter = true;
    if (scalar.value >= 'a' && scalar.value <= 'z') letter = true;
  }
  return letter;
}

// The paragraphs that close a body, found by their place: the footer (the
// last paragraphs with a footer's words or a copyright sign) and the
// signature above it (a paragraph of a few short lines, the first of which
// may end as a sign-off does: "Thanks,\nThe Nordvik Team"). Their first
// paragraph, or one past the last when none closes the body.
std::size_t closing_paragraphs(const std::vector<Line>& lines, const text::PatternSet& footers) {
  if (lines.empty()) return 0;
  std::size_t first = lines.back().paragraph + 1;
  const auto paragraph_lines = [&](std::size_t paragraph) {
    std::vector<std::string_view> out;
    for (const Line& line : lines) {
      if (line.paragraph == paragraph) out.push_back(line.text);
    }
    return out;
  };
  // The footer: from the end, each paragraph with a footer line.
  while (first > 1) {
    const std::vector<std::string_view> paragraph = paragraph_lines(first - 1);
    const bool footer = std::any_of(paragraph.begin(), paragraph.end(), [&](std::string_view line) {
      return footers.contains_any(text::lower_keeping_offsets(line));
    });
    if (!footer) break;
    --first;
  }
  // The signature right above it; never the body's first paragraph.
  if (first > 1) {
    const std::vector<std::string_view> paragraph = paragraph_lines(first - 1);
    bool signs = paragraph.size() <= 4;
    for (std::size_t i = 0; signs && i < paragraph.size(); ++i) {
      const std::string_view line = paragraph[i];
      signs = signs_by_shape(line) || is_reference_shape(line) || (i == 0 && ends_as_address(line) &&
                                                                    word_count(line) <= 4 && !holds_digit(line));
    }
    if (signs) --first;
  }
  return first;
}

}  // namespace

std::string without_framing(std::string_view body, std::string_view sender_name) {
  static const text::PatternSet footers(words().footer_phrases);
  std::string out(body);
  const std::string sender = text::lower_keeping_offsets(text::trim(sender_name));
  // What frames a body by its place: its first line where it greets by its
  // shape, and the paragraphs that close it.
  const std::vector<Line> lines = lines_of(body);
  if (!lines.empty()) {
    const Line& first = lines.front();
    const bool own_paragraph = lines.size() == 1 || lines[1].paragraph != first.paragraph;
    if (lines.back().paragraph > 0 && (own_paragraph || ends_as_address(first.text)) && greets_by_shape(first.text)) {
      blank(out, first.offset, first.offset + first.text.size());
    }
    const std::size_t closing = closing_paragraphs(lines, footers);
    for (const Line& line : lines) {
      if (line.paragraph >= closing) blank(out, line.offset, line.offset + line.text.size());
    }
  }
  bool signed_off = false;
  for (std::size_t start = 0; start < body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view raw = body.substr(start, end - start);
    const std::string_view line = text::trim(raw);
    const std::size_t offset = start + static_cast<std::size_t>(line.data() - raw.data());
    const std::string lowered = text::lower_keeping_offsets(line);
    signed_off = signed_off || opens_with(lowered, words().sign_offs);
    const bool short_line = text::scalar_count(line) <= kShortLine;
    if (signed_off || footers.contains_any(lowered) || is_team_line(lowered) || is_japanese_address(lowered) ||
        (short_line && (names_sender(lowered, sender) || holds_word(lowered, words().reference_labels))) ||
        (!line.empty() && is_reference_shape(line))) {
      blank(out, offset, offset + line.size());
    } else if (const std::size_t opened = opening(lowered, words().greetings); opened > 0) {
      blank(out, offset, offset + greeting_end(line, opened));
    }
    start = end + 1;
  }
  return out;
}

std::string mail_content(const MailMessage& message) {
  return message.subject + "\n" + without_framing(message.body, spoken::sender_name(message.from));
}

}  // namespace tovu::domain::mail_policy
