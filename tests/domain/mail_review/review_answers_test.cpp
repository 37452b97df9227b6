// The records written for the mail review's control answers: the plan, with
// its run flattened into it, and the items of a run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_plan.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

// Leaves output_language, attempt, retry, model, completed, failed and error at their defaults.
// The expected JSON below spells those defaults out ("zh", empty strings, false, 0, null), so
// changing a default in ReviewRun breaks the tests that use this run.
ReviewRun planned_run() {
  ReviewRun run;
  run.id = "3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090";
  run.source_id = "mail-1";
  run.source_name = "工作邮箱";
  run.account_label = "me@example.com · imap.example.com:993";
  run.from = "2026-11-01";
  run.through = "2026-11-14";
  run.account = "acc";
  run.mailbox = "INBOX";
  run.uid_validity = 7;
  run.state = std::string(run_state::ready);
  run.total = 12;
  run.created_at = 1794000000000;
  run.updated_at = 1794000000000;
  return run;
}

// Gives the plan's own fields values that differ from the run's, so a key written from the wrong
// level would show. The empty summary_job has to come out as null, not be left out.
ReviewPlan sample_plan() {
  ReviewPlan plan;
  plan.analysis_started = true;
  plan.scope_id = "scope-9";
  plan.run = planned_run();
  plan.reused = true;
  plan.summary_job = std::nullopt;
  plan.can_summarize = true;
  plan.summary_status = "cleared";
  return plan;
}

// Folds success and failure into one string, so a table of cases can compare a single column;
// "(read)" stands for a text that was accepted.
std::string plan_failure(std::string_view text) {
  auto read = record::from_text(text, review_plan_record());
  return read ? std::string("(read)") : read.error().message;
}

TEST(ReviewPlanRecord, WritesTheRunsKeysAtTheTopLevel) {
  const ReviewPlan plan = sample_plan();
  const json::Value value = record::to_value(plan, review_plan_record());
  ASSERT_TRUE(value.as_object());
  // Six keys of the plan plus twenty of the run. A clash of names between the two would make the
  // object smaller, and a nested run would leave only seven keys.
  EXPECT_EQ(value.as_object()->size(), 26u);
  // As a value the keys come out sorted by name, which mixes the plan's keys with the run's.
  // Written straight to text they keep the order of the record instead: the run's keys stand
  // between scope_id and reused.
  EXPECT_EQ(json::write_compact(value),
            R"({"account":"acc","account_label":"me@example.com · imap.example.com:993","analysis_started":true,)"
            R"("attempt":"","can_summarize":true,"completed":0,"created_at":1794000000000,"error":null,"failed":0,)"
            R"("from":"2026-11-01","id":"3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090","mailbox":"INBOX","model":"",)"
            R"("output_language":"zh","retry":false,"reused":true,"scope_id":"scope-9","source_id":"mail-1",)"
            R"("source_name":"工作邮箱",)"
            R"("state":"ready","summary_job":null,"summary_status":"cleared","through":"2026-11-14","total":12,)"
            R"("uid_validity":7,"updated_at":1794000000000})");
  EXPECT_EQ(record::to_text(plan, review_plan_record()),
            R"({"analysis_started":true,"scope_id":"scope-9","output_language":"zh","attempt":"","retry":false,)"
            R"("model":"",)"
            R"("id":"3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090","source_id":"mail-1","source_name":"工作邮箱",)"
            R"("account_label":"me@example.com · imap.example.com:993","from":"2026-11-01","through":"2026-11-14",)"
            R"("account":"acc","mailbox":"INBOX","uid_validity":7,"state":"ready","total":12,"completed":0,)"
            R"("failed":0,"error":null,"created_at":1794000000000,"updated_at":1794000000000,"reused":true,)"
            R"("summary_job":null,"can_summarize":true,"summary_status":"cleared"})");

  // Both forms read back into the same plan.
  auto from_value = record::from_value(value, review_plan_record());
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_EQ(*from_value, plan);
  auto from_text = record::from_text(record::to_text(plan, review_plan_record()), review_plan_record());
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_EQ(*from_text, plan);
}

