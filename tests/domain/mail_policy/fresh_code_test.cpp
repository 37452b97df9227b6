/*
 * Pins down when a mail's code counts as fresh by calling `fresh_code` with a message, a proposed
 * code and a clock time, then checking the code and the expiry instant that come back. Two small
 * builders make the message and the candidate, so a row spells out little more than what it is
 * about. The first test walks a table in which an absent expiry stands for no code at all; the
 * second covers a candidate that claims a duration and must back it with a quote. Times count from
 * one fixed mail date, so no result depends on the real clock.
 */
#include "domain/mail_policy/fresh_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace tovu::domain::mail_policy {
namespace {

// Sat, 14 Nov 2026 08:00:00 +0800
constexpr std::int64_t kMailDate = 1'794'614'400'000;
// Milliseconds, the unit of kMailDate and of the `now` argument, so `kMailDate + 2 * kMinute` is
// 08:02:00 in the mail's own zone.
constexpr std::int64_t kMinute = 60'000;

// The default date is the text form of kMailDate. The two must change together: rows compute `now`
// and the expected expiry from the constant, while `fresh_code` is given the text. Rows pass
// another date to try a second format or one that cannot be read.
MailMessage mail(std::string subject, std::string body, std::string date = "Sat, 14 Nov 2026 08:00:00 +0800") {
  return MailMessage{.uid = 7, .subject = std::move(subject), .from = "Bank <no-reply@bank.example>",
                     .date = std::move(date), .body = std::move(body)};
}

// The default pair fits the `plain` mail below: the evidence is a literal piece of its body and
// holds the code. A mail in other words needs its own evidence, so that the quote still comes from
// that mail.
CodeCandidate candidate(std::string code = "482913", std::string evidence = "您的验证码是482913") {
  // The expiry fields keep their defaults, so a test sets just the claim it studies: `expires_at`,
  // `expired`, or `valid_for_seconds` with `expiry_evidence`.
  CodeCandidate c;
  c.code = std::move(code);
  c.evidence = std::move(evidence);
  return c;
}

// One call and its expected outcome. `now` and `expires_at` are absolute instants, not ages: a
// mail six minutes old is written as kMailDate + 6 * kMinute.
struct FreshCase {
  std::string name;
  MailMessage message;
  CodeCandidate candidate;
  std::int64_t now;
  std::optional<std::int64_t> expires_at;  // none: no fresh code
  // Stays last so that rows can leave it out. It is set where the candidate's spelling differs
  // from the code handed out: "551 224" is proposed, "551224" is offered.
  std::string offered{};                    // the code offered, when not the candidate's as it stands
};

// The expected expiry is the mail date plus the shorter of five minutes and the validity the mail
// states: 30 minutes gives 08:05, 2 minutes gives 08:02. The end is exclusive, so a code exactly
// five minutes old is gone. A mail dated one minute ahead of the clock passes, two minutes ahead
// does not. Validity wording without a readable number yields no code, not the five-minute
// default.
TEST(FreshCode, OffersOnlyRecentLabelledCodesUntilTheyExpire) {
  const MailMessage plain = mail("登录验证", "您的验证码是482913，5分钟内有效。");
  CodeCandidate with_expiry = candidate();
  // 08:02 at +08:00 is kMailDate + 2 * kMinute. The row that uses it writes the same instant in
  // its body, so the claim has a quote behind it and shortens the five minutes.
  with_expiry.expires_at = "2026-11-14T08:02:00+08:00";
  CodeCandidate unquoted_expiry = candidate();
  // Paired with a mail that does not mention this instant. That row sets `now` to kMailDate, a
  // minute before 08:01, so the refusal comes from the missing quote and not from the code having
  // lapsed.
  unquoted_expiry.expires_at = "2026-11-14T08:01:00+08:00";
  CodeCandidate expired = candidate();
  // Tried on a mail one minute old that passes without the flag, so the flag alone rules the code
  // out.
  expired.expired = true;

  // The last two rows guard the date arithmetic: subtracting kMailDate from the smallest int64
  // leaves the type's range, which is undefined behaviour for signed integers.
  const FreshCase cases[] = {
      {"one minute old", plain, candidate(), kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"longer validity never extends", mail("登录验证", "您的验证码是482913，30分钟内有效。"), candidate(),
       kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"shorter validity", mail("登录验证", "您的验证码是482913，2分钟内有效。"), candidate(), kMailDate + kMinute,
       kMailDate + 2 * kMinute},
      {"six minutes old", plain, candidate(), kMailDate + 6 * kMinute, std::nullopt},
      {"dated two minutes ahead", plain, candidate(), kMailDate - 2 * kMinute, std::nullopt},
      {"dated one minute ahead", plain, candidate(), kMailDate - kMinute, kMailDate + 5 * kMinute},
      {"exactly five minutes old", plain, candidate(), kMailDate + 5 * kMinute, std::nullopt},
      {"RFC 3339 date", mail("登录验证", plain.body, "2026-11-14T00:00:00Z"), candidate(), kMailDate + kMinute,
       kMailDate + 5 * kMinute},
      {"unreadable date", mail("登录验证", plain.body, "yesterday"), candidate(), kMailDate, std::nullopt},
      {"candidate says expired", plain, expired, kMailDate + kMinute, std::nullopt},
      {"not grounded", plain, candidate("482914", "您的验证码是482913"), kMailDate + kMinute, std::nullopt},
      // Replies and forwards.
      {"reply", mail("Re: 您的验证码", plain.body), candidate(), kMailDate + kMinute, std::nullopt},
      {"forward", mail("FW: code", plain.body), candidate(), kMailDate + kMinute, std::nullopt},
      {"Chinese forward", mail("转发：验证码", plain.body), candidate(), kMailDate + kMinute, std::nullopt},
      {"indented forward", mail("   fwd: code", plain.body), candidate(), kMailDate + kMinute, std::nullopt},
      {"forwarded body", mail("登录验证", "---------- Forwarded message ---------\n" + plain.body), candidate(),
       kMailDate + kMinute, std::nullopt},
      // Expiry statements.
      {"conditional expiry", mail("登录验证", plain.body + "\n如果验证码已过期，请重新获取"), candidate(),
       kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"stated expiry", mail("登录验证", plain.body + "\n该验证码已过期"), candidate(), kMailDate + kMinute,
       std::nullopt},
      {"validity without a number", mail("登录验证", "您的验证码是482913\n有效期为几分钟"), candidate(),
       kMailDate + kMinute, std::nullopt},
      // Validity stated in the languages of the code keywords.
      {"German validity", mail("Anmeldung", "Ihr Bestätigungscode: 482913\nEr ist 2 Minuten gültig."),
       candidate("482913", "Bestätigungscode: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"longer German validity", mail("Anmeldung", "Ihr Bestätigungscode: 482913\nEr ist 10 Minuten gültig."),
       candidate("482913", "Bestätigungscode: 482913"), kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"German validity without a number",
       mail("Anmeldung", "Ihr Bestätigungscode: 482913\nEr ist nur wenige Minuten gültig."),
       candidate("482913", "Bestätigungscode: 482913"), kMailDate + kMinute, std::nullopt},
      {"Spanish validity", mail("Acceso", "Tu código de verificación es 482913. Es válido durante 2 minutos."),
       candidate("482913", "código de verificación es 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Italian validity", mail("Accesso", "Codice di verifica: 482913\nIl codice scade tra 2 minuti."),
       candidate("482913", "Codice di verifica: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Russian validity", mail("Вход", "Код подтверждения: 482913\nКод действителен 2 минуты."),
       candidate("482913", "Код подтверждения: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Japanese validity", mail("ログイン", "認証コード：482913\n2分間有効です。"),
       candidate("482913", "認証コード：482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Korean validity", mail("로그인", "인증번호: 482913\n2분간 유효합니다."), candidate("482913", "인증번호: 482913"),
       kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Turkish validity", mail("Giriş", "Doğrulama kodunuz: 482913\nKod 2 dakika geçerlidir."),
       candidate("482913", "Doğrulama kodunuz: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Vietnamese validity", mail("Đăng nhập", "Mã xác minh của bạn là 482913, có hiệu lực trong 2 phút."),
       candidate("482913", "Mã xác minh của bạn là 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Arabic validity", mail("تسجيل الدخول", "رمز التحقق: 482913\nالرمز صالح لمدة 2 دقائق."),
       candidate("482913", "رمز التحقق: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Arabic validity in Arabic-Indic digits", mail("تسجيل الدخول", "رمز التحقق: 482913\nالرمز صالح لمدة ٢ دقائق."),
       candidate("482913", "رمز التحقق: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Hindi validity in Devanagari digits", mail("लॉगिन", "सत्यापन कोड: 482913\nयह २ मिनट के लिए मान्य है।"),
       candidate("482913", "सत्यापन कोड: 482913"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"instant on a validity line", mail("登录验证", "您的验证码是482913\n有效期至 2026-11-14T08:03:00+08:00。"),
       candidate(), kMailDate + kMinute, kMailDate + 3 * kMinute},
      {"quoted expiry", mail("登录验证", "您的验证码是482913。\n请在 2026-11-14T08:02:00+08:00 前使用"), with_expiry,
       kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"expiry not in the mail", plain, unquoted_expiry, kMailDate, std::nullopt},
      // Codes the mail writes in other forms are offered in ASCII.
      {"full-width digits", mail("ログイン", "認証コード：５５１２２５"), candidate("551225", "認証コード：５５１２２５"),
       kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"groups", mail("Sign-in", "Your verification code is 551 224"),
       candidate("551224", "Your verification code is 551 224"), kMailDate + kMinute, kMailDate + 5 * kMinute},
      {"a candidate in groups", mail("Sign-in", "Your verification code is 551-224"),
       candidate("551 224", "Your verification code is 551-224"), kMailDate + kMinute, kMailDate + 5 * kMinute,
       "551224"},
      {"a subject in capitals", mail("YOUR VERIFICATION CODE IS 551223", "Valid for 2 minutes."),
       candidate("551223", "YOUR VERIFICATION CODE IS 551223"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"Turkish capitals", mail("GİRİŞ KODU: 551230", "GİRİŞ KODU: 551230\nKod 2 dakika geçerlidir."),
       candidate("551230", "GİRİŞ KODU: 551230"), kMailDate + kMinute, kMailDate + 2 * kMinute},
      {"a forwarded code under a folded subject", mail("ＧİRİŞ KODU: 551230",
                                                       "---------- Forwarded message ---------\nGİRİŞ KODU: 551230"),
       candidate("551230", "GİRİŞ KODU: 551230"), kMailDate + kMinute, std::nullopt},
      // A piece of a longer code written in groups is never offered as it.
      {"the first group of a longer code", mail("Recovery", "Your recovery code: 4829-13A7-BB21"),
       candidate("4829", "Your recovery code: 4829-13A7-BB21"), kMailDate + kMinute, std::nullopt},
      {"two pairs of a code in four", mail("Sign-in", "Verification code: 48-29-13-A7"),
       candidate("4829", "Verification code: 48-29-13-A7"), kMailDate + kMinute, std::nullopt},
      {"a code in three pairs, whole", mail("Sign-in", "Your verification code is 48-29-13"),
       candidate("482913", "Your verification code is 48-29-13"), kMailDate + kMinute, kMailDate + 5 * kMinute},
      // The clock far from the mail date saturates instead of overflowing.
      {"earliest now", plain, candidate(), std::numeric_limits<std::int64_t>::min(), std::nullopt},
      {"latest now", plain, candidate(), std::numeric_limits<std::int64_t>::max(), std::nullopt},
  };
  for (const FreshCase& c : cases) {
    const auto fresh = fresh_code(c.message, c.candidate, c.now);
    // A mismatch ends the whole test, so later rows do not run. Without that stop, a code returned
    // where none is expected would reach the read of an empty `expires_at` below.
    ASSERT_EQ(fresh.has_value(), c.expires_at.has_value()) << c.name;
    if (!fresh) continue;
    EXPECT_EQ(fresh->code, c.offered.empty() ? c.candidate.code : c.offered) << c.name;
    EXPECT_EQ(fresh->expires_at, *c.expires_at) << c.name;
  }
}

// The mail names two durations, so a quote can be genuine and still disagree with the claimed
// seconds.
TEST(FreshCode, StatedDurationMustBeQuotedAndMatch) {
  const MailMessage message = mail("Sign-in", "Your verification code is 482913.\n"
                                              "It expires in 5 minutes; do not share it for 10 minutes.");
  const auto with_duration = [](std::uint64_t seconds, std::optional<std::string> evidence) {
    CodeCandidate c = candidate("482913", "Your verification code is 482913");
    c.valid_for_seconds = seconds;
    c.expiry_evidence = std::move(evidence);
    return c;
  };
  // 300 seconds equal the quoted 5 minutes. The result also equals the five-minute limit, so this
  // shows acceptance only; the 120-second claims below show the expiry moving.
  const auto accepted = fresh_code(message, with_duration(300, "5 minutes"), kMailDate + kMinute);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->expires_at, kMailDate + 5 * kMinute);
  // The quote stands in the mail but means 600 seconds, not the claimed 300.
  EXPECT_FALSE(fresh_code(message, with_duration(300, "10 minutes"), kMailDate + kMinute));
  // The number is right for this mail, yet a claim without a quote is refused, not ignored: no
  // code comes back, not even one with the default five minutes.
  EXPECT_FALSE(fresh_code(message, with_duration(300, std::nullopt), kMailDate + kMinute));
  EXPECT_FALSE(fresh_code(message, with_duration(300, "5 mins"), kMailDate + kMinute));  // not in the mail
  // The duration may be stated in the mail's own language.
  const MailMessage german = mail("Anmeldung", "Ihr Bestätigungscode: 482913\nEr ist 2 Minuten gültig.");
  CodeCandidate german_duration = with_duration(120, "2 Minuten");
  // The helper quotes the English sentence, which this mail does not contain, so the code's own
  // evidence has to be replaced too.
  german_duration.evidence = "Bestätigungscode: 482913";
  const auto stated = fresh_code(german, german_duration, kMailDate + kMinute);
  ASSERT_TRUE(stated);
  EXPECT_EQ(stated->expires_at, kMailDate + 2 * kMinute);
  const MailMessage short_validity = mail("Sign-in", "Your verification code is 482913.\nUse it within 2 minutes.");
  const auto shorter = fresh_code(short_validity, with_duration(120, "2 minutes"), kMailDate + kMinute);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->expires_at, kMailDate + 2 * kMinute);
}

}  // namespace
}  // namespace tovu::domain::mail_policy
