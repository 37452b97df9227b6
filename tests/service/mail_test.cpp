// The real service with the mail source of its launch environment on a
// loopback Dovecot (TLS trusted through the test CA) and its AI service on a
// loopback chat fake, watched from outside over the control socket: a mail
// that lands while the one before is being classified is listed within 2 s
// of its delivery, a sign-in mail whose code stands by the bare word "code"
// or by a label in the mail's own language is never listed or spoken, nor
// is a code written in full-width digits, in groups or in capitals, a
// summary that itself names the code of a mail in a wording the labels do
// not know is neither previewed nor spoken (the mail is settled with its
// code masked, and "Play original" leaves the code out) while one that
// names a tracking number is spoken, "Play original" of a heard notice is
// refused in the words that send the user to its message, a mail without
// subject is titled with the start of its content while the AI reads its
// empty subject, a mail whose headers would pose as another line or sender
// is shown on one line and heard, and a stop begins no IMAP connection.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/spoken/notices.h"
#include "integrations/services/classification/mail.h"
#include "storage/db_fixture.h"
#include "support/code_text.h"
#include "support/control_call.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/line_reading_model.h"
#include "support/posing_headers.h"
#include "support/mail_corpus.h"
#include "support/mail_outcome.h"
#include "support/mail_jobs.h"
#include "support/notice_mails.h"
#include "support/service_process.h"

namespace tovu {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::fakes::ChatFake;
using testing::fakes::Dovecot;

// The classification of a mail; with `code`, a sign-in code the answer
// proposes and quotes by `evidence`.
std::string answer(std::string_view kind, std::string_view summary, std::string_view code = "",
                   std::string_view evidence = "") {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = std::string(summary);
  value["reason"] = "A mail";
  value["evidence"] = std::string(evidence);
  value["presentation"] = json::Value(json::Object{{"event_id", ""}, {"title", "T"},
                                                   {"sender", "Sender <sender@example.com>"}, {"body", ""}});
  value["purpose"] = json::Value(json::Object{{"kind", std::string(kind)}, {"evidence", value["evidence"]},
                                              {"substantive_notice", code.empty()}});
  if (!code.empty()) {
    value["verification"] =
        json::Value(json::Object{{"code", std::string(code)}, {"evidence", std::string(evidence)}});
  }
  return json::write_compact(value);
}

// Whether `digits` stands in a text of `value` (its strings, not its
// numbers) as a number of its own or part of one no longer than a code: a
// millisecond timestamp that happens to hold the digits is no leak.
bool shows_digits(const json::Value& value, std::string_view digits) {
  if (const std::string* text = value.as_string()) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = text->find(digits); at != std::string::npos; at = text->find(digits, at + 1)) {
      std::size_t from = at;
      std::size_t to = at + digits.size();
      while (from > 0 && digit((*text)[from - 1])) --from;
      while (to < text->size() && digit((*text)[to])) ++to;
      if (to - from <= 8 && !testing::inside_uuid(*text, at, digits.size())) return true;
    }
    return false;
  }
  if (const json::Array* items = value.as_array()) {
    return std::any_of(items->begin(), items->end(), [&](const json::Value& item) { return shows_digits(item, digits); });
  }
  if (const json::Object* fields = value.as_object()) {
    return std::any_of(fields->begin(), fields->end(),
                       [&](const auto& field) { return shows_digits(field.second, digits); });
  }
  return false;
}

