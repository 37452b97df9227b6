// The summary pipeline against a scripted request step and a real store:
// the order of its stages, reuse of stored steps, corrections, budgets and
// the result.
#include "integrations/content/summarize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/runtime/timer.h"
#include "domain/content/chunks.h"
#include "domain/content/constraints.h"
#include "domain/mail_policy/codes.h"
#include "domain/spoken/notices.h"
#include "integrations/content/content_step.h"
#include "integrations/content/extraction.h"
#include "integrations/content/merging.h"
#include "integrations/content/prompts.h"
#include "integrations/content/validators.h"
#include "integrations/content/summary_fixture.h"
#include "integrations/services/ai/chat.h"
#include "storage/db/content.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::content {
namespace {

using testing::event;
using testing::extraction_reply;
using testing::parse_json;
using testing::ScriptedSteps;
using testing::StepCall;
using testing::SummaryTest;

// The count is of pieces, not bytes: "好" repeated 1,000 times is 3,000 bytes, since each Chinese
// character here takes three bytes in UTF-8.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A correction prompt keeps the first prompt at its front, so a corrected call still matches the
// prefix of its stage. Scripts that must tell the two apart look for "failed validation" or at the
// call index.
bool starts(const StepCall& call, std::string_view prefix) { return call.system.starts_with(prefix); }

// The input is taken by value, so a test can pass the same named input twice to try a rerun.
std::expected<ContentSummary, SummaryFailure> run(SummaryInput input) {
  return runtime::block_on(summarize(std::move(input)));
}

TEST_F(SummaryTest, AShortMessageTakesOneExtractionAndIsReusedNextTime) {
  const std::string body = "明天下午三点开会，请准时参加。";
  ScriptedSteps steps([](const StepCall&, std::size_t) -> SummaryReply {
    // The quote has to occur in the body, because its byte offset is looked up there; this one
    // opens the body and so starts at 0.
    return extraction_reply("银行提醒明天下午开会。", {{"明天下午三点开会", "开会时间"}});
  });
  auto summary = run(input({event("e1", "sms", body)}, steps));
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->summary, "银行提醒明天下午开会。");
  EXPECT_EQ(summary->source_ids, (std::vector<std::string>{"e1"}));
  EXPECT_TRUE(summary->mail_presentations.empty());
  const auto& content = summary->content;
  EXPECT_EQ(content.stage, "ready");
  EXPECT_EQ(content.input_key, "key-1");
  EXPECT_FALSE(content.extended);
  EXPECT_EQ(content.translation_state, "not_needed");
  EXPECT_EQ(content.translation_total, 0u);
  ASSERT_EQ(content.facts.size(), 1u);
  EXPECT_EQ(content.facts[0].quote, "明天下午三点开会");
  EXPECT_EQ(content.facts[0].start, 0u);
  EXPECT_EQ(content.facts[0].kind, "fact");
  ASSERT_EQ(content.coverage.size(), 1u);
  EXPECT_TRUE(content.coverage[0].complete);
  // Ranges are byte offsets with an exclusive end. The body has 15 characters of three bytes, so
  // the one range is 0 to 45.
  EXPECT_EQ(content.coverage[0].ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, body.size()}}));

  const auto calls = steps.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].system, prompts::extraction_system("zh", "standard"));
  EXPECT_EQ(calls[0].labels.summary_attempt, "attempt-1");
  EXPECT_EQ(calls[0].labels.content_stage, "extracting");
  // The comparison is on the exact text, so key order counts too: the keys stand in alphabetical
  // order. With a single chunk, the range and its context range are the same.
  EXPECT_EQ(json::write_compact(calls[0].input),
            R"({"body":")" + body + R"(","body_available":true,"context_range":[0,)" + std::to_string(body.size()) +
                R"(],"event_id":"e1","kind":"sms","range":[0,)" + std::to_string(body.size()) +
                R"(],"sender":"银行","sent_at":null,"subject":"通知"})");
  // A step is named by stage, event id and byte range, here extracting:e1:0:45. A change to this
  // form would leave steps stored under the old names unfound.
  EXPECT_EQ(stored_steps(), (std::vector<std::string>{"extracting:e1:0:" + std::to_string(body.size())}));

  // The same job and input key again: the stored step, no call.
  auto again = run(input({event("e1", "sms", body)}, steps));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->summary, summary->summary);
  EXPECT_EQ(steps.calls().size(), 1u);
}

