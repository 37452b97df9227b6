// The check of reading-point answers against their facts.
#include "integrations/reading/validate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/parse.h"
#include "integrations/reading/tokens.h"

namespace tovu::integrations::reading {
namespace {

// Throws on malformed JSON, so a typo in a test's literal ends the test with the parser's message
// and is not taken for a refusal by the validator.
json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  if (!value) throw std::runtime_error(value.error().message);
  return *value;
}

// The end is computed from the quote's size before the quote is moved away. With the default start
// and event, two facts of one test both begin at byte 0 of "e1" and so overlap, which matters to
// the constraint check: it also looks at points citing an overlapping fact.
IndexedFact fact(std::uint64_t index, std::string quote, std::uint64_t start = 0, std::string event = "e1") {
  IndexedFact f;
  f.index = index;
  f.fact.event_id = std::move(event);
  f.fact.start = start;
  f.fact.end = start + quote.size();
  f.fact.quote = std::move(quote);
  f.fact.text = "t";
  f.fact.kind = "fact";
  return f;
}

// Reduces a validation to one string, "ok" or the error's message, so that a table can hold both
// outcomes in the same column.
std::string message(const json::Value& answer, const std::vector<IndexedFact>& facts, std::string_view language) {
  auto points = validate(answer, facts, language);
  return points ? "ok" : points.error().message;
}

// Takes the evidence as JSON text, which lets a case pass what a list of integers could not hold,
// such as 3, [1.0] or [-1].
json::Value point(std::string topic, std::string summary, std::string evidence = "[0]") {
  json::Value p = json::Value::object();
  p["topic"] = std::move(topic);
  p["summary"] = std::move(summary);
  p["evidence"] = parse(evidence);
  return p;
}

json::Value answer(std::vector<json::Value> points) {
  json::Value a = json::Value::object();
  a["points"] = json::Value(json::Array(points.begin(), points.end()));
  return a;
}

// Repeats whole UTF-8 pieces, so the count is in characters when the piece is one character: 60
// times "会" is 180 bytes.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The points may come under "points" or "reading_points", as a bare array, or as a single point
// object. An empty list passes when there are no facts to cover and is refused as soon as there is
// one.
TEST(ReadingValidate, FindsThePointArray) {
  const std::vector<IndexedFact> none;
  EXPECT_EQ(message(parse(R"({"points":[]})"), none, "zh"), "ok");
  EXPECT_EQ(message(parse(R"({"points":[]})"), {fact(0, "开会")}, "zh"), kUncovered);
  const std::vector<IndexedFact> one = {fact(0, "明天开会")};
  const std::string zh = R"({"topic":"会议安排","summary":"明天开会","evidence":[0]})";
  EXPECT_EQ(message(parse("[" + zh + "]"), one, "zh"), "ok");
  EXPECT_EQ(message(parse(zh), one, "zh"), "ok");
  EXPECT_EQ(message(parse(R"({"reading_points":[)" + zh + "]}"), one, "zh"), "ok");
  EXPECT_EQ(message(parse(R"({"points":"text"})"), one, "zh"), kPointsMalformed);
  EXPECT_EQ(message(parse("{}"), one, "zh"), kPointsMalformed);
  EXPECT_EQ(message(parse("5"), one, "zh"), kPointsMalformed);
  // The copies are valid one by one, so the refusal comes from their number.
  std::vector<json::Value> many(25, parse(zh));
  EXPECT_EQ(message(answer(many), one, "zh"), kTooManyPoints);
}

TEST(ReadingValidate, PointRules) {
  const std::vector<IndexedFact> one = {fact(0, "明天开会")};
  struct Case {
    const char* name;
    json::Value point;
    std::string_view message;
  };
  // Lengths are limits in characters, not bytes. The language test counts topic and summary
  // together: "会议" and "开会" give four CJK characters, which allow twelve letters but not thirteen,
  // and three CJK characters are too few even with no letters. Links are taken out before
  // counting, so the link case passes the language test and fails later, on a link its quote does
  // not have. [1.0] is refused although its value is whole, and one unknown index spoils a list
  // that also holds a known one.
  const Case cases[] = {
      {"topic of 60", point(repeat("会", 60), "明天开会"), "ok"},
      {"topic of 61", point(repeat("会", 61), "明天开会"), kNotLocalized},
      {"blank topic", point(" ", "明天开会"), kNotLocalized},
      {"summary of 1,000", point("会议", repeat("会", 1000)), "ok"},
      {"summary of 1,001", point("会议", repeat("会", 1001)), kNotLocalized},
      {"four CJK, twelve letters", point("会议", "开会 abcdefghijkl"), "ok"},
      {"four CJK, thirteen letters", point("会议", "开会 abcdefghijklm"), kNotLocalized},
      {"three CJK", point("会议", "会"), kNotLocalized},
      {"links are not counted", point("会议", "开会 https://example.com/abcdefghijklmnop"), kLinksChanged},
      {"noise summary", point("会议安排", "p=" + repeat("会", 30)), kNotLocalized},
      {"evidence missing", [] { auto p = point("会议", "明天开会"); p.as_object()->erase("evidence"); return p; }(),
       kNoEvidence},
      {"evidence not an array", point("会议", "明天开会", "3"), kNoEvidence},
      {"fractional index", point("会议", "明天开会", "[1.0]"), kInvalidEvidence},
      {"negative index", point("会议", "明天开会", "[-1]"), kInvalidEvidence},
      {"empty evidence", point("会议", "明天开会", "[]"), kUntraceable},
      {"unknown index", point("会议", "明天开会", "[0,7]"), kUnknownEvidence},
      {"index twice", point("会议", "明天开会", "[0,0]"), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(answer({c.point}), one, "zh"), c.message) << c.name;
  // English needs more than seven letters and three times as many letters
  // as CJK characters.
  const std::vector<IndexedFact> english = {fact(0, "Meeting tomorrow")};
  EXPECT_EQ(message(answer({point("Meeting", "Tomorrow at noon")}), english, "en"), "ok");
  // "Meetings" has eight letters, enough on their own, but three CJK characters call for nine.
  EXPECT_EQ(message(answer({point("Meetings", "会议开")}), english, "en"), kNotLocalized);
  // Every tag other than "en" is checked as Chinese.
  EXPECT_EQ(message(answer({point("会议安排", "明天开会")}), one, "fr"), "ok");
  // A noise summary and a verbatim copy of a quote.
  const std::string link = "https://example.com/unsubscribe";
  // The cited quote is the link itself, so the link rule has nothing to object to, and the topic
  // alone meets the language test. What refuses the point is that its summary is noise.
  EXPECT_EQ(message(answer({point("会议安排", link)}), {fact(0, link)}, "zh"), kNotLocalized);
  // Length decides here: the short summary "明天开会" in the cases above also equals its quote and
  // passes.
  const std::string long_quote = repeat("这是很长的原文句子", 10);  // 90 characters
  EXPECT_EQ(message(answer({point("会议", long_quote)}), {fact(0, long_quote)}, "zh"), kVerbatimCopy);
}

TEST(ReadingValidate, LinksMustComeFromTheCitedQuotes) {
  // A link must stand in a quote the point itself cites. The second answer uses fact 1's link
  // while citing fact 0 and is refused, even though both facts are in the answer and their ranges
  // overlap. Leaving a link out is allowed, as the second point of the passing answer does.
  const std::vector<IndexedFact> facts = {fact(0, "详见 https://a.example/x"), fact(1, "另见 https://b.example/y")};
  EXPECT_EQ(message(answer({point("链接说明", "详见 https://a.example/x", "[0]"), point("另一链接", "另见说明文字", "[1]")}),
                    facts, "zh"),
            "ok");
  EXPECT_EQ(message(answer({point("链接说明", "详见 https://b.example/y", "[0]"), point("另一链接", "另见说明文字", "[1]")}),
                    facts, "zh"),
            kLinksChanged);
}

TEST(ReadingValidate, PointsKeepDatesNumbersNegationsAndConditions) {
  struct Case {
    const char* name;
    std::string quote;
    std::string summary;
    std::string_view message;
  };
  // Dates and numbers are compared by value, not by spelling: "May 3, 2025" is met by 2025-05-03
  // and "1,200" by 1200. For negations and conditions some term of the kind has to remain, while
  // the wording around it may change.
  const Case cases[] = {
      {"written date as digits", "Pay by May 3, 2025.", "Pay before 2025-05-03 please", "ok"},
      {"date lost", "Pay by May 3, 2025.", "Pay soon please now", kConstraintLost},
      {"amount kept", "Pay 1,200 now.", "Pay 1200 dollars now", "ok"},
      {"amount lost", "Pay 1,200 now.", "Pay the invoice now", kConstraintLost},
      {"negation lost", "Do not pay this invoice.", "Pay this invoice today", kConstraintLost},
      {"negation kept", "Do not pay this invoice.", "Please do not pay it", "ok"},
      {"condition lost", "除非另行通知，会议照常", "会议照常进行举行", kConstraintLost},
      {"condition kept", "除非另行通知，会议照常", "除非通知，会议照常", "ok"},
  };
  for (const Case& c : cases) {
    // The quote's language picks the topic and the target language, since a mismatch would fail
    // the language test before the constraints are reached.
    const bool chinese = c.quote.find("会议") != std::string::npos;
    EXPECT_EQ(message(answer({point(chinese ? "会议安排" : "Invoice", c.summary)}), {fact(0, c.quote)},
                      chinese ? "zh" : "en"),
              c.message)
        << c.name;
  }
  // Overlapping facts of one event are tested against the points citing either.
  const std::vector<IndexedFact> overlapping = {fact(0, "Pay 50 by Friday", 0), fact(1, "by Friday", 7)};
  EXPECT_EQ(message(answer({point("Invoice", "Pay fifty soon", "[0]"), point("Deadline", "Before Friday 50", "[1]")}),
                    overlapping, "en"),
            "ok");
  EXPECT_EQ(message(answer({point("Invoice", "Pay fifty soon", "[0]"), point("Deadline", "Before Friday", "[1]")}),
                    overlapping, "en"),
            kConstraintLost);
}

TEST(ReadingValidate, WithoutLinksReplacesEveryOccurrence) {
  // A link becomes one space, which with the spaces around it makes three. The same link occurring
  // twice checks that replacement does not stop at the first.
  EXPECT_EQ(without_links("a https://x.example/p b https://x.example/p c"), "a   b   c");
}

}  // namespace
}  // namespace tovu::integrations::reading
