/*
 * Drives classify_mail and review_live_mail against scripted chat endpoints, then checks the
 * request sent, the review or error returned and the usage reported. Replies are queued on a fake
 * before the call, the fixture's helpers block until the call ends, and the fake's recorded
 * requests are read afterwards. Replies are used up in the order they were queued, and both
 * requests and usage reports add up over one test, so the later counts in a test depend on its
 * earlier calls. Many cases start from one valid answer about a contract mail and change a member
 * or the finish reason, which ties the outcome to that change.
 */
#include "integrations/services/classification/mail.h"

#include <gtest/gtest.h>


#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "base/text/utf8.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/classification/prompts.h"
#include "integrations/services/http/client.h"
#include "integrations/services/usage_hook.h"
#include "support/capture.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::services::classification {
namespace {

using testing::fakes::ChatFake;
using testing::fakes::Reply;

// The default answer quotes this body, and a quote must occur in the mail text to be accepted. A
// change to the wording here therefore breaks the tests that use the default evidence.
const MailMessage kContract{3, "合同确认", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                            "请在周五前确认合同。\n金额 1,200 元。"};
// The digits and the words around them are quoted by the verification test, both as evidence and
// as the code itself.
const MailMessage kCode{4, "登录验证", "Bank <no-reply@bank.example>", "Sat, 14 Nov 2026 08:00:00 +0800",
                        "您的验证码是482913，5分钟内有效。"};

// Builds the translated header block of an answer. Only the title and the sender differ between
// tests.
json::Value presentation(std::string_view title, std::string_view sender) {
  return json::Value(json::Object{{"event_id", ""}, {"title", std::string(title)}, {"sender", std::string(sender)},
                                  {"body", ""}});
}

// An answer of the model about kContract; members set to null are left out.
std::string answer(std::initializer_list<std::pair<std::string_view, json::Value>> members = {}) {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = "希望周五前确认合同";
  value["reason"] = "需要回复";
  value["evidence"] = "请在周五前确认合同";
  value["presentation"] = presentation("Contract confirmation", "张三 <z@example.com>");
  // Overrides are applied after the defaults, so a test names just the members it changes. A null
  // removes the key instead of writing a JSON null, which means this helper can produce a missing
  // member but not an explicit null at the top level.
  for (const auto& [key, member] : members) {
    if (member.is_null()) {
      value.as_object()->erase(std::string(key));
    } else {
      value[key] = member;
    }
  }
  return json::write_compact(value);
}

// Holds one usage capture and two fake endpoints for each test. GoogleTest builds a new fixture
// object per test, so queued replies and counts do not carry over from one test to the next.
class MailClassification : public ::testing::Test {
 protected:
  // A proxy configured on the machine could otherwise catch the requests meant for the local
  // fakes.
  void SetUp() override { testing::fakes::clear_proxy_environment(); }

  // The fallback target is a null pointer unless a test asks for it, so by default a failure of
  // the primary reaches the caller directly.
  SummaryTargets targets(bool with_fallback = false) {
    return testing::fakes::chat_targets(primary_, with_fallback ? &fallback_ : nullptr, 3000);
  }
  // Runs a single classification without the repetition that review adds, so one call here
  // normally uses up one queued reply.
  MailReview classify(const MailMessage& mail, std::string language = "zh", bool header_only = false,
                      bool with_fallback = false) {
    return runtime::block_on(classify_mail(targets(with_fallback), std::move(language), mail, header_only));
  }
  // Takes the live path, which chooses between body and headers itself and may ask twice. No
  // fallback is configured, so each request it makes lands on primary_.
  MailReview review(const MailMessage& mail) { return runtime::block_on(review_live_mail(targets(), "zh", mail)); }
  std::vector<UsageReport> reports() { return usage_.reports(); }