std::string mail(const std::string& subject, const std::string& body) {
  return "From: Sender <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + subject + "\r\nDate: " +
         testing::date_header_now() + "\r\nMessage-ID: <" + subject +
         "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

const std::string kPromptStart = integrations::services::classification::mail_system_prompt("en", false).substr(0, 40);

class ServiceMail : public ::testing::Test {
 protected:
  ServiceMail() {
    std::filesystem::create_directories(dir_.path() / "r");
    std::ofstream(dir_.path() / "ca.pem") << ca_.ca_pem;
  }
  ~ServiceMail() override {
    if (service_) {
      service_->signal(SIGTERM);
      (void)service_->wait();
    }
  }

  std::filesystem::path data() const { return dir_.path() / "d"; }

  void start() {
    process::Environment environment = process::copy_environment({"PATH", "LANG", "HOME"});
    environment.emplace_back("SSL_CERT_FILE", (dir_.path() / "ca.pem").string());
    // The managed .env of the data directory holds the mailbox and the AI service.
    std::filesystem::create_directories(data());
    std::filesystem::permissions(data(), std::filesystem::perms::owner_all);
    const std::vector<std::pair<std::string, std::string>> variables = {
        {"TOVU_API_ENABLED", "false"},
        {"TOVU_SUMMARY_BASE_URL", chat_.base_url()},
        {"TOVU_SUMMARY_MODEL", "m"},
        {"TOVU_SUMMARY_API_KEY", "sk-service-mail-0123456789"},
        {"TOVU_SUMMARY_API_KEY_ORIGIN", "http://127.0.0.1:" + std::to_string(chat_.server().port())},
        {"TOVU_IMAP_HOST", "127.0.0.1"},
        {"TOVU_IMAP_PORT", std::to_string(dovecot_.port())},
        {"TOVU_IMAP_USERNAME", Dovecot::kUser},
        {"TOVU_IMAP_PASSWORD", Dovecot::kPassword},
        {"TOVU_IMAP_ENABLED", "true"},
        {"TOVU_IMAP_SUMMARY", "true"},
    };
    {
      std::ofstream env(data() / ".env");
      for (const auto& [name, value] : variables) env << name << "=" << value << "\n";
    }
    std::filesystem::permissions(data() / ".env", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    service_ = std::make_unique<testing::ServiceProcess>(
        std::vector<std::string>{"--data-dir", data().string(), "--resources", (dir_.path() / "r").string(),
                                 "--background"},
        environment);
    ASSERT_TRUE(eventually([&] { return log().find("SERVICE_CONTROL_READY workers=true") != std::string::npos; }));
    auto settings = testing::call(data(), "settings.get", "settings-1");
    ASSERT_TRUE(settings) << settings.error().message;
    auto saved = testing::call(data(), "update_settings", "settings-2",
                               *json::parse(R"({"patch":{"output_language":"en","speech":{"provider":"system"}}})"),
                               settings->find("revision")->as_u64());
    ASSERT_TRUE(saved) << saved.error().message;
    // The first poll of the folder sets its baseline; the worker then waits in IDLE.
    ASSERT_TRUE(eventually([&] { return log().find("stage=poll") != std::string::npos; })) << log();
    std::this_thread::sleep_for(1500ms);
  }
  std::string log() const { return testing::read_file(data() / "logs/tovu-service.log"); }

  // The listed messages: title and preview of each.
  std::vector<std::pair<std::string, std::string>> listed() {
    auto page = testing::call(data(), "messages.list", "list-" + std::to_string(++calls_), json::Value::object());
    std::vector<std::pair<std::string, std::string>> items;
    if (!page) return items;
    const json::Value* found = page->find("items");
    if (found == nullptr || !found->as_array()) return items;
    for (const json::Value& item : *found->as_array()) {
      items.emplace_back(*item.find("title")->as_string(), *item.find("preview")->as_string());
    }
    return items;
  }
  // The AI's answers for the mail that holds `marker` (by default the
  // code): a verification mail whose code `evidence` quotes, and the summary
  // `summary` of its content.
  void answer_as_code_mail(const std::string& code, const std::string& evidence, const std::string& summary,
                           const std::string& marker = "") {
    const std::string key = marker.empty() ? code : marker;
    chat_.answer_when(kPromptStart, key,
                      ChatFake::completion(answer("verification_code", summary, code, evidence)), true);
    chat_.answer_when("Target language: English. Extract", key,
                      ChatFake::completion(R"({"summary":")" + summary + R"(","title":"Your verification code: )" +
                                           code + R"(","sender":"Sender <sender@example.com>","facts":[]})"),
                      true);
  }
  // The jobs of the snapshot; none when it cannot be read.
  json::Value snapshot_jobs() {
    auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_));
    const json::Value* jobs = snapshot ? snapshot->find("jobs") : nullptr;
    return jobs && jobs->as_array() ? *jobs : json::Value::array({});
  }
  static std::uint64_t times_played(const json::Value& job) {
    const json::Value* history = job.find("playback_history");
    const json::Value* successes = history ? history->find("successes") : nullptr;
    return successes ? successes->as_u64().value_or(0) : 0;
  }
  bool is_listed(const std::string& title) {
    const auto items = listed();
    return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.first == title; });
  }

  // A mail with a code, the model's answer about it and what is heard.
  struct HeardCase {
    std::string name, subject, body;
    std::string kind;  // the purpose the model answers
    std::string code, code_quote, notice_quote;
    std::string en_summary, zh_summary;
    std::string en_said, zh_said;  // what is heard; empty: nothing
    bool flagged = true;           // the model's notice flag, but for a code mail
  };
  static constexpr const char* kZhSaid = "收到署名 Sender 的邮件，里面说：";
  static constexpr const char* kEnSaid = "An email signed Sender says: ";
  // The mails as they are sent, heard from the sender "Sender".
  static std::vector<HeardCase> mails_as_sent() {
    std::vector<HeardCase> cases;
    const auto heard = [](const std::string& window, const std::string& said) {
      if (said.empty()) return said;
      if (said != testing::kFixedNotice) return std::string(window == "en" ? kEnSaid : kZhSaid) + said;
      return window == "en"
                 ? std::string("An account or business email from Sender needs checking. Check the original email "
                               "for details.")
                 : std::string("收到Sender发来的邮件。收到需要核对的账户或业务邮件，请查看原文。");
    };
    for (const testing::NoticeMail& mail : testing::notice_mails()) {
      cases.push_back({mail.name, mail.subject, mail.body, "account", mail.code, mail.code_quote, mail.quote,
                       mail.en_summary, mail.zh_summary, heard("en", mail.en_heard), heard("zh", mail.zh_heard),
                       mail.flagged});
    }
    return cases;
  }
  // The service started with the model's answers about `cases`, each mail
  // delivered in each of `windows` in turn: its decision, its job, whether
  // it is listed and what is heard, and no code heard, listed or logged.
  void hear_in_windows(const std::vector<HeardCase>& cases, const std::vector<std::string>& windows) {
    // Each mail once per window, told apart by its sender's address.
    const auto address = [](std::size_t i, const std::string& window) {
      return "sender-" + std::to_string(i) + "-" + window + "@example.com";
    };
    for (const std::string& window : windows) {
      for (std::size_t i = 0; i < cases.size(); ++i) {
        const HeardCase& c = cases[i];
        json::Value value = json::Value::object();
        value["category"] = "important";
        value["summary"] = window == "en" ? c.en_summary : c.zh_summary;
        value["reason"] = window == "en" ? "An account mail" : "账户邮件";
        value["evidence"] = c.notice_quote;
        value["presentation"] = json::Value(json::Object{
            {"event_id", ""}, {"title", c.subject}, {"sender", "Sender <" + address(i, window) + ">"}, {"body", ""}});
        value["purpose"] = json::Value(json::Object{
            {"kind", c.kind}, {"evidence", c.notice_quote},
            {"substantive_notice", c.flagged && c.kind != "verification_code"}});
        value["verification"] = json::Value(json::Object{{"code", c.code}, {"evidence", c.code_quote}});
        chat_.answer_when(kPromptStart, address(i, window), ChatFake::completion(json::write_compact(value)), true);
      }
    }
    start();
    for (const std::string& window : windows) {
      open_window(window);
      for (std::size_t i = 0; i < cases.size(); ++i) {
        dovecot_.save(Dovecot::kUser, "INBOX",
                      "From: Sender <" + address(i, window) + ">\r\nTo: alice@example.com\r\nSubject: " +
                          cases[i].subject + "\r\nDate: " + testing::date_header_now() + "\r\nMessage-ID: <notice-" +
                          std::to_string(i) + "-" + window +
                          "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + cases[i].body + "\r\n");
      }
      const auto said = [&](const HeardCase& c) { return window == "en" ? c.en_said : c.zh_said; };
      // Every mail decided, and the job of each that is heard or settled ended.
      std::map<std::string, std::string> states;
      std::map<std::string, json::Value> jobs;
      const bool settled = poll(
          [&] {
            states = decisions();
            jobs = jobs_by_sender();
            for (std::size_t i = 0; i < cases.size(); ++i) {
              const std::string& state = states[address(i, window)];
              if (state.empty() || state == "processing") return false;
              if (!said(cases[i]).empty() && !final_job(jobs[address(i, window)])) return false;
            }
            return true;
          },
          120s);
      EXPECT_TRUE(settled) << log();
      for (std::size_t i = 0; i < cases.size(); ++i) {
        const HeardCase& c = cases[i];
        SCOPED_TRACE(c.name + ", " + window + " window");
        const std::string& state = states[address(i, window)];
        const json::Value& job = jobs[address(i, window)];
        const std::string status = job.is_object() ? *job.find("status")->as_string() : "(no job)";
        const json::Value* reason = job.is_object() ? job.find("wait_reason") : nullptr;
        const std::string wait = reason && reason->as_string() ? *reason->as_string() : "";
        const std::string spoken =
            job.is_object() && times_played(job) > 0 ? *job.find("text")->as_string() : std::string();
        const bool listed_now = job.is_object() && is_listed(*job.find("title")->as_string());
        std::printf("NOTICE_CASE window=%s case=\"%s\" kind=%s decision=%s listed=%d job=%s wait=%s spoken=\"%s\"\n",
                    window.c_str(), c.name.c_str(), c.kind.c_str(), state.c_str(), listed_now, status.c_str(),
                    wait.c_str(), spoken.c_str());
        if (said(c).empty()) {
          EXPECT_FALSE(job.is_object()) << json::write_compact(job);
          EXPECT_EQ(state, "verification");
        } else {
          EXPECT_EQ(state, "ordinary_code");
          EXPECT_EQ(status, "completed");
          EXPECT_EQ(spoken, said(c));
          EXPECT_TRUE(listed_now);
        }
      }
    }
    const std::string jobs = json::write_compact(snapshot_jobs());
    const std::string lines = log();
    std::string rows;
    for (const auto& [title, preview] : listed()) rows += title + " | " + preview + "\n";
    for (const HeardCase& c : cases) {
      const std::string& code = c.code;
      EXPECT_FALSE(testing::holds_code_text(jobs, code)) << code << ": " << jobs;
      EXPECT_FALSE(testing::holds_code_text(rows, code)) << code << ": " << rows;
      EXPECT_FALSE(testing::holds_code_text(lines, code)) << code;
    }
  }

  // The decision state of each mail, by its sender's address.
  std::map<std::string, std::string> decisions() {
    std::map<std::string, std::string> states;
    for (const std::string& row : testing::column_of(
             data() / "tovu.sqlite",
             "SELECT json_extract(COALESCE(l.message_json,l.header_json),'$.from') || '|' || d.state FROM "
             "live_mail_decisions d JOIN mail_ledger l ON l.key=d.key")) {
      const std::size_t open = row.find('<');
      const std::size_t close = row.find(">|");
      if (open != std::string::npos && close != std::string::npos) {
        states[row.substr(open + 1, close - open - 1)] = row.substr(close + 2);
      }
    }
    return states;
  }
  // The job of each mail, by its sender's address, found by its event.
  std::map<std::string, json::Value> jobs_by_sender() {
    std::map<std::string, json::Value> jobs;
    auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_));
    if (!snapshot || !snapshot->find("events") || !snapshot->find("jobs")) return jobs;
    std::map<std::string, std::string> senders;  // by event id
    for (const json::Value& event : *snapshot->find("events")->as_array()) {
      const std::string& body = *event.find("body")->as_string();
      const std::size_t open = body.find('<');
      const std::size_t close = body.find('>');
      if (open != std::string::npos && close != std::string::npos && open < close) {
        senders[*event.find("id")->as_string()] = body.substr(open + 1, close - open - 1);
      }
    }
    for (const json::Value& job : *snapshot->find("jobs")->as_array()) {
      for (const json::Value& id : *job.find("event_ids")->as_array()) {
        if (auto sender = senders.find(*id.as_string()); sender != senders.end()) jobs[sender->second] = job;
      }
    }
    return jobs;
  }
  // Whether the job has its spoken text, or has ended without one.
  static bool to_be_spoken_or_ended(const json::Value& job) {
    if (!job.is_object()) return false;
    const std::string status = *job.find("status")->as_string();
    return status == "queued" || status == "playing" || status == "completed" || status == "skipped" ||
           status == "failed";
  }
  static bool final_job(const json::Value& job) {
    if (!job.is_object()) return false;
    const std::string status = *job.find("status")->as_string();
    return status == "skipped" || status == "failed" || (status == "completed" && times_played(job) > 0);
  }
  // Polled at a pace that leaves the service's store to the service.
  static bool poll(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(250ms);
    }
    return true;
  }
  // The output language of the window set to `window`.
  void open_window(const std::string& window) {
    auto settings = testing::call(data(), "settings.get", "settings-" + window);
    ASSERT_TRUE(settings) << settings.error().message;
    auto saved = testing::call(data(), "update_settings", "language-" + window,
                               *json::parse(R"({"patch":{"output_language":")" + window + R"("}})"),
                               settings->find("revision")->as_u64());
    ASSERT_TRUE(saved) << saved.error().message;
  }

  testing::ShortTempDir dir_;
  testing::fakes::TestCa ca_ = testing::fakes::TestCa::create();
  Dovecot dovecot_{ca_};
  ChatFake chat_;
  std::unique_ptr<testing::ServiceProcess> service_;
  int calls_ = 0;
};

