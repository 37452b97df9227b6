/*
 * Pins down the JSON form of a mail cursor, the pair of uid_validity and last_uid. Reading through
 * the record table reports exactly why a text fails, while stored_cursor turns such a failure into
 * an empty optional. The round trip ties the two together: what to_text writes, stored_cursor must
 * read back unchanged.
 */
#include "domain/mail_review/mail_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

TEST(MailCursorRecord, ReadsOpenlyWithBothKeysRequired) {
  struct Case {
    std::string text;
    std::string message;  // "(read)" when it reads
  };
  // A column is where the failure becomes known: the closing brace for a missing key (15 in the
  // first such case), the last digit for a number out of range. 4294967296 is one more than a u32
  // holds.
  const Case cases[] = {
      {R"({"uid_validity":7,"last_uid":42})", "(read)"},
      {R"({"last_uid":42,"uid_validity":7,"mailbox":"INBOX","x":{"y":[]}})", "(read)"},
      {"[7,42]", "(read)"},
      {R"({"last_uid":42})", "missing field `uid_validity` at line 1 column 15"},
      {R"({"uid_validity":7})", "missing field `last_uid` at line 1 column 18"},
      {"[7]", "invalid length 1, expected struct MailCursor with 2 elements at line 1 column 3"},
      {R"({"uid_validity":7,"last_uid":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 39"},
      {R"({"uid_validity":7,"last_uid":null})", "invalid type: null, expected u32 at line 1 column 33"},
  };
  for (const Case& c : cases) {
    auto read = record::from_text(c.text, mail_cursor_table());
    EXPECT_EQ(read ? std::string("(read)") : read.error().message, c.message) << c.text;
    if (read) {
      EXPECT_EQ(*read, (MailCursor{7, 42})) << c.text;
    }
  }
}

TEST(MailCursorRecord, IsStoredUnderItsMetaKey) {
  // 4294967295 is the largest u32, so a narrower or signed field would fail the round trip.
  const MailCursor cursor{4294967295u, 42};
  const std::string text = record::to_text(cursor, mail_cursor_table());
  EXPECT_EQ(text, R"({"uid_validity":4294967295,"last_uid":42})");
  EXPECT_EQ(stored_cursor(text), cursor);
  EXPECT_EQ(cursor_key("mail-1", "5f1e"), "mail_cursor:mail-1:5f1e");
  EXPECT_TRUE(cursor_key("mail-1", "5f1e").starts_with(kMailCursorPrefix));
}

TEST(MailCursorRecord, AStoredValueThatDoesNotReadIsNoPosition) {
  for (const char* text : {"", "null", "42", R"({"last_uid":42})", R"({"uid_validity":-1,"last_uid":42})",
                           R"({"uid_validity":7,"last_uid":42} x)", "{\"uid_validity\":7,"}) {
    EXPECT_EQ(stored_cursor(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_review