  testing::UsageCapture usage_;
  ChatFake primary_;
  ChatFake fallback_;
};

TEST_F(MailClassification, SendsTheFixedPromptAndTheMailText) {
  // The sizes pin the rule texts: an edit that adds or removes even one byte fails here before the
  // longer comparison below.
  EXPECT_EQ(prompts::kSummaryFieldRules.size(), 506u);
  EXPECT_EQ(prompts::kCategoryPurposeVerificationRules.size(), 1779u);
  // The joins are uneven. Most parts are separated by one blank, but kContentOnlySummaryNote and
  // kPresentationNote follow the part before them directly, so the comparison covers spacing as
  // well as wording.
  const std::string expected = std::string(prompts::kMailInstruction) + " " +
                               std::string(services::prompts::kSpokenSummaryRules) + " " +
                               std::string(prompts::kSummaryFieldRules) + " " +
                               std::string(prompts::kCategoryPurposeVerificationRules) +
                               std::string(prompts::kContentOnlySummaryNote) + " " +
                               std::string(services::prompts::kEnglishOutput) + " " +
                               std::string(services::prompts::kPresentationTranslation) +
                               std::string(prompts::kPresentationNote);
  EXPECT_EQ(mail_system_prompt("en", false), expected);
  EXPECT_NE(expected.find("signature.  Translate ALL"), std::string::npos) << "two blanks before the translation";
  EXPECT_TRUE(mail_system_prompt("zh", true).starts_with("Classify an historical email using ONLY"));

  primary_.answer(ChatFake::completion(answer()));
  auto analysis = classify(kContract);
  ASSERT_TRUE(analysis.has_value()) << analysis.error().user_message;
  const auto sent = primary_.requests().at(0);
  EXPECT_EQ(sent.system_prompt, mail_system_prompt("zh", false));
  // The user message is a JSON object with one member. Subject, sender, date and body are joined
  // by line breaks, and these, like the break inside the body, appear as the two characters \n
  // because the text is JSON-encoded.
  EXPECT_EQ(sent.user_content,
            "{\"body\":\"合同确认\\n张三 <z@example.com>\\nSat, 14 Nov 2026 08:00:00 +0800\\n"
            "请在周五前确认合同。\\n金额 1,200 元。\"}");
  EXPECT_NE(sent.http.body.find("\"max_tokens\":1500"), std::string::npos);
  EXPECT_EQ(analysis->category, "important");
  EXPECT_EQ(analysis->basis, "body");
  EXPECT_EQ(analysis->output_language, "zh");
  EXPECT_EQ(analysis->presentation->title, "Contract confirmation");
  const auto usage_reports = reports();
  ASSERT_EQ(usage_reports.size(), 1u);
  EXPECT_EQ(usage_reports[0].provider, "gpt-4o") << "trimmed, as every chat request reports it";
  EXPECT_EQ(usage_reports[0].kind, "summary");
  // The count is in Unicode scalar values, not bytes: 合同确认 adds 4, although it takes 12 bytes in
  // UTF-8. It covers the system prompt and the plain mail text, without the JSON wrapping and
  // escapes seen in user_content.
  EXPECT_EQ(usage_reports[0].input_chars,
            static_cast<std::int64_t>(text::scalar_count(sent.system_prompt) +
                                      text::scalar_count(mail_user_text(kContract, false))));
  EXPECT_EQ(usage_reports[0].tokens_in, 11);
}

TEST_F(MailClassification, ChecksEachAnswerWithItsTextAndCountsItAsARequest) {
  // One scripted reply and the error it must produce. The user message, the failure kind and the
  // flag are checked separately because callers can act on each of them.
  struct Case {
    std::string body;
    std::string user_message;
    SummaryFailureKind kind;
    // Separates an answer that arrived but cannot be used from other failures. In this table,
    // empty choices and refusals give false, while cut-off, missing or uncheckable content gives
    // true.
    bool invalid;
  };
  // The rows move from the reply envelope to the content. A finish reason can spoil an otherwise
  // valid answer, a quote that is not in the mail fails although the rest is fine, and a
  // presentation with a good title still fails when its sender is blank.
  const std::vector<Case> cases = {
      {R"({"choices":[]})", "AI服务未返回结果", SummaryFailureKind::configuration, false},  // kind from the text
      {ChatFake::completion_body(answer(), "content_filter"), "内容服务拒绝分类，原文已保留",
       SummaryFailureKind::rejected, false},
      {ChatFake::completion_body(answer(), "stop", "no"), "内容服务拒绝分类，原文已保留", SummaryFailureKind::rejected,
       false},
      {ChatFake::completion_body(answer(), "length"), "AI响应内容未完整结束", SummaryFailureKind::invalid_response,
       true},
      {ChatFake::completion_body(answer(), "tool_calls"), "AI未返回所需的分析内容",
       SummaryFailureKind::invalid_response, true},
      {R"({"choices":[{"finish_reason":"stop","message":{"content":null}}]})", "AI结果没有文本",
       SummaryFailureKind::invalid_response, true},
      {ChatFake::completion_body(answer({{"evidence", "不存在的话"}})), "AI结果缺少可核验的原文依据，可重试",
       SummaryFailureKind::invalid_response, true},
      {ChatFake::completion_body(answer({{"presentation", nullptr}})), "AI未返回标题与发件人译文",
       SummaryFailureKind::invalid_response, true},
      {ChatFake::completion_body(answer({{"presentation", presentation("合同", " ")}})),
       "邮件译文缺少标题、发件人或正文", SummaryFailureKind::invalid_response, true},
  };
  // All rows share one fixture, so usage adds up: after row i there must be i + 1 reports. Row 0
  // leaves 1 and row 8 leaves 9, even though each of these answers is refused.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    primary_.answer(Reply::json(c.body));
    auto analysis = classify(kContract);
    ASSERT_FALSE(analysis.has_value()) << c.body;
    EXPECT_EQ(analysis.error().user_message, c.user_message) << c.body;
    EXPECT_EQ(analysis.error().failure.kind, c.kind) << c.body;
    EXPECT_EQ(analysis.error().invalid, c.invalid) << c.body;
    // Refused or not, the answer read counts as a request.
    const auto usage_reports = reports();
    ASSERT_EQ(usage_reports.size(), i + 1) << c.body;
    EXPECT_EQ(usage_reports.back().kind, "summary") << c.body;
    EXPECT_EQ(usage_reports.back().provider, "gpt-4o") << c.body;
  }
}