TEST_F(ServiceMail, AMailLandingWhileThePreviousIsClassifiedIsListedAtOnce) {
  testing::fakes::Gate release;
  testing::fakes::Reply held = ChatFake::completion(answer("business", "A contract to confirm."));
  held.hold = release;
  chat_.answer_when(kPromptStart, "first mail", held);
  chat_.answer_when(kPromptStart, "", ChatFake::completion(answer("business", "A contract to confirm.")), true);
  start();
  dovecot_.save(Dovecot::kUser, "INBOX", mail("first mail", "Please confirm the contract."));
  ASSERT_TRUE(chat_.server().wait_for_requests(1));
  dovecot_.save(Dovecot::kUser, "INBOX", mail("second mail", "Please confirm the invoice."));
  const auto delivered = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(200ms);
  release.open();
  ASSERT_TRUE(eventually([&] { return is_listed("second mail"); }, 90s));
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - delivered);
  std::printf("SECOND_MAIL_LISTED_AFTER_MS %lld\n", static_cast<long long>(delay.count()));
  EXPECT_LT(delay, 2s);
}

// Sign-in mails whose code stands by the bare word "code", or by a label in
// the mail's own language: neither is listed or spoken, and no list, title,
// job or log line holds its code.
TEST_F(ServiceMail, ASignInCodeIsNeverListedOrSpoken) {
  struct SignIn {
    std::string subject, body, code, evidence;
  };
  const SignIn mails[] = {
      {"Sign in to Example", "Your code is 571204. It is valid for 5 minutes.", "571204", "Your code is 571204"},
      {"Ihr Bestätigungscode: 551204", "Ihr Bestätigungscode: 551204", "551204", "Ihr Bestätigungscode: 551204"},
  };
  for (const SignIn& sign_in : mails) {
    // A summary that would repeat the code.
    answer_as_code_mail(sign_in.code, sign_in.evidence, "The sender says your code is " + sign_in.code + ".");
  }
  start();
  for (const SignIn& sign_in : mails) dovecot_.save(Dovecot::kUser, "INBOX", mail(sign_in.subject, sign_in.body));
  ASSERT_TRUE(eventually([&] { return chat_.server().request_count() >= 2; })) << log();
  std::this_thread::sleep_for(5s);  // time for a summary and a delivery
  const auto items = listed();
  auto snapshot = testing::call(data(), "get_snapshot", "snapshot");
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  const std::string jobs = snapshot->find("jobs") ? json::write_compact(*snapshot->find("jobs")) : "";
  const std::string lines = log();
  for (const SignIn& sign_in : mails) {
    for (const auto& [title, preview] : items) {
      EXPECT_EQ(title.find(sign_in.code), std::string::npos) << title;
      EXPECT_EQ(preview.find(sign_in.code), std::string::npos) << title << ": " << preview;
    }
    EXPECT_FALSE(is_listed(sign_in.subject)) << "a sign-in code mail is no message to speak";
    EXPECT_FALSE(testing::holds_code_text(jobs, sign_in.code)) << jobs;
    EXPECT_FALSE(testing::holds_code_text(lines, sign_in.code)) << sign_in.subject;
  }
}

