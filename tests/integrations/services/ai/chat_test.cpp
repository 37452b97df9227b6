/*
 * Sends content requests to fake chat servers and checks the payload, the judging of replies, the
 * fallback, usage reports, admission limits and log lines. The fixture holds two fakes, a usage
 * capture and one Admission: a test queues replies, runs the coroutine to its end, then reads back
 * what the fake received and what was reported. Reports pile up within a test, so tests with
 * several requests compare running totals. The concurrency tests spawn send_content on a runtime
 * instead, because they need several requests open at once. The payload tests need no server and
 * call the payload functions directly.
 */
#include "integrations/services/ai/chat.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "integrations/services/http/request.h"
#include "integrations/services/usage_hook.h"
#include "support/capture.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::services {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using domain::summary_retry::SummaryFailureKind;
using testing::fakes::ChatFake;
using testing::fakes::Gate;
using testing::fakes::Reply;

class Chat : public ::testing::Test {
 protected:
  // A proxy set in the environment could catch the requests meant for the fake servers.
  void SetUp() override { testing::fakes::clear_proxy_environment(); }

  // Without the flag the fallback pointer is null, so a failure of the primary is the final
  // result.
  SummaryTargets targets(bool with_fallback = false) {
    return testing::fakes::chat_targets(primary_, with_fallback ? &fallback_ : nullptr);
  }

  // Blocks the test thread until the coroutine ends, so the replies must be queued before the
  // call. Calls within a test share admission_, so a permit that one request failed to return
  // would hold up a later one.
  ChatResult request(json::Value input, bool with_fallback = false) {
    ChatServices services{nullptr, &admission_};
    return runtime::block_on(content_json_with_auth("System text", std::move(input), targets(with_fallback), {},
                                                    services));
  }

  std::vector<UsageReport> usage() { return usage_.reports(); }

  testing::UsageCapture usage_;
  ChatFake primary_;
  ChatFake fallback_;
  Admission admission_;
};

// The member name is what matters: it steers the token limit and decides whether a request counts
// as background. The value is filler.
json::Value object_with(std::string_view member) {
  json::Value input = json::Value::object();
  input[member] = "x";
  return input;
}

TEST(ChatPayload, ChoosesTheTokenLimitKeyAndThinkingSwitchByModel) {
  // A vendor prefix and upper case do not change the choice. gpt-10 belongs to this group although
  // its first digit is below 5, so the version has to be read as a whole number.
  for (const char* model : {"gpt-5-mini", "gpt-5.1", "o3-mini", "openai/o4-mini", "gpt-10", "GPT-5", "o1"}) {
    EXPECT_EQ(token_limit_key(model), "max_completion_tokens") << model;
  }
  // Near misses keep the older key: o1x has a letter right after the digit, and a bare gpt has no
  // version at all.
  for (const char* model : {"gpt-4o", "gpt-4.1", "gpt-4", "qwen-plus", "deepseek-chat", "o1x", "gpt"}) {
    EXPECT_EQ(token_limit_key(model), "max_tokens") << model;
  }
  SummarySettings target;
  target.model = "Qwen3.8-Max-Preview";
  // The expected text also fixes the key order, ascending at both levels, and shows that an empty
  // input is still sent, as the user content {}.
  const auto payload = content_payload(target, "S", json::Value::object(), 100);
  EXPECT_EQ(json::write_compact(payload),
            R"({"enable_thinking":false,"max_tokens":100,"messages":[{"content":"S","role":"system"},)"
            R"({"content":"{}","role":"user"}],"model":"Qwen3.8-Max-Preview","stream":false})");
  // For this name the switch has to be absent, not merely false.
  target.model = "qwen/qwen3.8-max";
  EXPECT_EQ(content_payload(target, "S", json::Value::object(), 1).find("enable_thinking"), nullptr);
}

