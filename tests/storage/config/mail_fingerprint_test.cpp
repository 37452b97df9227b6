/*
 * Pins down which parts of a mail account make up its fingerprint: host, port, user name and
 * mailbox count, while the id, the variable name and the modes do not. A fixed account is the
 * baseline; copies of it are edited and their fingerprints compared with it. The literal hash also
 * fixes the hashed text, so a new field order or layout fails here.
 */
#include "storage/config/mail_fingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::storage::config {
namespace {

using domain::model::jobs::MailConfig;

MailConfig account() {
  MailConfig config;
  config.host = "imap.example.com";
  config.port = 993;
  config.username = "me@example.com";
  config.mailbox = "INBOX";
  return config;
}

TEST(MailFingerprint, IdentifiesTheAccountByHostPortUserAndMailbox) {
  // SHA-256 of ["imap.example.com",993,"me@example.com","INBOX"].
  EXPECT_EQ(mail_fingerprint(account()), "2923b02bef44ffb49e72833d19fda70e9624c1edccc3b8e4a349933ba62ed5d8");

  MailConfig same = account();
  same.host = "IMAP.Example.COM";
  same.id = "other-id";
  same.secret_env = "TOVU_MAIL_OTHER_PASSWORD";
  same.credential_mode = "reference";
  same.auth_mode = "xoauth2";
  EXPECT_EQ(mail_fingerprint(same), mail_fingerprint(account()));
  // Lower case is Unicode's: "İ" becomes "i" and a combining dot.
  MailConfig dotted = account();
  dotted.host = "\u0130MAP.example.com";
  MailConfig lowered = account();
  lowered.host = "i\u0307map.example.com";
  EXPECT_EQ(mail_fingerprint(dotted), mail_fingerprint(lowered));

  // Captureless lambdas convert to this plain function pointer; each edit gets its own copy of the
  // account.
  const auto differs = [](void (*edit)(MailConfig&)) {
    MailConfig changed = account();
    edit(changed);
    return mail_fingerprint(changed) != mail_fingerprint(account());
  };
  EXPECT_TRUE(differs([](MailConfig& c) { c.port = 143; }));
  EXPECT_TRUE(differs([](MailConfig& c) { c.username = "Me@example.com"; }));  // user names keep their case
  EXPECT_TRUE(differs([](MailConfig& c) { c.mailbox = "inbox"; }));
  // The trailing dot is kept, so the two spellings of one host count as different accounts.
  EXPECT_TRUE(differs([](MailConfig& c) { c.host = "imap.example.com."; }));
}

}  // namespace
}  // namespace tovu::storage::config
