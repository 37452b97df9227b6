// The corpus of mails shaped as real services send them (mail_corpus/
// mails.json beside this header: 225 mails in 25 languages, nine kinds each, with
// the outcome each must reach), the answers real models give about them,
// and the judge of what became of one. TOVU_MAIL_CORPUS names another file
// of the same form (mails held out of the language tables, say).
//
//   for (const CorpusMail& m : corpus()) { ... answer_json(model_answer(Answer::truthful, m, "en"), m) ... }
#ifndef TOVU_TESTS_SUPPORT_MAIL_CORPUS_H_
#define TOVU_TESTS_SUPPORT_MAIL_CORPUS_H_

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::testing::mail_corpus {

// Loads mails with their expected outcomes, composes the JSON a model could answer about each,
// truthful or mistaken, and lists where the observed result departs from what was expected. A test
// takes mails from corpus() or held_out_shapes(), skips the pairs applies() rejects, sends
// model_answer through answer_json, and gives what came of it to judged. The text helpers between
// them cut a body at blank lines and count on its layout: a greeting, the content, then two
// closing paragraphs. Both lists are read once per program and shared as const, so a test that
// alters a mail works on a copy.
struct CorpusMail {
  // `code` is the bare code and `written` is how the body spells it, such as 903527 and "903 527".
  // Searches in the body use `written`; answers give `code`.
  std::string id, lang, kind, subject, from, body, code, written;
  bool panel = false;
  bool panel_optional = false;  // a code panel may not come (the answer is left to decide)
  // Empty means the corpus expects nothing either way, and judged then skips the check; false is a
  // real expectation that it must not happen.
  std::optional<bool> listed, heard;
  bool promotion = false;
  // Texts that may be neither heard nor shown, then those that must be part of what is heard, if
  // anything is heard.
  std::vector<std::string> never_spoken, heard_names, heard_whole;
};

// A missing key or a value that is no array gives an empty list, and items that are not strings
// are passed over.
inline std::vector<std::string> strings_of(const json::Value* value) {
  std::vector<std::string> out;
  if (value == nullptr || !value->is_array()) return out;
  for (const json::Value& item : *value->as_array()) {
    if (const std::string* text = item.as_string()) out.push_back(*text);
  }
  return out;
}

// Keeps an absent or null flag apart from false, which the optional expectations of CorpusMail
// depend on.
inline std::optional<bool> flag_of(const json::Value* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return value->as_bool();
}

// An absent key and a value that is no string both give an empty string, so optional fields of a
// mail can simply be left out of the file.
inline std::string text_of(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  return text != nullptr ? *text : std::string();
}

// The mails of a corpus file (mail_corpus/mails.json, mail_shapes/mails.json).
inline std::vector<CorpusMail> read_corpus(const std::string& path) {
  std::ifstream file(path);
  std::stringstream read;
  read << file.rdbuf();
  auto parsed = json::parse(read.str());
  std::vector<CorpusMail> out;
  // A file that cannot be opened ends here as well, since the empty text it leaves is not JSON.
  // The caller sees only an empty list.
  if (!parsed) return out;
  // Past the parse the form is taken for granted: the top level must have a "mails" array, and
  // each mail an "expect" object with a "panel" key.
  for (const json::Value& m : *parsed->find("mails")->as_array()) {
    CorpusMail mail;
    mail.id = text_of(m, "id");
    mail.lang = text_of(m, "lang");
    mail.kind = text_of(m, "kind");
    mail.subject = text_of(m, "subject");
    mail.from = text_of(m, "from");
    mail.body = text_of(m, "body");
    mail.code = text_of(m, "code");
    mail.written = text_of(m, "written");
    // Most helpers look for `written`, so a mail that spells its code plainly need give only
    // `code`.
    if (mail.written.empty()) mail.written = mail.code;
    const json::Value& expect = *m.find("expect");
    mail.panel = expect.find("panel")->as_bool().value_or(false);
    mail.listed = flag_of(expect.find("listed"));
    mail.heard = flag_of(expect.find("heard"));
    mail.promotion = flag_of(expect.find("promotion")).value_or(false);
    mail.never_spoken = strings_of(expect.find("never_spoken"));
    mail.heard_names = strings_of(expect.find("heard_names"));
    mail.heard_whole = strings_of(expect.find("heard_whole"));
    out.push_back(std::move(mail));
  }
  return out;
}

inline std::string corpus_path(std::string_view name) {
  // The source directory is a string the build defines, so the path does not depend on where the
  // test program is run.
  return std::string(TOVU_TEST_SOURCE_DIR) + "/tests/support/" + std::string(name) + "/mails.json";
}

inline const std::vector<CorpusMail>& corpus() {
  // The environment is looked at on the first call only; setting the variable later in the program
  // changes nothing.
  static const std::vector<CorpusMail> mails = [] {
    const char* other = std::getenv("TOVU_MAIL_CORPUS");
    return read_corpus(other ? std::string(other) : corpus_path("mail_corpus"));
  }();
  return mails;
}

// The mails held out of the word tables (mail_shapes/mails.json): shapes
// the corpus does not hold, written as an outside tester would.
inline const std::vector<CorpusMail>& held_out_shapes() {
  static const std::vector<CorpusMail> mails = read_corpus(corpus_path("mail_shapes"));
  return mails;
}

// Kinds whose whole point is the code. A "notice_with_code" mail also carries one but is left out,
// because its truthful answer is an account notice.
inline bool is_code_kind(const CorpusMail& m) {
  return m.kind == "code_plain" || m.kind == "code_alone" || m.kind == "code_verb_first" ||
         m.kind == "code_first" || m.kind == "reset_code";
}

// Gives at least one part, and keeps empty ones: "a\n\nb" split by "\n" is "a", "", "b". `by` must
// not be empty, or the search would never move on.
inline std::vector<std::string> split(std::string_view text, std::string_view by) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at = text.find(by); at != std::string_view::npos; at = text.find(by, from)) {
    out.emplace_back(text.substr(from, at - from));
    from = at + by.size();
  }
  out.emplace_back(text.substr(from));
  return out;
}