TEST(ChatPayload, TokenLimitFollowsContextSizeAndInputMembers) {
  // With a body member a third of the context is allowed, 4096 / 3 = 1365 rounded down, while an
  // input without a known member stays at 1024. Reading points get half, 4096 / 2 = 2048.
  EXPECT_EQ(content_token_limit(4096, object_with("body")), 1365u);
  EXPECT_EQ(content_token_limit(4096, json::Value::object()), 1024u);
  EXPECT_EQ(content_token_limit(4096, object_with("reading_points")), 2048u);
  EXPECT_EQ(content_token_limit(4096, object_with("draft")), 1024u);
  // A small context shows the lower bounds: a third of 1000 would be 333, but core is raised to
  // 512 and reminder_description to 1024. Reading points have no such floor here and get 1000 / 2
  // = 500.
  EXPECT_EQ(content_token_limit(1000, object_with("core")), 512u);
  EXPECT_EQ(content_token_limit(1000, object_with("reminder_description")), 1024u);
  EXPECT_EQ(content_token_limit(1000, object_with("reading_points")), 500u);
  // A third of 100000 would be 33333, so this is the upper bound at work.
  EXPECT_EQ(content_token_limit(100000, object_with("core")), 8192u);
  // An array has no members to look up and must get the default instead of failing.
  EXPECT_EQ(content_token_limit(100000, json::Value::array()), 1024u);
}

TEST_F(Chat, SendsTheChatRequestAndReportsUsage) {
  // The answer comes in a Markdown fence, which has to be taken off before the JSON is parsed.
  primary_.answer(ChatFake::completion("```json\n{\"summary\":\"好\"}\n```"));
  json::Value input = json::Value::object();
  input["draft"] = "草稿";
  auto reply = request(input);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(json::write_compact(*reply), R"({"summary":"好"})");
  const auto sent = primary_.requests().at(0);
  EXPECT_EQ(sent.http.target, "/v1/chat/completions");
  EXPECT_EQ(sent.http.header("authorization"), "Bearer main-key");
  // The model goes out with the blanks it has in the settings, whereas the usage report below
  // names it trimmed.
  EXPECT_EQ(sent.http.body,
            R"({"max_tokens":1024,"messages":[{"content":"System text","role":"system"},)"
            R"({"content":"{\"draft\":\"草稿\"}","role":"user"}],"model":" gpt-4o ","stream":false})");
  const auto reports = usage();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].provider, "gpt-4o");
  EXPECT_EQ(reports[0].kind, "summary");
  EXPECT_EQ(reports[0].input_chars, 11 + 14);  // "System text" and {"draft":"草稿"}
  // Counts the raw answer in characters, fence included: 8 for the opening line, 15 for the
  // object, 1 for the line break and 3 for the closing fence. The Chinese character counts once,
  // not as its three bytes.
  EXPECT_EQ(reports[0].output_chars, 27);
  EXPECT_EQ(reports[0].tokens_in, 11);
  EXPECT_EQ(reports[0].tokens_out, 7);
}

