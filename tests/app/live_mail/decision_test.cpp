// The live decision of a new mail on a started core, the classification
// served by the chat fake: one table over what the mail turns out to be,
// decisions that already exist, the source's own rules and the cut body.
// The core has no session host, so a code alert shows as its refusal.
#include "app/live_mail/decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/scheduler/worker_fixture.h"
#include "base/json/write.h"
#include "domain/mail_review/keys.h"
#include "domain/spoken/notices.h"
#include "support/capture.h"
#include "support/mail_jobs.h"
#include "support/notice_mails.h"

namespace tovu::app::live_mail {

// GoogleTest finds this through the namespace of Outcome. Inside the unnamed namespace below it
// would not be found, and a failed comparison would print raw bytes instead of the kind, text and
// language.
void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << static_cast<int>(outcome.kind) << " \"" << outcome.text << "\" " << outcome.language;
}

namespace {

using testing::fakes::ChatFake;
using Kind = Outcome::Kind;

// The first text is a whole log line and is counted by equality: one such line means that one
// alert was tried. The second is only the start of a line and is matched as a prefix.
constexpr const char* kAlertRefused = "LIVE_MAIL_CODE_ALERT_DISPATCH_FAILED category=redacted_error";
constexpr const char* kClassificationFailed = "LIVE_MAIL_CLASSIFICATION_FAILED";

json::Value presentation(std::string_view sender) {
  return json::Value(json::Object{{"event_id", ""}, {"title", "Title"}, {"sender", std::string(sender)}, {"body", ""}});
}

// An answer of the model: purpose kind, code candidate (empty: none) and
// the quote that labels it ("您的验证码是" and the code when none is given).
std::string answer(std::string_view purpose, std::string_view code, std::string_view evidence,
                   std::string_view code_evidence = {}) {
  // For example, answer("verification_code", "482913", "验证码") gives an important mail whose code
  // is quoted as "您的验证码是482913". A promotion or a plain code mail claims no substantive notice,
  // while every other purpose does. With an empty code the "verification" key is left out
  // altogether, as from a model that proposes none.
  json::Value value = json::Value::object();
  const bool plain = purpose == "promotion" || purpose == "verification_code";
  value["category"] = purpose == "promotion" ? "low" : "important";
  value["summary"] = "账户登录提醒";
  value["reason"] = "账户安全";
  value["evidence"] = std::string(evidence);
  value["presentation"] = presentation("银行客服 <no-reply@bank.example>");
  value["purpose"] = json::Value(json::Object{{"kind", std::string(purpose)}, {"evidence", std::string(evidence)},
                                              {"substantive_notice", !plain}});
  if (!code.empty()) {
    const std::string quote = code_evidence.empty() ? "您的验证码是" + std::string(code) : std::string(code_evidence);
    value["verification"] = json::Value(json::Object{{"code", std::string(code)}, {"evidence", quote}});
  }
  return json::write_compact(value);
}

// Adds a mail folder and its stored source to the core, the harness and the chat fake of
// WorkerTest. A test puts an answer in the chat fake, records a mail to get its key, calls
// decide_now and then reads the stored state. The key ties these steps together.
class LiveDecisionTest : public testing::WorkerTest {
 protected:
  LiveDecisionTest() {
    // The folder is set first, as save builds the source from it and record derives the account
    // from it.
    folder = testing::loopback_mail("t-live", "INBOX", 993, "TOVU_IMAP_PASSWORD");
    mail_source = save(folder, true);
  }
  // Stores the source made from config, with the keys of extra, a JSON object, laid over its own.
  // It returns the source as stored, so that a caller can go on with what the database holds.
  // Calling it again is how a test changes the stored source while mail_source stays as it was.
  domain::model::jobs::Source save(const domain::model::jobs::MailConfig& config, bool enabled,
                                   std::string_view extra = {}) {
    auto made = testing::mail_source(config, enabled);
    if (!extra.empty()) {
      auto rules = json::parse(extra);
      for (const auto& [key, value] : *rules->as_object()) made.config[key] = value;
    }
    auto saved = harness.run(core.db().save_source(made, std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? *saved : made;
  }
  // The mail recorded in the ledger; its key.
  std::string record(const domain::mail_policy::MailMessage& mail) {
    // The account, the mailbox, the 7 and the uid go both into the ledger row and into the key. If
    // one of them differed, the key would name no row and decide would fail, as the stray mail in
    // a later test does.
    const std::string account = domain::mail_review::account(folder);
    auto done = harness.run(core.db().record_messages(account, "INBOX", 7, mail));
    EXPECT_TRUE(done) << done.error().message;
    return domain::mail_review::identity(account, "INBOX", 7, mail.uid);
  }
  std::string state(const std::string& key) {
    // call_blocking waits for the query, so the callback may hold the key by reference. No row and
    // a failed read both give "(none)".
    auto read = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT state FROM live_mail_decisions WHERE key=?1", {key});
    });
    return read && *read ? **read : std::string("(none)");
  }
  // Runs one decision as a poll would. The classification gets only 700 ms, so that the case with
  // a stalled service ends quickly. The source passed is the fixture's copy, which may differ from
  // the stored one; the test of source changes relies on that.
  Outcome decide_now(const std::string& key, const domain::mail_policy::MailMessage& mail) {
    scheduler::Timing timing;
    timing.live_classification = std::chrono::milliseconds(700);
    return harness.run(decide(core, mail_source, folder, key, mail, timing));
  }

