// The sender split of a mail body, the content key and the reply checks of
// the summary pipeline.
#include "integrations/content/validators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/settings/summary.h"
#include "integrations/content/body_parts.h"
#include "integrations/content/content_key.h"

namespace tovu::integrations::content {
namespace {

using domain::model::jobs::EventRecord;

// Checks the text rules around a summary: where a mail's sender line ends, which inputs change the
// content key, and which replies are refused with which message. The functions are called
// directly, without a database or service, on events from event() and JSON from parse(). Refusals
// are mostly compared by message, so one given for the wrong reason fails the test too.
EventRecord event(std::string kind, std::string body) {
  EventRecord e;
  e.id = "e1";
  e.source_kind = std::move(kind);
  e.source = "Bank";
  e.title = "Notice";
  e.body = std::move(body);
  e.created_at = 1000;
  return e;
}

// Dereferences the result without a check, so pass only literals that are valid JSON.
json::Value parse(std::string_view text) { return *json::parse(text); }

TEST(BodyParts, SplitsTheSenderLineOfAMail) {
  const EventRecord mail = event("mail", "发件人：Ann\nHello");
  const BodyParts parts = body_parts(mail);
  EXPECT_EQ(parts.header, "Ann");
  EXPECT_EQ(parts.body, "Hello");
  // Counts the bytes cut off in front: four characters of three UTF-8 bytes each, three for Ann
  // and one for the newline, 16 in all.
  EXPECT_EQ(parts.offset, 16u);
  // For another kind the same text stays whole, and the header falls back to the event's source.
  const EventRecord sms = event("sms", "发件人：Ann\nHello");
  EXPECT_EQ(body_parts(sms).header, "Bank");
  EXPECT_EQ(body_parts(sms).body, sms.body);
  EXPECT_EQ(body_parts(sms).offset, 0u);
  // Without a newline nothing would be left for the body, so the mail is not split and the source
  // serves as header again.
  const EventRecord one_line = event("mail", "发件人：Ann");
  EXPECT_EQ(body_parts(one_line).body, one_line.body);
  EXPECT_EQ(body_parts(one_line).header, "Bank");
}

TEST(ContextKey, ChangesWithEveryInput) {
  domain::model::settings::SummarySettings settings;
  settings.model = "m";
  std::vector<EventRecord> events = {event("mail", "body one"), event("sms", "body two")};
  events[1].id = "e2";
  const std::string key = context_key(settings, "zh", events, "job");
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(key, context_key(settings, "zh", events, "job"));
  EXPECT_NE(key, context_key(settings, "en", events, "job"));
  EXPECT_NE(key, context_key(settings, "zh", events, "job2"));
  auto changed = events;
  // One letter changes case while the length stays the same, so the key has to depend on the text
  // itself.
  changed[0].body = "body onE";
  EXPECT_NE(key, context_key(settings, "zh", changed, "job"));
  // The same two events in the other order: order counts as well as content.
  std::vector<EventRecord> swapped = {events[1], events[0]};
  EXPECT_NE(key, context_key(settings, "zh", swapped, "job"));
  auto dated = events;
  dated[0].mail_date = "Mon";
  EXPECT_NE(key, context_key(settings, "zh", dated, "job"));
  auto other = settings;
  other.context_tokens = 8192;
  EXPECT_NE(key, context_key(other, "zh", events, "job"));
}

TEST(SummaryValue, TrimsAndBoundsTheSummary) {
  EXPECT_EQ(*summary_value(parse(R"({"summary":"  hi  "})")), "hi");
  // Blank, non-string, missing and non-object input share one message. The \n is a JSON escape
  // that parsing turns into a real newline, so trimming has to cover it.
  for (std::string_view bad : {R"({"summary":" \n "})", R"({"summary":5})", R"({})", R"([])"}) {
    EXPECT_EQ(summary_value(parse(bad)).error().message, kSummaryOverBudget) << bad;
  }
  json::Value value = json::Value::object();
  // Exactly 12,000 passes and one more is refused. The text is ASCII, so the test does not show
  // whether bytes or characters are counted.
  value["summary"] = std::string(12'000, 'a');
  EXPECT_TRUE(summary_value(value));
  value["summary"] = std::string(12'001, 'a');
  EXPECT_FALSE(summary_value(value));
}

TEST(ValidateExtract, ChecksFactsAndTakesTheSourcesOwnQuote) {
  const std::string source = "Please pay\n    by Friday. Amount 50.";
  json::Value reply = parse(
      R"({"summary":"Pay by Friday","facts":[{"quote":"Please pay by Friday.","text":"pay","kind":"deadline"}]})");
  // Changes the reply in place. The quote matches although the source has a newline and four
  // spaces where the reply has one space, and the source's spelling then replaces it.
  ASSERT_TRUE(validate_extract(reply, source));
  EXPECT_EQ(*(*reply.find("facts")->as_array())[0].find("quote")->as_string(),
            "Please pay\n    by Friday.");

  struct Case {
    std::string_view reply;
    std::string_view message;
  };
  // A blank quote needs a refusal of its own, since an empty text can be found in any source.
  const Case cases[] = {
      {R"({"summary":"","facts":[]})", kSummaryOverBudget},
      {R"({"summary":"s"})", kExtractMalformed},
      {R"({"summary":"s","facts":{}})", kExtractMalformed},
      {R"({"summary":"s","facts":[{"quote":"missing","text":"t"}]})", kFactUntraceable},
      {R"({"summary":"s","facts":[{"quote":"Amount 50","text":" "}]})", kFactUntraceable},
      {R"({"summary":"s","facts":[{"quote":"  ","text":"t"}]})", kFactUntraceable},
      {R"({"summary":"s","facts":["Amount 50"]})", kFactUntraceable},
  };
  for (const Case& c : cases) {
    // Parsed into a variable because the validator can rewrite the value it is given.
    json::Value value = parse(c.reply);
    EXPECT_EQ(validate_extract(value, source).error().message, c.message) << c.reply;
  }
  json::Value empty = parse(R"({"summary":"s","facts":[]})");
  EXPECT_TRUE(validate_extract(empty, source));

  json::Value many = parse(R"({"summary":"s","facts":[]})");
  // Each fact is one the source supports, so it is their number, 21, that causes the refusal.
  for (int i = 0; i < 21; ++i) {
    many["facts"].push_back(parse(R"({"quote":"Amount 50","text":"t"})"));
  }
  EXPECT_EQ(validate_extract(many, source).error().message, kExtractOverBudget);
  json::Value big = parse(R"({"summary":"s","facts":[]})");
  // The limit covers the whole reply: summary and facts are fine here, and the unrelated padding
  // pushes it over.
  big["padding"] = std::string(24'000, 'x');
  EXPECT_EQ(validate_extract(big, source).error().message, kExtractOverBudget);
}

TEST(ValidateSpeech, LanguageLinksAndCodes) {
  EventRecord mail = event("mail", "发件人：银行 <bank@example.com>\n请访问 https://bank.example/a 查看。验证码 482913，请勿泄露。");
  const std::vector<EventRecord> events = {mail};
  struct Case {
    std::string_view summary;
    std::string_view language;
    std::string_view message;
  };
  // An empty message means the summary is accepted. An address from the sender line may be
  // repeated, while a link that differs only in its last letter is refused.
  const Case cases[] = {
      {"银行请您访问 https://bank.example/a 查看。", "zh", ""},
      {"银行请您联系 bank@example.com。", "zh", ""},
      {"银行请您访问 https://bank.example/b 查看。", "zh", kSpeechLinkMismatch},
      {"The bank asks you to log in.", "zh", kWrongLanguage},
      {"银行通知", "en", kWrongLanguage},
      {"The bank sent a notice.", "en", ""},
      // Any tag other than "en" is checked as Chinese.
      {"银行通知", "zh-CN", ""},
      {"The bank sent a notice.", "ja", kWrongLanguage},
      {"银行验证码是482913。", "zh", "摘要包含验证码，未播报；请重试整理"},
  };
  for (const Case& c : cases) {
    auto checked = validate_speech(c.summary, c.language, events);
    EXPECT_EQ(checked ? std::string_view() : std::string_view(checked.error().message), c.message) << c.summary;
  }
  // Events of other kinds are not searched for codes.
  EventRecord notice = mail;
  // The text is the mail's own, so the changed kind alone lets the code through.
  notice.source_kind = "notification";
  EXPECT_TRUE(validate_speech("银行验证码是482913。", "zh", {&notice, 1}));
  // A code labelled in the mail's own language is held back the same way.
  const EventRecord german = event("mail", "发件人：Bank <bank@example.com>\nIhr Bestätigungscode: 551204");
  const auto repeated = validate_speech("The bank says your code is 551204.", "en", {&german, 1});
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message, "摘要包含验证码，未播报；请重试整理");
  // Mentioning a code without giving its digits is allowed.
  EXPECT_TRUE(validate_speech("The bank sent a sign-in code.", "en", {&german, 1}));
  // A summary that itself calls a token of the mail a code is held back,
  // whatever words the mail uses for it.
  const EventRecord turkish = event("mail", "发件人：Bank <bank@example.com>\nKod: 551219");
  for (const std::string_view summary : {"The bank says your verification code is 551219.", "验证码是 551219"}) {
    // The language follows each summary, because a mismatch would be refused as the wrong language
    // and the code check would go untested.
    const auto named = validate_speech(summary, summary.starts_with("The") ? "en" : "zh", {&turkish, 1});
    ASSERT_FALSE(named) << summary;
    EXPECT_EQ(named.error().message, "摘要包含验证码，未播报；请重试整理");
  }
  EXPECT_TRUE(validate_speech("The bank sent a sign-in code.", "en", {&turkish, 1}));
}

}  // namespace
}  // namespace tovu::integrations::content