// The backup is asked after 429, 500 or a time-out. A rejected key, an unknown address or an
// unreadable body goes back to the caller instead, although a working fallback is configured.
TEST_F(MailClassification, FallsBackOnlyAfterTransientProviderFailures) {
  struct Case {
    Reply primary;
    bool falls_back;
    const char* user_message;  // of the failure when there is no fallback
  };
  // This reply never completes, so the request can end only through the client's own time limit.
  Reply stall;
  stall.stall = true;
  const std::vector<Case> cases = {
      {Reply::json("{}", 429), true, ""},
      {Reply::json("{}", 500), true, ""},
      {stall, true, ""},
      {Reply::json("{}", 401), false, "AI服务认证失败，请检查密钥或权限"},
      {Reply::json("{}", 404), false, "Provider returned HTTP 404"},
      {Reply::json("not json"), false, "Provider returned invalid JSON"},
  };
  using namespace std::chrono_literals;
  // A private client with a 300 ms total limit makes the stalled row end quickly. The shared
  // client would wait up to 60 seconds.
  ChatServices services{http::build_client({.timing = {.total = 300ms}, .ca_pem = {}}).value(), nullptr};
  // Repeating lets one queued answer serve the three rows that fall back.
  fallback_.answer_when("", "", ChatFake::completion(answer()), /*repeat=*/true);
  for (const auto& c : cases) {
    primary_.answer(c.primary);
    // The fallback keeps its requests across rows, so its use in this row shows only as growth
    // from the count taken before the call.
    const auto before = fallback_.requests().size();
    auto analysis = runtime::block_on(classify_mail(targets(true), "zh", kContract, false, {}, services));
    const bool used = fallback_.requests().size() > before;
    EXPECT_EQ(used, c.falls_back) << c.primary.status;
    if (used) {
      ASSERT_TRUE(analysis.has_value());
      // A fallback answer is reported under its own kind and model, which keeps it apart from
      // ordinary summaries in the usage figures.
      EXPECT_EQ(reports().back().kind, "summary_fallback");
      EXPECT_EQ(reports().back().provider, "backup-model");
      // The backup gets its own key, not the one that belongs to the primary.
      EXPECT_EQ(fallback_.requests().back().http.header("authorization"), "Bearer fallback-key");
    } else {
      ASSERT_FALSE(analysis.has_value());
      EXPECT_EQ(analysis.error().user_message, c.user_message);
      // This holds for the "not json" row too: a reply body that cannot be parsed is a provider
      // failure, unlike a parsed answer with unusable content.
      EXPECT_FALSE(analysis.error().invalid);
    }
  }
}