// Every reply read counts as a request, refused or not, with the
// characters of its text.
TEST_F(Chat, ChecksEveryReplyWithItsMessageAndCountsEachAsARequest) {
  struct Case {
    std::string body;
    std::optional<SummaryFailureKind> kind;  // none: accepted
    std::string message;
    std::int64_t output_chars;
  };
  const std::string ok = "{\"a\":1}";
  // The finish reason outweighs the text: the same seven characters of valid JSON are refused
  // after content_filter and cut short after length or tool_calls. A refusal made of blanks counts
  // as none. The upper-case fence is not accepted as one, and its text has 7 + 1 + 2 + 1 + 3 = 14
  // characters.
  const std::vector<Case> cases = {
      {ChatFake::completion_body(ok, "content_filter"), SummaryFailureKind::rejected, std::string(kRefused), 7},
      {ChatFake::completion_body(ok, "stop", "I cannot"), SummaryFailureKind::rejected, std::string(kRefused), 7},
      {ChatFake::completion_body(ok, "stop", "   "), std::nullopt, "", 7},
      {ChatFake::completion_body(ok, "length"), SummaryFailureKind::invalid_response, std::string(kCutShort), 7},
      {ChatFake::completion_body(ok, "tool_calls"), SummaryFailureKind::invalid_response, std::string(kCutShort), 7},
      {R"({"choices":[]})", SummaryFailureKind::invalid_response, std::string(kIncompleteResult), 0},
      {R"({"choices":[{"finish_reason":"stop","message":{"content":7}}]})", SummaryFailureKind::invalid_response,
       std::string(kNoText), 0},
      {ChatFake::completion_body("not json"), SummaryFailureKind::invalid_response, std::string(kInvalidSteps), 8},
      {ChatFake::completion_body("```JSON\n{}\n```"), SummaryFailureKind::invalid_response,
       std::string(kInvalidSteps), 14},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    primary_.answer(Reply::json(c.body));
    auto reply = request(json::Value::object());
    const auto reports = usage();
    // Reports are never cleared between cases, so after case i there must be i + 1. A missing or
    // doubled report stops the test here, before back() could show an older one.
    ASSERT_EQ(reports.size(), i + 1) << c.body;
    EXPECT_EQ(reports.back().kind, "summary") << c.body;
    EXPECT_EQ(reports.back().output_chars, c.output_chars) << c.body;
    // The two bodies written by hand carry no usage block and must report 0 tokens; they still
    // produce a report.
    EXPECT_EQ(reports.back().tokens_in, c.body.find("prompt_tokens") != std::string::npos ? 11 : 0) << c.body;
    if (!c.kind) {
      EXPECT_TRUE(reply.has_value()) << c.body;
      continue;
    }
    ASSERT_FALSE(reply.has_value()) << c.body;
    EXPECT_EQ(reply.error().kind, *c.kind) << c.body;
    EXPECT_EQ(reply.error().message, c.message) << c.body;
  }
  // A request the provider did not answer is not counted.
  primary_.answer(Reply::json("{}", 401));
  EXPECT_FALSE(request(json::Value::object()).has_value());
  EXPECT_EQ(usage().size(), cases.size());
}

TEST_F(Chat, CountsTokensOnlyWhenTheyAreNonNegativeIntegers) {
  // Two ways to have no usable count: no usage block at all, then a negative and a fractional
  // number. Both requests succeed, since bad counts must not cost the user the answer.
  primary_.answer(Reply::json(R"({"choices":[{"finish_reason":"stop","message":{"content":"{}"}}]})"));
  primary_.answer(Reply::json(
      R"({"choices":[{"finish_reason":"stop","message":{"content":"{}"}}],"usage":{"prompt_tokens":-3,"completion_tokens":2.5}})"));
  ASSERT_TRUE(request(json::Value::object()).has_value());
  ASSERT_TRUE(request(json::Value::object()).has_value());
  for (const auto& report : usage()) {
    EXPECT_EQ(report.tokens_in, 0);
    EXPECT_EQ(report.tokens_out, 0);
  }
}