  domain::model::jobs::MailConfig folder;
  domain::model::jobs::Source mail_source;
};

// The sender is fixed, because the expected notices name "Bank", and the date is the present, so
// that the mail counts as new. The uid must be one the test has not used before, since a repeated
// one would give the key of a mail already decided.
domain::mail_policy::MailMessage mail(std::uint32_t uid, std::string subject, std::string body) {
  return {uid, std::move(subject), "Bank <no-reply@bank.example>", testing::date_header_now(), std::move(body)};
}

TEST_F(LiveDecisionTest, DecidesEachMailOnceByWhatItIs) {
  const std::string code_body = "您的验证码是482913，5分钟内有效。";
  // What is heard when no analysis comes, in either window: words that name the sender, then a
  // fixed text. No summary exists then, so nothing of the mail's content is in it.
  const std::string zh_likely = "收到Bank发来的邮件。" + std::string(kLikelyCodeFallback);
  const std::string en_likely = domain::spoken::mail_notice_in("en", "Bank <no-reply@bank.example>", domain::spoken::kEnglishMailFallback);
  const std::string account_notice = domain::spoken::mail_notice_in("zh", "银行客服 <no-reply@bank.example>", "账户登录提醒");
  struct Case {
    std::string name, language, subject, body;
    testing::fakes::Reply reply;
    Outcome expected;
    std::string state;
    bool alert;
    bool logged_failure;
  };
  // This reply never completes, so the case runs into the 700 ms limit of decide_now.
  testing::fakes::Reply stalled;
  stalled.stall = true;
  // Each row gives the window's language, the mail, the service's reply and what must follow. An
  // expected outcome of {} is the default one, which ordinary mail gets. Two rows show the
  // dividing line: "安全警报：您的账户在新设备登录。" before the code reports a sign-in, so the mail is a notice
  // with state "ordinary_code"; with the heading "安全警报：" alone before the same code, nothing is
  // said and the state is "verification". Both bring the alert.
  const std::vector<Case> cases = {
      {"promotion", "zh", "Big sale", "Big sale today only",
       ChatFake::completion(answer("promotion", "", "Big sale today")), {Kind::suppressed, {}, {}}, "promotion", false,
       false},
      {"sign-in code", "zh", "登录验证", code_body, ChatFake::completion(answer("verification_code", "482913", "验证码")),
       {Kind::suppressed, {}, {}}, "verification", true, false},
      {"account notice with a code", "zh", "账户登录", "安全警报：您的账户在新设备登录。" + code_body,
       ChatFake::completion(answer("account", "482913", "您的验证码是482913")),
       {Kind::notice, account_notice, "zh"}, "ordinary_code", true, false},
      // A notice's heading over nothing but the code and its validity says
      // nothing of the account.
      {"code under a security heading", "zh", "账户登录", "安全警报：" + code_body,
       ChatFake::completion(answer("account", "482913", "您的验证码是482913")), {Kind::suppressed, {}, {}},
       "verification", true, false},
      // A mail that labels its code is a sign-in code mail, whatever the
      // model called it and whether or not it proposed the code: its alert
      // with the code the mail gives, no item.
      {"account mail with a code", "zh", "账户登录", code_body,
       ChatFake::completion(answer("account", "482913", "您的验证码是482913")), {Kind::suppressed, {}, {}},
       "verification", true, false},
      {"business mail that labels a code", "en", "Sign in", "Your verification code is 482913.",
       ChatFake::completion(answer("business", "", "Your verification code is 482913")), {Kind::suppressed, {}, {}},
       "verification", true, false},
      {"sign-in code in Bengali digits", "zh", "登录验证", "您的验证码是৪৮২৯১৩，5分钟内有效。",
       ChatFake::completion(answer("verification_code", "৪৮২৯১৩", "验证码")), {Kind::suppressed, {}, {}},
       "verification", true, false},
      // Labels in the mail's own language and digits.
      {"sign-in code in Bengali", "zh", "লগইন", "আপনার যাচাইকরণ কোড হল ৪৮২৯১৩",
       ChatFake::completion(answer("verification_code", "৪৮২৯১৩", "যাচাইকরণ কোড", "আপনার যাচাইকরণ কোড হল ৪৮২৯১৩")),
       {Kind::suppressed, {}, {}}, "verification", true, false},
      {"account mail that labels a code in Serbian", "zh", "Prijava", "Vaš kod za potvrdu je 482913.",
       ChatFake::completion(answer("account", "482913", "kod za potvrdu", "Vaš kod za potvrdu je 482913")),
       {Kind::suppressed, {}, {}}, "verification", true, false},
      {"sign-in code in Croatian", "zh", "Prijava", "Vaš kôd za potvrdu je 551279.",
       ChatFake::completion(answer("verification_code", "551279", "kôd za potvrdu", "Vaš kôd za potvrdu je 551279")),
       {Kind::suppressed, {}, {}}, "verification", true, false},
      {"sign-in code in Odia digits", "zh", "ଲଗଇନ", "ଆପଣଙ୍କ ଯାଞ୍ଚ କୋଡ୍ ହେଉଛି ୫୫୧୨୭୯",
       ChatFake::completion(answer("verification_code", "୫୫୧୨୭୯", "ଯାଞ୍ଚ କୋଡ୍", "ଆପଣଙ୍କ ଯାଞ୍ଚ କୋଡ୍ ହେଉଛି ୫୫୧୨୭୯")),
       {Kind::suppressed, {}, {}}, "verification", true, false},
      {"ordinary", "zh", "合同", "请确认合同。", ChatFake::completion(answer("business", "", "请确认合同")),
       {}, "ordinary", false, false},
      // Without an analysis the mail is heard by the fixed notice, and the
      // code it labels itself brings its panel.
      {"failed service, likely code, zh", "zh", "登录验证", code_body, testing::fakes::Reply::text(500),
       {Kind::notice, zh_likely, "zh"}, "uncertain", true, true},
      {"time-out, likely code, en", "en", "登录验证", code_body, stalled, {Kind::notice, en_likely, "en"}, "uncertain",
       true, true},
      {"failed service, no code", "zh", "合同", "请确认合同。", testing::fakes::Reply::text(500), {}, "uncertain", false,
       true},
  };
  std::uint32_t uid = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings().lock_anyway()->output_language = c.language;
    testing::LogCapture log;
    // The chat fake keeps the requests of all cases, so each case compares with the count it
    // started from.
    const auto before = chat.requests().size();
    chat.answer(c.reply);
    const auto m = mail(++uid, c.subject, c.body);
    const std::string key = record(m);
    EXPECT_EQ(decide_now(key, m), c.expected);
    EXPECT_EQ(state(key), c.state);
    const auto lines = log.lines();
    // Exactly one line is expected, so an alert sent twice fails as well as one not sent.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kAlertRefused), c.alert ? 1 : 0);
    const bool failure_logged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with(kClassificationFailed);
    });
    EXPECT_EQ(failure_logged, c.logged_failure) << ::testing::PrintToString(lines);
    // The model's reason may describe the mail, so no line of the log may carry it, whichever way
    // the decision went.
    for (const auto& line : lines) EXPECT_EQ(line.find("reason="), std::string::npos) << line;
    // The second pass over the same mail keeps the decision: no request, no alert.
    const auto asked = chat.requests().size();
    // One request for each mail, also where the service failed or stalled: the decision does not
    // ask a second time.
    EXPECT_EQ(asked, before + 1);
    // A capture of its own for the second pass, so that the lines of the first are not counted
    // again.
    testing::LogCapture again;
    const Outcome second = decide_now(key, m);
    EXPECT_EQ(chat.requests().size(), asked);
    EXPECT_TRUE(again.lines().empty());
    // The notice of an account mail with a code is left out here. The tests below compare both
    // passes for such mails.
    if (c.state != "ordinary_code") {
      EXPECT_EQ(second, c.expected);
    }
  }
}