TEST_F(SummaryTest, AMailIsExtractedInPairsMergedAndGetsItsPresentation) {
  // Five chunks of at most 512 bytes: groups (1, 2), (3, 4) and (5).
  std::string body = "发件人：银行 <bank@example.com>\n";
  // The offset is the length of the sender line, 38 bytes. That line is cut off before chunking,
  // so positions inside the chunks are 38 lower than positions in the stored body.
  const std::size_t offset = body.size();
  for (const char* ordinal : {"一", "二", "三", "四", "五"}) {
    // Each line is 12 characters of three bytes, 11 times over, plus the line break: 397 bytes.
    // Two lines would need 794, more than the limit of 512, so each line becomes its own chunk.
    body += repeat(std::string("这是第") + ordinal + "段内容的说明文字", 11) + "\n";
  }
  auto mail = event("m1", "mail", body);
  const auto chunks = domain::content::chunks(std::string_view(body).substr(offset), 512);
  ASSERT_EQ(chunks.size(), 5u);
  ScriptedSteps steps([&](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Extract")) {
      // Putting the range into the gist makes the five extractions differ from each other.
      const std::string range = json::write_compact(*call.input.find("range"));
      return extraction_reply("银行说明" + range + "。", {{"段内容的说明", "说明"}}, "通知", "银行 <bank@example.com>");
    }
    if (starts(call, "Target language: Chinese. Merge")) return parse_json(R"({"summary":"银行发来五段说明。"})");
    // A compression call would end up here; the merged text is far below 180 characters, so none
    // is made.
    return std::unexpected(SummaryFailure::timeout());
  });
  auto summary = run(input({mail}, steps, "zh", 512));
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->summary, "银行发来五段说明。");
  ASSERT_EQ(summary->mail_presentations.size(), 1u);
  EXPECT_EQ(summary->mail_presentations[0].title, "通知");
  EXPECT_EQ(summary->mail_presentations[0].sender, "银行 <bank@example.com>");
  EXPECT_EQ(summary->mail_presentations[0].body, "");
  EXPECT_EQ(summary->content.translation_state, "pending");
  // The total counts chunks, not mails: one mail of five chunks waits for five translations, and
  // its presented body stays empty until then.
  EXPECT_EQ(summary->content.translation_total, 5u);
  const auto& coverage = summary->content.coverage.at(0);
  EXPECT_EQ(coverage.notes, (std::vector<std::string>{"附件及远程图片未读取"}));
  EXPECT_TRUE(coverage.complete);
  // The sender line counts as covered although no chunk holds it; without this first range the
  // coverage would begin at byte 38.
  EXPECT_EQ(coverage.ranges.front(), (std::pair<std::uint64_t, std::uint64_t>{0, offset}));
  EXPECT_EQ(coverage.ranges.back().second, body.size());
  // Facts carry offsets into the stored body.
  for (const auto& fact : summary->content.facts) {
    // The check fails if the 38 bytes of the sender line are not added back to a quote's position
    // in its chunk.
    EXPECT_EQ(body.substr(fact.start, fact.end - fact.start), fact.quote);
  }
  const auto calls = steps.calls();
  ASSERT_EQ(calls.size(), 6u);  // five extractions and one merge
  EXPECT_EQ(calls[5].labels.content_stage, "merging");
  EXPECT_EQ(calls[5].system, prompts::merge_system("zh", "standard"));
  // The merge input carries the gists under the name "facts", one for each chunk, and five short
  // gists fit in one batch.
  EXPECT_EQ(calls[5].input.find("facts")->as_array()->size(), 5u);
  EXPECT_EQ(stored_steps().back(), "merging:0:0");
}

TEST_F(SummaryTest, AMailWithoutSubjectIsExtractedWithItsOwnEmptySubject) {
  // The intake titled the mail with the first 44 characters of its body.
  const std::string body = "发件人：Alice Chen <alice@example.test>\nReminder: the report is due on Friday.";
  auto mail = event("m1", "mail", body);
  // This is the body's own beginning: 4 characters of label, 11 for the name with its space, 20
  // for the address, a line break and 8 for the last word make 44. Such a title must not be sent
  // as the subject.
  mail.title = "发件人：Alice Chen <alice@example.test>\nReminder";
  ScriptedSteps steps([](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: English. Extract")) {
      return extraction_reply("Alice says the report is due on Friday.", {{"the report is due on Friday", "Due Friday"}},
                              "", "Alice Chen <alice@example.test>");
    }
    return std::unexpected(SummaryFailure::timeout());
  });
  auto summary = run(input({mail}, steps, "en"));
  ASSERT_TRUE(summary) << summary.error().message;
  const auto calls = steps.calls();
  ASSERT_EQ(calls.size(), 1u) << "an empty title of an empty subject needs no correction";
  EXPECT_EQ(*calls[0].input.find("subject")->as_string(), "");
  EXPECT_EQ(*calls[0].input.find("sender")->as_string(), "Alice Chen <alice@example.test>");
  ASSERT_EQ(summary->mail_presentations.size(), 1u);
  EXPECT_EQ(summary->mail_presentations[0].title, "");

  // A mail with a subject gives it as it is.
  mail.id = "m2";
  // The new id matters as much as the title: the step name contains the event id, so under m1 the
  // stored extraction would answer and this script would see no call.
  mail.title = "Reminder";
  ScriptedSteps titled([](const StepCall&, std::size_t) -> SummaryReply {
    return extraction_reply("Alice says the report is due on Friday.", {}, "Reminder", "Alice Chen <alice@example.test>");
  });
  auto again = run(input({mail}, titled, "en"));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*titled.calls().at(0).input.find("subject")->as_string(), "Reminder");
}

