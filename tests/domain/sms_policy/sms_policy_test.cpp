/*
 * Checks how a text message is judged, from its sender and signature through the exclusions to
 * what is finally said about it. The model answers are literal JSON and the present moment is an
 * argument of decide, so no clock or service is needed. parse turns an answer into a
 * mail_policy::Analysis, the same type decide takes. The decide tests build that analysis by hand,
 * which keeps them independent of parse. An Outcome holds a fresh code, a notice, or
 * std::monostate when nothing is to be said.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/sms_policy/answers.h"
#include "domain/sms_policy/decide.h"
#include "domain/sms_policy/sender.h"
#include "domain/sms_policy/sms_message.h"

namespace tovu::domain::sms_policy {
namespace {

constexpr std::int64_t kSent = 1'794'614'400'000;  // 2026-11-14T00:00:00Z

// The guid and the date are the same for every message; a test that needs another date sets
// date_ms afterwards.
SmsMessage sms(std::string sender, std::string text, std::string service = "SMS") {
  return SmsMessage{"guid-1", std::move(sender), std::move(text), std::move(service), kSent};
}

TEST(ServiceCandidate, RecognisesServiceSenders) {
  struct Case {
    std::string name;
    SmsMessage message;
    bool service;
  };
  // A signature makes even a mobile number or an overlong sender a service, but it needs more than
  // one character and no line feed. Without one, digits count from three on, and letters depend on
  // length and service: 8 characters pass over SMS and RCS but not over iMessage, and 12 do not
  // pass.
  const Case cases[] = {
      {"106 number with a plus", sms("+106575258888", "您好"), true},
      {"short code", sms("95555", "您好"), true},
      {"three digits", sms("110", "您好"), true},
      {"two digits", sms("12", "您好"), false},
      {"mobile number", sms("+8613800138000", "您好"), false},
      {"mobile number with a signature", sms("13800138000", "【招商银行】您好"), true},
      {"alphanumeric sender ID", sms("BANK-INF", "hi"), true},
      {"alphanumeric sender ID over RCS", sms("BANK-INF", "hi", "RCS"), true},
      {"alphanumeric sender ID over iMessage", sms("BANK-INF", "hi", "iMessage"), false},
      {"twelve letters", sms("ABCDEFGHIJKL", "hi"), false},
      {"twelve letters with a signature", sms("ABCDEFGHIJKL", "[Bank] hi"), true},
      {"other characters", sms("bank.info", "hi"), false},
      {"signature of one character", sms("13800138000", "【行】您好"), false},
      {"signature with a line feed", sms("13800138000", "【招商\n银行】您好"), false},
      {"a person's address", sms("me@example.com", "hi"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(service_candidate(c.message), c.service) << c.name;
}

TEST(SourceLabel, IsTheCleanedSenderAndTheSignature) {
  EXPECT_EQ(source_label(sms("95555", "【招商银行】您好")), "95555 【招商银行】");
  EXPECT_EQ(source_label(sms("95555", "您好")), "95555");
  // The control character goes before the cut to 60: of 71 characters, 70 ones remain and 60 are
  // kept. Cutting first would leave only 59. The signature is added after the cut and does not
  // count towards it.
  const std::string long_sender = "\x01" + std::string(70, '1');
  EXPECT_EQ(source_label(sms(long_sender, "[Bank] hi")), std::string(60, '1') + " [Bank]");
}

TEST(Excluded, MatchesKeywordsAgainstSenderAndSignature) {
  const auto config = [](std::string_view text) { return *json::parse(text); };
  // Keywords are trimmed, and the number and the empty string must not disturb the others. An
  // empty keyword taken as a substring would match every message, which the unsigned message
  // expected to pass below would reveal.
  const json::Value keywords = config(R"({"exclude_keywords":[" 95555 ", 7, "", "招商银行", "ÉPARGNE"]})");
  EXPECT_TRUE(excluded(keywords, sms("  95555", "您好")));
  EXPECT_TRUE(excluded(keywords, sms("13800138000", "【招商银行】您好")));
  EXPECT_TRUE(excluded(keywords, sms("13800138000", "[épargne] bonjour")));  // Unicode case
  // The same name without brackets is body text, not a signature, and the body is not searched.
  EXPECT_FALSE(excluded(keywords, sms("13800138000", "招商银行 您好")));
  EXPECT_FALSE(excluded(config(R"({})"), sms("95555", "您好")));
  // A string in place of the array counts as no keywords, even when it equals the sender.
  EXPECT_FALSE(excluded(config(R"({"exclude_keywords":"95555"})"), sms("95555", "您好")));
}

TEST(AsMailMessage, GivesTheMessageAMailForm) {
  SmsMessage message = sms("95555", "【招商银行】您的账户");
  mail_policy::MailMessage mail = as_mail_message(message);
  EXPECT_EQ(mail, (mail_policy::MailMessage{0, "短信", "95555 【招商银行】", "2026-11-14T00:00:00+00:00",
                                            "【招商银行】您的账户"}));
  // Milliseconds are written only when they are not zero: kSent alone gives no fraction, 123 more
  // gives ".123".
  message.date_ms = kSent + 123;
  EXPECT_EQ(as_mail_message(message).date, "2026-11-14T00:00:00.123+00:00");
  // This date lies some 292 million years ahead, beyond a four-digit year; the date becomes empty
  // and the message still converts.
  message.date_ms = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(as_mail_message(message).date, "");
}

TEST(SemanticExcluded, TrustsOnlyAConfiguredTopicWithEvidence) {
  const SmsMessage message = sms("95555", "本周理财产品推荐，年化收益 3%");
  const std::vector<std::string> topics = {"理财推广", "Loans"};
  struct Case {
    std::string name;
    std::string answer;
    std::string outcome;  // "true", "false" or the error text
  };
  // Each faulty answer breaks one rule. A kept message must name no topic, and an excluded one
  // needs both a configured topic in its exact case and evidence found in the text. The last row
  // shows what is tolerated: a code fence around the JSON, and two blanks in the evidence where
  // the message has one.
  const Case cases[] = {
      {"not JSON", "maybe", "短信主题判断格式无效"},
      {"no exclusion", R"({"category":"low"})", "短信缺少主题排除判断"},
      {"exclusion not an object", R"({"exclusion":true})", "短信主题判断缺少结果"},
      {"no verdict", R"({"exclusion":{"topic":"理财推广"}})", "短信主题判断缺少结果"},
      {"kept", R"({"exclusion":{"exclude":false,"topic":null}})", "false"},
      {"kept with a topic", R"({"exclusion":{"exclude":false,"topic":"理财推广"}})", "短信主题保留判断不完整"},
      {"excluded without topic", R"({"exclusion":{"exclude":true,"evidence":"理财产品"}})", "短信主题判断缺少匹配项"},
      {"excluded with blank evidence", R"({"exclusion":{"exclude":true,"topic":"理财推广","evidence":" "}})",
       "短信主题判断缺少正文证据"},
      {"topic in another case", R"({"exclusion":{"exclude":true,"topic":"loans","evidence":"理财产品"}})",
       "短信主题判断与原文或配置不符"},
      {"evidence not in the text", R"({"exclusion":{"exclude":true,"topic":"理财推广","evidence":"贷款"}})",
       "短信主题判断与原文或配置不符"},
      {"excluded", "```json\n{\"exclusion\":{\"exclude\":true,\"topic\":\"理财推广\",\"evidence\":\"年化收益  3%\"}}\n```",
       "true"},
  };
  for (const Case& c : cases) {
    const Result<bool> verdict = semantic_excluded(c.answer, message, topics);
    const std::string outcome = verdict ? (*verdict ? "true" : "false") : verdict.error().message;
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
  // Without topics the answer is not read at all.
  EXPECT_EQ(semantic_excluded("maybe", message, {}), false);
}

// Both arguments go into the JSON unescaped, so they must not contain raw quotes or backslashes
// that would break it. extra follows the closing brace of purpose and therefore has to begin with
// a comma.
std::string classification(std::string_view purpose_evidence, std::string_view extra = "") {
  return std::string(R"({"category":"important","summary":"账户有一笔支出","reason":"账户变动",)") +
         R"("evidence":"您的账户支出 200 元","purpose":{"kind":"account","evidence":")" + std::string(purpose_evidence) +
         R"(","substantive_notice":true})" + std::string(extra) + "}";
}

TEST(ParseSms, ReadsTheClassificationAsAMailAnalysisOfTheBody) {
  const SmsMessage message = sms("95555", "【招商银行】您的账户支出 200 元");
  auto parsed = parse(classification("您的账户支出", R"(,"exclusion":{"exclude":false})"), message, "zh");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->purpose->evidence, "您的账户支出");
  EXPECT_EQ(parsed->basis, "body");
  // Evidence that quotes only the synthetic subject is not the body's.
  EXPECT_EQ(parse(classification("短信"), message, "zh").error().message, "短信分类缺少正文证据");
  EXPECT_EQ(parse("{", message, "zh").error().message, "短信分类格式无效");
  // This answer differs from the next one only in its category. Both lack a purpose, so the
  // different messages show that the category is refused before the purpose is looked at.
  EXPECT_EQ(parse(R"({"category":"urgent","summary":"s","reason":"r","evidence":"您的账户"})", message, "zh").error().message,
            "AI结果缺少可核验的原文依据，可重试");
  EXPECT_EQ(parse(R"({"category":"low","summary":"s","reason":"r","evidence":"您的账户"})", message, "zh").error().message,
            "短信分类缺少正文证据");  // no purpose
}

// Gives an analysis with no code candidate; tests about codes set verification themselves. The
// fixed summary mentions no code, so it does not silence a notice by itself.
mail_policy::Analysis accepted(std::string category, std::string kind, bool substantive) {
  mail_policy::Analysis analysis;
  analysis.output_language = "zh";
  analysis.basis = "body";
  analysis.category = std::move(category);
  analysis.summary = "账户有一笔 200 元支出";
  analysis.reason = "账户变动";
  analysis.evidence = "您的账户支出 200 元";
  analysis.purpose = mail_policy::Purpose{std::move(kind), "您的账户支出", substantive};
  return analysis;
}

TEST(Decide, GivesACodeANoticeOrNothing) {
  const SmsMessage code_message = sms("95555", "【招商银行】您的验证码是482913，5分钟内有效。");
  mail_policy::Analysis code_analysis = accepted("low", "verification_code", false);
  mail_policy::CodeCandidate candidate;
  candidate.code = "482913";
  candidate.evidence = "您的验证码是482913";
  code_analysis.verification = candidate;
  const Outcome fresh = decide(code_message, code_analysis, kSent + 60'000);
  ASSERT_TRUE(std::holds_alternative<mail_policy::FreshCode>(fresh));
  // The code's end is counted from the message's date, not from the moment of the call: kSent plus
  // 300'000 ms is five minutes after sending, though decide runs one minute after it.
  EXPECT_EQ(std::get<mail_policy::FreshCode>(fresh), (mail_policy::FreshCode{"482913", kSent + 300'000}));
  // Too late for the code, and the text mentions one: nothing is said.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(code_message, code_analysis, kSent + 600'000)));

  const SmsMessage spend = sms("95555", "【招商银行】您的账户支出 200 元");
  const Outcome notice = decide(spend, accepted("important", "account", true), kSent);
  ASSERT_TRUE(std::holds_alternative<Notice>(notice));
  EXPECT_EQ(std::get<Notice>(notice).text, "你收到一条署名【招商银行】的短信，里面说：账户有一笔 200 元支出");
  // The language changes only the introducing words; the summary is passed on untranslated.
  mail_policy::Analysis english = accepted("action", "business", true);
  english.output_language = "en";
  EXPECT_EQ(std::get<Notice>(decide(spend, english, kSent)).text,
            "A text message signed 【招商银行】 says: 账户有一笔 200 元支出");

  // Each of these three changes one argument of the analysis that gave a notice above: the
  // category, the kind, or whether it is substantive. One failing condition is enough for silence.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(spend, accepted("low", "account", true), kSent)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(spend, accepted("important", "other", true), kSent)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(spend, accepted("important", "account", false), kSent)));
  mail_policy::Analysis names_code = accepted("important", "account", true);
  names_code.summary = "请勿泄露验证码";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(spend, names_code, kSent)));
  // The candidate's code does not occur in this message, so no code is offered. Its presence also
  // holds back the notice that the same analysis gave without it.
  mail_policy::Analysis stale_candidate = accepted("important", "account", true);
  stale_candidate.verification = candidate;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(decide(spend, stale_candidate, kSent)));
}

TEST(Decide, OffersACodeInEveryFormTheTextWritesIt) {
  struct Case {
    std::string text;
    std::string code;     // the candidate
    std::string offered;  // empty: no code, and nothing said
  };
  // Full-width and Arabic-Indic digits match an ASCII candidate, and blanks or hyphens inside a
  // code are dropped: "551-224" in the text and "551 224" in the candidate both become "551224".
  // The last row is a parcel tracking number, which is not offered although the text calls it a
  // code.
  const Case cases[] = {
      {"【銀行】認証コード：５５１２２５", "551225", "551225"},
      {"[Bank] رمز التحقق: ٥٥١٢٢٦", "551226", "551226"},
      {"[Bank] Your verification code is 551 224", "551224", "551224"},
      {"[Bank] Your verification code is 551-224", "551 224", "551224"},
      {"[BANK] YOUR VERIFICATION CODE IS 551223", "551223", "551223"},
      {"[Banka] GİRİŞ KODU: 551230", "551230", "551230"},
      {"[Kargo] KARGO TAKİP KODUNUZ: TR551231", "TR551231", ""},
  };
  for (const Case& c : cases) {
    // Low and not substantive, so a code that is turned down cannot come out as a notice instead.
    mail_policy::Analysis analysis = accepted("low", "verification_code", false);
    mail_policy::CodeCandidate candidate;
    candidate.code = c.code;
    candidate.evidence = c.text;
    analysis.verification = candidate;
    const Outcome outcome = decide(sms("95555", c.text), analysis, kSent + 60'000);
    if (c.offered.empty()) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome)) << c.text;
      continue;
    }
    const auto* fresh = std::get_if<mail_policy::FreshCode>(&outcome);
    // EXPECT with the check below, rather than ASSERT, lets the remaining rows run after a failure
    // without reading a null pointer.
    EXPECT_NE(fresh, nullptr) << c.text;
    if (fresh) {
      EXPECT_EQ(*fresh, (mail_policy::FreshCode{c.offered, kSent + 300'000})) << c.text;
    }
  }
}

}  // namespace
}  // namespace tovu::domain::sms_policy