// Code mails whose AI answer calls them verification mails and whose
// summary names the code: each goes to the code alert and is never listed,
// whether a table labels its code (in Turkish, in full-width digits, in
// groups, in capitals) or the code stands alone in the line the answer
// quotes beside a label no table lists ("Nambari ya kuingia:"); its code
// is never previewed, spoken or logged. A tracking number is no code: its
// mail is listed and spoken.
TEST_F(ServiceMail, ACodeTheSummaryNamesIsNeverPreviewedOrSpoken) {
  struct CodeMail {
    std::string subject, code;
    std::string shown;  // the title as listed, empty when not listed
    bool is_code = true;  // false: a number the mail may show and speak
  };
  const CodeMail mails[] = {
      {"Doğrulama kodunuz: 551218", "551218", ""},
      {"Nambari ya kuingia: 551219", "551219", ""},
      {"認証コード：５５１２２５", "551225", ""},
      {"Your verification code is 551 224", "551224", ""},
      {"Your verification code is 551-226", "551226", ""},
      {"YOUR VERIFICATION CODE IS 551223", "551223", ""},
      {"GİRİŞ KODU: 551230", "551230", ""},
      {"Kargo takip kodunuz: TR551231", "TR551231", "Kargo takip kodunuz: TR551231", false},
  };
  for (const CodeMail& code_mail : mails) {
    answer_as_code_mail(code_mail.code, code_mail.subject, "Your verification code is " + code_mail.code + ".",
                        code_mail.subject);
  }
  start();
  for (const CodeMail& code_mail : mails) {
    dovecot_.save(Dovecot::kUser, "INBOX", mail(code_mail.subject, code_mail.subject + "\r\n\r\n" + code_mail.subject));
  }
  // The jobs of the mails, once each has ended.
  json::Value jobs;
  const auto ended = [&] {
    auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_));
    if (!snapshot || snapshot->find("jobs") == nullptr) return false;
    jobs = *snapshot->find("jobs");
    for (const json::Value& job : *jobs.as_array()) {
      const std::string status = *job.find("status")->as_string();
      if (status != "completed" && status != "failed" && status != "skipped") return false;
    }
    return !jobs.as_array()->empty() && chat_.server().request_count() >= std::size(mails) + 1;
  };
  ASSERT_TRUE(eventually(ended, 60s)) << log();
  std::this_thread::sleep_for(3s);  // time for a retry or a delivery
  ASSERT_TRUE(ended());
  const auto items = listed();
  const std::string lines = log();
  for (const CodeMail& code_mail : mails) {
    std::string preview, title;
    for (const auto& [listed_title, shown] : items) {
      if (listed_title != code_mail.shown) continue;
      title = listed_title;
      preview = shown;
    }
    std::uint64_t played = 0;
    std::string status, wait_reason, error, id;
    for (const json::Value& job : *jobs.as_array()) {
      const std::string job_title = *job.find("title")->as_string();
      if (job_title != code_mail.subject && job_title != code_mail.shown) continue;
      id = *job.find("id")->as_string();
      status = *job.find("status")->as_string();
      if (const json::Value* reason = job.find("wait_reason"); reason && reason->as_string()) wait_reason = *reason->as_string();
      const json::Value* failure = job.find("error");
      if (failure && failure->as_string()) error = *failure->as_string();
      if (const json::Value* history = job.find("playback_history"); history && history->find("successes")) {
        played += history->find("successes")->as_u64().value_or(0);
      }
    }
    const bool logged = testing::holds_code_text(lines, code_mail.code);
    std::printf("CODE_MAIL subject=\"%s\" title=\"%s\" preview=\"%s\" status=%s wait=%s error=\"%s\" played=%llu "
                "logged=%d\n",
                code_mail.subject.c_str(), title.c_str(), preview.c_str(), status.c_str(), wait_reason.c_str(),
                error.c_str(), static_cast<unsigned long long>(played), logged);
    EXPECT_EQ(title, code_mail.shown) << code_mail.subject;
    if (!code_mail.is_code) {
      EXPECT_EQ(status, "completed") << code_mail.subject;
      EXPECT_EQ(error, "") << code_mail.subject << " was refused";
      EXPECT_GE(played, 1U) << code_mail.subject << " was not spoken";
      continue;
    }
    EXPECT_EQ(preview.find(code_mail.code), std::string::npos) << preview;
    EXPECT_FALSE(logged) << code_mail.subject;
    EXPECT_EQ(played, 0U) << code_mail.subject << " was spoken";
  }
}

// A mail whose own text labels its code is a sign-in code mail whatever the
// AI service calls it and whether or not it proposes the code: no item,
// nothing of it summarised or spoken, its code never listed or logged. A
// mail with a real notice beside its code is summarised and spoken as
// before.
TEST_F(ServiceMail, AMailThatLabelsItsCodeIsACodeMailWhateverTheModelSays) {
  struct Case {
    std::string subject, body, code, shown;
    bool code_mail;
  };
  const Case mails[] = {
      {"Your verification code is 551240", "Your verification code is 551240. Use it to sign in.", "551240",
       "Your verification code is ••••••", true},
      {"Votre code de vérification est 551241", "Votre code de vérification est 551241.", "551241",
       "Votre code de vérification est ••••••", true},
      {"Kode verifikasi Anda adalah 551243", "Kode verifikasi Anda adalah 551243.", "551243",
       "Kode verifikasi Anda adalah ••••••", true},
      {"Security alert", "Security alert: unusual sign-in to your account. Your verification code is 551242.",
       "551242", "Security alert", false},
  };
  for (const Case& c : mails) {
    // The model calls each an ordinary business mail and proposes no code;
    // its summary of the content names the code in words.
    chat_.answer_when(kPromptStart, c.subject,
                      ChatFake::completion(answer("business", "A message about signing in.", "", c.subject)), true);
    const std::string summary = c.code_mail ? "Your sign-in code is five five one two four." : "A security alert.";
    chat_.answer_when("Target language: English. Extract", c.subject,
                      ChatFake::completion(R"({"summary":")" + summary + R"(","title":")" + c.shown +
                                           R"(","sender":"Sender <sender@example.com>","facts":[]})"),
                      true);
  }
  start();
  for (const Case& c : mails) dovecot_.save(Dovecot::kUser, "INBOX", mail(c.subject, c.body));
  json::Value jobs;
  const auto ended = [&] {
    auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_));
    if (!snapshot || snapshot->find("jobs") == nullptr) return false;
    jobs = *snapshot->find("jobs");
    std::size_t done = 0;
    for (const json::Value& job : *jobs.as_array()) {
      const std::string status = *job.find("status")->as_string();
      if (status == "completed" || status == "failed" || status == "skipped") ++done;
    }
    return done >= 1 && chat_.server().request_count() >= std::size(mails);
  };
  ASSERT_TRUE(eventually(ended, 60s)) << log();
  std::this_thread::sleep_for(3s);  // time for a summary, a retry or a delivery
  ASSERT_TRUE(ended());
  const auto items = listed();
  const std::string lines = log();
  const std::string all_jobs = json::write_compact(jobs);
  for (const Case& c : mails) {
    SCOPED_TRACE(c.subject);
    const json::Value* found = nullptr;
    for (const json::Value& job : *jobs.as_array()) {
      const std::string title = *job.find("title")->as_string();
      if (title == c.shown || title == c.subject) found = &job;
    }
    if (c.code_mail) {
      EXPECT_EQ(found, nullptr) << all_jobs;
      EXPECT_FALSE(testing::holds_code_text(all_jobs, c.code)) << all_jobs;
      EXPECT_FALSE(testing::holds_code_text(lines, c.code));
      for (const auto& [title, preview] : items) {
        EXPECT_EQ(title.find(c.code), std::string::npos) << title;
        EXPECT_EQ(preview.find(c.code), std::string::npos) << preview;
      }
      continue;
    }
    ASSERT_NE(found, nullptr) << all_jobs;
    const json::Value& job = *found;
    std::uint64_t played = 0;
    if (const json::Value* history = job.find("playback_history"); history && history->find("successes")) {
      played = history->find("successes")->as_u64().value_or(0);
    }
    EXPECT_EQ(*job.find("status")->as_string(), "completed");
    EXPECT_GE(played, 1U);
    EXPECT_EQ(json::write_compact(job).find(c.code), std::string::npos) << json::write_compact(job);
  }
  // Nothing of a code mail went out to be summarised.
  for (const auto& request : chat_.server().requests()) {
    if (request.body.find("Target language: English. Extract") == std::string::npos) continue;
    for (const Case& c : mails) {
      if (!c.code_mail) continue;
      EXPECT_EQ(request.body.find(c.code), std::string::npos) << c.subject;
    }
  }
}