TEST_F(SummaryTest, AnInvalidExtractionIsCorrectedOnceThenFails) {
  const std::string body = "请于周五前付款。";
  ScriptedSteps steps([](const StepCall&, std::size_t) -> SummaryReply {
    // The quote is sound, but the fact's text brings in a link that the body does not have. The
    // script gives the same reply to the correction, so the second try fails as well.
    return extraction_reply("请于周五前付款。", {{"周五前付款", "见 https://evil.example/pay"}});
  });
  auto summary = run(input({event("e1", "sms", body)}, steps));
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message, kFactLinkMismatch);
  const auto calls = steps.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].system, prompts::correction_system("extracting", calls[0].system, kFactLinkMismatch));
  EXPECT_TRUE(calls[1].system.starts_with(calls[0].system + "\nThe previous extraction failed validation: " +
                                          std::string(kFactLinkMismatch) + ". Re-extract"));
  // Only the system text changes in a correction; the input is sent again unaltered.
  EXPECT_EQ(calls[1].input, calls[0].input);
  // A reply that fails its check is never stored, so a later run asks again instead of reusing it.
  EXPECT_TRUE(stored_steps().empty());
}

TEST_F(SummaryTest, MergeBatchesFollowTheByteBudgetLevelByLevel) {
  // Three gists of 3,000 bytes with M = 4,000: batches (1, 2) and (3).
  std::vector<domain::model::jobs::EventRecord> events;
  // The bodies are equal but the ids differ, so each event has its own extraction step.
  for (const char* id : {"e1", "e2", "e3"}) events.push_back(event(id, "sms", "今天天气很好，我们出去走走吧"));
  ScriptedSteps steps([](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Extract")) return extraction_reply(repeat("好", 1000));
    return parse_json(R"({"summary":"合并后的摘要。"})");
  });
  auto summary = run(input(events, steps));
  ASSERT_TRUE(summary) << summary.error().message;
  const auto steps_stored = stored_steps();
  // The first three names are the extractions. A merge is named by level and batch: level 0 makes
  // two results, and level 1 joins them into the last one.
  EXPECT_EQ(std::vector<std::string>(steps_stored.begin() + 3, steps_stored.end()),
            (std::vector<std::string>{"merging:0:0", "merging:0:1", "merging:1:0"}));
  const auto calls = steps.calls();
  ASSERT_EQ(calls.size(), 6u);
  // Two gists come to 6,000 bytes and share a batch; the third would bring it to 9,000 and gets a
  // batch of its own. A batch of one is still sent as a merge call.
  EXPECT_EQ(calls[3].input.find("facts")->as_array()->size(), 2u);
  EXPECT_EQ(calls[4].input.find("facts")->as_array()->size(), 1u);
}

TEST_F(SummaryTest, AStoredMergeThatFailsItsCheckIsRedoneWithEveryMergeAfterIt) {
  std::vector<domain::model::jobs::EventRecord> events;
  for (const char* id : {"e1", "e2", "e3"}) events.push_back(event(id, "sms", "今天天气很好，我们出去走走吧"));
  ScriptedSteps steps([](const StepCall& call, std::size_t index) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Extract")) return extraction_reply(repeat("好", 1000));
    // Calls are counted from 0 over the whole script, so 3 is the first merge after the three
    // extractions. An English summary is refused because the target language is Chinese.
    if (index == 3) return parse_json(R"({"summary":"An English merge."})");  // corrected once
    return parse_json(R"({"summary":"合并后的摘要。"})");
  });
  ASSERT_TRUE(run(input(events, steps)));
  auto calls = steps.calls();
  // Three extractions, the first merge with its correction, the second merge and the final one
  // make seven.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[4].system, prompts::correction_system("merging", calls[3].system, kWrongLanguage));
  EXPECT_TRUE(calls[4].system.ends_with("Do not invent missing details or drop distinct messages."));

  auto changed = handle_->call_blocking([](storage::db::Connection& c) {
    // An empty summary is still valid JSON, so the stored row can be read and is turned down only
    // by the check on its content.
    return storage::db::execute(c, "UPDATE content_steps SET data='{\"summary\":\"\"}' WHERE step='merging:0:1'");
  });
  ASSERT_TRUE(changed);
  ASSERT_TRUE(run(input(events, steps)));
  calls = steps.calls();
  // merging:0:0 is still good; 0:1 fails its check, which drops 1:0 too.
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[7].labels.content_stage, "merging");
  // Two facts show that this last call is the level 1 merge, which joins the kept 0:0 with the new
  // 0:1.
  EXPECT_EQ(calls[8].input.find("facts")->as_array()->size(), 2u);
}

