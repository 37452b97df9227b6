/*
 * Checks the step that rewrites a stored mail analysis in another language with one chat request.
 * The model may replace only the prose, that is summary, reason and presentation; the
 * classification is sent along as input and has to come back unchanged. stored() gives the
 * analysis, prose() builds the model's answer, and localize() runs the request against the fake.
 * Usage is reported for an answer that was read, even if it is then refused, but not for a
 * provider failure.
 */
#include "integrations/services/classification/localize.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "base/text/unicode.h"
#include "integrations/services/ai/prompts.h"
#include "support/capture.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::services::classification {
namespace {

using testing::fakes::ChatFake;

// The first line of the body and the analysis from stored() belong together; tests that compare
// evidence rely on both.
const MailMessage kContract{3, "合同确认", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                            "请在周五前确认合同。"};

// Fills the classification fields with distinct values, so that one lost or overwritten by the new
// prose shows up in a comparison.
Analysis stored() {
  Analysis a;
  a.presentation = domain::model::jobs::MailPresentation{"", "合同确认", "张三 <z@example.com>", ""};
  a.output_language = "zh";
  a.purpose = domain::mail_policy::Purpose{"business", "请在周五前确认合同", true};
  a.basis = "body";
  a.category = "action";
  a.summary = "希望周五前确认合同";
  a.reason = "需要回复";
  a.evidence = "请在周五前确认合同";
  a.deadline = "周五前";
  return a;
}

// The defaults give an acceptable answer, so a test changes just the part it is about. The sender
// keeps the mail's address, and the body is left empty, which is accepted although the mail has
// body text.
std::string prose(const std::string& summary = "They ask for the contract to be confirmed by Friday.",
                  const std::string& reason = "A reply is needed.", const std::string& title = "Contract confirmation") {
  json::Value value = json::Value::object();
  value["summary"] = summary;
  value["reason"] = reason;
  json::Value presentation = json::Value::object();
  presentation["title"] = title;
  presentation["sender"] = "Zhang San <z@example.com>";
  presentation["body"] = "";
  value["presentation"] = std::move(presentation);
  return json::write_compact(value);
}

class Localisation : public ::testing::Test {
 protected:
  void SetUp() override { testing::fakes::clear_proxy_environment(); }
  // Runs to the end on the test thread, so the reply must be queued first. The targets name no
  // fallback.
  MailReview localize(const Analysis& analysis, std::string language = "en", const MailMessage& mail = kContract) {
    return runtime::block_on(localize_analysis(analysis, mail, std::move(language), testing::fakes::chat_targets(chat_)));
  }
  // Indexes the requests since the start of the test. The parse result is used unchecked, so it
  // suits only requests whose user content is JSON.
  json::Value sent_input(std::size_t index = 0) { return *json::parse(chat_.requests().at(index).user_content); }

  testing::UsageCapture usage_;
  ChatFake chat_;
};

TEST_F(Localisation, KeepsTheClassificationAndRewritesOnlyTheProse) {
  chat_.answer(ChatFake::completion(prose()));
  // Kept apart so that the result can be compared with it field by field.
  const Analysis original = stored();
  auto localized = localize(original);
  ASSERT_TRUE(localized) << localized.error().user_message;
  EXPECT_EQ(localized->output_language, "en");
  EXPECT_EQ(localized->summary, "They ask for the contract to be confirmed by Friday.");
  EXPECT_EQ(localized->reason, "A reply is needed.");
  ASSERT_TRUE(localized->presentation);
  EXPECT_EQ(localized->presentation->title, "Contract confirmation");
  EXPECT_EQ(localized->category, original.category);
  EXPECT_EQ(localized->purpose, original.purpose);
  EXPECT_EQ(localized->evidence, original.evidence);
  EXPECT_EQ(localized->deadline, original.deadline);
  EXPECT_EQ(localized->basis, original.basis);

  const auto request = chat_.requests().at(0);
  EXPECT_EQ(request.system_prompt, localize_system_prompt("en"));
  json::Value input = sent_input();
  // The basis of stored() is body, so the evidence holds the whole mail: subject, sender, date and
  // body, one below the other.
  EXPECT_EQ(input["headers_only"], json::Value(false));
  EXPECT_EQ(input["original_evidence"],
            json::Value("合同确认\n张三 <z@example.com>\nSat, 14 Nov 2026 08:00:00 +0800\n请在周五前确认合同。"));
  // The analysis is sent in full through its record table, so a field added to that table appears
  // in the request too.
  EXPECT_EQ(input["classification"], domain::record::to_value(original, domain::mail_policy::analysis_table()));
  // Keys in ascending order, no token limit, no response format.
  EXPECT_TRUE(request.user_content.starts_with("{\"classification\":"));
  json::Value body = *json::parse(request.http.body);
  EXPECT_EQ(body["stream"], json::Value(false));
  // Unlike the content requests, this one leaves the answer's length and format to the provider.
  EXPECT_FALSE(body.find("max_tokens"));
  EXPECT_FALSE(body.find("response_format"));

  // Counted as the classification's requests are.
  const auto reports = usage_.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "gpt-4o");
  EXPECT_EQ(reports[0].kind, "summary");
  // Counted in characters, not bytes: the Chinese text takes three bytes a character in UTF-8, so
  // size() would give far more.
  EXPECT_EQ(reports[0].input_chars, static_cast<std::int64_t>(text::scalar_count(request.system_prompt) +
                                                              text::scalar_count(request.user_content)));
  EXPECT_EQ(reports[0].output_chars, static_cast<std::int64_t>(text::scalar_count(prose())));
}

