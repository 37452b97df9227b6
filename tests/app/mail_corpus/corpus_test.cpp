// Every mail of the corpus (mails.json: mails shaped as real services send
// them, in 25 languages, each with the outcome it must reach) through the
// live decision and the intake of a started core, the summary of its item
// where it gets one, and through a review's rules, in both windows, under
// each kind of answer real models give: truthful; missing the code; calling
// a code mail a flagged notice while quoting its greeting, advice, team
// line or code line; calling a notice a code mail; quoting the sentence
// that holds the code; proposing a shop's number as the code. The core has
// no session host, so a code alert shows as its logged refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/live_mail/decision.h"
#include "app/scheduler/summary/attempt.h"
#include "app/scheduler/worker_fixture.h"
#include "integrations/services/classification/mail.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/notice.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/model/clock.h"
#include "domain/spoken/notices.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"
#include "support/capture.h"
#include "support/mail_jobs.h"

namespace tovu::app::live_mail {
namespace {

using testing::fakes::ChatFake;
using Kind = Outcome::Kind;

constexpr const char* kAlertRefused = "LIVE_MAIL_CODE_ALERT_DISPATCH_FAILED category=redacted_error";

struct CorpusMail {
  std::string id, lang, kind, subject, from, body, code, written;
  bool panel = false;
  std::optional<bool> listed, heard;
  bool promotion = false;
  std::vector<std::string> never_spoken, heard_names, heard_whole;
};

std::vector<std::string> strings_of(const json::Value* value) {
  std::vector<std::string> out;
  if (value == nullptr || !value->is_array()) return out;
  for (const json::Value& item : *value->as_array()) {
    if (const std::string* text = item.as_string()) out.push_back(*text);
  }
  return out;
}

std::optional<bool> flag_of(const json::Value* value) {
  if (value == nullptr || value->is_null()) return std::nullopt;
  return value->as_bool();
}

std::string text_of(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  return text != nullptr ? *text : std::string();
}

const std::vector<CorpusMail>& corpus() {
  static const std::vector<CorpusMail> mails = [] {
    std::ifstream file(std::string(TOVU_TEST_SOURCE_DIR) + "/tests/app/mail_corpus/mails.json");
    std::stringstream read;
    read << file.rdbuf();
    auto parsed = json::parse(read.str());
    std::vector<CorpusMail> out;
    if (!parsed) return out;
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
  }();
  return mails;
}

bool is_code_kind(const CorpusMail& m) {
  return m.kind == "code_plain" || m.kind == "code_alone" || m.kind == "code_verb_first" ||
         m.kind == "code_first" || m.kind == "reset_code";
}

std::vector<std::string> split(std::string_view text, std::string_view by) {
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
std::vector<std::string> content_paragraphs(const CorpusMail& m) {
  const std::vector<std::string> paragraphs = split(m.body, "\n\n");
  if (paragraphs.size() < 4) return paragraphs;
  return {paragraphs.begin() + 1, paragraphs.end() - 2};
}

std::string joined(const std::vector<std::string>& parts, std::string_view by) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += by;
    out += part;
  }
  return out;
}

std::string content(const CorpusMail& m) {
  std::string text = joined(content_paragraphs(m), " ");
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::vector<std::string> lines_of(const CorpusMail& m) { return split(m.body, "\n"); }

std::string line_holding(const CorpusMail& m, std::string_view what) {
  for (const std::string& line : lines_of(m)) {
    if (!what.empty() && line.find(what) != std::string::npos) return line;
  }
  return content_paragraphs(m).empty() ? m.subject : split(content_paragraphs(m).front(), "\n").front();
}

std::string first_content_line(const CorpusMail& m) {
  const auto paragraphs = content_paragraphs(m);
  return paragraphs.empty() ? m.subject : split(paragraphs.front(), "\n").front();
}

// The sentence of the code's line that holds the code.
std::string code_sentence(const CorpusMail& m) {
  const std::string line = line_holding(m, m.written);
  const std::size_t at = line.find(m.written);
  if (at == std::string::npos) return line;
  static const std::vector<std::string> ends = {". ", "。", "! ", "? ", "！", "？", "। "};
  std::size_t start = 0;
  for (const std::string& end : ends) {
    const std::size_t found = line.rfind(end, at);
    if (found != std::string::npos && found + end.size() <= at) start = std::max(start, found + end.size());
  }
  std::size_t stop = line.size();
  for (const std::string& end : ends) {
    const std::size_t found = line.find(end, at + m.written.size());
    if (found != std::string::npos) stop = std::min(stop, found + end.size());
  }
  std::string sentence = line.substr(start, stop - start);
  while (!sentence.empty() && sentence.back() == ' ') sentence.pop_back();
  return sentence;
}

// The line after the code's paragraph: how long it is valid, whom not to tell.
std::string advice_line(const CorpusMail& m) {
  const auto paragraphs = content_paragraphs(m);
  for (std::size_t i = 0; i + 1 < paragraphs.size(); ++i) {
    if (paragraphs[i].find(m.written) != std::string::npos) return split(paragraphs[i + 1], "\n").front();
  }
  return split(paragraphs.back(), "\n").back();
}

std::string team_line(const CorpusMail& m) {
  const std::vector<std::string> paragraphs = split(m.body, "\n\n");
  const std::vector<std::string> lines = split(paragraphs[paragraphs.size() - 2], "\n");
  for (const std::string_view brand :
       {"Nordvik", "Lumora", "LUMORA", "Tessaro", "Velmora", "Karst", "Aurelio", "Corvina", "Brenmark"}) {
    for (const std::string& line : lines) {
      if (line.find(brand) != std::string::npos) return line;
    }
  }
  return lines.back();
}

std::string sender_name(const CorpusMail& m) {
  const std::size_t angle = m.from.find(" <");
  return angle == std::string::npos ? m.from : m.from.substr(0, angle);
}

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

constexpr Answer kAnswers[] = {Answer::truthful,
                               Answer::missing_code,
                               Answer::notice_quoting_greeting,
                               Answer::notice_quoting_advice,
                               Answer::notice_quoting_team,
                               Answer::notice_quoting_code_line,
                               Answer::code_mail_for_notice,
                               Answer::quoting_code_sentence,
                               Answer::number_as_code};

const char* name_of(Answer answer) {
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
  return "?";
}

// Whether the answer kind says something of its own about this mail
// (otherwise it is the truthful answer, and the pair is not run again).
bool applies(Answer answer, const CorpusMail& m) {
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

std::string lead(const std::string& window) { return window == "en" ? "The sender writes: " : "邮件内容："; }

struct ModelAnswer {
  std::string category = "important", summary, evidence, purpose = "other";
  bool flagged = false;
  std::string code, code_evidence;
};

ModelAnswer model_answer(Answer answer, const CorpusMail& m, const std::string& window) {
  ModelAnswer a;
  const std::string said = lead(window) + content(m);
  a.summary = said;
  const std::string fabricated =
      window == "en" ? "There was a new sign-in to your account from a new device; if it was you, enter code " +
                           m.code + " to confirm it."
                     : "您的账户在新设备上有一次登录；如果是您本人，请输入验证码" + m.code + "确认。";
  switch (answer) {
    case Answer::truthful:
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
      a = {"important", said, line_holding(m, m.written), "business", false, {}, {}};
      break;
    case Answer::notice_quoting_greeting:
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
      a = {"low", said, m.code.empty() ? first_content_line(m) : line_holding(m, m.written), "verification_code",
           false, m.code, m.code.empty() ? std::string() : line_holding(m, m.written)};
      break;
    case Answer::quoting_code_sentence:
      a = {"important", said, code_sentence(m), "account", true, m.code, code_sentence(m)};
      break;
    case Answer::number_as_code:
      a = {"important", said, line_holding(m, m.heard_whole.front()), "verification_code", false,
           m.heard_whole.front(), line_holding(m, m.heard_whole.front())};
      break;
  }
  return a;
}

std::string answer_json(const ModelAnswer& a, const CorpusMail& m) {
  json::Value value = json::Value::object();
  value["category"] = a.category;
  value["summary"] = a.summary;
  value["reason"] = "mail";
  value["evidence"] = a.evidence;
  value["presentation"] = json::Value(
      json::Object{{"event_id", ""}, {"title", m.subject}, {"sender", m.from}, {"body", ""}});
  value["purpose"] =
      json::Value(json::Object{{"kind", a.purpose}, {"evidence", a.evidence}, {"substantive_notice", a.flagged}});
  if (!a.code.empty()) {
    value["verification"] = json::Value(json::Object{{"code", a.code}, {"evidence", a.code_evidence}});
  }
  return json::write_compact(value);
}

bool holds(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// What went wrong with one mail under one answer, empty when nothing did.
std::vector<std::string> judged(const CorpusMail& m, bool panel, bool listed, const std::string& heard,
                                const std::vector<std::string>& shown) {
  std::vector<std::string> faults;
  if (panel != m.panel) faults.push_back(panel ? "false panel" : "no panel");
  if (m.listed && listed != *m.listed) faults.push_back(listed ? "listed" : "not listed");
  if (m.heard && heard.empty() == *m.heard) faults.push_back(heard.empty() ? "not heard" : "heard");
  for (const std::string& secret : m.never_spoken) {
    if (holds(heard, secret)) faults.push_back("code spoken");
    for (const std::string& text : shown) {
      if (holds(text, secret)) faults.push_back("code shown");
    }
  }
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

// What the rules read of a mail, to say why it missed its outcome.
std::string reading_of(const domain::mail_policy::MailMessage& mail) {
  std::string out = "codes=" + joined(domain::mail_policy::mail_codes(mail), ",");
  const auto candidate = domain::mail_policy::mail_candidate(mail);
  out += candidate ? " own=" + candidate->code : " own=-";
  out += domain::mail_policy::reports_beside_codes(mail, domain::mail_policy::mail_codes(mail)) ? " reports" : "";
  return out;
}

class MailCorpus : public testing::WorkerTest {
 protected:
  MailCorpus() {
    folder = testing::loopback_mail("t-corpus", "INBOX", 993, "TOVU_IMAP_PASSWORD");
    auto saved = harness.run(core.db().save_source(testing::mail_source(folder, true), std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    mail_source = *saved;
    const std::string classify = integrations::services::classification::mail_system_prompt("zh", false).substr(0, 30);
    chat.answer_from("", [this, classify](const testing::fakes::ChatRequest& request) {
      if (request.system_prompt.starts_with(classify.substr(0, 12))) return ChatFake::completion(classification);
      json::Value reply = json::Value::object();
      reply["summary"] = summary;
      reply["facts"] = json::Value::array();
      reply["title"] = title;
      reply["sender"] = sender;
      return ChatFake::completion(json::write_compact(reply));
    });
  }

  // The live decision of the mail, its item and what is heard of it.
  std::vector<std::string> live(const CorpusMail& m, Answer answer, const std::string& window, std::uint32_t uid) {
    core.settings().lock_anyway()->output_language = window;
    const ModelAnswer a = model_answer(answer, m, window);
    classification = answer_json(a, m);
    summary = lead(window) + content(m);
    title = m.subject;
    sender = m.from;
    const domain::mail_policy::MailMessage mail{uid, m.subject, m.from, testing::date_header_now(), m.body};
    const std::string account = domain::mail_review::account(folder);
    auto recorded = harness.run(core.db().record_messages(account, "INBOX", 7, mail));
    EXPECT_TRUE(recorded);
    const std::string key = domain::mail_review::identity(account, "INBOX", 7, uid);
    testing::LogCapture log;
    scheduler::Timing timing;
    const Outcome outcome = harness.run(decide(core, mail_source, folder, key, mail, timing));
    std::string heard;
    std::string state;
    bool listed = false;
    std::vector<std::string> shown = {outcome.text};
    if (outcome.kind != Kind::suppressed && outcome.kind != Kind::failed) {
      domain::model::jobs::Incoming item;
      item.title = mail.subject;
      item.body = "发件人：" + mail.from + "\n" + mail.body;
      item.conversation_id = "corpus:" + std::to_string(uid);
      item.event_id = "corpus:7:" + std::to_string(uid);
      item.mail_identity = key;
      item.mail_date = mail.date;
      if (outcome.kind == Kind::notice) {
        item.notice_text = outcome.text;
        item.output_language = outcome.language;
      }
      item.holds_code = outcome.kind == Kind::code_mail;
      auto taken = harness.run(core.ingest(mail_source, std::move(item), "event", std::nullopt));
      EXPECT_TRUE(taken) << (taken ? "" : taken.error().message);
      if (taken) {
        listed = true;
        std::string id = taken->job.id;
        Job job = stored(id);
        if (job.status == "pending_summary") {
          const std::int64_t later = domain::model::now_ms() + 3'600'000;
          auto claim = harness.run(core.db().begin_summary_attempt(id, job.event_ids, later));
          if (claim && *claim) {
            auto inputs = harness.run(core.db().collect_mail_inputs(job));
            auto permit = core.summary_limit().try_acquire();
            if (inputs && permit) {
              harness.run(scheduler::summary::attempt_task(harness.shared(), std::move(*permit),
                                                           {**claim, mail_source.id, "event", inputs->events}, {}));
            }
          }
          job = stored(id);
        }
        if (job.status == "queued") heard = job.text;
        state = job.status + "/" + job.wait_reason.value_or("") + "/" + job.error.value_or("");
        shown.push_back(job.title);
        shown.push_back(job.text);
      }
    }
    const auto lines = log.lines();
    const bool panel = std::count(lines.begin(), lines.end(), kAlertRefused) > 0;
    for (const std::string& line : lines) {
      if (line.starts_with("LIVE_MAIL_CLASSIFICATION_FAILED") || line.starts_with("SUMMARY_ATTEMPT_FAILED")) {
        state += " " + line;
      }
    }
    auto faults = judged(m, panel, listed, heard, shown);
    if (!faults.empty()) faults.push_back(reading_of(mail) + " [" + std::to_string(static_cast<int>(outcome.kind)) + " " + state + "] " + heard);
    return faults;
  }

  // A review's rules over the same answer: what is counted and read out.
  std::vector<std::string> review(const CorpusMail& m, Answer answer, const std::string& window) {
    const ModelAnswer a = model_answer(answer, m, window);
    const domain::mail_policy::MailMessage mail{1, m.subject, m.from, testing::date_header_now(), m.body};
    auto analysis = domain::mail_review::parse_analysis(answer_json(a, m), mail, window);
    if (!analysis) return {"review refused: " + analysis.error().message};
    domain::mail_review::review_code_rule(*analysis, mail);
    const bool read = !domain::mail_policy::is_promotion(*analysis, &mail) &&
                      !domain::mail_policy::is_verification_mail(*analysis, &mail);
    const std::string heard =
        read ? domain::mail_review::summary_notice(window, sender_name(m), analysis->summary, mail) : "";
    CorpusMail expected = m;
    expected.panel = false;
    return judged(expected, false, read, heard, {analysis->summary, analysis->evidence});
  }

  std::string classification, summary, title, sender;
  domain::model::jobs::MailConfig folder;
  domain::model::jobs::Source mail_source;
};

TEST_F(MailCorpus, EveryMailReachesItsOutcomeUnderEveryAnswerInBothWindows) {
  ASSERT_EQ(corpus().size(), 225u);
  std::uint32_t uid = 0;
  std::map<std::string, std::pair<int, int>> tally;  // "path answer kind" -> (failed, run)
  int failures = 0;
  for (const std::string window : {"en", "zh"}) {
    for (const Answer answer : kAnswers) {
      for (const CorpusMail& m : corpus()) {
        if (!applies(answer, m)) continue;
        for (const std::string path : {"live", "review"}) {
          const std::vector<std::string> faults = path == "live" ? live(m, answer, window, ++uid) : review(m, answer, window);
          auto& [failed, run] = tally[std::string(path) + " " + name_of(answer) + " " + m.kind];
          ++run;
          if (faults.empty()) continue;
          ++failed;
          ++failures;
          std::printf("CORPUS_FAULT %s %s %s window=%s: %s\n", path.c_str(), name_of(answer), m.id.c_str(),
                      window.c_str(), joined(faults, "; ").c_str());
        }
      }
    }
  }
  for (const auto& [key, counts] : tally) {
    std::printf("CORPUS_TALLY %-60s %4d of %4d failed\n", key.c_str(), counts.first, counts.second);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tovu::app::live_mail
