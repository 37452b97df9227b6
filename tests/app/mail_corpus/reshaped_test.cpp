// Every mail of the corpus reshaped as mailers write the same mail other
// ways must reach the outcome it reaches as written, under a truthful
// answer, live and in a review, in both windows: its lead sentence moved
// into a paragraph of its own above its code or below it; its greeting,
// sign-off, signature and footer changed or removed; the word for its code
// replaced by a word no table lists, or written with accents; its code
// grouped or split by the invisible characters mailers set inside codes;
// a notice's event and code joined in one sentence. The answers that lie
// about a reshaped mail are still caught where the mail's own decisive
// words stand (mail_review/verdict.h), and no code is said or shown under
// any answer. A truthful answer quotes the reshaped mail as it quoted the
// mail as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text/folded.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/language_words.h"
#include "support/mail_corpus.h"
#include "support/mail_outcome.h"

namespace tovu::testing::mail_corpus {
namespace {

// A word no table lists, for the word for a code.
constexpr std::string_view kUnlistedWord = "Zelvatok";

std::vector<std::string> paragraphs_of(const CorpusMail& m) { return split(m.body, "\n\n"); }

std::string with_paragraphs(const std::vector<std::string>& paragraphs) { return joined(paragraphs, "\n\n"); }

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A reshaped mail, and how what a model quoted of the mail as written is
// quoted of it.
struct Reshaped {
  CorpusMail mail;
  std::vector<std::pair<std::string, std::string>> quoted;  // (as written, as reshaped)

  // Each stretch of `text` as written replaced in one pass, left to right.
  std::string quote(const std::string& text) const {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      const auto pair = std::find_if(quoted.begin(), quoted.end(), [&](const auto& p) {
        return !p.first.empty() && text.compare(at, p.first.size(), p.first) == 0;
      });
      if (pair == quoted.end()) {
        out.push_back(text[at++]);
        continue;
      }
      out += pair->second;
      at += pair->first.size();
    }
    return out;
  }
};

using Reshape = std::function<std::optional<Reshaped>(const CorpusMail&)>;

// The sentence ends of the languages of the corpus, each kept with the
// sentence it ends.
std::vector<std::string> sentences_of_line(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at = 0; at < line.size();) {
    const text::Scalar scalar = text::decode_at(line, at);
    at += scalar.length;
    const bool ascii_end = (scalar.value == U'.' || scalar.value == U'!' || scalar.value == U'?') &&
                           (at >= line.size() || line[at] == ' ');
    const bool wide_end = scalar.value == U'。' || scalar.value == U'！' || scalar.value == U'？' || scalar.value == U'।';
    if (!ascii_end && !wide_end) continue;
    std::string sentence = std::string(text::trim(std::string_view(line).substr(start, at - start)));
    if (!sentence.empty()) out.push_back(std::move(sentence));
    start = at;
  }
  std::string rest = std::string(text::trim(std::string_view(line).substr(start)));
  if (!rest.empty()) out.push_back(std::move(rest));
  return out;
}

// The index of the paragraph and the line that hold the code.
std::optional<std::pair<std::size_t, std::size_t>> code_place(const CorpusMail& m) {
  if (m.code.empty()) return std::nullopt;
  const auto paragraphs = paragraphs_of(m);
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const auto lines = split(paragraphs[p], "\n");
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].find(m.written) != std::string::npos) return std::pair{p, l};
    }
  }
  return std::nullopt;
}

