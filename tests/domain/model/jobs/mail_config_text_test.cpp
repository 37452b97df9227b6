// The serialized forms of a mail source's configuration. Its text form is
// hashed into the connection-test signature, so its bytes are frozen here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/digest.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/jobs/mail_config.h"

namespace tovu::domain::model::jobs {
namespace {

// Parses and reads in one step. A failure is recorded and defaults are returned, so the calling
// test continues without dereferencing an empty result.
MailConfig read(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  auto config = MailConfig::from_value(value ? *value : json::Value());
  EXPECT_TRUE(config) << text << ": " << config.error().message;
  return config ? *config : MailConfig{};
}

// The text must be valid JSON, since the parse result is used unchecked; only the step from value
// to configuration may fail. "(read)" marks a text that was unexpectedly accepted.
std::string failure(std::string_view text) {
  auto config = MailConfig::from_value(*json::parse(text));
  return config ? std::string("(read)") : config.error().message;
}

// These bytes go into the second digest below, so key order and spacing matter. The keys
// credential_id and auth_mode are absent because both are empty by default.
constexpr std::string_view kDefaultText =
    R"({"id":"","host":"","port":993,"username":"","mailbox":"INBOX",)"
    R"("secret_env":"TOVU_IMAP_PASSWORD","credential_mode":"managed"})";

TEST(MailConfigText, AnEmptyObjectReadsAsTheDefaultsAndWritesSevenKeys) {
  const MailConfig config = read("{}");
  EXPECT_EQ(config, MailConfig{});
  EXPECT_EQ(config.port, 993);
  EXPECT_EQ(config.mailbox, "INBOX");
  EXPECT_EQ(config.to_text(), kDefaultText);
  // An array is read by position, so an empty one leaves every field at its default.
  EXPECT_EQ(read("[]"), MailConfig{});
}

// The input lists its keys alphabetically and the output must not: the text form has its own fixed
// order, whatever order was read.
TEST(MailConfigText, GoldenTextsAndTheirSignatures) {
  const MailConfig config =
      read(R"({"auth_mode":"XOAUTH2","credential_id":"cred-1","credential_mode":"reference",)"
           R"("host":"imap.example.com","id":"mail-1","mailbox":"INBOX，工作\nArchive",)"
           R"("port":143,"secret_env":"TOVU_IMAP_WORK","username":"me@example.com"})");
  const std::string text = config.to_text();
  EXPECT_EQ(text,
            R"({"id":"mail-1","host":"imap.example.com","port":143,"username":"me@example.com",)"
            R"("mailbox":"INBOX，工作\nArchive","secret_env":"TOVU_IMAP_WORK",)"
            R"("credential_mode":"reference","credential_id":"cred-1","auth_mode":"XOAUTH2"})");
  // The connection-test signature is the SHA-256 of the text, ":" and the
  // password; these digests must never change.
  EXPECT_EQ(digest::sha256_hex(text + ":" + "pa:ss"),
            "68a6cdb4e2f66cdbc76c926b062d6774374848de9ee2f13e97419c71d398b41a");
  // The ":" is hashed even when nothing follows it.
  EXPECT_EQ(digest::sha256_hex(std::string(kDefaultText) + ":"),
            "adfa2c911171ee98f4aa1cd0cbb26722362a26505ee85645974b88937d2efce1");
  // The two optional keys are left out independently of each other: auth_mode appears here while
  // credential_id does not.
  MailConfig only_auth;
  only_auth.auth_mode = "password";
  EXPECT_EQ(
      only_auth.to_text(),
      R"({"id":"","host":"","port":993,"username":"","mailbox":"INBOX",)"
      R"("secret_env":"TOVU_IMAP_PASSWORD","credential_mode":"managed","auth_mode":"password"})");
}

// The value form orders its keys by name, so its bytes differ from those of to_text and would give
// another signature for the same configuration.
TEST(MailConfigText, ValueFormSortsKeysAndLeavesOutEmptyCredentialAndAuth) {
  EXPECT_EQ(json::write_compact(MailConfig{}.to_value()),
            R"({"credential_mode":"managed","host":"","id":"","mailbox":"INBOX","port":993,)"
            R"("secret_env":"TOVU_IMAP_PASSWORD","username":""})");
  MailConfig config;
  config.credential_id = "c";
  config.auth_mode = "xoauth2";
  const json::Value value = config.to_value();
  EXPECT_EQ(json::write_compact(value),
            R"({"auth_mode":"xoauth2","credential_id":"c","credential_mode":"managed","host":"",)"
            R"("id":"","mailbox":"INBOX","port":993,"secret_env":"TOVU_IMAP_PASSWORD",)"
            R"("username":""})");
  // Leaving out empty keys loses nothing, because reading fills them with the same defaults.
  EXPECT_EQ(MailConfig::from_value(value).value(), config);
}

// A default applies only when the key is missing. A key that is present with an empty string
// replaces it, so the mailbox becomes empty and not INBOX.
TEST(MailConfigText, PresentKeysWinAndUnknownKeysDoNotCount) {
  EXPECT_EQ(read(R"({"mailbox":""})").mailbox, "");
  EXPECT_EQ(read(R"({"secret_env":""})").secret_env, "");
  EXPECT_EQ(read(R"({"host":"h","future":{"x":1}})").to_text(), read(R"({"host":"h"})").to_text());
  // Read by position, the two strings fill id and host, and the port after them keeps its default.
  EXPECT_EQ(read(R"(["id","host"])").port, 993);
}

TEST(MailConfigText, ReadingFailures) {
  struct Case {
    std::string_view text;
    std::string message;
  };
  // The port must be a whole number from 0 to 65535, so 65536 is one too many and 993.0 is refused
  // for being written as a fraction. Null does not count as a missing key for the two optional
  // strings. The last array has ten elements for nine fields.
  const Case cases[] = {
      {R"({"port":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"port":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"port":993.0})", "invalid type: floating point `993.0`, expected u16"},
      {R"({"credential_id":null})", "invalid type: null, expected a string"},
      {R"({"auth_mode":null})", "invalid type: null, expected a string"},
      {R"("imap")", "invalid type: string \"imap\", expected struct MailConfig"},
      {R"(["","",993,"","","","","","",1])", "invalid length 10, expected fewer elements in array"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace tovu::domain::model::jobs