// A security alert that carries a code is an account mail with a code: its
// notice is spoken, never its code. A summary that repeats the code, in any
// digits or in words, is said without the clause that holds it; one that
// is nothing but that clause gives the account mail's notice. Polled again,
// the mail is heard as it was.
TEST_F(LiveDecisionTest, ASecurityAlertWithACodeIsSpokenWithoutItsCode) {
  // The uid is a placeholder that each case replaces. The body names the event first and the code
  // last, which makes it a notice and not a plain code mail.
  const domain::mail_policy::MailMessage alert{
      0, "Security alert", "Example Login <login@example.com>", testing::date_header_now(),
      "Security alert: new sign-in from Linux. If this was you, your code is 551264"};
  // Only the summary varies. The reply has no "verification" key, so the code that has to be kept
  // out of the notice is known from the mail alone.
  const auto reply = [](std::string_view summary) {
    json::Value value = json::Value::object();
    value["category"] = "important";
    value["summary"] = std::string(summary);
    value["reason"] = "A sign-in the user should know of.";
    value["evidence"] = "Security alert: new sign-in from Linux";
    value["presentation"] = presentation("Example Login <login@example.com>");
    value["purpose"] = json::Value(
        json::Object{{"kind", "account"}, {"evidence", "Security alert: new sign-in from Linux"},
                     {"substantive_notice", true}});
    return ChatFake::completion(json::write_compact(value));
  };
  // The clause with the code goes and the rest stays a sentence: "A new sign-in to your account
  // from Linux; your code is 551264." is heard as "A new sign-in to your account from Linux."
  // after the words that name the sender.
  const std::string en_said = "An email signed Example Login says: A new sign-in to your account from Linux.";
  const std::string zh_said = "收到署名 Example Login 的邮件，里面说：您的账户在Linux上有新的登录。";
  const std::string en_account =
      "An account or business email from Example Login needs checking. Check the original email for details.";
  const std::string zh_account = "收到Example Login发来的邮件。收到需要核对的账户或业务邮件，请查看原文。";
  struct Case {
    std::string name, language, summary, said;
  };
  // The same six digits in different dress: other scripts, full-width forms, groups, words and
  // Chinese numerals. Each must be recognised as the mail's code. The row without a code shows
  // that a harmless summary passes unchanged. In the last three the clause is the whole summary,
  // so nothing is left to say and the fixed account notice takes its place.
  const std::vector<Case> cases = {
      {"ASCII digits", "en", "A new sign-in to your account from Linux; your code is 551264.", en_said},
      {"Arabic-Indic digits", "en", "A new sign-in to your account from Linux; your code is ٥٥١٢٦٤.", en_said},
      {"full-width digits", "en", "A new sign-in to your account from Linux; your code is ５５１２６４.", en_said},
      {"digit groups", "en", "A new sign-in to your account from Linux; your code is 551 264.", en_said},
      {"English words", "en", "A new sign-in to your account from Linux; your code is five five one two six four.",
       en_said},
      {"no code", "en", "A new sign-in to your account from Linux.", en_said},
      {"Chinese, digits", "zh", "您的账户在Linux上有新的登录，验证码为551264。", zh_said},
      {"Chinese numerals", "zh", "您的账户在Linux上有新的登录，验证码为五五一二六四。", zh_said},
      {"nothing but the code, in digits", "en", "Your code is 551264.", en_account},
      {"nothing but the code, in words", "en", "Your code is Five-Five-One-Two-Six-Four.", en_account},
      {"nothing but the code, in Chinese", "zh", "验证码是五五一二六四。", zh_account},
  };
  std::uint32_t uid = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings().lock_anyway()->output_language = c.language;
    testing::LogCapture log;
    chat.answer(reply(c.summary));
    // A copy with a uid of its own, so that each summary is decided anew and not answered by the
    // decision of the row before.
    auto m = alert;
    m.uid = ++uid;
    const std::string key = record(m);
    const Outcome outcome = decide_now(key, m);
    EXPECT_EQ(outcome, (Outcome{Kind::notice, c.said, c.language}));
    // Besides the spellings of the code, this looks for parts of a number left behind ("five",
    // "五五") and for the stump of the clause that held it ("the code", "验证码为").
    for (const char* code : {"551264", "٥٥١٢٦٤", "５５１２６４", "551 264", "five", "五五", "the code", "验证码为"}) {
      EXPECT_EQ(outcome.text.find(code), std::string::npos) << code;
    }
    EXPECT_EQ(state(key), "ordinary_code");
    // No candidate, yet the mail gives its code: its alert.
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kAlertRefused), 1);
    // The second pass has to give the same sentence, without the code, and not fall back to the
    // fixed notice.
    EXPECT_EQ(decide_now(key, m), (Outcome{Kind::notice, c.said, c.language}));
  }
}