// A security alert that is spoken without its code, with or without the
// model's candidate, shows that code masked in every text of it the
// window is sent: its row, its detail (title, events, presentations), its
// mail read again, its evidence, a search's excerpt and the snapshot.
TEST_F(ServiceMail, ASpokenSecurityAlertMasksItsCodeInEveryTextItShows) {
  struct Case {
    std::string code, city;
    bool candidate;
  };
  const Case mails[] = {{"551264", "Berlin", false}, {"551265", "Paris", true}};
  const std::string masked = "your code is ••••••";
  const auto subject = [](const Case& c) {
    return "Security alert: new sign-in from Linux. If this was you, your code is " + c.code;
  };
  for (const Case& c : mails) {
    json::Value value = *json::parse(answer("account",
                                            "A new sign-in to your account from Linux; your code is " + c.code + ".",
                                            c.candidate ? c.code : "", "If this was you, your code is " + c.code));
    value["evidence"] = "Security alert: new sign-in from Linux";
    value["purpose"]["evidence"] = "Security alert: new sign-in from Linux";
    value["purpose"]["substantive_notice"] = true;
    chat_.answer_when(kPromptStart, c.code, ChatFake::completion(json::write_compact(value)), true);
  }
  start();
  for (const Case& c : mails) {
    dovecot_.save(Dovecot::kUser, "INBOX", mail(subject(c), subject(c) + "\r\nSeen near " + c.city + "."));
  }
  const auto snapshot_jobs = [&] {
    auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_));
    const json::Value* jobs = snapshot ? snapshot->find("jobs") : nullptr;
    return jobs && jobs->as_array() ? *jobs->as_array() : json::Array{};
  };
  const auto played = [](const json::Value& job) {
    const json::Value* history = job.find("playback_history");
    return history && history->find("successes") && history->find("successes")->as_u64().value_or(0) > 0;
  };
  // The job of each mail once it was spoken.
  std::vector<json::Value> spoken(std::size(mails));
  ASSERT_TRUE(eventually(
      [&] {
        for (const json::Value& job : snapshot_jobs()) {
          for (std::size_t i = 0; i < std::size(mails); ++i) {
            if (*job.find("kind")->as_string() == "mail_notice" && played(job) &&
                job.find("original_text")->as_string()->find(mails[i].city) != std::string::npos) {
              spoken[i] = job;
            }
          }
        }
        return std::all_of(spoken.begin(), spoken.end(), [](const json::Value& job) { return job.is_object(); });
      },
      60s))
      << log();
  const auto call = [&](const std::string& method, json::Value params) {
    auto answer = testing::call(data(), method, method + "-" + std::to_string(++calls_), std::move(params));
    EXPECT_TRUE(answer) << method << ": " << answer.error().message;
    return answer ? json::write_compact(*answer) : std::string();
  };
  for (std::size_t i = 0; i < std::size(mails); ++i) {
    const Case& c = mails[i];
    SCOPED_TRACE(c.candidate ? "candidate" : "no candidate");
    const std::string id = *spoken[i].find("id")->as_string();
    const std::string text = *spoken[i].find("text")->as_string();
    EXPECT_EQ(text, "An email signed Sender says: A new sign-in to your account from Linux.");
    // A heard notice is no event: its original is played from its message.
    json::Value original = json::Value::object();
    original["id"] = id;
    original["action"] = "play_original";
    auto refused = testing::call(data(), "job_action", "original-" + id, original);
    ASSERT_FALSE(refused) << json::write_compact(*refused);
    EXPECT_EQ(refused.error().message, "job_action_refused: 请从原消息中选择播放原文");
    json::Value by_id = json::Value::object();
    by_id["id"] = id;
    const std::string detail = call("messages.detail", by_id);
    const auto detail_value = json::parse(detail);
    ASSERT_TRUE(detail_value && detail_value->find("events")) << detail;
    const json::Value& event = (*detail_value->find("events")->as_array())[0];
    const std::string event_id = *event.find("id")->as_string();
    std::printf("SPOKEN_ALERT candidate=%d title=\"%s\" body=\"%s\" spoken=\"%s\"\n", c.candidate,
                detail_value->find("job")->find("title")->as_string()->c_str(), event.find("body")->as_string()->c_str(),
                text.c_str());
    json::Value by_event = json::Value::object();
    by_event["job_id"] = id;
    by_event["event_id"] = event_id;
    json::Value evidence = json::Value::object();
    evidence["id"] = id;
    evidence["event_id"] = event_id;
    json::Value search = json::Value::object();
    std::string term = c.city;
    std::transform(term.begin(), term.end(), term.begin(), [](unsigned char ch) { return std::tolower(ch); });
    search["search"] = term;
    std::string row, snapshot_event;
    for (const auto& [title, preview] : listed()) {
      if (preview == text && title.ends_with(masked)) row = title + " | " + preview;
    }
    if (auto snapshot = testing::call(data(), "get_snapshot", "snapshot-" + std::to_string(++calls_)); snapshot) {
      for (const json::Value& event : *snapshot->find("events")->as_array()) {
        if (*event.find("id")->as_string() == event_id) snapshot_event = json::write_compact(event);
      }
    }
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"row", row},
        {"detail", detail},
        {"mail read again", call("get_mail_original", by_event)},
        {"evidence", call("get_summary_evidence", evidence)},
        {"search", call("messages.list", search)},
        {"snapshot", json::write_compact(spoken[i])},
        {"snapshot event", snapshot_event},
    };
    for (const auto& [what, shown_text] : shown) {
      std::printf("SPOKEN_ALERT candidate=%d %s has_code=%d masked=%d\n", c.candidate, what.c_str(),
                  shown_text.find(c.code) != std::string::npos, shown_text.find(masked) != std::string::npos);
      EXPECT_EQ(shown_text.find(c.code), std::string::npos) << what << ": " << shown_text;
      EXPECT_NE(shown_text.find(masked), std::string::npos) << what << ": " << shown_text;
    }
  }
  EXPECT_EQ(log().find("55126"), std::string::npos);
}

