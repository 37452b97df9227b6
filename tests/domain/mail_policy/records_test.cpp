/*
 * Runs JSON text through the record reader and writer with the field tables for analyses, prose,
 * mail presentations and mail messages. Each test reads a text with record::from_text and looks at
 * the fields or the error, and all but the prose test also write a value out again and compare the
 * exact text. The tables differ in what they tolerate: the message table ignores keys it does not
 * know, and the others refuse them. Key order and some error messages are compared literally, so
 * reordering a table's fields breaks expectations here.
 */
#include "domain/mail_policy/records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/content/model_json_text.h"
#include "domain/model/jobs/mail_presentation_record.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_policy {
namespace {

// Holds just the four keys an analysis needs, so reading it shows that the other fields have
// defaults. Later cases put text around it to vary the surroundings of an object known to read.
constexpr std::string_view kMinimal =
    R"({"category":"low","summary":"s","reason":"r","evidence":"e"})";

// Folds both outcomes into one string: the marker "(read)" for success, the error's message
// otherwise. A case can then test for acceptance by comparing with the marker, or search the
// message for a fragment.
std::string failure(std::string_view text) {
  auto read = record::from_text(text, analysis_table());
  return read ? std::string("(read)") : read.error().message;
}

TEST(AnalysisRecord, ReadsWithDefaultsAndWritesWithoutTheCode) {
  auto read = record::from_text(kMinimal, analysis_table());
  ASSERT_TRUE(read) << read.error().message;
  // A missing language becomes "zh" and a missing basis the empty string, while the four fields
  // checked next stay unset.
  EXPECT_EQ(read->output_language, "zh");
  EXPECT_EQ(read->basis, "");
  EXPECT_FALSE(read->purpose || read->verification || read->presentation || read->deadline);
  // Unset fields are not written alike: purpose, fallback_reason and deadline appear as null, but
  // presentation is left out with its key.
  EXPECT_EQ(record::to_text(*read, analysis_table()),
            R"({"output_language":"zh","purpose":null,"basis":"","fallback_reason":null,"category":"low",)"
            R"("summary":"s","reason":"r","evidence":"e","deadline":null})");

  // Leaves out event_id, body and substantive_notice, which the written form has to fill in, and
  // puts presentation first, as the writer does.
  const std::string full =
      R"({"presentation":{"title":"T","sender":"S"},"output_language":"en",)"
      R"("purpose":{"kind":"verification_code","evidence":"code"},)"
      R"("verification":{"code":"482913","evidence":"code 482913","valid_for_seconds":300,"expired":null},)"
      R"("basis":"body","fallback_reason":null,"category":"low","summary":"s","reason":"r","evidence":"e",)"
      R"("deadline":"Friday"})";
  auto analysis = record::from_text(full, analysis_table());
  ASSERT_TRUE(analysis) << analysis.error().message;
  // Stops the test here if the block was not read, since the lines below dereference it.
  ASSERT_TRUE(analysis->verification);
  EXPECT_EQ(analysis->verification->code, "482913");
  EXPECT_EQ(analysis->verification->valid_for_seconds, 300u);
  EXPECT_FALSE(analysis->verification->expired);
  EXPECT_FALSE(analysis->purpose->substantive_notice);
  const std::string text = record::to_text(*analysis, analysis_table());
  // Against the input, event_id and body have become empty strings and substantive_notice false,
  // and the whole verification block with its 482913 is gone.
  EXPECT_EQ(text,
            R"({"presentation":{"event_id":"","title":"T","sender":"S","body":""},"output_language":"en",)"
            R"("purpose":{"kind":"verification_code","evidence":"code","substantive_notice":false},)"
            R"("basis":"body","fallback_reason":null,"category":"low","summary":"s","reason":"r","evidence":"e",)"
            R"("deadline":"Friday"})");
  // Going through a json::Value sorts the keys alphabetically at each level, whereas to_text keeps
  // the table's order. The verification block is missing on this path too.
  EXPECT_EQ(json::write_compact(record::to_value(*analysis, analysis_table())),
            R"({"basis":"body","category":"low","deadline":"Friday","evidence":"e","fallback_reason":null,)"
            R"("output_language":"en","presentation":{"body":"","event_id":"","sender":"S","title":"T"},)"
            R"("purpose":{"evidence":"code","kind":"verification_code","substantive_notice":false},)"
            R"("reason":"r","summary":"s"})");
  // Stored and read back, the analysis has lost only its candidate.
  auto again = record::from_text(text, analysis_table());
  ASSERT_TRUE(again);
  Analysis expected = *analysis;
  expected.verification.reset();
  EXPECT_EQ(*again, expected);
}

// Closedness holds inside nested records as well as at the top level. Null depends on the field:
// substantive_notice and valid_for_seconds take it, category and output_language refuse it.
TEST(AnalysisRecord, IsClosedAndStrictAboutTypes) {
  struct Case {
    std::string name;
    std::string text;
    bool reads;
  };
  // The table does not hold category to a list, so "promotion" reads. A duration must be a whole
  // number from zero up: -1 and 1.5 fail. Text before or after the object fails too, even when the
  // object itself is good.
  const Case cases[] = {
      {"extra top-level key", R"({"category":"low","summary":"s","reason":"r","evidence":"e","x":1})", false},
      {"extra key in purpose",
       R"({"purpose":{"kind":"k","evidence":"e","why":""},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"extra key in verification",
       R"({"verification":{"code":"c","evidence":"e","note":1},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"null category", R"({"category":null,"summary":"s","reason":"r","evidence":"e"})", false},
      {"no evidence", R"({"category":"low","summary":"s","reason":"r"})", false},
      {"a category out of the list", R"({"category":"promotion","summary":"s","reason":"r","evidence":""})", true},
      {"null output language", R"({"output_language":null,"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"substantive notice null",
       R"({"purpose":{"kind":"k","evidence":"e","substantive_notice":null},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       true},
      {"substantive notice as text",
       R"({"purpose":{"kind":"k","evidence":"e","substantive_notice":"true"},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"expired as text",
       R"({"verification":{"code":"c","evidence":"e","expired":"true"},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"negative duration",
       R"({"verification":{"code":"c","evidence":"e","valid_for_seconds":-1},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"fractional duration",
       R"({"verification":{"code":"c","evidence":"e","valid_for_seconds":1.5},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"null duration",
       R"({"verification":{"code":"c","evidence":"e","valid_for_seconds":null},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       true},
      {"presentation with an extra key",
       R"({"presentation":{"title":"t","sender":"s","summary":"x"},"category":"low","summary":"s","reason":"r","evidence":"e"})",
       false},
      {"prose before the object", std::string("Here it is: ") + std::string(kMinimal), false},
      {"trailing text", std::string(kMinimal) + " ok", false},
  };
  // The streamed call to failure runs only when the expectation fails, and then puts the reader's
  // message beside the case's name.
  for (const Case& c : cases) {
    EXPECT_EQ(failure(c.text) == "(read)", c.reads) << c.name << ": " << failure(c.text);
  }
  // Searches for a fragment, so the position and the list of expected fields may change without
  // breaking this.
  EXPECT_NE(failure(R"({"category":"low","summary":"s","reason":"r","evidence":"e","x":1})").find("unknown field `x`"),
            std::string::npos);
  // Reason and evidence are missing as well, but the message names category, the first required
  // key in the table's written order.
  EXPECT_NE(failure(R"({"summary":"s"})").find("missing field `category`"), std::string::npos);
  // The fence would be refused as text around the object, so model_json_text has to take it off
  // before the reader sees the answer.
  EXPECT_EQ(failure(content::model_json_text("```json\n" + std::string(kMinimal) + "\n```")), "(read)");
}

// Unlike in an analysis, the presentation is a plain member here and not an optional one, so null
// and a missing key are both errors.
TEST(ProseRecord, NeedsItsPresentation) {
  const auto read = [](std::string_view text) { return record::from_text(text, prose_table()); };
  auto prose = read(R"({"summary":"s","reason":"r","presentation":{"title":"t","sender":"x"}})");
  ASSERT_TRUE(prose) << prose.error().message;
  EXPECT_EQ(prose->presentation.title, "t");
  EXPECT_FALSE(read(R"({"summary":"s","reason":"r","presentation":null})"));
  EXPECT_FALSE(read(R"({"summary":"s","reason":"r"})"));
  EXPECT_FALSE(read(R"({"summary":"s","reason":"r","presentation":{"title":"t","sender":"x"},"extra":1})"));
}

TEST(MailPresentationRecord, IsClosedWithTitleAndSenderRequired) {
  const auto& table = model::jobs::mail_presentation_table();
  const auto message = [&](std::string_view text) {
    auto read = record::from_text(text, table);
    return read ? std::string("(read)") : read.error().message;
  };
  // Column 35 is the closing quote of "summary", so the error is raised as soon as the key has
  // been read, before its value.
  EXPECT_EQ(message(R"({"title":"t","sender":"s","summary":"x"})"),
            "unknown field `summary`, expected one of `event_id`, `title`, `sender`, `body` at line 1 column 35");
  // Column 14 is the closing brace: a missing field can be known only once the object ends.
  EXPECT_EQ(message(R"({"sender":"s"})"), "missing field `title` at line 1 column 14");
  auto minimal = record::from_text(R"({"title":"t","sender":"s"})", table);
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*minimal, (model::jobs::MailPresentation{"", "t", "s", ""}));
  // An array fills the fields in table order: event_id, title, sender, body. With three values the
  // trailing body takes its default.
  auto positional = record::from_text(R"(["e","t","s"])", table);
  ASSERT_TRUE(positional);
  EXPECT_EQ(*positional, (model::jobs::MailPresentation{"e", "t", "s", ""}));
  EXPECT_NE(message("[]").find("invalid length"), std::string::npos);
  // Two values stop short of sender, which has no default. The message counts the table's 4
  // fields, although three values were enough above.
  EXPECT_NE(message(R"(["e","t"])").find("invalid length 2, expected struct MailPresentation with 4 elements"),
            std::string::npos);
  const model::jobs::MailPresentation shown{"e1", "标题", "发件人", ""};
  EXPECT_EQ(record::to_text(shown, table), R"({"event_id":"e1","title":"标题","sender":"发件人","body":""})");
  // Arrays of presentations, as jobs hold them.
  auto list = json::parse(R"([{"title":"a","sender":"b"},{"title":"c","sender":"d","body":"x"}])");
  ASSERT_TRUE(list);
  auto many = record::from_value(*list, record::list_of(table));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->size(), 2u);
  // A string where the list should be is an error, not a list of one.
  EXPECT_FALSE(record::from_value(json::Value("x"), record::list_of(table)));
}

// The unknown key flags is ignored on reading and is absent from both written forms, so it does
// not survive a round trip.
TEST(MailMessageRecord, IsOpenWithAllKeysRequired) {
  auto read = record::from_text(R"({"uid":7,"subject":"s","from":"f","date":"d","body":"b","flags":[1]})",
                                mail_message_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, (MailMessage{7, "s", "f", "d", "b"}));
  EXPECT_FALSE(record::from_text(R"({"uid":7,"subject":"s","from":"f","body":"b"})", mail_message_table()));
  // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit number holds, so the uid
  // must be refused and not wrapped to 0.
  EXPECT_FALSE(record::from_text(R"({"uid":4294967296,"subject":"s","from":"f","date":"d","body":"b"})",
                                 mail_message_table()));
  EXPECT_EQ(record::to_text(*read, mail_message_table()), R"({"uid":7,"subject":"s","from":"f","date":"d","body":"b"})");
  EXPECT_EQ(json::write_compact(record::to_value(*read, mail_message_table())),
            R"({"body":"b","date":"d","from":"f","subject":"s","uid":7})");
}

}  // namespace
}  // namespace tovu::domain::mail_policy