TEST_F(Chat, FallsBackOnlyAfterTransientKinds) {
  struct Case {
    Reply primary;
    SummaryFailureKind kind;  // of the primary failure
    bool falls_back;
  };
  // Stall and drop are failures of the transfer itself, so they have no status or body to judge.
  Reply stall;
  stall.stall = true;
  Reply drop;
  drop.drop = true;
  const std::vector<Case> cases = {
      {Reply::json("{}", 401), SummaryFailureKind::authentication, false},
      {Reply::json("{}", 404), SummaryFailureKind::configuration, false},
      {ChatFake::completion("{}", "content_filter"), SummaryFailureKind::rejected, false},
      {Reply::json("{}", 429), SummaryFailureKind::rate_limited, true},
      {Reply::json("{}", 503), SummaryFailureKind::unavailable, true},
      {ChatFake::completion("{}", "length"), SummaryFailureKind::invalid_response, true},
      {stall, SummaryFailureKind::timeout, true},
      {drop, SummaryFailureKind::connection, true},
  };
  using namespace std::chrono_literals;
  // The short total limit is what turns the stalled reply into a timeout within the test's
  // patience.
  ChatServices services{http::build_client({.timing = {.total = 300ms}, .ca_pem = {}}).value(), &admission_};
  // The fallback fails too, so the error text tells which of the two targets had the last word.
  // The reply repeats because several cases reach it.
  fallback_.answer_when("", "", Reply::json("{}", 502), /*repeat=*/true);
  for (const auto& c : cases) {
    primary_.answer(c.primary);
    // The fake keeps its requests over all cases, so use of the fallback shows only as growth of
    // this count.
    const auto before = fallback_.requests().size();
    auto reply = runtime::block_on(content_json_with_auth("S", json::Value::object(), targets(true), {}, services));
    ASSERT_FALSE(reply.has_value());
    const bool used = fallback_.requests().size() > before;
    EXPECT_EQ(used, c.falls_back) << http::category_label(c.kind);
    if (used) {
      EXPECT_EQ(reply.error().message, "Provider returned HTTP 502") << "the fallback's failure is final";
      EXPECT_EQ(fallback_.requests().back().http.header("authorization"), "Bearer fallback-key");
      EXPECT_EQ(fallback_.requests().back().model, "backup-model");
    } else {
      EXPECT_EQ(reply.error().kind, c.kind);
    }
  }
  // One request per case: a transient failure moves on to the fallback and does not try the
  // primary again.
  EXPECT_EQ(primary_.requests().size(), cases.size());
}

TEST_F(Chat, AFallbackSuccessReportsFallbackUsage) {
  primary_.answer(Reply::json("{}", 429));
  fallback_.answer(ChatFake::completion("{\"ok\":true}"));
  auto reply = request(json::Value::object(), true);
  ASSERT_TRUE(reply.has_value());
  // The 429 from the primary leaves no report, so the single one belongs to the fallback, under
  // its own kind and model name.
  const auto reports = usage();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, "summary_fallback");
  EXPECT_EQ(reports[0].provider, "backup-model");
}

// Input and targets are taken by value so that they live in the coroutine frame after the spawning
// statement is over. The admission and the result slot are only referred to and must outlive the
// task.
awaitable<void> send_content(json::Value input, SummaryTargets targets, Admission* admission,
                             std::optional<ChatResult>& out) {
  ChatServices services{nullptr, admission};
  out = co_await content_json_with_auth("System text", std::move(input), std::move(targets), {}, services);
}

// Searches the serialized input with the quotes included, so it matches the member name and not
// the word inside other text.
bool is_background(const testing::fakes::ChatRequest& request) {
  return request.user_content.find("\"core\"") != std::string::npos;
}

TEST_F(Chat, AdmitsAtMostTwoRequestsAndOneBackgroundRequest) {
  Gate gate;
  // Each reply is held at the gate, which keeps admitted requests in flight while the test counts
  // them.
  primary_.server().set_handler([&](const testing::fakes::RecordedRequest&) {
    Reply reply = ChatFake::completion("{}");
    reply.hold = gate;
    return reply;
  });
  auto runtime = runtime::Runtime::create().value();
  // Sized once and never grown, because the tasks hold references to its elements.
  std::vector<std::optional<ChatResult>> results(6);
  std::vector<runtime::TaskHandle> tasks;
  for (std::size_t i = 0; i < results.size(); ++i) {
    json::Value input = i < 3 ? object_with("core") : object_with("body");
    tasks.push_back(runtime->spawn(send_content(std::move(input), targets(), &admission_, results[i])));
  }
  ASSERT_TRUE(primary_.server().wait_for_in_flight(2));
  EXPECT_EQ(primary_.server().request_count(), 2u);
  const auto first = primary_.requests();
  // At most one, not exactly one: both places may go to ordinary requests, depending on which
  // tasks run first.
  EXPECT_LE(std::count_if(first.begin(), first.end(), is_background), 1);
  gate.open();
  for (auto& task : tasks) EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::completed);
  for (const auto& result : results) EXPECT_TRUE(result && result->has_value());
  // The peak covers the whole run, so it also catches a third request let in while the queue
  // drains after the gate opens.
  EXPECT_EQ(primary_.server().max_in_flight(), 2u);
  EXPECT_EQ(primary_.server().request_count(), 6u);
  EXPECT_EQ(admission_.content.available(), 2u);
  EXPECT_EQ(admission_.background.available(), 1u);
}