// A Chinese security alert is an account mail with a code whatever label
// its code carries and whether or not the model proposes it: its notice
// is spoken without the code, its alert shows the code, and the code is
// kept with the mail for every view to mask. Polled again, it is heard as
// it was.
TEST_F(LiveDecisionTest, AChineseSecurityAlertIsSpokenWithoutItsCodeWhateverItsLabel) {
  // The summary always repeats the code after "验证码为", whatever label the mail uses, so the cut
  // can't depend on both having the same label. With candidate set, the model also proposes the
  // code and quotes it with the mail's own label.
  const auto reply = [](std::string_view label, bool candidate) {
    json::Value value = json::Value::object();
    value["category"] = "important";
    value["summary"] = "您的账号在北京有新的登录，验证码为551266。";
    value["reason"] = "账号有新的登录";
    value["evidence"] = "您的账号在北京登录";
    value["presentation"] = presentation("Example Login <login@example.com>");
    value["purpose"] = json::Value(
        json::Object{{"kind", "account"}, {"evidence", "您的账号在北京登录"}, {"substantive_notice", true}});
    if (candidate) {
      value["verification"] =
          json::Value(json::Object{{"code", "551266"}, {"evidence", std::string(label) + "551266"}});
    }
    return ChatFake::completion(json::write_compact(value));
  };
  // The summary up to the comma before "验证码为", closed as a sentence.
  const std::string said = "收到署名 Example Login 的邮件，里面说：您的账号在北京有新的登录。";
  // The labels of the table, those "码" beside the code makes, and English.
  const std::vector<std::string> labels = {"验证码", "校验码", "验证代码", "登录代码", "登入代码", "驗證碼",
                                           "动态密码", "一次性密码", "动态码", "安全码", "确认码", "登录码",
                                           "verification code "};
  core.settings().lock_anyway()->output_language = "zh";
  std::uint32_t uid = 600;
  // 13 labels, each with and without a candidate, make 26 mails with uids from 601 on.
  for (const std::string& label : labels) {
    for (const bool candidate : {false, true}) {
      SCOPED_TRACE(label + (candidate ? ", candidate" : ", no candidate"));
      testing::LogCapture log;
      chat.answer(reply(label, candidate));
      const std::string text = "安全提醒：您的账号在北京登录，" + label + "551266";
      // The text is both subject and body, so the code stands in each of them.
      const domain::mail_policy::MailMessage m{++uid, text, "Example Login <login@example.com>",
                                               testing::date_header_now(), text};
      const std::string key = record(m);
      const Outcome outcome = decide_now(key, m);
      EXPECT_EQ(outcome, (Outcome{Kind::notice, said, "zh"}));
      EXPECT_EQ(state(key), "ordinary_code");
      // Reads the codes stored with the mail, kept as the text of a JSON array. A failed read
      // stops the test at the ASSERT; a missing row shows as "(none)" in the comparison.
      auto kept = core.db().call_blocking([&](storage::db::Connection& c) {
        return storage::db::query_text(c, "SELECT codes FROM mail_withheld_codes WHERE key=?1", {key});
      });
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->value_or("(none)"), R"(["551266"])");
      // The alert comes with the code the mail gives, proposed or not.
      const auto lines = log.lines();
      const auto alerts = std::count(lines.begin(), lines.end(), kAlertRefused);
      EXPECT_EQ(alerts, 1);
      // Prints the decision for each label, so that a run shows the whole table and not only the
      // rows that fail. It checks nothing.
      std::printf("CHINESE_ALERT label=\"%s\" candidate=%d outcome=%d \"%s\" state=%s kept=%s alert=%d\n",
                  label.c_str(), candidate, static_cast<int>(outcome.kind), outcome.text.c_str(), state(key).c_str(),
                  kept->value_or("(none)").c_str(), static_cast<int>(alerts));
      EXPECT_EQ(decide_now(key, m), (Outcome{Kind::notice, said, "zh"}));
    }
  }
}

