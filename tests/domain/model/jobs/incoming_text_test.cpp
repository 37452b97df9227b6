// The request body and text form of an incoming item. The text form is
// hashed into the intake's submission fingerprint, so its bytes are frozen
// here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "domain/model/jobs/incoming.h"

namespace tovu::domain::model::jobs {
namespace {

// Fixes the bytes of an incoming item's text and the errors for bodies that can't be read. A body
// passes through Incoming::from_text into a record, and to_text writes the record in one fixed key
// order, whatever order the body used. This helper records a failed read and carries on with a
// default item, so later checks in the test still run. Refused bodies go through from_text_tracked
// instead, which also gives the path of the failing value.
Incoming read(std::string_view body) {
  auto incoming = Incoming::from_text(body);
  EXPECT_TRUE(incoming) << body << ": " << incoming.error().message;
  return incoming ? *incoming : Incoming{};
}

// An unset event_id is written as null, while an unset mail_identity is left out altogether.
constexpr std::string_view kEmptyText =
    R"({"text":"","title":"","body":"","conversation_id":"","priority":"normal",)"
    R"("sensitivity":"normal","event_id":null,"ttl_seconds":86400})";

TEST(IncomingText, AnEmptyBodyReadsAsTheDefaults) {
  const Incoming incoming = read("{}");
  EXPECT_EQ(incoming, Incoming{});
  EXPECT_EQ(incoming.ttl_seconds, 86400u);
  EXPECT_EQ(incoming.to_text(), kEmptyText);
  EXPECT_EQ(read("[]"), Incoming{});
  EXPECT_EQ(read(" { } \n"), Incoming{});
}

TEST(IncomingText, GoldenTexts) {
  // The keys arrive out of order and must leave in the fixed one. An explicit null lifetime stays
  // null, and 0 below stays 0; neither turns into the default of 86400.
  const Incoming incoming =
      read(R"({"ttl_seconds":null,"event_id":"evt-9","priority":"urgent","conversation_id":"c1",)"
           R"("body":"第一行\n\"引用\"","title":"标题","text":"说点什么","sensitivity":"normal"})");
  EXPECT_EQ(incoming.to_text(),
            R"({"text":"说点什么","title":"标题","body":"第一行\n\"引用\"",)"
            R"("conversation_id":"c1","priority":"urgent","sensitivity":"normal",)"
            R"("event_id":"evt-9","ttl_seconds":null})");
  Incoming mail = read(R"({"text":"t","ttl_seconds":0})");
  // Set in code because reading a body skips this key. It is appended last, so the text before it
  // keeps its bytes.
  mail.mail_identity = "mail-identity-1";
  EXPECT_EQ(mail.to_text(),
            R"({"text":"t","title":"","body":"","conversation_id":"","priority":"normal",)"
            R"("sensitivity":"normal","event_id":null,"ttl_seconds":0,)"
            R"("mail_identity":"mail-identity-1"})");
}

TEST(IncomingText, SameTextForTheSameItem) {
  // A lifetime left out is the default lifetime.
  EXPECT_EQ(read(R"({"text":"a"})").to_text(),
            read(R"({"text":"a","ttl_seconds":86400})").to_text());
  // Keys the record does not know, mail_identity among them, are not read.
  EXPECT_EQ(read(R"({"text":"a","mail_identity":"m","x":[1,{"y":2}],"x":3})"),
            read(R"({"text":"a"})"));
  EXPECT_EQ(read(R"({"text":"a","mail_identity":"m"})").to_text(),
            read(R"({"text":"a"})").to_text());
  EXPECT_EQ(read(R"(["a","t"])").title, "t");
}

TEST(IncomingText, RefusedBodiesNameTheFailingValue) {
  struct Case {
    std::string_view body;
    std::string message;
    std::string path;
  };
  // The path names the key whose value failed. A dot stands for the body as a whole: a repeated
  // key, a wrong top-level type or text after the end. The column for a bad number is its last
  // digit, such as 17 for the 1 in -1.
  const Case cases[] = {
      {R"({"ttl_seconds":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 17",
       "ttl_seconds"},
      {R"({"ttl_seconds":1.5})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 18", "ttl_seconds"},
      {R"({"text":"a","title":7})",
       "invalid type: integer `7`, expected a string at line 1 column 21", "title"},
      {R"({"priority":null})", "invalid type: null, expected a string at line 1 column 16",
       "priority"},
      {R"({"text":"a","text":"a"})", "duplicate field `text` at line 1 column 18", "."},
      {R"("speak")", "invalid type: string \"speak\", expected struct Incoming at line 1 column 7",
       "."},
      {R"({"text":"a"} {})", "trailing characters at line 1 column 14", "."},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a path left by one case can't satisfy the next.
    std::string path;
    auto incoming = Incoming::from_text_tracked(c.body, path);
    // Ends the test if the body was read, since the next check needs an error to look at.
    ASSERT_FALSE(incoming) << c.body;
    EXPECT_EQ(incoming.error().message, c.message) << c.body;
    EXPECT_EQ(path, c.path) << c.body;
  }
}

}  // namespace
}  // namespace tovu::domain::model::jobs