TEST_F(SummaryTest, AStepInputOverItsBudgetFailsBeforeAnyCall) {
  // Two gists of 3,903 bytes make one batch, but their control characters
  // take six bytes each as JSON text: the merge input is over 24,000 bytes.
  std::vector<domain::model::jobs::EventRecord> events = {event("e1", "sms", "第一条消息"),
                                                          event("e2", "sms", "第二条消息")};
  ScriptedSteps steps([](const StepCall&, std::size_t) -> SummaryReply {
    // As a gist this is 3 + 3,900 bytes. In JSON the control characters alone become 3,900 × 6 =
    // 23,400 bytes, so two gists need over 46,800. Batching goes by the plain bytes, and the
    // step's limit by the written JSON.
    return extraction_reply("好" + std::string(3900, '\x01'));
  });
  auto summary = run(input(events, steps));
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message, kStepInputTooLarge);
  // Both calls are extractions; the merge is refused before it is sent.
  EXPECT_EQ(steps.calls().size(), 2u);
}

TEST_F(SummaryTest, ALongDraftIsCompressedOnceAndAnUnusableCompressionKeepsTheDraft) {
  // 7 characters, 170 from the repeated pair and 6 at the end make 183, just past the aim of 180
  // that sets off a compression.
  const std::string draft = "请在周五前支付" + repeat("费用", 85) + "共计50元。";  // over 180 characters
  ScriptedSteps steps([&](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Extract")) return extraction_reply(draft);
    return parse_json(R"({"summary":"请在周五前支付费用。"})");  // drops the amount
  });
  auto summary = run(input({event("e1", "sms", "请在周五前支付费用共计50元。")}, steps));
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->summary, draft);
  // The flag tells that the final text is longer than its aim, which holds here because the draft
  // was kept.
  EXPECT_TRUE(summary->content.extended);
  auto calls = steps.calls();
  // A poor compression is not corrected as an extraction or merge would be: there is one try, and
  // the draft is there to fall back on.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].labels.content_stage, "compressing");
  EXPECT_EQ(calls[1].system, prompts::compression_system("zh", "standard"));
  EXPECT_EQ(json::write_compact(calls[1].input), R"({"draft":")" + draft + R"("})");
  // This listing goes by step name and not by time: the compression ran after the extraction but
  // sorts ahead of it. It is stored even though its reply was not used, which spares the rerun a
  // second call.
  EXPECT_EQ(stored_steps().front(), "compressing:once");
  // The stored result serves the rerun.
  auto again = run(input({event("e1", "sms", "请在周五前支付费用共计50元。")}, steps));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->summary, draft);
  EXPECT_EQ(steps.calls().size(), 2u);
}

TEST_F(SummaryTest, CompressionFailuresEndTheRunOnlyForFinalKinds) {
  using Kind = domain::summary_retry::SummaryFailureKind;
  struct Case {
    Kind kind;
    bool fails;
  };
  const Case cases[] = {{Kind::timeout, false},       {Kind::connection, false},
                        {Kind::rate_limited, false},  {Kind::unavailable, false},
                        {Kind::invalid_response, false}, {Kind::authentication, true},
                        {Kind::configuration, true},  {Kind::rejected, true}};
  // 30 times 7 characters and a full stop make 211, so every case gets as far as the compression
  // call.
  const std::string draft = repeat("很长的草稿内容", 30) + "。";
  int round = 0;
  for (const Case& c : cases) {
    ScriptedSteps steps([&](const StepCall& call, std::size_t) -> SummaryReply {
      if (starts(call, "Target language: Chinese. Extract")) return extraction_reply(draft);
      SummaryFailure failure;
      failure.kind = c.kind;
      failure.message = "provider said no";
      return std::unexpected(failure);
    });
    // The event id takes the counter before it is raised and the key takes it after, so the first
    // case is e0 with key-1. Fresh names keep one case from being served by the steps another has
    // stored.
    auto in = input({event("e" + std::to_string(round++), "sms", "很长的草稿内容")}, steps);
    in.context_key = "key-" + std::to_string(round);
    auto summary = run(std::move(in));
    EXPECT_EQ(!summary, c.fails) << static_cast<int>(c.kind);
    if (summary) {
      EXPECT_EQ(summary->summary, draft);
    }
    if (!summary) {
      // The kind reaches the caller unchanged, so the caller can still tell a refused login from a
      // refused request.
      EXPECT_EQ(summary.error().kind, c.kind);
    }
  }
}