// Code mails that end with the usual safety line, and account notices that
// hold a code, in either window: a code mail stays a code mail (no item,
// nothing heard), whatever heading its safety line carries and also when
// the model calls it a notice; a notice the model calls one is heard
// without its code whatever its language and wording, as one that holds a
// listed notice word is. No code is heard, listed or logged.
TEST_F(ServiceMail, ACodeMailWithASafetyLineStaysSilentAndANoticeIsHeardWithoutItsCode) {
  const std::string zh_said = kZhSaid;
  const std::string en_said = kEnSaid;
  const std::vector<HeardCase> cases = {
      {"safety line, 安全提醒", "【示例】登录验证", "【示例】验证码 482913，10 分钟内有效。安全提醒：切勿将验证码转发给他人。",
       "verification_code", "482913", "验证码 482913", "验证码 482913", "Your sign-in code is 482913.",
       "验证码482913，10分钟内有效。", "", ""},
      {"safety line, 安全通知", "动态码", "动态码482913。安全通知：请勿泄露给任何人。", "verification_code", "482913",
       "动态码482913", "动态码482913", "Your dynamic code is 482913.", "动态码482913。", "", ""},
      {"safety line, security alert", "Your sign-in code",
       "Your sign-in code is 482913. Security alert: our staff will never ask you for it.", "verification_code",
       "482913", "Your sign-in code is 482913", "Your sign-in code is 482913", "Your sign-in code is 482913.",
       "登录验证码是482913。", "", ""},
      {"safety line the model calls a notice", "Your sign-in code",
       "Your sign-in code is 482913. Security alert: our staff will never ask you for it.", "account", "482913",
       "Your sign-in code is 482913", "Security alert: our staff will never ask you for it",
       "Your sign-in code is 482913; our staff will never ask you for it.", "登录验证码482913；工作人员不会向您索取。",
       "", ""},
      {"listed alert, Chinese", "安全提醒", "安全提醒：您的账号在北京登录，验证码551266", "account", "551266",
       "验证码551266", "您的账号在北京登录", "A new sign-in to your account from Beijing; your code is 551266.",
       "您的账号在北京有新的登录，验证码为551266。", en_said + "A new sign-in to your account from Beijing.",
       zh_said + "您的账号在北京有新的登录。"},
      {"listed alert, English", "Security alert",
       "Security alert: new sign-in from Linux. If this was you, your code is 551264", "account", "551264",
       "your code is 551264", "new sign-in from Linux",
       "A new sign-in to your account from Linux; your code is 551264.",
       "您的账户在Linux上有新的登录，验证码为551264。", en_said + "A new sign-in to your account from Linux.",
       zh_said + "您的账户在Linux上有新的登录。"},
      {"notice in Spanish", "Alerta de seguridad",
       "Alerta de seguridad: nuevo inicio de sesión en Madrid. Si fuiste tú, tu código es 482913", "account", "482913",
       "tu código es 482913", "nuevo inicio de sesión en Madrid",
       "A new sign-in to your account from Madrid; your code is 482913.", "您的账号在马德里有新的登录；验证码是482913。",
       en_said + "A new sign-in to your account from Madrid.", zh_said + "您的账号在马德里有新的登录。"},
      {"notice in Italian", "Avviso di sicurezza",
       "Avviso di sicurezza: nuovo accesso da Roma. Se eri tu, il codice è 482913", "account", "482913",
       "il codice è 482913", "nuovo accesso da Roma",
       "A new sign-in to your account from Rome; if it was you, the code is 482913.",
       "您的账号在罗马有新的登录；如果是您本人，验证码是482913。",
       en_said + "A new sign-in to your account from Rome.", zh_said + "您的账号在罗马有新的登录。"},
      {"notice in Chinese, unlisted", "支付密码变更", "您的支付密码今天被重置。如非本人操作，请输入确认码482913", "account",
       "482913", "确认码482913", "您的支付密码今天被重置",
       "Your payment password was reset today; if it was not you, enter the confirmation code 482913.",
       "您的支付密码今天被重置；如非本人操作，请输入确认码482913。",
       en_said + "Your payment password was reset today.", zh_said + "您的支付密码今天被重置。"},
  };
  hear_in_windows(cases, {"en", "zh"});
}

// Mails as they are sent (a greeting, the code or the notice, advice, a
// signature or reference line, a footer), each window by its own service:
// a code mail the model calls a flagged sign-in stays a code mail; a real
// notice the model names is heard without its code, flagged or not,
// whatever its language, in whole sentences, or by the window's fixed
// notice where its summary says nothing but the code and advice about it.
TEST_F(ServiceMail, WhatAMailAsSentReportsDecidesItsNoticeInTheEnglishWindow) {
  hear_in_windows(mails_as_sent(), {"en"});
}

TEST_F(ServiceMail, WhatAMailAsSentReportsDecidesItsNoticeInTheChineseWindow) {
  hear_in_windows(mails_as_sent(), {"zh"});
}

// Mails of the corpus as real services send them, in five languages, nine
// kinds each, through the service as it runs: decided as they arrive from
// the mailbox, summarised where they are ordinary, spoken through the
// system voice. Under a truthful answer and under one that misses the code,
// in either window, each reaches its outcome (the one that misses it, where
// the mail's decisive words decide): a code mail is never listed,
// a notice is heard without its code and with what it reports, an order's
// number is heard whole, and no code is heard, listed or logged.
TEST_F(ServiceMail, CorpusMailsAsSentReachTheirOutcomes) {
  namespace corpus = testing::mail_corpus;
  std::vector<const corpus::CorpusMail*> sample;
  for (const corpus::CorpusMail& m : corpus::corpus()) {
    if (m.lang == "en" || m.lang == "de" || m.lang == "ja" || m.lang == "ar" || m.lang == "ru") sample.push_back(&m);
  }
  ASSERT_EQ(sample.size(), 45u);
  struct Run {
    std::string window;
    corpus::Answer answer;
  };
  const Run runs[] = {{"en", corpus::Answer::truthful}, {"en", corpus::Answer::missing_code},
                      {"zh", corpus::Answer::truthful}};
  // Each mail once per run, told apart by its sender's address.
  const auto address = [](std::size_t run, std::size_t i) {
    return "corpus-" + std::to_string(run) + "-" + std::to_string(i) + "@example.test";
  };
  // Owned by the fake's answer too: the service may still ask while the
  // test ends, before the fixture stops it.
  const auto replies_by_sender = std::make_shared<std::map<std::string, std::pair<std::string, std::string>>>();
  auto& answers = *replies_by_sender;  // classification, summary, by address
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    for (std::size_t i = 0; i < sample.size(); ++i) {
      corpus::CorpusMail m = *sample[i];
      const corpus::Answer answer = corpus::applies(runs[r].answer, m) ? runs[r].answer : corpus::Answer::truthful;
      m.from = corpus::sender_name(m) + " <" + address(r, i) + ">";
      json::Value summary = json::Value::object();
      summary["summary"] = corpus::lead(runs[r].window) + corpus::content(m);
      summary["facts"] = json::Value::array();
      summary["title"] = m.subject;
      summary["sender"] = m.from;
      answers[address(r, i)] = {corpus::answer_json(corpus::model_answer(answer, m, runs[r].window), m),
                                json::write_compact(summary)};
    }
  }
  chat_.answer_from("", [replies_by_sender](const testing::fakes::ChatRequest& request) {
    for (const auto& [sender, replies] : *replies_by_sender) {
      if (request.user_content.find(sender) == std::string::npos) continue;
      const bool classifying = request.system_prompt.starts_with(kPromptStart);
      return ChatFake::completion(classifying ? replies.first : replies.second);
    }
    return testing::fakes::Reply::text(500);
  });
  start();
  for (std::size_t r = 0; r < std::size(runs); ++r) {
    if (r == 0 || runs[r].window != runs[r - 1].window) open_window(runs[r].window);
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const corpus::CorpusMail& m = *sample[i];
      std::string body = m.body;
      for (std::size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 2)) {
        body.replace(at, 1, "\r\n");
      }
      dovecot_.save(Dovecot::kUser, "INBOX",
                    "From: " + corpus::sender_name(m) + " <" + address(r, i) + ">\r\nTo: alice@example.com\r\n"
                    "Subject: " + m.subject + "\r\nDate: " + testing::date_header_now() + "\r\nMessage-ID: <" +
                        m.id + "-" + std::to_string(r) + "@example.test>\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                        body + "\r\n");
    }
    std::map<std::string, std::string> states;
    std::map<std::string, json::Value> jobs;
    const bool settled = poll(
        [&] {
          states = decisions();
          jobs = jobs_by_sender();
          for (std::size_t i = 0; i < sample.size(); ++i) {
            const std::string& state = states[address(r, i)];
            if (state.empty() || state == "processing") return false;
            if (state != "verification" && state != "promotion" && !to_be_spoken_or_ended(jobs[address(r, i)])) {
              return false;
            }
          }
          return true;
        },
        300s);
    EXPECT_TRUE(settled) << log();
    for (std::size_t i = 0; i < sample.size(); ++i) {
      const corpus::CorpusMail& m = *sample[i];
      SCOPED_TRACE(m.id + ", " + runs[r].window + " window, " + corpus::name_of(runs[r].answer));
      const json::Value& job = jobs[address(r, i)];
      const bool listed_now = job.is_object();
      // What is spoken of it: the text of its item, once that is summarised
      // and waits for its turn, plays or was played.
      const std::string status = listed_now ? *job.find("status")->as_string() : "";
      const std::string spoken =
          status == "queued" || status == "playing" || status == "completed" ? *job.find("text")->as_string() : "";
      const std::vector<std::string> faults = corpus::judged(corpus::expected_of(m, runs[r].answer), m.panel,
                                                             listed_now, spoken,
                                                             {listed_now ? *job.find("title")->as_string() : ""});
      std::printf("CORPUS_SERVICE %s window=%s answer=%s decision=%s listed=%d spoken=\"%s\" %s\n", m.id.c_str(),
                  runs[r].window.c_str(), corpus::name_of(runs[r].answer), states[address(r, i)].c_str(),
                  listed_now, spoken.c_str(), corpus::joined(faults, "; ").c_str());
      EXPECT_TRUE(faults.empty()) << corpus::joined(faults, "; ");
    }
  }
  const std::string jobs = json::write_compact(snapshot_jobs());
  const std::string lines = log();
  std::string rows;
  for (const auto& [title, preview] : listed()) rows += title + " | " + preview + "\n";
  for (const corpus::CorpusMail* m : sample) {
    for (const std::string& secret : m->never_spoken) {
      EXPECT_FALSE(testing::holds_code_text(jobs, secret)) << m->id << ": " << jobs;
      EXPECT_FALSE(testing::holds_code_text(rows, secret)) << m->id << ": " << rows;
      EXPECT_FALSE(testing::holds_code_text(lines, secret)) << m->id;
    }
  }
}