// Whether a mail with a code is a notice is not the model's word alone: a
// code mail whose safety line carries a notice's heading stays a code mail
// however the model names it, and a notice the model names is spoken
// without its code, whatever its language and wording, where what the
// model quotes of the mail says more than the code. Polled again, each
// mail is heard as it was first, by the analysis stored with it.
TEST_F(LiveDecisionTest, ANoticeIsSpokenByWhatTheMailSaysBesideItsCode) {
  // The fixed notice for an account mail whose summary has nothing left once the code is taken
  // out.
  const std::string en_fallback = "An account or business email from Bank needs checking. Check the original email "
                                  "for details.";
  // kind is what the model calls the mail, which may be wrong. notice_quote is its evidence for
  // that, and code_quote its evidence for the code. first and again are the outcomes of the two
  // passes.
  struct Case {
    std::string name, language, body, kind, code_quote, notice_quote, summary;
    Outcome first, again;
    std::string state;
    bool alert;
  };
  const Outcome none{Kind::suppressed, {}, {}};
  // The quote decides, not the name. In the third row the model says "account" but quotes "our
  // staff will never ask you for it", which is only advice about the code, so the mail stays a
  // code mail and is suppressed. In the Spanish row it quotes "nuevo inicio de sesión en Madrid",
  // which reports an event, so the mail is a notice and its summary is heard up to the semicolon.
  const std::vector<Case> cases = {
      {"safety line, 安全提醒", "zh", "【示例】验证码 482913，10 分钟内有效。安全提醒：切勿将验证码转发给他人。",
       "verification_code", "验证码 482913", "验证码 482913", "验证码482913。", none, none, "verification", true},
      {"safety line, security alert", "en",
       "Your sign-in code is 482913. Security alert: our staff will never ask you for it.", "verification_code",
       "Your sign-in code is 482913", "Your sign-in code is 482913", "Your sign-in code is 482913.", none, none,
       "verification", true},
      {"safety line the model calls a notice", "en",
       "Your sign-in code is 482913. Security alert: our staff will never ask you for it.", "account",
       "Your sign-in code is 482913", "our staff will never ask you for it",
       "Your sign-in code is 482913; our staff will never ask you for it.", none, none, "verification", true},
      {"notice in Spanish", "en",
       "Alerta de seguridad: nuevo inicio de sesión en Madrid. Si fuiste tú, tu código es 482913", "account",
       "tu código es 482913", "nuevo inicio de sesión en Madrid",
       "A new sign-in to your account from Madrid; your code is 482913.",
       {Kind::notice, "An email signed Bank says: A new sign-in to your account from Madrid.", "en"},
       {Kind::notice, "An email signed Bank says: A new sign-in to your account from Madrid.", "en"}, "ordinary_code",
       true},
      {"notice in Italian", "en",
       "Avviso di sicurezza: nuovo accesso da Roma. Se eri tu, il codice è 482913", "account", "il codice è 482913",
       "nuovo accesso da Roma", "A new sign-in to your account from Rome; if it was you, the code is 482913.",
       {Kind::notice, "An email signed Bank says: A new sign-in to your account from Rome.", "en"},
       {Kind::notice, "An email signed Bank says: A new sign-in to your account from Rome.", "en"}, "ordinary_code",
       true},
      {"notice in Chinese, unlisted", "zh", "您的支付密码今天被重置。如非本人操作，请输入确认码482913", "account",
       "确认码482913", "您的支付密码今天被重置", "您的支付密码今天被重置；如非本人操作，请输入确认码482913。",
       {Kind::notice, "收到署名 Bank 的邮件，里面说：您的支付密码今天被重置。", "zh"},
       {Kind::notice, "收到署名 Bank 的邮件，里面说：您的支付密码今天被重置。", "zh"}, "ordinary_code", true},
      // A summary that says nothing but the code leaves the fixed notice.
      {"notice whose summary is its code", "en",
       "Alerta de seguridad: nuevo inicio de sesión en Madrid. Si fuiste tú, tu código es 482913", "account",
       "tu código es 482913", "nuevo inicio de sesión en Madrid", "Your code is 482913.",
       {Kind::notice, en_fallback, "en"}, {Kind::notice, en_fallback, "en"}, "ordinary_code", true},
  };
  std::uint32_t uid = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings().lock_anyway()->output_language = c.language;
    json::Value value = json::Value::object();
    value["category"] = "important";
    value["summary"] = c.summary;
    value["reason"] = "An account mail";
    value["evidence"] = c.notice_quote;
    value["presentation"] = presentation("Bank <no-reply@bank.example>");
    // The claim of a substantive notice follows the kind the model gave. In the row where a safety
    // line is called a notice it is therefore true, and the decision has to go against it.
    value["purpose"] = json::Value(json::Object{
        {"kind", c.kind}, {"evidence", c.notice_quote}, {"substantive_notice", c.kind != "verification_code"}});
    value["verification"] = json::Value(json::Object{{"code", "482913"}, {"evidence", c.code_quote}});
    chat.answer(ChatFake::completion(json::write_compact(value)));
    testing::LogCapture log;
    const auto m = mail(++uid, "Sign-in", c.body);
    const std::string key = record(m);
    const Outcome outcome = decide_now(key, m);
    std::printf("NOTICE_DECISION case=\"%s\" window=%s kind=%s state=%s outcome=%d \"%s\"\n", c.name.c_str(),
                c.language.c_str(), c.kind.c_str(), state(key).c_str(), static_cast<int>(outcome.kind),
                outcome.text.c_str());
    EXPECT_EQ(outcome, c.first);
    EXPECT_EQ(outcome.text.find("482913"), std::string::npos);
    EXPECT_EQ(state(key), c.state);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kAlertRefused), c.alert ? 1 : 0);
    auto kept = core.db().call_blocking([&](storage::db::Connection& connection) {
      return storage::db::query_text(connection, "SELECT codes FROM mail_withheld_codes WHERE key=?1", {key});
    });
    ASSERT_TRUE(kept);
    // The code is kept for both sorts of mail, the suppressed ones as well as the notices.
    EXPECT_EQ(kept->value_or("(none)"), R"(["482913"])");
    EXPECT_EQ(decide_now(key, m), c.again);
  }
}