TEST_F(Chat, DroppedRequestsGiveTheirPermitsBackAfterTheirTransfers) {
  Reply stall;
  stall.stall = true;
  primary_.answer(stall);
  primary_.answer(stall);
  auto runtime = runtime::Runtime::create().value();
  std::optional<ChatResult> first, second;
  // One background and one ordinary request. Two background ones would never be in flight
  // together, and the wait below would fail.
  auto a = runtime->spawn(send_content(object_with("core"), targets(), &admission_, first));
  auto b = runtime->spawn(send_content(json::Value::object(), targets(), &admission_, second));
  ASSERT_TRUE(primary_.server().wait_for_in_flight(2));
  a.abort();
  b.abort();
  EXPECT_EQ(a.join_blocking(), runtime::TaskEnd::cancelled);
  EXPECT_EQ(b.join_blocking(), runtime::TaskEnd::cancelled);
  // Read right after the joins: a cancelled task may not finish while its transfer is still open,
  // or a new request could be admitted beside it.
  EXPECT_EQ(primary_.server().in_flight(), 0u) << "transfers end before the permits come back";
  EXPECT_EQ(admission_.content.available(), 2u);
  EXPECT_EQ(admission_.background.available(), 1u);
  primary_.answer(ChatFake::completion("{}"));
  // A background request shows that the returned permits can be taken again.
  EXPECT_TRUE(request(object_with("core")).has_value());
}

TEST_F(Chat, AClosedAdmissionAnswersBusy) {
  admission_.content.close();
  auto reply = request(json::Value::object());
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().message, "内容服务繁忙");
  EXPECT_EQ(reply.error().kind, SummaryFailureKind::invalid_response);
  Admission other;
  other.background.close();
  ChatServices services{nullptr, &other};
  // The main gate of this second Admission stays open; the closed background gate alone must stop
  // an input with reading points.
  auto background = runtime::block_on(content_json_with_auth("S", object_with("reading_points"), targets(), {},
                                                             services));
  ASSERT_FALSE(background.has_value());
  EXPECT_EQ(background.error().message, "内容服务繁忙");
  // Both refusals happen before anything is sent.
  EXPECT_EQ(primary_.requests().size(), 0u);
}

TEST_F(Chat, RunContentRequestLabelsItsStage) {
  // Held in an optional so that capturing can end before the assertions; in_place constructs it at
  // once.
  std::optional<testing::LogCapture> capture(std::in_place);
  primary_.answer(ChatFake::completion("{}"));
  RequestLabels labels{"attempt-7", "merging"};
  ChatServices services{nullptr, &admission_};
  auto reply = runtime::block_on(
      run_content_request("reminder_draft", "S", json::Value::object(), targets(), labels, services));
  const auto lines = capture->lines();
  capture.reset();
  ASSERT_TRUE(reply.has_value());
  // The stage passed to the call goes into the log lines, while the caller's labels keep their own
  // stage.
  EXPECT_EQ(labels.content_stage, "merging");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("CONTENT_ADMITTED stage=reminder_draft queue_ms=")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" attempt=attempt-7"));
  EXPECT_TRUE(lines[1].starts_with("PROVIDER_REQUEST_STARTED attempt=attempt-7 request=")) << lines[1];
  EXPECT_NE(lines[1].find(" stage=reminder_draft "), std::string::npos);
}

}  // namespace
}  // namespace tovu::integrations::services