TEST(ReviewPlanRecord, ReadsItsOwnKeysFirstThenTheRun) {
  const std::string run = record::to_text(planned_run(), review_run_table());
  // Dropping the first and last character leaves a bare member list that can be spliced into
  // another object.
  const std::string run_keys = run.substr(1, run.size() - 2);  // without the braces
  // Holds just the plan keys that must be present. summary_job and summary_status are left out on
  // purpose, and the text still has to read.
  const std::string own = R"("analysis_started":false,"scope_id":"s","reused":false,"can_summarize":false)";
  const std::string plan = "{" + own + "," + run_keys + "}";
  // Each broken text below, apart from the two short literal ones, is an edit of this plan. It
  // must read first, or their failures would prove nothing about the edit.
  ASSERT_EQ(plan_failure(plan), "(read)");

  // The plan's keys may stand among the run's, and other keys are dropped.
  const std::string mixed = R"({"model":"m","reused":false,"summary_job":null,"header_only":3,)" +
                            run_keys.substr(run_keys.find("\"id\"")) +
                            R"(,"can_summarize":true,"scope_id":"s","analysis_started":true})";
  // The run's part was cut to start at "id", so output_language, attempt and retry are absent
  // here. The "zh" expected below is therefore the default and not a value from the text.
  auto read = record::from_text(mixed, review_plan_record());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->run.model, "m");
  EXPECT_EQ(read->run.state, "ready");
  EXPECT_EQ(read->run.output_language, "zh");
  EXPECT_TRUE(read->can_summarize);
  EXPECT_FALSE(read->summary_job);

  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  // Callers pass size() as the column, which is a count of bytes. The texts hold characters of
  // several bytes, such as the four of 工作邮箱 that take twelve in UTF-8, so a reader counting
  // characters would report a smaller column.
  const auto at_column = [](std::string_view message, std::size_t column) {
    return std::string(message) + " at line 1 column " + std::to_string(column);
  };
  std::string no_scope_no_id = plan;
  no_scope_no_id.erase(no_scope_no_id.find(R"(,"scope_id":"s")"), std::string_view(R"(,"scope_id":"s")").size());
  // The length to cut is measured in the run's text, from "id" up to "source_id", and so includes
  // the comma after the id. The search cannot hit "source_id", because the pattern starts with a
  // quote right before id.
  no_scope_no_id.erase(no_scope_no_id.find(R"("id":)"), run.find(R"("source_id")") - run.find(R"("id":)"));
  std::string no_source_name = plan;
  no_source_name.erase(no_source_name.find(R"("source_name")"), std::string_view(R"("source_name":"工作邮箱",)").size());
  std::string bad_uid = plan;
  bad_uid.replace(bad_uid.find(R"("uid_validity":7)"), std::string_view(R"("uid_validity":7)").size(),
                  R"("uid_validity":-1)");
  std::string repeated_run_key = plan;
  // Inserting at size() - 1 puts the new member just before the closing brace, so it is the last
  // one read.
  repeated_run_key.insert(repeated_run_key.size() - 1, R"(,"mailbox":"INBOX")");
  std::string repeated_own_key = plan;
  repeated_own_key.insert(repeated_own_key.size() - 1, R"(,"reused":false)");
  std::string null_status = plan;
  null_status.insert(null_status.size() - 1, R"(,"summary_status":null)");
  // The plan's own keys are checked as they are met, but the run is read only after the object has
  // ended. Hence a wrong or repeated run key is reported at the last column, while a repeated plan
  // key is reported at its own closing quote: the seven characters after it are :false} in that
  // text. In {"reused":null} the wrong type stops the read at column 14, before any missing key is
  // looked for.
  const std::vector<Case> cases = {
      {"the plan's key is reported before the run's", no_scope_no_id,
       at_column("missing field `scope_id`", no_scope_no_id.size())},
      {"a missing run key is placed after the object", no_source_name,
       at_column("missing field `source_name`", no_source_name.size())},
      {"a wrong run value is placed after the object", bad_uid,
       at_column("invalid value: integer `-1`, expected u32", bad_uid.size())},
      {"a run key given twice", repeated_run_key, at_column("duplicate field `mailbox`", repeated_run_key.size())},
      {"a plan key given twice (placed after its key)", repeated_own_key,
       at_column("duplicate field `reused`", repeated_own_key.size() - 7)},
      {"null for an optional plan key", null_status, "(read)"},
      {"null for a plan boolean", R"({"reused":null})", "invalid type: null, expected a boolean at line 1 column 14"},
      {"no positional form", "[true]", "invalid type: sequence, expected struct ReviewPlan at line 1 column 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plan_failure(c.text), c.message) << c.name;
  }

  // From a value the same failures carry no position.
  auto value = json::parse(no_source_name);
  ASSERT_TRUE(value);
  auto from_value = record::from_value(*value, review_plan_record());
  ASSERT_FALSE(from_value);
  EXPECT_EQ(from_value.error().message, "missing field `source_name`");
}