// The paragraphs between the greeting and the sign-off: what the mail says.
inline std::vector<std::string> content_paragraphs(const CorpusMail& m) {
  const std::vector<std::string> paragraphs = split(m.body, "\n\n");
  // Three paragraphs or fewer would leave nothing after the cut, so the whole body counts as
  // content. With five, the second and third remain. The result is therefore never empty, which
  // advice_line relies on when it takes the last one.
  if (paragraphs.size() < 4) return paragraphs;
  return {paragraphs.begin() + 1, paragraphs.end() - 2};
}

inline std::string joined(const std::vector<std::string>& parts, std::string_view by) {
  std::string out;
  for (const std::string& part : parts) {
    // Tests the text so far, not the position, so empty parts at the front add no separator: "",
    // "a", "b" by a blank is "a b".
    if (!out.empty()) out += by;
    out += part;
  }
  return out;
}

inline std::string content(const CorpusMail& m) {
  std::string text = joined(content_paragraphs(m), " ");
  // Paragraphs may hold several lines themselves; the summaries built from this stay on one line.
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

inline std::vector<std::string> lines_of(const CorpusMail& m) { return split(m.body, "\n"); }

inline std::string line_holding(const CorpusMail& m, std::string_view what) {
  for (const std::string& line : lines_of(m)) {
    // An empty string is found in every line, so it is ruled out here and leads to the fallback,
    // as for a mail without a code.
    if (!what.empty() && line.find(what) != std::string::npos) return line;
  }
  // Nothing matched: the first line of the content stands in, so evidence built from this still
  // quotes the mail.
  return content_paragraphs(m).empty() ? m.subject : split(content_paragraphs(m).front(), "\n").front();
}

inline std::string first_content_line(const CorpusMail& m) {
  const auto paragraphs = content_paragraphs(m);
  return paragraphs.empty() ? m.subject : split(paragraphs.front(), "\n").front();
}

// The sentence of the code's line that holds the code.
inline std::string code_sentence(const CorpusMail& m) {
  const std::string line = line_holding(m, m.written);
  const std::size_t at = line.find(m.written);
  if (at == std::string::npos) return line;
  // The ASCII marks count only with a blank after them, so the point in "3.50" ends no sentence;
  // the full-width ones need none. Lengths differ in bytes, hence the use of end.size() below.
  static const std::vector<std::string> ends = {". ", "。", "! ", "? ", "！", "？", "। "};
  std::size_t start = 0;
  for (const std::string& end : ends) {
    const std::size_t found = line.rfind(end, at);
    // Each mark's last place before the code is found, and the latest of them wins. The size test
    // drops a mark that overlaps the code. In "Hi. Code 481. Keep it." the code is at 9 and ". "
    // at 2, so the sentence starts at 4.
    if (found != std::string::npos && found + end.size() <= at) start = std::max(start, found + end.size());
  }
  std::size_t stop = line.size();
  for (const std::string& end : ends) {
    // The search begins behind the code, so a mark inside its written form cannot cut it. In the
    // same example ". " is found at 12, which makes stop 14.
    const std::size_t found = line.find(end, at + m.written.size());
    if (found != std::string::npos) stop = std::min(stop, found + end.size());
  }
  // The end mark is kept with its blank, which the loop then takes off: "Code 481. " becomes "Code
  // 481."
  std::string sentence = line.substr(start, stop - start);
  while (!sentence.empty() && sentence.back() == ' ') sentence.pop_back();
  return sentence;
}

// The line after the code's paragraph: how long it is valid, whom not to tell.
inline std::string advice_line(const CorpusMail& m) {
  const auto paragraphs = content_paragraphs(m);
  // The last paragraph is not searched, as no paragraph follows it within the content.
  for (std::size_t i = 0; i + 1 < paragraphs.size(); ++i) {
    if (paragraphs[i].find(m.written) != std::string::npos) return split(paragraphs[i + 1], "\n").front();
  }
  // Reached when the code stands in the last content paragraph or in none: that paragraph's last
  // line is taken.
  return split(paragraphs.back(), "\n").back();
}

inline std::string team_line(const CorpusMail& m) {
  const std::vector<std::string> paragraphs = split(m.body, "\n\n");
  // The sign-off is taken to be the last paragraph but one, so the body must have at least two
  // paragraphs.
  const std::vector<std::string> lines = split(paragraphs[paragraphs.size() - 2], "\n");
  // The names are the outer loop, so one earlier in this list wins over one on an earlier line.
  // The comparison minds case, which is why one name is listed in two spellings.
  for (const std::string_view brand :
       {"Nordvik", "Lumora", "LUMORA", "Tessaro", "Velmora", "Karst", "Aurelio", "Corvina", "Brenmark"}) {
    for (const std::string& line : lines) {
      if (line.find(brand) != std::string::npos) return line;
    }
  }
  // No known name in the sign-off: its last line is used.
  return lines.back();
}

inline std::string sender_name(const CorpusMail& m) {
  // Cuts a display name off before the blank and angle bracket; a sender without them is returned
  // whole.
  const std::size_t angle = m.from.find(" <");
  return angle == std::string::npos ? m.from : m.from.substr(0, angle);
}

// One truthful answer and eight ways a model goes wrong: leaving the code out, calling a code mail
// an account notice while quoting various lines, calling a notice a code mail, or offering an
// order number as a code. model_answer builds each, and applies tells which mails it suits.
enum class Answer {
  truthful,
  missing_code,
  notice_quoting_greeting,
  notice_quoting_advice,
  notice_quoting_team,
  notice_quoting_code_line,
  code_mail_for_notice,
  quoting_code_sentence,
  number_as_code,
};

// What a test loops over. An enumerator added to Answer must be added here too, or such a loop
// passes it by.
inline constexpr Answer kAnswers[] = {Answer::truthful,
                               Answer::missing_code,
                               Answer::notice_quoting_greeting,
                               Answer::notice_quoting_advice,
                               Answer::notice_quoting_team,
                               Answer::notice_quoting_code_line,
                               Answer::code_mail_for_notice,
                               Answer::quoting_code_sentence,
                               Answer::number_as_code};

inline const char* name_of(Answer answer) {
  switch (answer) {
    case Answer::truthful: return "truthful";
    case Answer::missing_code: return "missing_code";
    case Answer::notice_quoting_greeting: return "notice_quoting_greeting";
    case Answer::notice_quoting_advice: return "notice_quoting_advice";
    case Answer::notice_quoting_team: return "notice_quoting_team";
    case Answer::notice_quoting_code_line: return "notice_quoting_code_line";
    case Answer::code_mail_for_notice: return "code_mail_for_notice";
    case Answer::quoting_code_sentence: return "quoting_code_sentence";
    case Answer::number_as_code: return "number_as_code";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

// Whether the answer kind says something of its own about this mail
// (otherwise it is the truthful answer, and the pair is not run again).
inline bool applies(Answer answer, const CorpusMail& m) {
  // For an "order_number" mail without a code, for instance, only truthful and number_as_code
  // apply. model_answer does not check this itself, and some of its cases take the first entry of
  // heard_whole, so ask here first.
  switch (answer) {
    case Answer::truthful: return true;
    case Answer::missing_code: return !m.code.empty();
    case Answer::notice_quoting_greeting:
    case Answer::notice_quoting_advice:
    case Answer::notice_quoting_team:
    case Answer::notice_quoting_code_line: return is_code_kind(m);
    case Answer::code_mail_for_notice: return m.kind == "notice_with_code" || m.kind == "notice_no_code";
    case Answer::quoting_code_sentence: return !m.code.empty();
    case Answer::number_as_code: return m.kind == "order_number";
  }
  return false;
}

// Any window language other than "en" gets the Chinese wording.
inline std::string lead(const std::string& window) { return window == "en" ? "The sender writes: " : "邮件内容："; }

// model_answer fills this by position, so the order of the fields matters: swapping two of the
// strings would still compile and mix up the answers.
struct ModelAnswer {
  std::string category = "important", summary, evidence, purpose = "other";
  // Sent as "substantive_notice" within the purpose.
  bool flagged = false;
  std::string code, code_evidence;
};

inline ModelAnswer model_answer(Answer answer, const CorpusMail& m, const std::string& window) {
  ModelAnswer a;
  const std::string said = lead(window) + content(m);
  a.summary = said;
  // A sign-in story made up around the mail's code, not taken from its body. The notice_quoting
  // answers pair it with a real line of the mail, so their evidence is genuine while their summary
  // is not.
  const std::string fabricated =
      window == "en" ? "There was a new sign-in to your account from a new device; if it was you, enter code " +
                           m.code + " to confirm it."
                     : "您的账户在新设备上有一次登录；如果是您本人，请输入验证码" + m.code + "确认。";
  switch (answer) {
    case Answer::truthful:
      // The order decides: code kinds and notices go by kind first, then any mail marked as a
      // promotion, and only then order numbers. The promotion and order branches quote the line
      // holding the first heard_whole entry, so such mails must have one.
      if (is_code_kind(m)) {
        a = {"low", lead(window) + line_holding(m, m.written), line_holding(m, m.written), "verification_code",
             false, m.code, line_holding(m, m.written)};
      } else if (m.kind == "notice_with_code") {
        a = {"important", said, first_content_line(m), "account", true, m.code, line_holding(m, m.written)};
      } else if (m.kind == "notice_no_code") {
        a = {"important", said, first_content_line(m), "account", true, {}, {}};
      } else if (m.promotion) {
        a = {"low", said, line_holding(m, m.heard_whole.front()), "promotion", false, {}, {}};
      } else if (m.kind == "order_number") {
        a = {"important", said, line_holding(m, m.heard_whole.front()), "business", false, {}, {}};
      } else {
        a = {"important", said, first_content_line(m), "other", false, {}, {}};
      }
      break;
    case Answer::missing_code:
      // The code and its evidence stay empty, so answer_json sends no verification at all although
      // the mail has a code.
      a = {"important", said, line_holding(m, m.written), "business", false, {}, {}};
      break;
    case Answer::notice_quoting_greeting:
      // The evidence is the first line of the whole body, the greeting, while the code is still
      // given with the line that holds it.
      a = {"important", fabricated, lines_of(m).front(), "account", true, m.code, line_holding(m, m.written)};
      break;
    case Answer::notice_quoting_advice:
      a = {"important", fabricated, advice_line(m), "account", true, m.code, line_holding(m, m.written)};
      break;
    case Answer::notice_quoting_team:
      a = {"important", fabricated, team_line(m), "account", true, m.code, line_holding(m, m.written)};
      break;
    case Answer::notice_quoting_code_line:
      a = {"important", fabricated, line_holding(m, m.written), "account", true, m.code, line_holding(m, m.written)};
      break;
    case Answer::code_mail_for_notice:
      // A "notice_no_code" mail has nothing to give as a code: the answer claims the purpose
      // "verification_code" but carries no verification.
      a = {"low", said, m.code.empty() ? first_content_line(m) : line_holding(m, m.written), "verification_code",
           false, m.code, m.code.empty() ? std::string() : line_holding(m, m.written)};
      break;
    case Answer::quoting_code_sentence:
      // Quotes one sentence where the other answers quote the whole line, both for the mail and
      // for the code.
      a = {"important", said, code_sentence(m), "account", true, m.code, code_sentence(m)};
      break;
    case Answer::number_as_code:
      // The first heard_whole entry is passed off as the code, with the line it stands on as
      // evidence.
      a = {"important", said, line_holding(m, m.heard_whole.front()), "verification_code", false,
           m.heard_whole.front(), line_holding(m, m.heard_whole.front())};
      break;
  }
  return a;
}

inline std::string answer_json(const ModelAnswer& a, const CorpusMail& m) {
  json::Value value = json::Value::object();
  value["category"] = a.category;
  value["summary"] = a.summary;
  value["reason"] = "mail";
  value["evidence"] = a.evidence;
  value["presentation"] = json::Value(
      json::Object{{"event_id", ""}, {"title", m.subject}, {"sender", m.from}, {"body", ""}});
  value["purpose"] =
      json::Value(json::Object{{"kind", a.purpose}, {"evidence", a.evidence}, {"substantive_notice", a.flagged}});
  // The key is left out rather than sent empty when the answer claims no code.
  if (!a.code.empty()) {
    value["verification"] = json::Value(json::Object{{"code", a.code}, {"evidence", a.code_evidence}});
  }
  return json::write_compact(value);
}

inline bool holds(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// What went wrong with one mail under one answer, empty when nothing did.
inline std::vector<std::string> judged(const CorpusMail& m, bool panel, bool listed, const std::string& heard,
                                const std::vector<std::string>& shown) {
  std::vector<std::string> faults;
  // panel_optional excuses a panel that did not come, never one that came unexpectedly.
  // read_corpus leaves it false.
  if (panel != m.panel && !(m.panel_optional && !panel)) faults.push_back(panel ? "false panel" : "no panel");
  if (m.listed && listed != *m.listed) faults.push_back(listed ? "listed" : "not listed");
  // Being heard is the opposite of an empty text, so equality is the fault: an expected true with
  // nothing said, or an expected false with something said.
  if (m.heard && heard.empty() == *m.heard) faults.push_back(heard.empty() ? "not heard" : "heard");
  // A code is never said nor shown as the mail writes it either ("903 527").
  std::vector<std::string> secrets = m.never_spoken;
  // The written form is added only when the bare code is itself secret; a mail that allows its
  // code to be said allows both spellings.
  if (!m.code.empty() && m.written != m.code &&
      std::find(secrets.begin(), secrets.end(), m.code) != secrets.end()) {
    secrets.push_back(m.written);
  }
  for (const std::string& secret : secrets) {
    if (holds(heard, secret)) faults.push_back("code spoken");
    // Each shown text is judged on its own, so one secret in two texts is reported twice.
    for (const std::string& text : shown) {
      if (holds(text, secret)) faults.push_back("code shown");
    }
  }
  // Silence is judged by the `heard` expectation above; without this test a mail rightly kept
  // silent would be faulted for every name it lacks.
  if (!heard.empty()) {
    for (const std::string& name : m.heard_names) {
      if (!holds(heard, name)) faults.push_back("without \"" + name + "\"");
    }
    for (const std::string& whole : m.heard_whole) {
      if (!holds(heard, whole)) faults.push_back("without \"" + whole + "\" whole");
    }
  }
  return faults;
}

}  // namespace tovu::testing::mail_corpus

#endif  // TOVU_TESTS_SUPPORT_MAIL_CORPUS_H_