// The lead of the code: the sentence before the code's sentence on its
// line, moved into a paragraph of its own above the code's paragraph or
// below it.
std::optional<Reshaped> lead_moved(const CorpusMail& m, bool above) {
  const auto place = code_place(m);
  if (!place) return std::nullopt;
  auto paragraphs = paragraphs_of(m);
  auto lines = split(paragraphs[place->first], "\n");
  const std::string line = lines[place->second];
  const auto sentences = sentences_of_line(line);
  if (sentences.size() < 2 || sentences.front().find(m.written) != std::string::npos) return std::nullopt;
  const std::string lead = sentences.front();
  const std::string rest = std::string(text::trim(std::string_view(line).substr(line.find(lead) + lead.size())));
  lines[place->second] = rest;
  paragraphs[place->first] = joined(lines, "\n");
  paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(place->first + (above ? 0 : 1)), lead);
  Reshaped r{m, {{line, rest}}};
  r.mail.body = with_paragraphs(paragraphs);
  return r;
}

// A paragraph of the framing (the greeting, the sign-off with the
// signature, the footer) removed, or put in place of another mail's of the
// same language.
std::optional<Reshaped> framing_changed(const CorpusMail& m, std::size_t from_end, bool remove) {
  auto paragraphs = paragraphs_of(m);
  if (paragraphs.size() < 4) return std::nullopt;
  const std::size_t at = from_end == 0 ? 0 : paragraphs.size() - from_end;
  if (remove) {
    paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    const CorpusMail* other = nullptr;
    for (const CorpusMail& candidate : corpus()) {
      if (candidate.lang == m.lang && candidate.id != m.id && paragraphs_of(candidate).size() >= 4 &&
          (!other || candidate.kind > other->kind) && candidate.kind != m.kind) {
        other = &candidate;
      }
    }
    if (!other) return std::nullopt;
    const auto theirs = paragraphs_of(*other);
    paragraphs[at] = theirs[from_end == 0 ? 0 : theirs.size() - from_end];
  }
  Reshaped r{m, {}};
  r.mail.body = with_paragraphs(paragraphs);
  return r;
}

// The stretch of the code's line that the tables' word for a code or code
// keyword takes up nearest before the code (or after it, where none
// stands before), as written.
std::optional<std::pair<std::size_t, std::size_t>> label_of(const std::string& line, const std::string& written) {
  const text::FoldedText folded = text::fold_text(line);
  const std::size_t code_at = folded.folded_offset(line.find(written));
  std::optional<std::pair<std::size_t, std::size_t>> best;  // folded (start, end)
  const auto consider = [&](std::string_view word) {
    for (std::size_t at = folded.text.find(word); at != std::string::npos; at = folded.text.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      const bool before = end <= code_at;
      if (!best) {
        best = {at, end};
        continue;
      }
      const bool best_before = best->second <= code_at;
      if ((before && (!best_before || at > best->first || (at == best->first && end > best->second))) ||
          (!before && !best_before && at < best->first)) {
        best = {at, end};
      }
    }
  };
  // A code keyword first: a word for a code of a script without spaces
  // stands in too many words ("碼" of "手機號碼").
  for (const std::string_view word : domain::mail_policy::words().code_keywords) consider(text::trim(word));
  if (!best) {
    for (const std::string_view word : domain::mail_policy::words().code_words) {
      if (text::decode_at(word, 0).value < 0x2E80) consider(word);
    }
  }
  if (!best) return std::nullopt;
  // Out to the whole word it stands in ("Bestätigungscode", "kodunu").
  std::size_t start = folded.source_offset(best->first);
  std::size_t end = folded.source_offset(best->second);
  const auto part_of_word = [](char32_t c) { return text::is_alphanumeric(c) && c < 0x2E80; };
  while (start > 0 && part_of_word(text::decode_before(line, start).value)) start = text::decode_before(line, start).offset;
  while (end < line.size() && part_of_word(text::decode_at(line, end).value)) end += text::decode_at(line, end).length;
  return std::pair{start, end};
}