// Ten security alerts that share one code, each heard without it and shown
// with it masked: a search for the code, or for any part of its digits,
// finds none of them, in the history or in the whole list; a search for
// their other words finds each of them, its excerpt masked.
TEST_F(ServiceMail, AMaskedCodeIsNoSearchKey) {
  struct Alert {
    std::string subject, place, summary;
  };
  std::vector<Alert> alerts;
  for (const std::string city : {"Berlin", "Paris", "Rome", "Madrid", "Vienna", "Oslo", "Lisbon"}) {
    alerts.push_back({"Security alert: new sign-in from " + city + ". If this was you, your code is 551266", city,
                      "A new sign-in to your account from " + city + "; your code is 551266."});
  }
  for (const auto& [city, english] : std::vector<std::pair<std::string, std::string>>{
           {"北京", "Beijing"}, {"上海", "Shanghai"}, {"广州", "Guangzhou"}}) {
    alerts.push_back({"安全提醒：您的账号在" + city + "登录，验证码551266", city,
                      "A new sign-in to your account from " + english + "; your code is 551266."});
  }
  for (const Alert& alert : alerts) {
    const std::string notice = alert.subject.substr(0, alert.subject.find_first_of(".，"));
    json::Value value = *json::parse(answer("account", alert.summary, "", notice));
    value["purpose"]["substantive_notice"] = true;
    chat_.answer_when(kPromptStart, alert.place, ChatFake::completion(json::write_compact(value)), true);
  }
  start();
  for (const Alert& alert : alerts) dovecot_.save(Dovecot::kUser, "INBOX", mail(alert.subject, alert.subject));
  ASSERT_TRUE(eventually(
      [&] {
        std::size_t heard = 0;
        const json::Value jobs = snapshot_jobs();
        for (const json::Value& job : *jobs.as_array()) {
          if (*job.find("kind")->as_string() == "mail_notice" && times_played(job) > 0) ++heard;
        }
        return heard == alerts.size();
      },
      90s))
      << log();
  struct Search {
    std::string term;
    std::size_t found, masked;  // in each view: items, and excerpts that show the code masked
  };
  const Search searches[] = {
      {"551266", 0, 0},         {"55126", 0, 0},   {"51266", 0, 0},  {"5512", 0, 0},   {"1266", 0, 0},
      {"551", 0, 0},            {"266", 0, 0},     {"512", 0, 0},    {"55", 0, 0},     {"66", 0, 0},
      {"6", 0, 0},              {"security alert", 7, 7}, {"your code is", 7, 7}, {"sign-in", 10, 7},
      {"berlin", 1, 1},         {"安全提醒", 3, 3}, {"北京", 1, 1},   {"登录", 3, 3},
  };
  for (const Search& search : searches) {
    for (const char* view : {"history", "all"}) {
      json::Value query = json::Value::object();
      query["search"] = search.term;
      query["view"] = view;
      auto page = testing::call(data(), "messages.list", "search-" + std::to_string(++calls_), query);
      ASSERT_TRUE(page) << page.error().message;
      const std::string shown = json::write_compact(*page);
      const json::Array& items = *page->find("items")->as_array();
      std::size_t masked = 0;
      for (const json::Value& item : items) {
        const json::Value* excerpt = item.find("search_excerpt");
        if (excerpt && excerpt->as_string() && excerpt->as_string()->find("••••••") != std::string::npos) ++masked;
      }
      std::printf("MASKED_CODE_SEARCH view=%s term=\"%s\" found=%zu excerpts_masked=%zu page_has_code=%d\n", view,
                  search.term.c_str(), items.size(), masked, shows_digits(*page, "5512"));
      EXPECT_EQ(items.size(), search.found) << view << " " << search.term << ": " << shown;
      EXPECT_EQ(masked, search.masked) << view << " " << search.term << ": " << shown;
      EXPECT_FALSE(shows_digits(*page, "5512")) << view << " " << search.term << ": " << shown;
    }
  }
}