// For a mail whose purpose is a verification code, the prose of the model is replaced by fixed
// texts in the output language, and the headers come from the mail itself.
TEST_F(MailClassification, AVerificationMailKeepsItsOwnHeadersAndEnglishTexts) {
  const json::Value purpose(json::Object{{"kind", "verification_code"}, {"evidence", "验证码"},
                                         {"substantive_notice", false}});
  const json::Value code(json::Object{{"code", "482913"}, {"evidence", "您的验证码是482913"}});
  // The presentation is removed on purpose. An ordinary mail is refused without one, but here the
  // result must still succeed.
  const std::string body = answer({{"evidence", "您的验证码是"},
                                   {"purpose", purpose},
                                   {"verification", code},
                                   {"presentation", nullptr}});
  // The same answer is queued twice because the English and the Chinese call each use one.
  primary_.answer(ChatFake::completion(body));
  primary_.answer(ChatFake::completion(body));
  auto english = classify(kCode, "en");
  ASSERT_TRUE(english.has_value()) << english.error().user_message;
  EXPECT_EQ(english->summary, "A verification code notification; not a regular action item.");
  EXPECT_EQ(english->reason,
            "One-time authentication information. Only a fresh, valid code can trigger a separate notification.");
  // Subject and sender are copied from the mail untranslated, even with English as the output
  // language.
  EXPECT_EQ(english->presentation, (domain::model::jobs::MailPresentation{"", kCode.subject, kCode.from, ""}));
  auto chinese = classify(kCode, "zh");
  ASSERT_TRUE(chinese.has_value());
  EXPECT_EQ(chinese->summary, "验证码通知，不作为普通待办事项。");
}

// A code the summary names in its own words is masked in the prose and
// kept among the named codes.
TEST_F(MailClassification, ACodeTheProseNamesIsMaskedInIt) {
  const MailMessage kod{5, "Kod: 551219", "Example Login <no-reply@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                        "Kod: 551219"};
  // The purpose is ordinary business and the answer has no verification member, so the masking
  // below cannot depend on the model having declared a code.
  const json::Value purpose(json::Object{{"kind", "business"}, {"evidence", "Kod: 551219"},
                                         {"substantive_notice", false}});
  const std::string body = answer({{"summary", "Your sign-in code is 551219."},
                                   {"reason", "Use 551219 to sign in."},
                                   {"evidence", "Kod: 551219"},
                                   {"purpose", purpose},
                                   {"presentation", presentation("Kod: 551219", "Example Login <no-reply@example.com>")}});
  primary_.answer(ChatFake::completion(body));
  auto english = classify(kod, "en");
  ASSERT_TRUE(english.has_value()) << english.error().user_message;
  // Each of the six digits becomes one bullet, and the words around them stay as the model wrote
  // them.
  EXPECT_EQ(english->summary, "Your sign-in code is ••••••.");
  EXPECT_EQ(english->reason, "Use •••••• to sign in.");
  // The code occurs in both the summary and the reason but is listed once.
  EXPECT_EQ(english->named_codes, std::vector<std::string>{"551219"});
}

// The first answer quotes the subject correctly but is refused for its deadline. The second quotes
// the date, which is not sent in this mode. The third quotes the sender and passes.
TEST_F(MailClassification, HeaderOnlyAnswersMayQuoteOnlySubjectOrSender) {
  primary_.answer(ChatFake::completion(answer({{"evidence", "合同确认"}, {"deadline", "周五前"}})));
  primary_.answer(ChatFake::completion(answer({{"evidence", "14 Nov 2026"}})));
  primary_.answer(ChatFake::completion(answer({{"evidence", "张三"}})));
  for (int i = 0; i < 2; ++i) {
    auto refused = classify(kContract, "zh", true);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().user_message, "仅标题分析不能包含正文证据或截止时间");
    EXPECT_TRUE(refused.error().invalid);
  }
  EXPECT_EQ(reports().size(), 2u) << "usage is reported before the header checks";
  EXPECT_TRUE(classify(kContract, "zh", true).has_value());
  // With headers only, the text is labelled and holds neither date nor body, so there is nothing
  // else a valid quote could come from.
  EXPECT_EQ(primary_.requests().at(0).user_content, "{\"body\":\"Subject: 合同确认\\nSender: 张三 <z@example.com>\"}");
}