TEST_F(SummaryTest, TheRunStopsAtItsCallBudgetAndARerunGoesOn) {
  // 64 chunks, each extracted only after a correction: two calls a chunk.
  std::string body;
  // Two lines would be 962 bytes, over the chunk limit of 512, so there are 64 chunks, as many as
  // a run with one event may take.
  for (int i = 0; i < 64; ++i) body += repeat("消息内容", 40) + "\n";  // 481 bytes a line
  std::size_t round = 0;
  ScriptedSteps steps([&](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Merge")) return parse_json(R"({"summary":"很多消息。"})");
    const bool corrected = call.system.find("failed validation") != std::string::npos;
    // In the first run the plain call returns an empty summary, which fails its check, and only
    // the correction succeeds. Once the round is raised, the first try succeeds too.
    return corrected || round > 0 ? extraction_reply("一段消息。") : extraction_reply("");
  });
  auto in = input({event("e1", "sms", body)}, steps, "zh", 512);
  auto summary = run(in);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message, kStepBudgetSpent);
  // At two calls a chunk, 96 calls finish 48 chunks. Their steps stay stored although the run as a
  // whole fails, and that is what lets a rerun get further.
  EXPECT_EQ(steps.calls().size(), 96u);
  EXPECT_EQ(stored_steps().size(), 48u);
  // The script holds this variable by reference, so the change takes effect in the next run
  // without a new script.
  round = 1;
  auto again = run(in);
  ASSERT_TRUE(again) << again.error().message;
  // The budget counts anew for each run, and stored steps cost no call: the 16 chunks left take
  // one call each.
  EXPECT_EQ(steps.calls().size(), 96u + 16u + 1u);  // the missing chunks and one merge
}

TEST_F(SummaryTest, AJobHandledWhileACallIsOutstandingStopsTheStep) {
  ScriptedSteps steps([](const StepCall&, std::size_t) -> SummaryReply { return extraction_reply("不会用到。"); },
                      [this](const StepCall&) -> boost::asio::awaitable<void> {
                        co_await put_job_from_task(true);
                        // The call is held open for an hour after the job is marked as handled.
                        // The test can end soon only if the run notices the job's state while it
                        // waits, and not just after the reply.
                        co_await runtime::sleep_for(std::chrono::hours(1));
                      });
  auto summary = run(input({event("e1", "sms", "消息")}, steps));
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message, storage::db::content::kStepsStopped);
  EXPECT_TRUE(stored_steps().empty());
}

TEST_F(SummaryTest, TheFinalTextMustSplitIntoSpokenParts) {
  const std::string sentence = repeat("字", 349) + "。";  // 350 characters
  ScriptedSteps steps([&](const StepCall& call, std::size_t) -> SummaryReply {
    // The replies mix Chinese characters with a Latin word so that one script can serve both the
    // Chinese and the English run.
    if (call.labels.content_stage == "extracting") return extraction_reply("一条消息 ok。");
    if (call.labels.content_stage == "merging") {
      json::Value reply = json::Value::object();
      // The draft has 33 × 350 = 11,550 characters. In English three sentences, 1,050 characters,
      // fit in a part and a fourth would make 1,400, which gives 33 / 3 = 11 parts. The shorter
      // Chinese parts come to more than are allowed.
      reply["summary"] = repeat(sentence, 33) + " ok";
      return reply;
    }
    return std::unexpected(SummaryFailure::timeout());  // the compression keeps the draft
  });
  const std::vector<domain::model::jobs::EventRecord> events = {event("e1", "sms", "消息"),
                                                                event("e2", "sms", "另一条")};
  auto chinese = run(input(events, steps));
  ASSERT_FALSE(chinese);
  EXPECT_EQ(chinese.error().message, domain::content::kTooManySpeechParts);
  // 1,200 characters a part in English: eleven parts.
  auto in = input(events, steps, "en");
  // The events are the same as before, so without a new key the steps stored by the Chinese run
  // could be taken for this one.
  in.context_key = "key-2";
  auto english = run(std::move(in));
  ASSERT_TRUE(english) << english.error().message;
  EXPECT_TRUE(english->content.extended);
}