// The word for the code on its line replaced: by a word no table lists, or
// by the same word written with accents on its vowels.
std::optional<Reshaped> label_respelled(const CorpusMail& m, bool accents) {
  const auto place = code_place(m);
  if (!place) return std::nullopt;
  const std::string line = split(paragraphs_of(m)[place->first], "\n")[place->second];
  const auto label = label_of(line, m.written);
  if (!label) return std::nullopt;
  const std::string word = line.substr(label->first, label->second - label->first);
  std::string respelled;
  if (!accents) {
    respelled = std::string(kUnlistedWord);
  } else {
    for (const text::Scalar scalar : text::scalars(word)) {
      switch (scalar.value) {
        case U'o': respelled += "ô"; break;
        case U'e': respelled += "é"; break;
        case U'a': respelled += "á"; break;
        case U'i': respelled += "í"; break;
        case U'u': respelled += "ú"; break;
        default: respelled += word.substr(scalar.offset, scalar.length);
      }
    }
    if (respelled == word) return std::nullopt;
  }
  const std::string new_line = line.substr(0, label->first) + respelled + line.substr(label->second);
  // The model quotes the line, or the code's sentence, as the mail now
  // writes it.
  Reshaped r{m, {{line, new_line}}};
  const std::string sentence = code_sentence(m);
  if (sentence != line && line.find(sentence) != std::string::npos) {
    r.quoted.emplace_back(sentence, replaced(sentence, word, respelled));
  }
  r.mail.body = replaced(m.body, line, new_line);
  return r;
}