TEST_F(ServiceMail, AMailWithoutSubjectIsTitledByItsStartAndTheAIReadsItsEmptySubject) {
  json::Value decision = *json::parse(answer("business", "A report is due on Friday."));
  decision["evidence"] = "the report is due on Friday";
  decision["purpose"]["evidence"] = "the report is due on Friday";
  decision["presentation"]["sender"] = "Alice Chen <alice@example.test>";
  chat_.answer_when(kPromptStart, "", ChatFake::completion(json::write_compact(decision)), true);
  chat_.answer_when("Target language: English. Extract", "",
                    ChatFake::completion(R"({"summary":"Alice says the report is due on Friday.","title":"",)"
                                         R"("sender":"Alice Chen <alice@example.test>","facts":[]})"),
                    true);
  start();
  dovecot_.save(Dovecot::kUser, "INBOX",
                "From: Alice Chen <alice@example.test>\r\nTo: alice@example.com\r\nDate: " +
                    testing::date_header_now() +
                    "\r\nMessage-ID: <no-subject@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                    "Reminder: the report is due on Friday.\r\n");
  // The intake's title: the first 44 characters of the content.
  const std::string title = "发件人：Alice Chen <alice@example.test>\nReminder";
  EXPECT_TRUE(eventually(
      [&] {
        const auto items = listed();
        return std::any_of(items.begin(), items.end(), [&](const auto& item) {
          return item.first == title && item.second == "Alice says the report is due on Friday.";
        });
      },
      60s))
      << log();
  const auto requests = chat_.requests();
  ASSERT_FALSE(requests.empty());
  bool extracted = false;
  for (const auto& request : requests) {
    EXPECT_EQ(request.user_content.find("发件人："), std::string::npos) << request.user_content;
    if (!request.system_prompt.starts_with("Target language: English. Extract")) continue;
    extracted = true;
    auto input = json::parse(request.user_content);
    ASSERT_TRUE(input) << request.user_content;
    const json::Value* subject = input->find("subject");
    ASSERT_TRUE(subject && subject->as_string()) << request.user_content;
    EXPECT_EQ(*subject->as_string(), "") << request.user_content;
  }
  EXPECT_TRUE(extracted);
}

// Headers whose line breaks, controls and bidi overrides would pose as
// another line or another sender: a model that reads the request one field
// per line shows each mail as it is, so its answer is taken and the mail is
// summarised and heard like any other; the list, the detail, the original
// read again and "Play original" show and speak subject and sender on one
// line beside the real address.
TEST_F(ServiceMail, HeadersThatWouldPoseAsAnotherLineOrSenderAreShownOnOneLineAndHeard) {
  const std::vector<testing::MailHeaders>& mails = testing::posing_headers();
  constexpr const char* kSummary = "The sender asks you to check the payment by Friday.";
  chat_.answer_from(kPromptStart, [&](const testing::fakes::ChatRequest& request) {
    return testing::line_read_classification(request, kSummary);
  });
  chat_.answer_from("Target language: English. Extract", [&](const testing::fakes::ChatRequest& request) {
    const auto input = json::parse(request.user_content);
    json::Value reply = json::Value::object();
    reply["summary"] = kSummary;
    reply["title"] = *input->find("subject")->as_string();
    reply["sender"] = *input->find("sender")->as_string();
    reply["facts"] = json::Value::array({});
    return ChatFake::completion(json::write_compact(reply));
  });
  start();
  for (std::size_t i = 0; i < mails.size(); ++i) {
    dovecot_.save(Dovecot::kUser, "INBOX",
                  "From: " + mails[i].from + "\r\nTo: alice@example.com\r\nSubject: " + mails[i].subject +
                      "\r\nDate: " + testing::date_header_now() + "\r\nMessage-ID: <posing-" + std::to_string(i) +
                      "@example.test>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease check payment " +
                      std::to_string(i) + " by Friday.\r\n");
  }
  json::Value jobs;
  const auto ended = [&] {
    jobs = snapshot_jobs();
    std::size_t done = 0;
    for (const json::Value& job : *jobs.as_array()) {
      const std::string status = *job.find("status")->as_string();
      if ((status == "completed" && times_played(job) > 0) || status == "failed" || status == "skipped") ++done;
    }
    return done == mails.size();
  };
  const auto states = [&] {
    std::string text;
    for (const json::Value& job : *jobs.as_array()) {
      const json::Value* failure = job.find("error");
      text += json::write_compact(*job.find("title")) + " " + *job.find("status")->as_string() + " " +
              (failure && failure->as_string() ? *failure->as_string() : "") + " played " +
              std::to_string(times_played(job)) + "\n";
    }
    return text;
  };
  EXPECT_TRUE(eventually(ended, 90s)) << states();
  const auto items = listed();
  for (std::size_t i = 0; i < mails.size(); ++i) {
    const testing::MailHeaders& c = mails[i];
    SCOPED_TRACE(c.title);
    const std::string body = "Please check payment " + std::to_string(i) + " by Friday.";
    const json::Value* found = nullptr;
    for (const json::Value& job : *jobs.as_array()) {
      if (job.find("original_text")->as_string()->find(body) != std::string::npos) found = &job;
    }
    ASSERT_NE(found, nullptr) << states();
    const json::Value& job = *found;
    EXPECT_EQ(*job.find("title")->as_string(), c.title);
    const std::string id = *job.find("id")->as_string();
    const std::string status = *job.find("status")->as_string();
    const json::Value* failure = job.find("error");
    const std::string error = failure && failure->as_string() ? *failure->as_string() : "";
    const std::uint64_t played = times_played(job);
    EXPECT_EQ(status, "completed") << error;
    EXPECT_GE(played, 1U);

    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) {
      return item.first == c.title && item.second == kSummary;
    })) << "listed with its summary";
    std::printf("POSING_HEADER_MAIL title=%s status=%s error=%s played=%llu spoken=%s original=%s\n",
                json::write_compact(*job.find("title")).c_str(), status.c_str(),
                json::write_compact(json::Value(error)).c_str(), static_cast<unsigned long long>(played),
                json::write_compact(*job.find("text")).c_str(), json::write_compact(*job.find("original_text")).c_str());
    if (status != "completed") continue;
    EXPECT_TRUE(job.find("original_text")->as_string()->starts_with("发件人：" + c.sender + "\n" + body));

    // The mail read again from the server.
    json::Value ask = json::Value::object();
    ask["job_id"] = id;
    ask["event_id"] = *job.find("event_ids")->as_array()->front().as_string();
    auto reread = testing::call(data(), "get_mail_original", "reread-" + id, ask);
    ASSERT_TRUE(reread) << reread.error().message;
    EXPECT_EQ(*reread->find("subject")->as_string(), c.title);
    EXPECT_EQ(*reread->find("from")->as_string(), c.sender);

    // "Play original" speaks the sender on its one line.
    json::Value params = json::Value::object();
    params["id"] = id;
    params["action"] = "play_original";
    // Once the original before it has been read out.
    std::string refusal;
    ASSERT_TRUE(eventually(
        [&] {
          auto asked = testing::call(data(), "job_action", "original-" + std::to_string(++calls_), params);
          if (!asked) refusal = asked.error().message;
          return asked.has_value();
        },
        60s))
        << refusal;
    std::string spoken, spoken_title;
    ASSERT_TRUE(eventually([&] {
      const json::Value now = snapshot_jobs();
      for (const json::Value& item : *now.as_array()) {
        if (*item.find("kind")->as_string() != "speak" ||
            item.find("text")->as_string()->find(body) == std::string::npos) {
          continue;
        }
        spoken = *item.find("text")->as_string();
        spoken_title = *item.find("title")->as_string();
      }
      return !spoken.empty();
    })) << log();
    // By the sender's name, without the address.
    EXPECT_TRUE(spoken.starts_with("From: " + std::string(domain::spoken::sender_name(c.sender)) + "\n" + body)) << spoken;
    EXPECT_EQ(spoken_title, "原文 · " + c.title);
    std::printf("POSING_HEADER_ORIGINAL reread=%s|%s title=%s spoken=%s\n",
                json::write_compact(*reread->find("subject")).c_str(), json::write_compact(*reread->find("from")).c_str(),
                json::write_compact(json::Value(spoken_title)).c_str(), json::write_compact(json::Value(spoken)).c_str());
  }
}

TEST_F(ServiceMail, AStopOpensNoImapConnection) {
  start();
  service_->signal(SIGTERM);
  EXPECT_EQ(service_->wait().exit.code, 0);
  service_.reset();
  const std::string lines = log();
  EXPECT_NE(lines.find("SERVICE_STOP_COMPLETE"), std::string::npos) << lines;
  // The IDLE wait is broken off; no connection is begun.
  EXPECT_EQ(lines.find("IMAP_OPERATION_FAILED stage=建立连接"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("IMAP_OPERATION_FAILED stage=TLS"), std::string::npos) << lines;
}

}  // namespace
}  // namespace tovu