// A final text that says nothing but a withheld code: a person's mail is
// heard by the neutral sentence, never silenced; any other is refused for
// the code. A text with more to say says it without the code's clause.
TEST_F(SummaryTest, AFinalTextOfNothingButACodeIsTheNeutralSentenceForAPersonsMail) {
  // The two senders differ in kind: a named person's address against a no-reply address. That
  // difference decides between the neutral sentence and a refusal.
  const std::string colleague = "Anna Berg <anna.berg@brenmark.test>";
  const std::string service = "Nordvik <no-reply@nordvik.test>";
  struct Case {
    std::string name, sender, language, gist;
    std::optional<std::string> said;  // none: refused for the code
  };
  const Case cases[] = {
      {"a colleague's mail in English", colleague, "en", "Anna asks you to log in with 482913.",
       domain::spoken::mail_fallback_notice("en", colleague, domain::spoken::kAccountMailFallback)},
      {"a colleague's mail in Chinese", colleague, "zh", "Anna 请你用 482913 登录。",
       domain::spoken::mail_fallback_notice("zh", colleague, domain::spoken::kAccountMailFallback)},
      {"a colleague's mail with more to say", colleague, "en",
       "Anna asks you to log in with 482913. The numbers for March look off to her.",
       "The numbers for March look off to her."},
      {"a service's mail", service, "en", "Nordvik asks you to log in with 482913.", std::nullopt},
  };
  int key = 0;
  for (const Case& c : cases) {
    // The gist repeats the code on purpose, so the code is still in the text when the final check
    // is reached.
    ScriptedSteps steps([&](const StepCall&, std::size_t) -> SummaryReply { return extraction_reply(c.gist, {}, "通知", c.sender); });
    auto mail = event("m1", "mail", "发件人：" + c.sender + "\nHi Jonas,\n\ncan you log in with 482913 and check the report?");
    auto in = input({mail}, steps, c.language);
    // All cases use the event id m1, so only the key keeps their stored steps apart.
    in.context_key = "key-code-" + std::to_string(++key);
    in.withheld = {"482913"};
    auto summary = run(std::move(in));
    if (c.said) {
      ASSERT_TRUE(summary) << c.name << ": " << summary.error().message;
      // In the third case the sentence with the code is dropped and the one after it is kept word
      // for word, so the neutral sentence is not needed.
      EXPECT_EQ(summary->summary, *c.said) << c.name;
    } else {
      ASSERT_FALSE(summary) << c.name << ": " << summary->summary;
      EXPECT_EQ(summary.error().message, domain::mail_policy::kSpokenCodeRejection) << c.name;
    }
  }
}

// Event preparation and constraint facts, without AI calls.
class Preparation : public SummaryTest {
 protected:
  // The run is set up but not started. The tests call the preparation functions on it directly and
  // then read the facts, gists and coverage they leave behind.
  SummaryRun make_run(std::vector<domain::model::jobs::EventRecord> events, std::size_t chunk_bytes = 4000) {
    ScriptedSteps none([](const StepCall&, std::size_t) -> SummaryReply { return std::unexpected(SummaryFailure::timeout()); });
    return SummaryRun(input(std::move(events), none, "zh", chunk_bytes));
  }
};

TEST_F(Preparation, ChunkLimitsCoverageAndNotes) {
  std::vector<domain::model::jobs::EventRecord> three(3, event("e", "sms", "x"));
  // The 64 chunks of a run are shared out evenly and rounded down: 64 / 3 = 21.
  EXPECT_EQ(make_run(three).chunk_limit(), 21u);
  std::vector<domain::model::jobs::EventRecord> many(65, event("e", "sms", "x"));
  // 64 / 65 would round down to 0; the limit is held at 1 so that every event is read at least in
  // part.
  EXPECT_EQ(make_run(many).chunk_limit(), 1u);

  struct Case {
    std::string name;
    domain::model::jobs::EventRecord event;
    std::size_t events_in_run;
    bool complete;
    std::vector<std::string> notes;
    std::size_t selected;
  };
  std::string forty;
  // A line is 501 bytes, so at 512 bytes a chunk the body gives exactly 40 chunks. With two events
  // the limit is 64 / 2 = 32, and eight are left out.
  for (int i = 0; i < 40; ++i) forty += repeat("a", 500) + "\n";
  const Case cases[] = {
      {"empty mail", event("e", "mail", ""), 1, false, {std::string(kNoteMail), std::string(kNoteUnreadable)}, 1},
      {"placeholder", event("e", "sms", "[No readable text body.]"), 1, false, {std::string(kNoteUnreadable)}, 1},
      {"short prefix is readable", event("e", "sms", "[No readable"), 1, true, {}, 1},
      {"truncated upstream", event("e", "sms", "text [Body excerpt truncated.]"), 1, false,
       {std::string(kNoteTruncated)}, 1},
      {"forty chunks, two events", event("e", "sms", forty), 2, false, {std::string(kNoteChunkBudget)}, 32},
  };
  for (const Case& c : cases) {
    // The list repeats one event only to set the number that divides the chunk budget; just the
    // first is prepared.
    std::vector<domain::model::jobs::EventRecord> events(c.events_in_run, c.event);
    SummaryRun run = make_run(events, 512);
    const PreparedEvent prepared = prepare_event(run, run.input.events[0]);
    EXPECT_EQ(prepared.coverage.complete, c.complete) << c.name;
    EXPECT_EQ(prepared.coverage.notes, c.notes) << c.name;
    // Even an empty or unreadable body has one selected chunk, so such an event still gets an
    // extraction.
    EXPECT_EQ(prepared.selected.size(), c.selected) << c.name;
  }
  SummaryRun empty = make_run({event("e", "sms", "")});
  const PreparedEvent prepared = prepare_event(empty, empty.input.events[0]);
  EXPECT_EQ(prepared.chunks, (std::vector<domain::content::Chunk>{domain::content::Chunk{}}));
  // The empty chunk is sent with this flag, so the model is told that the text is missing and not
  // that the message was blank.
  EXPECT_EQ(*extraction_payload(prepared, prepared.chunks[0]).find("body_available"), json::Value(false));
  // The 16 chunks from the start and 16 from the end.
  SummaryRun two = make_run({event("e", "sms", forty), event("f", "sms", "x")}, 512);
  const PreparedEvent big = prepare_event(two, two.input.events[0]);
  EXPECT_EQ(big.selected[15].start, big.chunks[15].start);
  // 40 - 16 = 24, so the second half starts there and chunks 16 to 23 are the ones skipped.
  EXPECT_EQ(big.selected[16].start, big.chunks[24].start);
}

