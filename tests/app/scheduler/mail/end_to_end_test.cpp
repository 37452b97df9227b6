// A started core with its mail task and its delivery worker: mail saved
// into the loopback Dovecot is decided as it arrives; an account notice
// with a code is spoken through the system voice into the null output, a
// promotion is not, and a sign-in code, labelled in Chinese, German,
// Turkish or Japanese, written in full-width or Arabic-Indic digits, in
// groups or in capitals, goes to the code alert instead (this core has no
// session host, so the alert shows as its logged refusal).
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <iterator>
#include <thread>

#include "app/scheduler/delivery/task.h"
#include "app/scheduler/mail/mail_fixture.h"
#include "domain/model/jobs/job.h"
#include "storage/db/job_rows.h"
#include "support/capture.h"

namespace tovu::app::scheduler::mail_worker {
namespace {

using namespace std::chrono_literals;
using testing::fakes::ChatFake;
using testing::fakes::Dovecot;

// The subject also forms the Message-ID, so the tag that callers append to it keeps the ids of
// different tests apart. The date is the current time, as for mail that has just been sent.
std::string mail(const std::string& subject, const std::string& body) {
  return "From: Bank <no-reply@bank.example>\r\nTo: alice@example.com\r\nSubject: " + subject + "\r\nDate: " +
         testing::date_header_now() + "\r\nMessage-ID: <" + subject + "@bank.example>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         body + "\r\n";
}

// Builds the model's answer for one mail. Outside the promotion, the evidence is the quote, and
// the quotes used here appear word for word in the mail body they belong to; a changed body needs
// its quote changed with it.
std::string answer(std::string_view category, std::string_view purpose, bool code, bool notice,
                   std::string_view quote = "您的验证码是482913", std::string_view code_value = "482913") {
  json::Value value = json::Value::object();
  value["category"] = std::string(category);
  value["summary"] = "账户登录提醒";
  value["reason"] = "账户";
  value["evidence"] = purpose == "promotion" ? "限时特价" : std::string(quote);
  value["presentation"] = json::Value(json::Object{{"event_id", ""}, {"title", "T"},
                                                   {"sender", "Bank <no-reply@bank.example>"}, {"body", ""}});
  value["purpose"] = json::Value(json::Object{{"kind", std::string(purpose)}, {"evidence", value["evidence"]},
                                              {"substantive_notice", notice}});
  // The verification object is left out altogether when there is no code, as in the promotion's
  // answer.
  if (code) {
    value["verification"] =
        json::Value(json::Object{{"code", std::string(code_value)}, {"evidence", std::string(quote)}});
  }
  return json::write_compact(value);
}

class MailEndToEndTest : public testing::MailWorkerTest {};

TEST_F(MailEndToEndTest, NewMailIsDecidedAndTheAccountMailSpoken) {
  ChatFake decisions;  // answers each mail by its subject
  {
    // Both guards end with this block, before status() below takes the runtime lock again.
    auto settings = core.settings().lock_anyway();
    settings->summary.base_url = decisions.base_url();
    settings->speech.provider = "system";
    settings->caption_mode = "off";
    settings->presence_enabled = true;
    settings->quiet_schedule_enabled = false;
    // Muting exists twice, in the settings and in the runtime state, so both flags are cleared for
    // the speech to come through.
    settings->muted = false;
    auto state = core.runtime().lock_anyway();
    state->presence.state = "present";
    state->presence.locked = false;
    state->muted = false;
    state->paused = false;
  }
  // The same 40-byte prefix with which the fixture registers its ordinary answer, here on a fake
  // of this test's own.
  const std::string prompt = integrations::services::classification::mail_system_prompt("zh", false).substr(0, 40);
  // Sign-in mails, each quoted by its answer and proposing its code.
  struct SignIn {
    std::string subject, body, quote, code;
  };
  // The last column holds the code as plain ASCII digits without separators, whatever the mail
  // shows: ５５１２２５ becomes 551225, and both 551 224 and 551-226 lose their separator. The codes
  // differ from row to row.
  const SignIn sign_ins[] = {
      {"登录验证-", "您的验证码是482913，5分钟内有效。", "您的验证码是482913", "482913"},
      {"Anmeldung-", "Ihr Bestätigungscode: 551204", "Ihr Bestätigungscode: 551204", "551204"},
      {"Giriş-", "Doğrulama kodunuz: 551218", "Doğrulama kodunuz: 551218", "551218"},
      {"ログイン-", "認証コード：５５１２２５", "認証コード：５５１２２５", "551225"},
      {"تسجيل-", "رمز التحقق: ٥٥١٢٢٧", "رمز التحقق: ٥٥١٢٢٧", "551227"},
      {"Sign in-", "Your verification code is 551 224", "Your verification code is 551 224", "551224"},
      {"Sign on-", "Your verification code is 551-226", "Your verification code is 551-226", "551226"},
      {"CAPITALS-", "YOUR VERIFICATION CODE IS 551223", "YOUR VERIFICATION CODE IS 551223", "551223"},
      {"GİRİŞ-", "GİRİŞ KODU: 551230", "GİRİŞ KODU: 551230", "551230"},
  };
  decisions.answer_when(prompt, "限时特价-" + tag, ChatFake::completion(answer("low", "promotion", false, false)));
  // This answer has a code and is a substantive notice as well, so the mail makes a job and also
  // raises a code alert.
  decisions.answer_when(prompt, "账户提醒-" + tag, ChatFake::completion(answer("important", "account", true, true)));
  for (const SignIn& sign_in : sign_ins) {
    // With the notice flag false, a sign-in mail ends in the alert alone and makes no job.
    decisions.answer_when(prompt, sign_in.subject + tag,
                          ChatFake::completion(answer("action", "verification_code", true, false, sign_in.quote,
                                                      sign_in.code)));
  }
  const std::string box = "E2E-" + tag;
  harness.dovecot().create_mailbox(Dovecot::kUser, box);
  const auto source = mail_source("e2e", box);
  testing::LogCapture log;
  // The mail task makes the job and the delivery task carries it to its final status, so both have
  // to run.
  auto mail_task = mail::start_task(harness.shared(), {}, timing);
  auto speaking = delivery::start_task(harness.shared());
  // Mail is saved only once the baseline status shows, so that it arrives as new mail and is not
  // counted into the baseline.
  ASSERT_TRUE(eventually([&] { return status(source.id) == kBaseline; }));
  std::this_thread::sleep_for(300ms);
  harness.dovecot().save(Dovecot::kUser, box, mail("限时特价-" + tag, "限时特价，全场五折。"));
  harness.dovecot().save(Dovecot::kUser, box, mail("账户提醒-" + tag, "安全警报：您的验证码是482913，账户在新设备登录。"));
  for (const SignIn& sign_in : sign_ins) {
    harness.dovecot().save(Dovecot::kUser, box, mail(sign_in.subject + tag, sign_in.body));
  }

  // One job is enough to go on, but a wrong second one could still follow; the count is therefore
  // checked again after the tasks have ended.
  ASSERT_TRUE(eventually([&] { return jobs_of(source.id) == 1; }, 20s));
  auto id = core.db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::query_text(c, "SELECT id FROM jobs WHERE source_id=?1", {source.id});
  });
  ASSERT_TRUE(id && *id);
  domain::model::jobs::Job job;
  // The last job read is kept outside the lambda, so a timeout can print where it stood. A failed
  // job also ends the wait, and its error is then shown at once instead of after 30 seconds.
  ASSERT_TRUE(eventually(
      [&] {
        auto read = core.db().call_blocking([&](storage::db::Connection& c) { return storage::db::job_from(c, **id); });
        if (read) job = *read;
        return read && (job.status == "completed" || job.status == "failed");
      },
      30s))
      << job.status << " " << job.wait_reason.value_or("") << " " << job.kind << " ready " << job.ready_at;
  mail_task.abort();
  speaking.abort();
  (void)harness.run(mail_task.join());
  (void)harness.run(speaking.join());
  // The counts and log lines below are read after the core holds no more tasks, so nothing is
  // still adding to them.
  EXPECT_TRUE(eventually([&] { return core.tasks().size() == 0; }));
  (void)harness.run(core.db().meta_value("drain"));
  EXPECT_EQ(job.status, "completed") << job.error.value_or("");
  EXPECT_EQ(job.delivery_mode, std::optional<std::string>("audio"));
  EXPECT_EQ(job.title, "账户提醒-" + tag);
  EXPECT_EQ(jobs_of(source.id), 1) << "the promotion and the sign-in codes make no job";
  const auto lines = log.lines();
  // Nine sign-in mails and the account mail give ten lines. Whole lines are compared, so one that
  // also carried a code or a subject would not be counted.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LIVE_MAIL_CODE_ALERT_DISPATCH_FAILED category=redacted_error"),
            static_cast<std::ptrdiff_t>(std::size(sign_ins) + 1))
      << "each sign-in code and the account mail's fresh code";
}

}  // namespace
}  // namespace tovu::app::scheduler::mail_worker
