/*
 * Pins how a mail configuration interprets its mailbox text and how two configurations are
 * matched. One string may name several folders; it is split on demand, and a copy narrowed to a
 * single folder can be tested against the account it came from. That match combines the folder
 * rules with a comparison of host, port, user and login mode, so the tests for splitting and for
 * folder names cover what it relies on. A last test fixes the defaults of an incoming item.
 */
#include "domain/model/jobs/mail_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/model/jobs/incoming.h"

namespace tovu::domain::model::jobs {
namespace {

// Every field but the mailbox keeps its default.
MailConfig with_mailbox(std::string mailbox) {
  MailConfig config;
  config.mailbox = std::move(mailbox);
  return config;
}

TEST(MailConfig, DefaultsToTheInboxOfAManagedImapsAccount) {
  const MailConfig config;
  EXPECT_EQ(config.port, 993);
  EXPECT_EQ(config.mailbox, "INBOX");
  EXPECT_EQ(config.secret_env, "TOVU_IMAP_PASSWORD");
  EXPECT_EQ(config.credential_mode, "managed");
  EXPECT_TRUE(config.id.empty() && config.host.empty() && config.username.empty());
  EXPECT_TRUE(config.credential_id.empty() && config.auth_mode.empty());
}

// Each case gives the raw text, the folders expected in order, and the one taken as primary.
TEST(MailConfig, SplitsTheFolderList) {
  struct Case {
    std::string mailbox;
    std::vector<std::string> folders;
    std::string primary;
  };
  // Commas, full-width commas and line breaks all separate; pieces are trimmed, and empty or
  // repeated ones dropped. In the first case the pieces are INBOX, Work, Work, an empty one and
  // Archive, which leaves three folders. At most ten are kept, and with none left the primary
  // falls back to INBOX.
  const Case cases[] = {
      {"INBOX,Work，Work ,\nArchive", {"INBOX", "Work", "Archive"}, "INBOX"},
      {" Sent\r\nDrafts ", {"Sent", "Drafts"}, "Sent"},
      {", ,，\n ", {}, "INBOX"},
      {"", {}, "INBOX"},
      {"Work,work", {"Work", "work"}, "Work"},  // equal only byte for byte
      {"a,b,c,d,e,f,g,h,i,j,k,l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "a"},
      {"a,a,a,a,a,a,a,a,a,a,a,b", {"a", "b"}, "a"},  // ten distinct, not ten pieces
  };
  for (const Case& c : cases) {
    const MailConfig config = with_mailbox(c.mailbox);
    EXPECT_EQ(config.mailboxes(), c.folders) << c.mailbox;
    EXPECT_EQ(config.primary_mailbox(), c.primary) << c.mailbox;
  }
}

// The given name is stored untrimmed and the other fields are copied, so putting the old list back
// gives an equal configuration.
TEST(MailConfig, NarrowsToOneFolderAsGiven) {
  MailConfig config = with_mailbox("INBOX,Work");
  config.host = "imap.example.com";
  const MailConfig narrowed = config.for_mailbox(" Work ");
  EXPECT_EQ(narrowed.mailbox, " Work ");
  EXPECT_EQ(narrowed.host, "imap.example.com");
  EXPECT_EQ(narrowed.for_mailbox("INBOX,Work"), config);
}

TEST(MailConfig, SameMailboxIgnoresCaseOnlyForTheInbox) {
  EXPECT_TRUE(MailConfig::same_mailbox("Inbox", "INBOX"));
  EXPECT_TRUE(MailConfig::same_mailbox("  inbox ", "INBOX"));
  EXPECT_TRUE(MailConfig::same_mailbox(" Work", "Work "));
  EXPECT_FALSE(MailConfig::same_mailbox("Work", "work"));
  // Only the whole name INBOX is matched without case; a folder beneath it is compared exactly.
  EXPECT_FALSE(MailConfig::same_mailbox("INBOX.Sent", "inbox.sent"));
}

TEST(MailConfig, ContainsFolderConfigOfTheSameAccount) {
  MailConfig account = with_mailbox("INBOX, Work");
  account.host = "imap.example.com";
  account.username = "me@example.com";
  MailConfig folder = account.for_mailbox("Work");
  // Host names match without regard to case, unlike the user name further down.
  folder.host = "IMAP.Example.COM";
  EXPECT_TRUE(account.contains_folder_config(folder));
  EXPECT_TRUE(account.contains_folder_config(account.for_mailbox(" inbox ")));
  EXPECT_FALSE(account.contains_folder_config(account.for_mailbox("Archive")));
  EXPECT_FALSE(account.contains_folder_config(account.for_mailbox("INBOX,Work")));  // the whole text is one folder

  // Each variant from here on changes one field of a folder that matched, so a refusal can only
  // come from that field.
  MailConfig other_port = folder;
  other_port.port = 143;
  EXPECT_FALSE(account.contains_folder_config(other_port));
  MailConfig other_user = folder;
  other_user.username = "Me@example.com";
  EXPECT_FALSE(account.contains_folder_config(other_user));
  // Login modes are compared only by whether they are xoauth2, in any case. That is why the plain
  // mode at the end still matches an account with no mode set.
  MailConfig oauth = folder;
  oauth.auth_mode = "XOAUTH2";
  EXPECT_FALSE(account.contains_folder_config(oauth));
  MailConfig oauth_account = account;
  oauth_account.auth_mode = "xoauth2";
  EXPECT_TRUE(oauth_account.contains_folder_config(oauth));
  MailConfig plain = folder;
  plain.auth_mode = "plain";
  EXPECT_TRUE(account.contains_folder_config(plain));  // neither is xoauth2
}

TEST(Incoming, DefaultsToANormalItemForADay) {
  const Incoming item;
  EXPECT_EQ(item.priority, "normal");
  EXPECT_EQ(item.sensitivity, "normal");
  // 24 hours of 3600 seconds.
  EXPECT_EQ(item.ttl_seconds, 86'400u);
  EXPECT_FALSE(item.event_id);
  EXPECT_FALSE(item.mail_identity);
  EXPECT_TRUE(item.text.empty() && item.title.empty() && item.body.empty() && item.conversation_id.empty());
}

}  // namespace
}  // namespace tovu::domain::model::jobs
