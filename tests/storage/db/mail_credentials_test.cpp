/*
 * Checks how a changed mail secret is noticed: a fingerprint of the secret is stored for each mail
 * source, and a refresh that computes a different one advances the source's revision. The tests
 * open a store of secrets, put sources into the database, run refresh or record on its connection
 * and read the tables back with SQL. Each test calls open() before it uses files_ or the database.
 * The expected fingerprints are built from literal text, so a change to the hashed layout fails
 * here.
 */
#include "storage/db/mail_credentials.h"

#include <gtest/gtest.h>

#include "base/digest.h"
#include "storage/db/connection.h"
#include "storage/db/credential_fixture.h"

namespace tovu::storage::db::mail_credentials {
namespace {

using testing::await;
using testing::test_source;

class MailCredentials : public testing::CredentialTest {
 protected:
  // Runs the refresh inside a transaction on the database's connection. Without an id it covers
  // all mail sources, and the answer is true if at least one of them advanced. The work keeps its
  // own copies of id and change.
  Result<bool> refresh_all(const std::optional<std::string>& id = std::nullopt,
                           const std::optional<OverridePair>& change = std::nullopt) {
    auto work = [this, id, change](Connection& connection) {
      return transaction(connection, [&] { return refresh(connection, *files_, id, change); });
    };
    return db().call_blocking(std::move(work));
  }
  std::string stored_fingerprint(std::string_view id) {
    return query("SELECT fingerprint FROM configuration_fingerprints WHERE kind='mail_binding' AND id='" +
                 std::string(id) + "'");
  }
  // Reads the revision inside the source's JSON, which must move together with the one that
  // revision_of reads.
  std::string data_revision(std::string_view id) {
    return query("SELECT json_extract(data,'$.revision') FROM sources WHERE id='" + std::string(id) + "'");
  }
};

// Without a variable the secret_env field is left out altogether, not written as empty or null.
std::string mail_config(std::optional<std::string> variable) {
  if (!variable) return R"({"host":"imap.example.com"})";
  return R"({"host":"imap.example.com","secret_env":")" + *variable + "\"}";
}

TEST_F(MailCredentials, TheFingerprintCoversTheVariableItsOriginAndItsValue) {
  open("TOVU_MAIL_M_PASSWORD=pw\n");
  const auto source = test_source("m", "mail", mail_config("TOVU_MAIL_M_PASSWORD"));
  // The hashed text is a JSON array of a version tag and an inner array: revision key, source id,
  // variable name, origin and value. Order and punctuation count, since one different byte gives
  // another digest.
  const auto expected = [](std::string_view params) {
    return digest::sha256_hex(std::string(R"(["mail.credential.v1",)") + std::string(params) + "]");
  };
  const std::string key = files_->revision_key();
  EXPECT_EQ(binding_fingerprint(*files_, source, std::nullopt),
            expected(R"([")" + key + R"(","m","TOVU_MAIL_M_PASSWORD","env_file","pw"])"));
  // A staged removal: origin env_file and no value, whatever the store still holds.
  EXPECT_EQ(binding_fingerprint(*files_, source, OverridePair{"TOVU_MAIL_M_PASSWORD", std::nullopt}),
            expected(R"([")" + key + R"(","m","TOVU_MAIL_M_PASSWORD","env_file",null])"));
  // A staged change to a variable that the source does not name leaves its fingerprint alone.
  EXPECT_EQ(binding_fingerprint(*files_, source, OverridePair{"TOVU_OTHER", "x"}),
            binding_fingerprint(*files_, source, std::nullopt));
  const auto unnamed = test_source("n", "mail", mail_config(std::nullopt));
  // A source with no variable still has a fingerprint: the name is an empty string, and origin and
  // value are null.
  EXPECT_EQ(binding_fingerprint(*files_, unnamed, std::nullopt), expected(R"([")" + key + R"(","n","",null,null])"));
}

TEST_F(MailCredentials, ARefreshAdvancesASourceOncePerChangeOfItsSecret) {
  open("TOVU_MAIL_M_PASSWORD=pw1\nTOVU_MAIL_N_PASSWORD=other\n");
  insert(test_source("m", "mail", mail_config("TOVU_MAIL_M_PASSWORD")));
  insert(test_source("n", "mail", mail_config("TOVU_MAIL_N_PASSWORD")));
  insert(test_source("u", "mail", mail_config(std::nullopt)));
  // Names the same variable as "m", so its kind alone explains why it gets no fingerprint.
  insert(test_source("w", "webhook", mail_config("TOVU_MAIL_M_PASSWORD")));

  // Comparing with a whole Result tells "nothing advanced" from a failed refresh, which a plain
  // truth test of the value would not.
  EXPECT_EQ(refresh_all(), Result<bool>(false)) << "the first fingerprint never advances";
  EXPECT_NE(stored_fingerprint("u"), "<no row>") << "also without secret_env";
  EXPECT_EQ(stored_fingerprint("w"), "<no row>") << "other kinds are not read";
  EXPECT_EQ(revision_of("source", "m"), "<no row>");

  // Both secrets change, but the next refresh names only "m". The change to "n" is not lost: its
  // old fingerprint stays stored, and the later refresh of all sources finds the difference.
  set_env("TOVU_MAIL_M_PASSWORD", "pw2");
  set_env("TOVU_MAIL_N_PASSWORD", "changed");
  EXPECT_EQ(refresh_all(std::string("m")), Result<bool>(true));
  EXPECT_EQ(revision_of("source", "m"), "1");
  EXPECT_EQ(data_revision("m"), "1");
  EXPECT_EQ(revision_of("source", "n"), "<no row>") << "a refresh of one source leaves the others";
  EXPECT_EQ(refresh_all(std::string("m")), Result<bool>(false)) << "an unchanged secret never advances twice";

  EXPECT_EQ(refresh_all(), Result<bool>(true));
  EXPECT_EQ(revision_of("source", "n"), "1");
  // The full refresh advances "n" alone, because the fingerprint of "m" was already renewed along
  // with its revision.
  EXPECT_EQ(revision_of("source", "m"), "1");
  EXPECT_EQ(revision_of("source", "u"), "<no row>");
}

TEST_F(MailCredentials, RecordStoresTheFingerprintOfMailSourcesOnly) {
  open("TOVU_MAIL_M_PASSWORD=pw\n");
  const auto mail = test_source("m", "mail", mail_config("TOVU_MAIL_M_PASSWORD"));
  const auto webhook = test_source("w", "webhook");
  auto work = [&](Connection& connection) -> Result<void> {
    // An error ends the work at once and is passed on, so the webhook is recorded only after the
    // mail source succeeded. Recording the webhook succeeds too, but writes nothing.
    if (auto done = record(connection, *files_, mail); !done) return done;
    return record(connection, *files_, webhook);
  };
  ASSERT_TRUE(db().call_blocking(std::move(work)));
  EXPECT_EQ(stored_fingerprint("m"), binding_fingerprint(*files_, mail, std::nullopt));
  EXPECT_EQ(stored_fingerprint("w"), "<no row>");
}

TEST_F(MailCredentials, AMalformedRowFailsTheRefresh) {
  open();
  auto connection = testing::raw_connection(db_file());
  // Written as plain SQL so that the JSON can lack the id that a source needs.
  testing::exec(connection, R"(INSERT INTO sources(id,data) VALUES('bad','{"kind":"mail"}'))");
  auto refreshed = refresh_all();
  ASSERT_FALSE(refreshed);
  // The stored text {"kind":"mail"} is 15 characters long, so column 15 is the closing brace,
  // where the reader learns that no id will follow. One unreadable row fails the whole refresh
  // instead of being passed over.
  EXPECT_EQ(refreshed.error().message, "missing field `id` at line 1 column 15");
}

}  // namespace
}  // namespace tovu::storage::db::mail_credentials