// A code after the plain words mailers write for it ("Il codice è",
// "Codice:", "Код:", "Twój kod:") is a labelled code: a code mail brings
// the panel and is neither listed nor heard, a notice brings the panel and
// is heard without its code, in either window. Another kind of code, an
// order's code or a postal code is no code: its mail is an ordinary one.
TEST_F(LiveDecisionTest, APlainlyLabelledCodeBringsThePanelAndIsNeverHeard) {
  // Puts every content in the same frame of greeting, advice, signature and footer. The frame is
  // there to be ignored: neither the advice not to share the code nor the footer may turn a code
  // mail into a notice.
  const auto body = [](const std::string& greeting, const std::string& content, const std::string& advice,
                       const std::string& signature) {
    return greeting + "\n\n" + content + "\n" + advice + "\n\n" + signature +
           "\n--\nExample S.p.A., Via Roma 1, Milano. Privacy: example.com/privacy";
  };
  const std::string it_advice = "Non condividerlo con nessuno. Scade tra 5 minuti.";
  // An empty code marks a mail that has none: the model's answer then proposes nothing. Each mail
  // has a summary for either window, and the expected results are the same in both.
  struct Case {
    std::string name, body, kind, code, code_quote, quote;
    std::string en_summary, zh_summary;
    Kind outcome;
    std::string state;
    bool alert;
  };
  // The word beside "codice" makes the difference. "Codice: 551292" is a sign-in code, so the mail
  // is suppressed and alerts. "Codice ordine: 12345678" is also a label and digits, but an
  // order's, so the mail stays ordinary and no alert comes. The discount, promotion and postal
  // codes are told apart in the same way. The Russian and Polish mails report a sign-in before the
  // code and are therefore notices.
  const std::vector<Case> cases = {
      {"it, the code is", body("Ciao Marco,", "Il codice è 551291.", it_advice, "Il team di Example"),
       "verification_code", "551291", "Il codice è 551291", "Il codice è 551291", "Your code is 551291.",
       "验证码为551291。", Kind::suppressed, "verification", true},
      {"it, code:", body("Ciao Marco,", "Codice: 551292", it_advice, "Il team di Example"), "verification_code",
       "551292", "Codice: 551292", "Codice: 551292", "Your code is 551292.", "验证码为551292。", Kind::suppressed,
       "verification", true},
      {"it, verification code", body("Ciao Marco,", "Il tuo codice di verifica è 551290.", it_advice,
                                     "Il team di Example"),
       "verification_code", "551290", "Il tuo codice di verifica è 551290", "codice di verifica è 551290",
       "Your code is 551290.", "验证码为551290。", Kind::suppressed, "verification", true},
      {"ru notice, code:",
       body("Здравствуйте!", "Вход в аккаунт с нового устройства в Москве. Если это были вы, введите код.\nКод: 551272",
            "Никому не сообщайте код.", "Команда Example"),
       "account", "551272", "Код: 551272", "Вход в аккаунт с нового устройства в Москве",
       "A new sign-in to your account from Moscow; if it was you, enter code 551272.",
       "您的账户在莫斯科有新的登录；如果是您本人，请输入验证码551272。", Kind::notice, "ordinary_code", true},
      {"pl notice, your code:",
       body("Dzień dobry,", "Nowe logowanie do Twojego konta z Krakowa. Jeśli to Ty, wpisz kod.\nTwój kod: 551275",
            "Nie udostępniaj go nikomu.", "Zespół Example"),
       "account", "551275", "Twój kod: 551275", "Nowe logowanie do Twojego konta z Krakowa",
       "A new sign-in to your account from Krakow; if it was you, enter code 551275.",
       "您的账户在克拉科夫有新的登录；如果是您本人，请输入验证码551275。", Kind::notice, "ordinary_code", true},
      {"it, discount code", body("Ciao Marco,", "Codice sconto: SCONTO20 sul tuo prossimo ordine.",
                                 "Valido fino a domenica.", "Il team di Example"),
       "business", "", "", "Codice sconto: SCONTO20", "A discount on your next order.", "下次订单可享折扣。",
       Kind::ordinary, "ordinary", false},
      {"it, order code", body("Ciao Marco,", "Il tuo ordine è stato spedito. Codice ordine: 12345678",
                              "Grazie per il tuo acquisto.", "Il team di Example"),
       "business", "", "", "Il tuo ordine è stato spedito", "Your order has shipped.", "您的订单已发货。",
       Kind::ordinary, "ordinary", false},
      {"ru, promo code", body("Здравствуйте!", "Спасибо за заказ. Скидочный код: SALE2024", "Действует до конца месяца.",
                              "Команда Example"),
       "business", "", "", "Спасибо за заказ", "Thanks for your order.", "感谢您的订单。", Kind::ordinary,
       "ordinary", false},
      {"en, zip code", body("Hi Sam,", "Your order has shipped to: 1 Main Street, San Francisco. Zip code: 94105",
                            "Track it in the app.", "The Example team"),
       "business", "", "", "Your order has shipped", "Your order has shipped.", "您的订单已发货。", Kind::ordinary,
       "ordinary", false},
  };
  std::uint32_t uid = 800;
  for (const Case& c : cases) {
    // Each mail is decided once in each window under a uid of its own, which makes 18 decisions
    // from 9 rows.
    for (const std::string language : {"zh", "en"}) {
      SCOPED_TRACE(c.name + ", " + language + " window");
      core.settings().lock_anyway()->output_language = language;
      json::Value value = json::Value::object();
      value["category"] = c.kind == "verification_code" ? "action" : "important";
      value["summary"] = language == "en" ? c.en_summary : c.zh_summary;
      value["reason"] = "Mail";
      value["evidence"] = c.quote;
      value["presentation"] = presentation("Example <no-reply@example.com>");
      // Only the account mails claim a notice. The business mails don't, so they have to come out
      // as ordinary by their purpose and by having no sign-in code.
      value["purpose"] = json::Value(json::Object{
          {"kind", c.kind}, {"evidence", c.quote}, {"substantive_notice", c.kind == "account"}});
      if (!c.code.empty()) {
        value["verification"] = json::Value(json::Object{{"code", c.code}, {"evidence", c.code_quote}});
      }
      chat.answer(ChatFake::completion(json::write_compact(value)));
      testing::LogCapture log;
      const domain::mail_policy::MailMessage m{++uid, "Example", "Example <no-reply@example.com>",
                                               testing::date_header_now(), c.body};
      const std::string key = record(m);
      const Outcome outcome = decide_now(key, m);
      const auto lines = log.lines();
      // Counted before the printout and the checks, from the lines of this one decision, since the
      // capture is new on each pass.
      const auto alerts = std::count(lines.begin(), lines.end(), kAlertRefused);
      std::printf("PLAIN_LABEL case=\"%s\" window=%s state=%s outcome=%d alert=%d \"%s\"\n", c.name.c_str(),
                  language.c_str(), state(key).c_str(), static_cast<int>(outcome.kind), static_cast<int>(alerts),
                  outcome.text.c_str());
      EXPECT_EQ(outcome.kind, c.outcome);
      EXPECT_EQ(state(key), c.state);
      EXPECT_EQ(alerts, c.alert ? 1 : 0);
      // A search for an empty text succeeds at the very start, so the rows without a code have to
      // be skipped here.
      if (!c.code.empty()) {
        EXPECT_EQ(outcome.text.find(c.code), std::string::npos);
      }
      // The notice is in the language of the window and not in that of the mail: a Russian mail is
      // heard in English or Chinese.
      if (c.outcome == Kind::notice) {
        EXPECT_EQ(outcome.language, language);
      }
    }
  }
}