mail_policy::MailMessage sample_mail() {
  // The line break in the body must survive as \n in the written JSON.
  return {42, "季度报告", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800", "请在周五前查收\n附件两份"};
}

TEST(ReviewItemRecord, WritesNullForWhatIsNotStored) {
  ReviewItem item;
  item.key = "k1";
  item.uid = 42;
  item.state = std::string(item_state::pending);
  item.body_state = std::string(body_state::not_loaded);
  const json::Value value = record::to_value(item, review_item_table());
  EXPECT_EQ(json::write_compact(value),
            R"({"analysis":null,"body_error":null,"body_state":"not_loaded","error":null,"header":null,"key":"k1",)"
            R"("message":null,"notification_job":null,"reminded_at":null,"state":"pending","summary_owner":null,)"
            R"("uid":42})");
  std::vector<std::string> keys;
  // Walks the object itself, so the order is shown to belong to the value and not just to the
  // compact writer.
  for (const auto& [key, unused] : *value.as_object()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"analysis", "body_error", "body_state", "error", "header", "key", "message",
                                            "notification_job", "reminded_at", "state", "summary_owner", "uid"}));
}

TEST(ReviewItemRecord, NestsTheMailAndTheAnalysisWithoutItsCode) {
  mail_policy::Analysis analysis;
  analysis.output_language = "zh";
  analysis.purpose = mail_policy::Purpose{"business", "季度报告", false};
  // The code is set here so that its absence from the output means something. The table leaves out
  // the whole verification member, unlike fallback_reason, which is written as null when empty.
  analysis.verification = mail_policy::CodeCandidate{"482913", "验证码 482913", std::nullopt, 300, "5 分钟", false};
  analysis.basis = "body";
  analysis.category = "action";
  analysis.summary = "周五前查收季度报告";
  analysis.reason = "有截止时间";
  analysis.evidence = "请在周五前查收";
  analysis.deadline = "周五前";

  ReviewItem item;
  item.key = "k1";
  item.uid = 42;
  item.state = std::string(item_state::done);
  item.message = sample_mail();
  item.header = header_copy(sample_mail());
  item.body_state = std::string(body_state::loaded);
  item.analysis = analysis;
  item.summary_owner = "live";
  item.notification_job = "job-7";
  // A negative time shows that the field is signed and is written as it stands.
  item.reminded_at = -5;
  const json::Value value = record::to_value(item, review_item_table());
  EXPECT_EQ(json::write_compact(value),
            R"({"analysis":{"basis":"body","category":"action","deadline":"周五前","evidence":"请在周五前查收",)"
            R"("fallback_reason":null,"output_language":"zh","purpose":{"evidence":"季度报告","kind":"business",)"
            R"("substantive_notice":false},"reason":"有截止时间","summary":"周五前查收季度报告"},)"
            R"("body_error":null,"body_state":"loaded","error":null,)"
            R"("header":{"body":"","date":"Sat, 14 Nov 2026 08:00:00 +0800","from":"张三 <z@example.com>",)"
            R"("subject":"季度报告","uid":42},"key":"k1",)"
            R"("message":{"body":"请在周五前查收\n附件两份","date":"Sat, 14 Nov 2026 08:00:00 +0800",)"
            R"("from":"张三 <z@example.com>","subject":"季度报告","uid":42},)"
            R"("notification_job":"job-7","reminded_at":-5,"state":"done","summary_owner":"live","uid":42})");
  // Searches the whole text, so the code may not turn up under another key either.
  EXPECT_EQ(json::write_compact(value).find("482913"), std::string::npos);

  // A page of items keeps the list's order.
  ReviewItem older = item;
  // Both the key and the uid of the second item sort before those of the first. If the list were
  // sorted by either, "k0" would come first and the check on index 1 would fail.
  older.key = "k0";
  older.uid = 41;
  const std::vector<ReviewItem> page = {item, older};
  const json::Value list = record::to_value(page, record::list_of(review_item_table()));
  ASSERT_TRUE(list.as_array());
  ASSERT_EQ(list.as_array()->size(), 2u);
  EXPECT_EQ(json::write_compact((*list.as_array())[1].as_object()->find("key")->second), R"("k0")");

  // Read back, the item has lost only the code.
  auto read = record::from_value(value, review_item_table());
  ASSERT_TRUE(read) << read.error().message;
  ReviewItem expected = item;
  // Clearing this one field must be enough to make the two items equal; any other field lost on
  // the way through the value would fail the comparison.
  expected.analysis->verification.reset();
  EXPECT_EQ(*read, expected);
}

TEST(HeaderCopy, KeepsEverythingButTheBody) {
  const mail_policy::MailMessage header = header_copy(sample_mail());
  // The body becomes an empty string and not a missing field, which is why an item's header is
  // written with "body":"".
  EXPECT_EQ(header, (mail_policy::MailMessage{42, "季度报告", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800", ""}));
}

}  // namespace
}  // namespace tovu::domain::mail_review