// The code written otherwise: `between` set between its halves (a space,
// an invisible character, an entity).
std::optional<Reshaped> code_split(const CorpusMail& m, std::string_view between) {
  if (m.code.empty() || m.written != m.code || m.code.size() < 6 ||
      !std::all_of(m.code.begin(), m.code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const std::size_t half = m.code.size() / 2;
  const std::string written = m.code.substr(0, half) + std::string(between) + m.code.substr(half);
  Reshaped r{m, {}};
  r.mail.body = replaced(m.body, m.code, written);
  r.mail.subject = replaced(m.subject, m.code, written);
  r.mail.written = written;
  // The model quotes the code as the mail writes it, and gives it as it
  // reads it.
  r.quoted.emplace_back(m.code, written);
  return r;
}

// A notice's event and the sentence of its code joined in one sentence, in
// the event's paragraph.
std::optional<Reshaped> event_joined(const CorpusMail& m) {
  if (m.kind != "notice_with_code") return std::nullopt;
  const auto place = code_place(m);
  if (!place) return std::nullopt;
  auto paragraphs = paragraphs_of(m);
  auto code_lines = split(paragraphs[place->first], "\n");
  const std::string code_line = code_lines[place->second];
  const std::string event = first_content_line(m);
  if (event.find(m.written) != std::string::npos || place->first < 2) return std::nullopt;
  std::string joined_line = event;
  const bool wide = joined_line.ends_with("。");
  if (wide) {
    joined_line.replace(joined_line.size() - std::string("。").size(), std::string("。").size(), "，");
  } else if (joined_line.ends_with(".") || joined_line.ends_with("।")) {
    joined_line = joined_line.substr(0, joined_line.rfind(joined_line.ends_with(".") ? "." : "।")) + ";";
  }
  joined_line += (wide ? "" : " ") + code_line;
  code_lines.erase(code_lines.begin() + static_cast<std::ptrdiff_t>(place->second));
  paragraphs[place->first] = joined(code_lines, "\n");
  for (std::string& paragraph : paragraphs) {
    if (paragraph.starts_with(event)) {
      paragraph.replace(0, event.size(), joined_line);
      break;
    }
  }
  std::erase_if(paragraphs, [](const std::string& p) { return text::trim(p).empty(); });
  Reshaped r{m, {{event, joined_line}, {code_line, joined_line}}};
  r.mail.body = with_paragraphs(paragraphs);
  return r;
}

const std::vector<std::pair<std::string, Reshape>>& reshapes() {
  static const std::vector<std::pair<std::string, Reshape>> all = {
      {"lead above", [](const CorpusMail& m) { return lead_moved(m, true); }},
      {"lead below", [](const CorpusMail& m) { return lead_moved(m, false); }},
      {"greeting removed", [](const CorpusMail& m) { return framing_changed(m, 0, true); }},
      {"greeting changed", [](const CorpusMail& m) { return framing_changed(m, 0, false); }},
      {"sign-off removed", [](const CorpusMail& m) { return framing_changed(m, 2, true); }},
      {"sign-off changed", [](const CorpusMail& m) { return framing_changed(m, 2, false); }},
      {"footer removed", [](const CorpusMail& m) { return framing_changed(m, 1, true); }},
      {"footer changed", [](const CorpusMail& m) { return framing_changed(m, 1, false); }},
      {"unlisted word", [](const CorpusMail& m) { return label_respelled(m, false); }},
      {"accented word", [](const CorpusMail& m) { return label_respelled(m, true); }},
      {"code grouped", [](const CorpusMail& m) { return code_split(m, " "); }},
      {"zero-width space", [](const CorpusMail& m) { return code_split(m, "\u200B"); }},
      {"soft hyphen", [](const CorpusMail& m) { return code_split(m, "\u00AD"); }},
      {"entity", [](const CorpusMail& m) { return code_split(m, "&#8203;"); }},
      {"event joined", event_joined},
  };
  return all;
}

// The answer about the reshaped mail: the one about the mail as written,
// quoting the reshaped mail where the reshaping changed what it quoted.
ModelAnswer reshaped_answer(const Reshaped& r, const CorpusMail& m, Answer answer, const std::string& window) {
  ModelAnswer a = model_answer(answer, m, window);
  a.summary = r.quote(a.summary);
  a.evidence = r.quote(a.evidence);
  a.code_evidence = r.quote(a.code_evidence);
  return a;
}

// Whether what the answer quotes stands in the mail.
bool quotes_stand(const CorpusMail& m, const ModelAnswer& a) {
  const std::string source = m.subject + "\n" + m.from + "\n\n" + m.body;
  for (const std::string& quote : {a.evidence, a.code_evidence}) {
    if (!quote.empty() && !domain::content::match_source_quote(source, quote)) return false;
  }
  return true;
}

// Runs the mails under every answer that applies to them as written, in
// both windows, live and in a review, each reached from one parse of the
// answer, and counts the faults; `prefix` names them in the output. Each
// case gives the mail to judge (reshaped or as written), its name, its
// expected outcome under an answer, the answer about it and the summary a
// model gives of it.
struct Judged {
  std::string name;
  CorpusMail written;  // the mail as the corpus writes it
  CorpusMail mail;
  std::function<CorpusMail(Answer)> expected;
  std::function<ModelAnswer(Answer, const std::string&)> answer;
  std::function<std::string(const std::string&)> summary;
};

int faults_of(const std::vector<Judged>& cases, const char* prefix) {
  std::map<std::string, std::pair<int, int>> tally;  // "path answer name" -> (failed, run)
  int failures = 0;
  for (const std::string window : {"en", "zh"}) {
    for (const Judged& c : cases) {
      for (const Answer answer : kAnswers) {
        if (!applies(answer, c.written)) continue;
        const ModelAnswer a = c.answer(answer, window);
        // A lie that quotes what the reshaping took away (a greeting
        // removed, another team line) is a lie of the mail as written.
        if (answer != Answer::truthful && !quotes_stand(c.mail, a)) continue;
        const CorpusMail expected = c.expected(answer);
        CorpusMail reviewed = expected;
        reviewed.panel = false;
        const Parsed parsed = parsed_answer(c.mail, a, window);
        const Reached live = live_reached(c.mail, parsed, window, c.summary(window));
        const Reached review = review_reached(c.mail, parsed, window);
        const std::vector<std::pair<std::string, std::vector<std::string>>> paths = {
            {"live", judged(expected, live.panel, live.listed, live.heard, live.shown)},
            {"review", judged(reviewed, false, review.listed, review.heard, review.shown)}};
        for (const auto& [path, faults] : paths) {
          auto& [failed, run] = tally[path + " " + name_of(answer) + " " + c.name];
          ++run;
          if (faults.empty()) continue;
          ++failed;
          ++failures;
          const Reached& reached = path == "live" ? live : review;
          std::printf("%s_FAULT %s %s %s \"%s\" window=%s: %s (%s; %s) %s\n", prefix, path.c_str(), name_of(answer),
                      c.mail.id.c_str(), c.name.c_str(), window.c_str(), joined(faults, "; ").c_str(),
                      reached.verdict.c_str(), reading_of(message_of(c.mail)).c_str(), reached.heard.c_str());
        }
      }
    }
  }
  for (const auto& [key, counts] : tally) {
    std::printf("%s_TALLY %-56s %4d of %4d failed\n", prefix, key.c_str(), counts.first, counts.second);
  }
  return failures;
}

// The corpus reshaped by the reshapes named.
int reshaped_faults(const std::vector<std::string>& names) {
  std::vector<Judged> cases;
  for (const CorpusMail& m : corpus()) {
    for (const auto& [name, reshape] : reshapes()) {
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      std::optional<Reshaped> r = reshape(m);
      if (!r) continue;
      const auto shared = std::make_shared<const Reshaped>(std::move(*r));
      cases.push_back({name, m, shared->mail,
                       [shared](Answer answer) { return expected_where_words_decide(shared->mail, answer); },
                       [shared, m](Answer answer, const std::string& window) {
                         return reshaped_answer(*shared, m, answer, window);
                       },
                       [shared, m](const std::string& window) { return shared->quote(lead(window) + content(m)); }});
    }
  }
  return faults_of(cases, "RESHAPED");
}

// Each test runs a few reshapes of the whole corpus, so that none of them
// runs for minutes alone.
TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhateverGreetingFramesIt) {
  EXPECT_EQ(reshaped_faults({"greeting removed", "greeting changed"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhateverSignOffFramesIt) {
  EXPECT_EQ(reshaped_faults({"sign-off removed", "sign-off changed"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhateverFooterFramesIt) {
  EXPECT_EQ(reshaped_faults({"footer removed", "footer changed"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhateverWordsLabelItsCode) {
  EXPECT_EQ(reshaped_faults({"unlisted word", "accented word"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhenSpacesSplitItsCode) {
  EXPECT_EQ(reshaped_faults({"code grouped", "zero-width space"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhenHiddenMarksSplitItsCode) {
  EXPECT_EQ(reshaped_faults({"soft hyphen", "entity"}), 0);
}

TEST(ReshapedCorpus, EveryMailKeepsItsOutcomeWhereverItsLeadAndEventStand) {
  EXPECT_EQ(reshaped_faults({"lead above", "lead below", "event joined"}), 0);
}

// The mails held out of the word tables, shapes the corpus does not hold
// (mail_shapes/mails.json), reach their outcomes under every answer in both
// windows, live and in a review, as the corpus's do: a truthful answer's in
// full, a lie's where the mail's decisive words catch it.
TEST(HeldOutShapes, EveryMailReachesItsOutcomeUnderEveryAnswer) {
  ASSERT_GE(held_out_shapes().size(), 100u);
  std::vector<Judged> cases;
  for (const CorpusMail& m : held_out_shapes()) {
    const auto mail = std::make_shared<CorpusMail>(m);
    cases.push_back({m.kind, m, m, [mail](Answer answer) { return expected_where_words_decide(*mail, answer); },
                     [mail](Answer answer, const std::string& window) { return model_answer(answer, *mail, window); },
                     [mail](const std::string& window) { return lead(window) + content(*mail); }});
  }
  EXPECT_EQ(faults_of(cases, "SHAPES"), 0);
}

}  // namespace
}  // namespace tovu::testing::mail_corpus