// Mails as they are sent, in both windows: a code mail the model calls a
// flagged sign-in is a sign-in code mail (a code alert, no item), whatever
// its greeting, reference line or footer; a real notice is heard without
// its code, flagged or not, in any language; what is heard is whole
// sentences, or the window's fixed notice where the summary says nothing
// but the code and advice about it. Polled again, each is heard as it was.
TEST_F(LiveDecisionTest, WhatTheMailItselfReportsDecidesItsNoticeInWholeSentences) {
  // The sender carries the name the shared notice mails are written for, as it is part of what is
  // heard.
  const std::string sender = std::string(testing::kNoticeSender) + " <security@example.com>";
  std::uint32_t uid = 900;
  for (const std::string window : {"en", "zh"}) {
    core.settings().lock_anyway()->output_language = window;
    // The fixed notice depends only on the window and the sender, so one text serves all mails of
    // the window.
    const std::string fixed = domain::spoken::mail_fallback_notice(window, sender, kAccountMailFallback);
    // The mails come from a shared table. notice_answer builds the model's reply for a mail in the
    // window's language, so the same mail is decided on a different summary in each window.
    for (const testing::NoticeMail& c : testing::notice_mails()) {
      SCOPED_TRACE(c.name + ", " + window + " window");
      chat.answer(ChatFake::completion(testing::notice_answer(c, window, sender)));
      testing::LogCapture log;
      const domain::mail_policy::MailMessage m{++uid, c.subject, sender, testing::date_header_now(), c.body};
      const std::string key = record(m);
      const Outcome outcome = decide_now(key, m);
      // The expected text has three meanings: empty for a code mail that must not be heard,
      // kFixedNotice for the window's fixed notice, and otherwise the sentences left of the
      // summary, without the words that name the sender.
      const std::string& heard = window == "en" ? c.en_heard : c.zh_heard;
      const auto lines = log.lines();
      const auto alerts = std::count(lines.begin(), lines.end(), kAlertRefused);
      std::printf("LIVE_NOTICE window=%s case=\"%s\" state=%s alert=%d outcome=%d \"%s\"\n", window.c_str(),
                  c.name.c_str(), state(key).c_str(), static_cast<int>(alerts), static_cast<int>(outcome.kind),
                  outcome.text.c_str());
      // Checked before the branch, so it holds for silent mails and notices alike.
      EXPECT_EQ(outcome.text.find(c.code), std::string::npos);
      if (heard.empty()) {
        EXPECT_EQ(outcome, (Outcome{Kind::suppressed, {}, {}}));
        EXPECT_EQ(state(key), "verification");
        EXPECT_EQ(alerts, 1);
        // A second pass must not turn a silent code mail into a notice.
        EXPECT_EQ(decide_now(key, m), (Outcome{Kind::suppressed, {}, {}}));
        continue;
      }
      // Builds the full text as the decision should: the fixed notice already names its sender,
      // while the sentences of a summary still need the opening words.
      const std::string said =
          heard == testing::kFixedNotice ? fixed : domain::spoken::mail_notice_in(window, sender, heard);
      EXPECT_EQ(outcome, (Outcome{Kind::notice, said, window}));
      EXPECT_EQ(state(key), "ordinary_code");
      // Polled again, it is heard as it was: by its summary where it had one.
      EXPECT_EQ(decide_now(key, m), (Outcome{Kind::notice, said, window}));
    }
  }
}

// Each row alters the database after the mail is recorded, as if an earlier poll had stopped at
// that point. No answer is given to the chat fake, and the check after the loop shows that none of
// the rows asked it.
TEST_F(LiveDecisionTest, ARecordedDecisionOrAnAnnouncedMailIsNotClassified) {
  struct Case {
    std::string name, sql;
    std::string body;
    Outcome expected;
    std::string state;
  };
  const std::string code_body = "您的验证码是482913。";
  // What is heard depends on how far the earlier poll came and on whether the mail labels a code.
  // Left at "processing", a mail with a code is heard by the fixed text that it is still being
  // classified, while one without gets the default outcome; both keep their state. A mail decided
  // as "ordinary_code" with no stored analysis has no summary to give, so the fixed account notice
  // is heard.
  const std::vector<Case> cases = {
      {"already announced", "UPDATE mail_ledger SET notification_job='job-1' WHERE key=?1", "请确认合同。", {},
       "ordinary"},
      {"announced while its analysis works",
       "UPDATE mail_ledger SET notification_job='job-1', analysis_state='working' WHERE key=?1", "请确认合同。", {},
       "uncertain"},
      {"analysis working, no owner", "UPDATE mail_ledger SET analysis_state='working' WHERE key=?1", code_body,
       {Kind::notice, "收到Bank发来的邮件。" + std::string(kLikelyCodeFallback), "zh"}, "uncertain"},
      {"left processing", "INSERT INTO live_mail_decisions VALUES(?1,'processing',1,1)", code_body,
       {Kind::notice, "收到Bank发来的邮件。" + std::string(kStillClassifyingFallback), "zh"}, "processing"},
      {"left processing, no code", "INSERT INTO live_mail_decisions VALUES(?1,'processing',1,1)", "请确认合同。", {},
       "processing"},
      {"account mail decided", "INSERT INTO live_mail_decisions VALUES(?1,'ordinary_code',1,1)", "请确认合同。",
       {Kind::notice, "收到Bank发来的邮件。" + std::string(kAccountMailFallback), "zh"}, "ordinary_code"},
      {"dropped", "INSERT INTO live_mail_decisions VALUES(?1,'discarded',1,1)", "请确认合同。",
       {Kind::suppressed, {}, {}}, "discarded"},
  };
  std::uint32_t uid = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = mail(++uid, "通知", c.body);
    const std::string key = record(m);
    // The statement runs after record, since the updates need the ledger row to exist. The key is
    // bound as ?1 in each of them.
    auto done = core.db().call_blocking(
        [&](storage::db::Connection& conn) { return storage::db::execute_bound(conn, c.sql, {key}); });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(decide_now(key, m), c.expected);
    EXPECT_EQ(state(key), c.state);
  }
  // Covers the whole table at once, as the requests are never cleared.
  EXPECT_TRUE(chat.requests().empty());
  // No ledger row: the claim fails and nothing is stored.
  const auto stray = mail(299, "通知", "x");
  // This identity has an account that record never used, so no ledger row can match it.
  const std::string missing = domain::mail_review::identity("none", "INBOX", 7, 299);
  EXPECT_EQ(decide_now(missing, stray).kind, Kind::failed);
  EXPECT_EQ(state(missing), "(none)");
}