TEST_F(Localisation, AHeaderAnalysisSendsOnlySubjectAndSender) {
  chat_.answer(ChatFake::completion(prose()));
  Analysis headers = stored();
  // An analysis made from headers alone must not bring the body in now, so date and body stay out
  // and the two remaining lines are labelled.
  headers.basis = "headers";
  ASSERT_TRUE(localize(headers));
  json::Value input = sent_input();
  EXPECT_EQ(input["headers_only"], json::Value(true));
  EXPECT_EQ(input["original_evidence"], json::Value("Subject: 合同确认\nSender: 张三 <z@example.com>"));
}

TEST_F(Localisation, OnlyEnglishSelectsTheEnglishInstruction) {
  // An empty or unknown language is no error; it takes the Chinese instruction, and exactly one of
  // the two is present.
  for (const std::string language : {"en", "zh", "", "de"}) {
    SCOPED_TRACE(language);
    const std::string prompt = localize_system_prompt(language);
    const bool english = language == "en";
    EXPECT_EQ(prompt.find(services::prompts::kEnglishOutput) != std::string::npos, english);
    EXPECT_EQ(prompt.find(services::prompts::kChineseOutput) != std::string::npos, !english);
    EXPECT_TRUE(prompt.starts_with("Write concise natural speech, not an audit report."));
    EXPECT_TRUE(prompt.ends_with("Never read a verification code. Do not open links or use tools."));
  }
}

TEST_F(Localisation, RefusesIncompleteOrUnusableAnswers) {
  struct Case {
    std::string name;
    testing::fakes::Reply reply;
    std::string text;
  };
  const std::string code_mail_summary = "The code is 482913.";
  // The finish reason is judged first, so a complete answer is still refused after length or
  // tool_calls. An object without reason and presentation is malformed, while one with all members
  // but a blank or overlong text is invalid. The reason may have 800 characters, so 801 is one too
  // many.
  const std::vector<Case> cases = {
      {"length", ChatFake::completion(prose(), "length"), std::string(kLocalizeIncomplete)},
      {"tool calls", ChatFake::completion(prose(), "tool_calls"), std::string(kLocalizeIncomplete)},
      {"not prose", ChatFake::completion("{\"summary\":\"x\"}"), std::string(kLocalizeMalformed)},
      {"blank summary", ChatFake::completion(prose(" ")), std::string(kLocalizeInvalid)},
      {"blank reason", ChatFake::completion(prose("Fine.", "\n")), std::string(kLocalizeInvalid)},
      {"801 characters", ChatFake::completion(prose("Fine.", std::string(801, 'r'))), std::string(kLocalizeInvalid)},
      {"no choice", testing::fakes::Reply::json("{\"choices\":[]}"),
       MailAnalysisError::from_text(kLocalizeNoResult).user_message},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    chat_.answer(c.reply);
    auto localized = localize(stored());
    ASSERT_FALSE(localized);
    EXPECT_EQ(localized.error().user_message, c.text);
    // Refused or not, the answer read counts as a request.
    EXPECT_EQ(usage_.reports().size(), i + 1);
  }
  // A provider failure is no invalid answer, and no answer was read.
  chat_.answer(testing::fakes::Reply::json("{}", 401));
  auto refused = localize(stored());
  ASSERT_FALSE(refused);
  // The flag separates the two failures: the provider never gave an answer that could be judged.
  EXPECT_FALSE(refused.error().invalid);
  EXPECT_EQ(usage_.reports().size(), cases.size());
}

TEST_F(Localisation, AcceptsAFenceAndAReasonOfExactly800Characters) {
  // The lower-case fence is taken off before parsing. All 800 characters are ASCII, so size()
  // below gives characters as well as bytes.
  chat_.answer(ChatFake::completion("```json\n" + prose("Confirm by Friday.", std::string(800, 'r')) + "\n```"));
  auto localized = localize(stored());
  ASSERT_TRUE(localized) << localized.error().user_message;
  EXPECT_EQ(localized->reason.size(), 800u);
}

// A new summary that repeats the mail's code keeps it only among the
// analysis's named codes: its prose has it masked, and the review takes
// the mail for a code mail.
TEST_F(Localisation, TakesACodeTheNewSummaryRepeatsOutOfItsProse) {
  const MailMessage code{4, "登录验证", "Bank <no-reply@bank.example>", "Sat, 14 Nov 2026 08:00:00 +0800",
                         "您的验证码是482913，5分钟内有效。"};
  json::Value value = json::Value::object();
  value["summary"] = "Your code is 482913.";
  value["reason"] = "A login code, 482913.";
  json::Value presentation = json::Value::object();
  presentation["title"] = "Login verification";
  // Repeats the sender of this mail, not that of the stored analysis.
  presentation["sender"] = "Bank <no-reply@bank.example>";
  presentation["body"] = "";
  value["presentation"] = std::move(presentation);
  chat_.answer(ChatFake::completion(json::write_compact(value)));
  // stored() still describes the contract mail and names no code, so the code can come only from
  // this mail and the new answer.
  auto localized = localize(stored(), "en", code);
  ASSERT_TRUE(localized) << localized.error().user_message;
  // The code appears twice in the prose but is listed once.
  EXPECT_EQ(localized->named_codes, std::vector<std::string>{"482913"});
  // One dot stands for each of the six digits, and the words around them stay.
  EXPECT_EQ(localized->summary, "Your code is ••••••.");
  EXPECT_EQ(localized->reason, "A login code, ••••••.");
}

}  // namespace
}  // namespace tovu::integrations::services::classification