TEST_F(MailClassification, LiveReviewFallsBackToHeadersAndRetriesUnusableAnswersOnce) {
  MailMessage unreadable = kContract;
  unreadable.subject = "";
  // This placeholder does not count as a readable body, so the review moves to the headers and
  // records the reason in fallback_reason.
  unreadable.body = "[No readable text body. Attachments were not fetched.]";
  const json::Value promotion(json::Object{{"kind", "promotion"}, {"evidence", "张三"}, {"substantive_notice", false}});
  primary_.answer(ChatFake::completion(
      answer({{"evidence", "张三"}, {"purpose", promotion}, {"presentation", presentation("", "张三 <z@example.com>")}})));
  auto headers = review(unreadable);
  ASSERT_TRUE(headers.has_value()) << headers.error().user_message;
  EXPECT_EQ(headers->basis, "headers");
  EXPECT_EQ(headers->fallback_reason, "正文不可用");
  EXPECT_FALSE(headers->deadline.has_value());
  EXPECT_FALSE(headers->verification.has_value());
  // The model answered "promotion", but a judgement made from headers alone is weakened to
  // "uncertain" and marked as a substantive notice, so the mail is not played down on the strength
  // of its sender.
  EXPECT_EQ(headers->purpose->kind, "uncertain");
  EXPECT_TRUE(headers->purpose->substantive_notice);

  // With the sender blank as well, nothing is left to analyse. The review fails before any
  // traffic, which is why the request count stays at 1.
  unreadable.from = " ";
  auto nothing = review(unreadable);
  ASSERT_FALSE(nothing.has_value());
  EXPECT_EQ(nothing.error().user_message, "正文不可用，且没有可分析的标题或发件人");
  EXPECT_EQ(primary_.requests().size(), 1u);

  // Both replies are used: the first cut-off answer triggers the repetition and the second one
  // ends it, raising the total from 1 to 3.
  primary_.answer(ChatFake::completion(answer(), "length"));
  primary_.answer(ChatFake::completion(answer(), "length"));
  auto cut = review(kContract);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().user_message, "AI响应内容未完整结束");
  EXPECT_EQ(primary_.requests().size(), 3u) << "one repetition";
  // An unusable answer followed by a good one succeeds, which brings the total to 5. The 503 after
  // it adds a single request, making 6.
  primary_.answer(ChatFake::completion(answer(), "tool_calls"));
  primary_.answer(ChatFake::completion(answer()));
  EXPECT_TRUE(review(kContract).has_value());
  primary_.answer(Reply::json("{}", 503));
  EXPECT_FALSE(review(kContract).has_value());
  EXPECT_EQ(primary_.requests().size(), 6u) << "a provider failure is not repeated";
}

TEST_F(MailClassification, BypassesTheContentAdmissionSlots) {
  // The named locals hold two content slots while the mail is classified. Temporaries would be
  // gone before the call and the test would prove nothing.
  auto first = shared_admission().content.try_acquire();
  auto second = shared_admission().content.try_acquire();
  ASSERT_TRUE(first && second);
  primary_.answer(ChatFake::completion(answer()));
  EXPECT_TRUE(classify(kContract).has_value());
}

// The flag passed beside the settings says whether a key is present. The list keeps a fixed order,
// so it can be compared as a whole.
TEST(ReviewMissing, NamesServiceModelAndKeyInOrder) {
  SummarySettings settings;
  // A scheme other than HTTP or HTTPS counts as a missing service, and a model name of blanks
  // counts as a missing model.
  settings.base_url = "ftp://api.example.com";
  settings.model = " ";
  EXPECT_EQ(review_missing(settings, false), (std::vector<std::string>{"service", "model", "key"}));
  settings.base_url = "https://api.example.com/v1";
  settings.model = "gpt-4o";
  EXPECT_TRUE(review_missing(settings, true).empty());
  // A scheme without a host is no usable address, so the service is named again although model and
  // key are present.
  settings.base_url = "http://";
  EXPECT_EQ(review_missing(settings, true), (std::vector<std::string>{"service"}));
}

}  // namespace
}  // namespace tovu::integrations::services::classification