TEST_F(Preparation, ConstraintFactsAndGists) {
  // One event of one chunk: facts, but no constraint gist.
  SummaryRun one = make_run({event("e1", "sms", "Pay 50 by Friday. Thanks.")});
  PreparedEvent prepared = prepare_event(one, one.input.events[0]);
  add_constraints(one, prepared);
  // Only the sentence with an amount and a day counts as a constraint; the thanks gives no fact.
  ASSERT_EQ(one.facts.facts.size(), 1u);
  EXPECT_EQ(one.facts.facts[0].kind, "critical_source");
  EXPECT_TRUE(one.gists.empty());
  EXPECT_EQ(one.coverage.size(), 1u);

  // Two events: a constraint gist, except for a fact made only of footer lines.
  const std::string footer_body = "Pay 50 by Friday.\n© 2024 Shop, 1 Main Street\nPrivacy Policy\n";
  SummaryRun two = make_run({event("e1", "sms", footer_body), event("e2", "sms", "x")});
  prepared = prepare_event(two, two.input.events[0]);
  add_constraints(two, prepared);
  // The footer is still recorded as a fact; it is only kept out of the gist, and so out of the
  // text that is merged.
  ASSERT_EQ(two.facts.facts.size(), 2u);
  ASSERT_EQ(two.gists.size(), 1u);
  EXPECT_EQ(two.gists[0], std::string(kConstraintGistPrefix) + "Pay 50 by Friday.");

  // A fact found again at the same offset is recorded once.
  SummaryRun again = make_run({event("e1", "sms", "Pay 50 by Friday.")});
  // The fact is put in beforehand, as if an extraction had already found it, so the constraint
  // pass meets the same event, offset and quote again.
  again.facts.add(domain::content::critical_facts("e1", "Pay 50 by Friday.")[0]);
  prepared = prepare_event(again, again.input.events[0]);
  add_constraints(again, prepared);
  EXPECT_EQ(again.facts.facts.size(), 1u);

  // More than 128 constraint facts: the first and last 64; a quote over M
  // bytes is left to the user.
  std::string many;
  for (int i = 0; i < 130; ++i) many += "Pay " + std::to_string(i) + ".\n";
  // This sentence is 4 + 600 + 10 = 614 bytes, over the 512 given as chunk size, and stands last
  // so that it falls within the tail that is kept.
  many += "Pay " + repeat("x", 600) + " by 9 May.\n";
  SummaryRun capped = make_run({event("e1", "sms", many)}, 512);
  prepared = prepare_event(capped, capped.input.events[0]);
  add_constraints(capped, prepared);
  // The 131 facts are first cut to 64 + 64 = 128, and then the overlong one is dropped, leaving
  // 127. In the other order, 130 would be cut to 128.
  EXPECT_EQ(capped.facts.facts.size(), 127u);
  EXPECT_EQ(capped.facts.facts.front().quote, "Pay 0.");
  EXPECT_FALSE(capped.coverage[0].complete);
  EXPECT_EQ(capped.coverage[0].notes,
            (std::vector<std::string>{std::string(kNoteLongConstraint), std::string(kNoteConstraintBudget)}));
}

