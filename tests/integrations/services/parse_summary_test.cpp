// The check of AI summary replies.
#include "integrations/services/parse_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "domain/model/jobs/summary_response.h"

namespace tovu::integrations::services {
namespace {

// The ids that a reply must cite unless a test passes its own list. The replies below use ev-1 and
// ev-2 as known and ev-3 as unknown, so a change here alters what those cases mean.
const std::vector<std::string> kRequired = {"ev-1", "ev-2"};

// Folds a result into one string: "ok" or the error's message. A reply that is not JSON at all
// gives "(not JSON)", so a typing slip in a case shows up as such and is not taken for a refusal
// by parse_summary.
std::string outcome(std::string_view reply, bool cover_every_event = true,
                    const std::vector<std::string>& required = kRequired) {
  auto value = json::parse(reply);
  if (!value) return "(not JSON)";
  auto parsed = parse_summary(*value, required, cover_every_event);
  return parsed ? std::string("ok") : parsed.error().message;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The summary is pasted between the quotes without escaping, so it must already be valid inside a
// JSON string. That is why the blank case passes a raw string holding the characters \n and \t:
// the JSON parser, not C++, turns them into white space.
std::string reply_with_summary(const std::string& summary) {
  return R"({"summary":")" + summary + R"(","source_ids":["ev-1","ev-2"]})";
}

// The checks run in the order reading, length, sources, coverage, and the first to fail gives the
// message. The reply with an empty summary and no ids breaks two rules but must report the length.
TEST(ParseSummary, ChecksInOrderWithTheirMessages) {
  const std::string unreadable(kSummaryUnreadable);
  const std::string length(kSummaryLength);
  const std::string unknown(kSummaryUnknownSources);
  const std::string coverage(kSummaryCoverage);
  struct Case {
    std::string reply;
    std::string result;
  };
  // An array is read by position: presentations, summary, ids. The limit of 1200 counts
  // characters, not bytes: 1200 of 字 take 3600 bytes in UTF-8 and pass, 1201 fail. Citing ev-1
  // twice uses known ids but leaves ev-2 out, so it fails on coverage, while an empty list fails
  // earlier as unknown sources.
  const Case cases[] = {
      {R"({"summary":"两封邮件","source_ids":["ev-1","ev-2"]})", "ok"},
      {R"({"source_ids":["ev-2","ev-1"],"summary":"x","mail_presentations":[]})", "ok"},
      {R"([[],"x",["ev-1","ev-2"]])", "ok"},
      // Reading.
      {R"({"summary":"x","source_ids":["ev-1","ev-2"],"confidence":1})", unreadable},
      {R"({"summary":"x"})", unreadable},
      {R"({"source_ids":["ev-1"]})", unreadable},
      {R"({"summary":1,"source_ids":["ev-1","ev-2"]})", unreadable},
      {R"({"summary":"x","source_ids":["ev-1",2]})", unreadable},
      {R"({"summary":"x","source_ids":"ev-1"})", unreadable},
      {R"({"summary":"x","source_ids":["ev-1","ev-2"],"mail_presentations":[{"title":"t"}]})",
       unreadable},
      {R"({"summary":"x","source_ids":["ev-1","ev-2"],)"
       R"("mail_presentations":[{"title":"t","sender":"s","summary":"x"}]})",
       unreadable},
      {R"([])", unreadable},
      {R"([[],"x",["ev-1","ev-2"],1])", unreadable},
      {R"("x")", unreadable},
      {R"(null)", unreadable},
      // Length, after cleaning.
      {reply_with_summary(""), length},
      {reply_with_summary(R"( \n\t )"), length},
      {reply_with_summary(std::string(1200, 'a')), "ok"},
      {reply_with_summary(std::string(1201, 'a')), length},
      {reply_with_summary(repeated("字", 400)), "ok"},
      {reply_with_summary(repeated("字", 1200)), "ok"},
      {reply_with_summary(repeated("字", 1201)), length},
      // Sources.
      {R"({"summary":"x","source_ids":[]})", unknown},
      {R"({"summary":"x","source_ids":["ev-1","ev-3"]})", unknown},
      {R"({"summary":"","source_ids":[]})", length},
      {R"({"summary":"x","source_ids":["ev-1","ev-1"]})", coverage},
      {R"({"summary":"x","source_ids":["ev-1"]})", coverage},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.reply), c.result) << c.reply;
}

// Without full coverage one known id is enough, yet a repeated id is still refused, and with the
// coverage message. An empty required list makes whatever id the reply cites unknown.
TEST(ParseSummary, CoverageIsOnlyRequiredWhenAsked) {
  EXPECT_EQ(outcome(R"({"summary":"x","source_ids":["ev-1"]})", false), "ok");
  EXPECT_EQ(outcome(R"({"summary":"x","source_ids":["ev-2","ev-2"]})", false),
            std::string(kSummaryCoverage));
  EXPECT_EQ(outcome(R"({"summary":"x","source_ids":["ev-1"]})", true, {}),
            std::string(kSummaryUnknownSources));
  // Required identifiers given twice count once.
  EXPECT_EQ(outcome(R"({"summary":"x","source_ids":["ev-1"]})", true, {"ev-1", "ev-1"}), "ok");
}

// The ids come back in the order of the reply, not that of kRequired, and the cleaned summary
// loses the white space at both ends. A presentation without a body is accepted and reads as an
// empty one.
TEST(ParseSummary, GivesTheCleanedSummaryTheIdsAndThePresentations) {
  auto value =
      json::parse(R"({"summary":"  明天上午十点开会。 \n","source_ids":["ev-2","ev-1"],)"
                  R"("mail_presentations":[{"event_id":"ev-1","title":"会议","sender":"张三"}]})");
  ASSERT_TRUE(value);
  auto parsed = parse_summary(*value, kRequired, true);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->summary, "明天上午十点开会。");
  EXPECT_EQ(parsed->source_ids, (std::vector<std::string>{"ev-2", "ev-1"}));
  ASSERT_EQ(parsed->mail_presentations.size(), 1u);
  EXPECT_EQ(parsed->mail_presentations[0].sender, "张三");
  EXPECT_EQ(parsed->mail_presentations[0].body, "");
}

// Tests the reader alone, whose detailed messages parse_summary replaces with its single
// unreadable text. Length and coverage play no part here, so empty id lists are fine in these
// cases.
TEST(SummaryResponse, ReaderMessages) {
  using domain::model::jobs::SummaryResponse;
  // The parse result is dereferenced unchecked, so each text given here must be valid JSON.
  auto failure = [](std::string_view text) {
    auto read = SummaryResponse::from_value(*json::parse(text));
    return read ? std::string("(read)") : read.error().message;
  };
  EXPECT_EQ(failure(R"({"summary":"x","source_ids":[],"extra":1})"),
            "unknown field `extra`, expected one of `mail_presentations`, `summary`, "
            "`source_ids`");
  EXPECT_EQ(failure("[]"), "invalid length 1, expected struct SummaryResponse with 3 elements");
  EXPECT_EQ(failure(R"([[],"x",[],1])"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(failure(R"({"summary":"x"})"), "missing field `source_ids`");
  // An explicit null is not the same as leaving the field out: a missing mail_presentations reads
  // well in the cases above, null does not.
  EXPECT_EQ(failure(R"({"mail_presentations":null,"summary":"x","source_ids":[]})"),
            "invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace tovu::integrations::services