// Two kinds of change are covered. A rule of the source decides before anything is claimed, so no
// request is made and no state is stored. A source that was disabled or lost its folder in the
// meantime is noticed only after the service has answered, and the finished result is then
// discarded.
TEST_F(LiveDecisionTest, SourceRulesAndSourceChangesDecideWithoutTheService) {
  struct Case {
    std::string name, rules;
    bool enabled;
    std::string mailbox;  // the folder as the stored source names it now
    bool asks;
    std::string state;
    Kind kind;
  };
  // The muted sender matches although its case differs and blanks surround it. An include list of
  // a blank text and a number holds no usable word and counts as no list at all; otherwise it
  // would shut out every mail. The last two rows leave the rules empty and change only the stored
  // source.
  const std::vector<Case> cases = {
      {"muted sender, any case and blanks", R"({"muted_senders":["  NO-REPLY@BANK.example "]})", true, "INBOX", false,
       "(none)", Kind::ordinary},
      {"excluded keyword", R"({"exclude_keywords":["合同"]})", true, "INBOX", false, "(none)", Kind::ordinary},
      {"not included", R"({"include_keywords":["发票"]})", true, "INBOX", false, "(none)", Kind::ordinary},
      {"blank include list", R"({"include_keywords":["  ", 3]})", true, "INBOX", true, "ordinary", Kind::ordinary},
      {"source disabled meanwhile", "{}", false, "INBOX", true, "discarded", Kind::suppressed},
      {"folder removed meanwhile", "{}", true, "Archive", true, "discarded", Kind::suppressed},
  };
  std::uint32_t uid = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rules = json::parse(c.rules);
    // The rules go into the caller's copy here and into the stored source by the save below. The
    // copy stays enabled and keeps its folder, as a poll that began before the change would have
    // it.
    for (const auto& [key, value] : *rules->as_object()) mail_source.config[key] = value;
    auto now = folder;
    now.mailbox = c.mailbox;
    (void)save(now, c.enabled, c.rules);
    const auto before = chat.requests().size();
    // An answer is given only where one will be fetched, so that none is left over for the next
    // row.
    if (c.asks) chat.answer(ChatFake::completion(answer("business", "", "请确认合同")));
    const auto m = mail(++uid, "合同", "请确认合同。");
    const std::string key = record(m);
    EXPECT_EQ(decide_now(key, m).kind, c.kind);
    // A rule that decides must do so before the mail leaves for the service, so the count may not
    // move for those rows.
    EXPECT_EQ(chat.requests().size(), before + (c.asks ? 1 : 0));
    EXPECT_EQ(state(key), c.state);
    // Puts both the stored source and the copy back to the plain folder, or the rules of this row
    // would also decide the next one.
    mail_source = save(folder, true);
  }
}

TEST_F(LiveDecisionTest, ALongBodyIsCutBeforeItsLastCharacter) {
  const std::string body = std::string(11'998, 'a') + "验";  // 12,001 bytes
  // The last character takes three bytes in UTF-8, so 11,998 + 3 = 12,001. The limit falls inside
  // it, and cutting there would leave a broken sequence. The whole character goes instead, which
  // leaves 11,998 bytes.
  ASSERT_EQ(body.size(), 12'001u);
  EXPECT_EQ(cut_body(body, kClassifiedBodyBytes), std::string(11'998, 'a'));
  // With a limit of 2 nothing of a three-byte character fits, so the result is empty. The next
  // line shows that a text exactly as long as the limit is kept whole.
  EXPECT_EQ(cut_body("短", 2), "");
  EXPECT_EQ(cut_body("ab", 2), "ab");
  // The evidence has to be a quote that the shortened body still contains.
  chat.answer(ChatFake::completion(answer("business", "", "aaaa")));
  const auto m = mail(400, "长邮件", body);
  const std::string key = record(m);
  EXPECT_EQ(decide_now(key, m), Outcome{});
  ASSERT_EQ(chat.requests().size(), 1u);
  const std::string sent = chat.requests()[0].user_content;
  // The closing quote and brace directly after the last "a" show that the body sent ends at the
  // cut, with no mark or partial character behind it.
  EXPECT_NE(sent.find(std::string(11'998, 'a') + "\"}"), std::string::npos);
  EXPECT_EQ(sent.find("验"), std::string::npos);
}

}  // namespace
}  // namespace tovu::app::live_mail