TEST_F(SummaryTest, FactsBeyond512KeepTheHeadAndTail) {
  // Five events of 120 constraint sentences each.
  std::vector<domain::model::jobs::EventRecord> events;
  for (int e = 0; e < 5; ++e) {
    std::string body;
    // The numbers run on from event to event, 0 to 599, so a quote shows its place in the whole
    // list. With 120 facts, each event stays under its own limit of 128.
    for (int i = 0; i < 120; ++i) body += "Pay " + std::to_string(e * 120 + i) + ".\n";
    events.push_back(event("e" + std::to_string(e), "sms", body));
  }
  ScriptedSteps steps([](const StepCall& call, std::size_t) -> SummaryReply {
    if (starts(call, "Target language: Chinese. Merge")) return parse_json(R"({"summary":"很多付款。"})");
    return extraction_reply("付款事项。");
  });
  auto summary = run(input(events, steps, "zh", 4000));
  ASSERT_TRUE(summary) << summary.error().message;
  const auto& facts = summary->content.facts;
  ASSERT_EQ(facts.size(), 512u);
  EXPECT_EQ(facts[255].quote, "Pay 255.");
  // The head keeps 0 to 255 and the tail the last 256 of 600, which begins at 600 - 256 = 344.
  EXPECT_EQ(facts[256].quote, "Pay 344.");
  for (const auto& coverage : summary->content.coverage) {
    // The facts left out, 256 to 343, all belong to the third event, yet every event is marked
    // incomplete: the limit is the run's, not one event's.
    EXPECT_FALSE(coverage.complete);
    EXPECT_EQ(coverage.notes.back(), kNoteFactBudget);
  }
}

}  // namespace
}  // namespace tovu::integrations::content

namespace tovu::integrations::content {
namespace {

using testing::fakes::ChatFake;

// The scheduler's request step as far as the AI service goes: every call of
// the run is a content request to the chat fake.
SummaryRequestStep chat_step(const ChatFake& chat, services::Admission& admission) {
  // The address is copied but the admission object is held by reference, so it must outlive the
  // step. The lambda is a coroutine and reads its captures from the closure, so the closure too
  // must live until the awaited call has ended.
  return [base_url = chat.base_url(), &admission](std::string, std::string, std::string system, json::Value input,
                                                   services::RequestLabels labels)
             -> boost::asio::awaitable<SummaryReply> {
    services::SummaryTargets targets;
    targets.settings.base_url = base_url;
    targets.settings.model = "m";
    targets.api_key = "key";
    co_return co_await services::content_json_with_auth(std::move(system), std::move(input), std::move(targets),
                                                        std::move(labels), services::ChatServices{nullptr, &admission});
  };
}

TEST_F(SummaryTest, RunsAgainstTheChatServiceWithOneCorrection) {
  // A proxy set in the environment could otherwise draw the requests away from the local fake.
  testing::fakes::clear_proxy_environment();
  ChatFake chat;
  services::Admission admission;
  // A corrected request opens with the extraction prompt as well, so it fits both rules; the
  // marker in this one singles it out. The reply also sits in a code fence and breaks its quote
  // over two lines, and both must be accepted.
  chat.answer_when("Target language: Chinese. Extract", "failed validation",
                   ChatFake::completion("```json\n{\"summary\":\"银行提醒周五前付款。\",\"title\":\"通知\",\"sender\":\"银行\","
                                        "\"facts\":[{\"quote\":\"周五前\\n付款\",\"text\":\"截止时间\"}]}\n```"));
  // The quoted words do not occur in the body, so this fact cannot be traced and a correction
  // follows.
  chat.answer_when("Target language: Chinese. Extract", "",
                   ChatFake::completion(R"({"summary":"银行提醒付款。","facts":[{"quote":"下周付款","text":"x"}]})"));
  ScriptedSteps unused([](const StepCall&, std::size_t) -> SummaryReply { return std::unexpected(SummaryFailure::timeout()); });
  auto in = input({event("e1", "sms", "请在周五前 付款。")}, unused);
  // The script was needed only to build the input; from here on the run's calls go to the chat
  // fake.
  in.request = chat_step(chat, admission);
  auto summary = run(std::move(in));
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->summary, "银行提醒周五前付款。");
  ASSERT_EQ(summary->content.facts.size(), 1u);
  EXPECT_EQ(summary->content.facts[0].quote, "周五前 付款");  // the source's own text
  // The offset is in bytes: the two characters before the quote take six.
  EXPECT_EQ(summary->content.facts[0].start, std::string("请在").size());
  const auto requests = chat.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].system_prompt, prompts::extraction_system("zh", "standard"));
  EXPECT_EQ(requests[1].system_prompt,
            prompts::correction_system("extracting", requests[0].system_prompt, kFactUntraceable));
  EXPECT_EQ(requests[1].user_content, requests[0].user_content);
}

}  // namespace
}  // namespace tovu::integrations::content
