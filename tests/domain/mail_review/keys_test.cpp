/*
 * Pins the keys that name a mail account and a message in it, and the rebuilding of a mail from an
 * event's title, source label, body and date. The account key is an input of the message key, so a
 * change to the first also breaks the digest expected for the second. The event tests stand apart
 * from the keys and check how a sender line at the top of the body decides sender, body and
 * subject.
 */
#include "domain/mail_review/keys.h"

#include <gtest/gtest.h>

#include "domain/mail_review/event_message.h"

namespace tovu::domain::mail_review {
namespace {

model::jobs::MailConfig account_config(std::string host, std::uint16_t port = 993) {
  model::jobs::MailConfig config;
  config.host = std::move(host);
  config.port = port;
  config.username = "me@example.com";
  return config;
}

// Host case does not count, user name case does, and the folder is left out, so all folders of one
// account share a key.
TEST(MailReviewKeys, NameAnAccountByHostPortAndUser) {
  const std::string key = account(account_config("imap.example.com"));
  // The digest of the compact text ["imap.example.com",993,"me@example.com"].
  EXPECT_EQ(key, "8cc0fd1805953c13e88a5914b98da74172c56d4f9dfffb75f0dd16f953648f6b");
  EXPECT_EQ(account(account_config("IMAP.Example.COM")), key);
  EXPECT_NE(account(account_config("imap.example.com", 143)), key);
  model::jobs::MailConfig other_user = account_config("imap.example.com");
  other_user.username = "Me@example.com";
  EXPECT_NE(account(other_user), key);
  model::jobs::MailConfig other_folder = account_config("imap.example.com");
  other_folder.mailbox = "Work";
  EXPECT_EQ(account(other_folder), key);
}

// The folder enters here. Only the whole name INBOX is matched without regard to case, as IMAP
// defines it; "INBOX.Sent" and "inbox.sent" stay two mailboxes.
TEST(MailReviewKeys, NameAMessageByMailboxAndUids) {
  const std::string key = account(account_config("imap.example.com"));
  const std::string message = identity(key, "INBOX", 7, 42);
  // A literal digest, so that a change to the hashed text shows up even when all the comparisons
  // below still hold.
  EXPECT_EQ(message, "6d02cdf575fa5ea3d36696fde3705f94c7ceafac3656fcf8cd3f34f4ebf21c20");
  EXPECT_EQ(identity(key, "inbox", 7, 42), message);
  EXPECT_EQ(identity(key, "Inbox", 7, 42), message);
  EXPECT_NE(identity(key, "INBOX.Sent", 7, 42), identity(key, "inbox.sent", 7, 42));
  EXPECT_NE(identity(key, "INBOX", 8, 42), message);
  EXPECT_NE(identity(key, "INBOX", 7, 43), message);
}

TEST(EventMessage, TakesTheSenderLineOfTheBody) {
  const auto with_line = event_message("周报", "工作邮箱", "发件人：张三 <z@example.com>\n请查收", "Sat, 14 Nov 2026 08:00:00 +0800");
  EXPECT_EQ(with_line, (mail_policy::MailMessage{0, "周报", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                                                 "请查收"}));
  // With no line break after it, the sender line is not split off: the body stays whole, the label
  // becomes the sender and the absent date an empty string.
  const auto no_line = event_message("周报", "工作邮箱", "发件人：张三", std::nullopt);
  EXPECT_EQ(no_line, (mail_policy::MailMessage{0, "周报", "工作邮箱", "", "发件人：张三"}));
  const auto plain = event_message("周报", "工作邮箱", "请查收\n谢谢", std::nullopt);
  EXPECT_EQ(plain.from, "工作邮箱");
  EXPECT_EQ(plain.body, "请查收\n谢谢");
}

TEST(EventMessage, AMailWithoutSubjectKeepsItsEmptySubject) {
  // The intake titles a mail without subject with the first 44 characters
  // of its body.
  const std::string long_body = "发件人：Alice Chen <alice@example.test>\nReminder: the report is due on Friday.";
  const std::string short_body = "发件人：bo@example.test\nHi";
  const std::string long_sender = "发件人：Alexandra Catherine Montgomery-Smythe <alexandra@example.test>\nHello";
  struct Case {
    std::string title;
    std::string body;
    std::string subject;
  };
  // Characters count, not bytes: the prefix has 4, "Alice Chen" 10, a space 1, the bracketed
  // address 20, the line break 1 and "Reminder" 8, together 44. Ending in "Remind" gives 42, and
  // the title stands. A body shorter than the cut, like short_body with 22, is matched whole.
  const Case cases[] = {
      {"发件人：Alice Chen <alice@example.test>\nReminder", long_body, ""},
      {short_body, short_body, ""},
      {"发件人：Alexandra Catherine Montgomery-Smythe <a", long_sender, ""},
      // Cut one character short of the intake's 44: a subject of its own.
      {"发件人：Alice Chen <alice@example.test>\nRemind", long_body, "发件人：Alice Chen <alice@example.test>\nRemind"},
      {"Reminder", long_body, "Reminder"},
      {"发件人：Alice Chen", long_body, "发件人：Alice Chen"},
      // Not a mail's sender line: the title stands.
      {"请查收", "请查收", "请查收"},
  };
  for (const auto& [title, body, subject] : cases) {
    // The subject is checked alone and through event_message, so the two cannot drift apart.
    EXPECT_EQ(event_subject(title, body), subject) << title;
    EXPECT_EQ(event_message(title, "工作邮箱", body, std::nullopt).subject, subject) << title;
  }
  const auto message = event_message(short_body, "工作邮箱", short_body, std::nullopt);
  EXPECT_EQ(message, (mail_policy::MailMessage{0, "", "bo@example.test", "", "Hi"}));
}

}  // namespace
}  // namespace tovu::domain::mail_review
