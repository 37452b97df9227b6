// Mail setup calls on a real database: ending an attempt, the draft it
// mirrors into, and the draft's credential question.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/db/mail_drafts.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

// Gives each test a database in its own temporary directory, with helpers that insert attempts and
// drafts as plain rows and read their states back from the file.
class MailSetupCalls : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  void TearDown() override { close_database(*handle_); }
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  // Runs the text as a batch, so one call may hold several statements separated by semicolons.
  // There are no parameters: values are pasted in and must not contain quotes.
  void sql(const std::string& text) {
    auto done = handle_->call_blocking([text](db::Connection& c) { return c.execute_batch(text); });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  // The source is fixed to "mail", the same one the draft below belongs to; tests vary just the id
  // and the state.
  void attempt(const std::string& id, const std::string& state) {
    sql("INSERT INTO mail_setup_attempts(id,source_id,variable,state,created_at) VALUES('" + id +
        "','mail','TOVU_MAIL_MAIL_PASSWORD','" + state + "',1)");
  }
  // setup_id names the attempt this draft belongs to, and finish_mail_setup mirrors a state into
  // the draft when the two match. The draft starts as "testing", so any other value later was
  // written by the call. Storing it again replaces the earlier draft.
  void draft(const std::string& setup_id) {
    sql("INSERT INTO meta VALUES('mail_draft:mail','{\"source\":{\"id\":\"mail\",\"config\":"
        "{\"credential_id\":\"mail-1\",\"secret_env\":\"TOVU_MAIL_MAIL_1_PASSWORD\"}},\"setup_id\":\"" +
        setup_id + "\",\"state\":\"testing\"}') ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  }
  std::string attempt_state(const std::string& id) {
    return scalar(file(), "SELECT state FROM mail_setup_attempts WHERE id='" + id + "'");
  }
  // A source without a draft reads as "<no row>", which the table below uses as an expected value.
  std::string draft_state() {
    return scalar(file(), "SELECT json_extract(value,'$.state') FROM meta WHERE key='mail_draft:mail'");
  }

  // Declared first and so destroyed last: the directory has to outlast the database handle.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

TEST_F(MailSetupCalls, FinishEndsOnlyOpenAttemptsAndMirrorsTheirOwnDraft) {
  struct Case {
    const char* stored;     // the attempt's state before
    const char* draft_of;   // whose draft the source has ("" none)
    bool answer;
    const char* attempt_after;
    const char* draft_after;
  };
  // "testing" and "staging" are open states and get ended; "activated" and "interrupted" are final
  // and stay. The answer says whether the source's draft belongs to this attempt, not whether
  // something changed: an activated attempt with its own draft still answers true. With a draft of
  // "newer", the attempt fails but the draft is left at "testing" and the answer is false.
  const Case cases[] = {
      {"testing", "s", true, "failed", "failed"},
      {"staging", "s", true, "failed", "failed"},
      {"testing", "newer", false, "failed", "testing"},
      {"testing", "", false, "failed", "<no row>"},
      {"activated", "s", true, "activated", "testing"},
      {"interrupted", "s", true, "interrupted", "testing"},
  };
  for (const Case& c : cases) {
    // Both tables are cleared for each case, since the attempt id "s" is reused and an old draft
    // would spoil the case that has none.
    sql("DELETE FROM mail_setup_attempts; DELETE FROM meta WHERE key='mail_draft:mail'");
    attempt("s", c.stored);
    // Tests the first character, so an empty name inserts no draft.
    if (*c.draft_of) draft(c.draft_of);
    auto owns = await(handle_->finish_mail_setup("s", "failed"));
    ASSERT_EQ(outcome(owns), "ok") << c.stored;
    EXPECT_EQ(*owns, c.answer) << c.stored << " " << c.draft_of;
    EXPECT_EQ(attempt_state("s"), c.attempt_after) << c.stored << " " << c.draft_of;
    EXPECT_EQ(draft_state(), c.draft_after) << c.stored << " " << c.draft_of;
  }
  // The draft of the last case is still there, but an unknown attempt does not own it. The call
  // answers false and is no error.
  auto unknown = await(handle_->finish_mail_setup("nobody", "failed"));
  ASSERT_EQ(outcome(unknown), "ok");
  EXPECT_FALSE(*unknown);
}

TEST_F(MailSetupCalls, FinishRollsBackWhenTheDraftCannotBeUpdated) {
  // An open state is needed here: a final one would stay unchanged even without a rollback, and
  // the test would prove nothing.
  attempt("s", "testing");
  // A draft whose value is no JSON makes the mirror fail after the attempt
  // was updated: the transaction leaves both as they were.
  sql("INSERT INTO meta VALUES('mail_draft:mail','not json')");
  auto owns = await(handle_->finish_mail_setup("s", "failed"));
  // This is SQLite's own message, passed on unchanged to the caller.
  EXPECT_EQ(outcome(owns), "malformed JSON");
  EXPECT_EQ(attempt_state("s"), "testing");
}

TEST_F(MailSetupCalls, DraftUsesCredentialNeedsBothIdAndVariable) {
  // A source without a draft is a plain "no", not an error.
  auto none = await(handle_->draft_uses_credential("mail", "mail-1", "TOVU_MAIL_MAIL_1_PASSWORD"));
  ASSERT_EQ(outcome(none), "ok");
  EXPECT_FALSE(*none);
  draft("s");
  // The one full match. The three calls after it change a single argument each, the variable, the
  // credential id and then the source, and every one of them has to turn the answer to false.
  EXPECT_TRUE(*await(handle_->draft_uses_credential("mail", "mail-1", "TOVU_MAIL_MAIL_1_PASSWORD")));
  EXPECT_FALSE(*await(handle_->draft_uses_credential("mail", "mail-1", "TOVU_MAIL_OTHER_PASSWORD")));
  EXPECT_FALSE(*await(handle_->draft_uses_credential("mail", "mail-2", "TOVU_MAIL_MAIL_1_PASSWORD")));
  EXPECT_FALSE(*await(handle_->draft_uses_credential("other", "mail-1", "TOVU_MAIL_MAIL_1_PASSWORD")));
}

TEST(MailDrafts, CleanupIsRefusedWhileTheConfigurationIndexDiverged) {
  TempDir dir;
  auto handle = open_database(dir / "tovu.sqlite");
  auto files = tovu::testing::open_config_files(dir.path());
  // The healthy run comes first to show that collecting works and finds nothing to remove, so the
  // refusal further down can come just from the flag set in between.
  auto healthy = handle.call_blocking(
      [&files](db::Connection& c) { return db::mail_drafts::collect(c, *files); });
  ASSERT_EQ(outcome(healthy), "ok");
  EXPECT_EQ(*healthy, 0u);
  files->set_index_diverged();
  auto refused = handle.call_blocking(
      [&files](db::Connection& c) { return db::mail_drafts::collect(c, *files); });
  EXPECT_EQ(outcome(refused), "Credential cleanup requires healthy configuration");
  // There is no fixture here, so the database is closed by hand before the temporary directory
  // goes out of scope.
  close_database(handle);
}

TEST(MailDrafts, RememberActiveOwnsOnlyAManagedCredentialTheFileHolds) {
  using tovu::domain::model::jobs::Source;
  TempDir dir;
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string managed = "TOVU_MAIL_MAIL_PASSWORD";
  // The variable follows from the credential id: upper case, hyphens turned into underscores,
  // between TOVU_MAIL_ and _PASSWORD. The id "mail-" plus the uuid gives this name, and the plain
  // id "mail" gives the shorter one above.
  const std::string managed_uuid = "TOVU_MAIL_MAIL_0F8FAD5B_D9CB_469F_A165_70867728950E_PASSWORD";
  // Written before the environment and the configuration files are opened, so that both start from
  // a file that already holds these values.
  tovu::testing::write_file(dir / ".env", managed + "=secret-one\n" + managed_uuid +
                                              "=secret-two\nTOVU_MAIL_LAUNCHED_PASSWORD=file\n");
  // This variable is set in the file and in the launch environment as well. It is the case where a
  // value exists but the credential must still not be owned.
  auto env = tovu::testing::open_env(dir.path(), {{"TOVU_MAIL_LAUNCHED_PASSWORD", "launch"}});
  auto files = tovu::testing::open_config_files(dir.path(), {}, env);
  auto handle = open_database(dir / "tovu.sqlite");
  // The configuration is given as JSON text and the parse result is used unchecked, so it has to
  // be valid JSON.
  const auto mail = [](const std::string& id, const std::string& config) {
    Source s;
    s.id = id;
    s.name = id;
    s.kind = "mail";
    s.sensitivity = "normal";
    s.config = *tovu::json::parse(config);
    return s;
  };
  // A source that is passed over also answers "ok"; the table content alone shows whether a
  // credential was taken.
  const auto remember = [&](const Source& source) {
    auto done = handle.call_blocking(
        [&](db::Connection& c) { return db::mail_drafts::remember_active(c, *files, source); });
    ASSERT_EQ(outcome(done), "ok");
  };
  // Sorting by name keeps the expected lists stable: "mail:mail" comes before the longer
  // "mail:mail-" names.
  const auto owned = [&] {
    return tovu::testing::column_of(dir / "tovu.sqlite",
                                    "SELECT name||' '||variable||' '||source_id||' '||state FROM "
                                    "mail_owned_credentials ORDER BY name");
  };
  using Rows = std::vector<std::string>;
  struct Case {
    const char* name;
    Source source;
  };
  // The same configuration is accepted for kind "mail" further down, so the kind alone makes the
  // difference here.
  Source webhook = mail("mail", "{\"secret_env\":\"" + managed + "\"}");
  webhook.kind = "webhook";
  const Case ignored[] = {
      {"another kind", webhook},
      {"a reference", mail("mail", "{\"credential_mode\":\"reference\",\"secret_env\":\"" + managed + "\"}")},
      {"another variable", mail("mail", "{\"secret_env\":\"TOVU_MAIL_OTHER_PASSWORD\"}")},
      {"no secret_env", mail("mail", "{}")},
      {"an id that is no uuid", mail("mail", "{\"credential_id\":\"mail-x\",\"secret_env\":\"TOVU_MAIL_MAIL_X_PASSWORD\"}")},
      {"another source's id", mail("mail", "{\"credential_id\":\"other-" + uuid + "\"}")},
      {"no value", mail("empty", "{\"secret_env\":\"TOVU_MAIL_EMPTY_PASSWORD\"}")},
      {"from the launch environment", mail("launched", "{\"secret_env\":\"TOVU_MAIL_LAUNCHED_PASSWORD\"}")},
  };
  for (const Case& c : ignored) {
    remember(c.source);
    // The table is not cleared between cases, so a row taken by mistake would also fail the cases
    // after it; the first failing name is the one to look at.
    EXPECT_EQ(owned(), Rows{}) << c.name;
  }
  // Without a credential_id the row is named after the source, "mail:mail". With one, the id takes
  // that place, so one source can own two credentials side by side.
  remember(mail("mail", "{\"secret_env\":\"" + managed + "\"}"));
  remember(mail("mail", "{\"credential_id\":\"mail-" + uuid + "\",\"secret_env\":\"" + managed_uuid + "\"}"));
  EXPECT_EQ(owned(), (Rows{"mail:mail " + managed + " mail owned",
                           "mail:mail-" + uuid + " " + managed_uuid + " mail owned"}));
  const std::string fingerprint =
      tovu::testing::scalar(dir / "tovu.sqlite", "SELECT fingerprint FROM mail_owned_credentials WHERE name='mail:mail'");
  // The fingerprint can be computed again from the files, the variable and the value. The same
  // value gives the same 64 characters, and another value for the same variable gives a different
  // text.
  EXPECT_EQ(fingerprint, db::mail_drafts::fingerprint(*files, managed, "secret-one"));
  EXPECT_EQ(fingerprint.size(), 64u);
  EXPECT_NE(fingerprint, db::mail_drafts::fingerprint(*files, managed, "secret-two"));

  // The same name for the same source and variable is owned again with the
  // fingerprint of today's value; held for another source it stays.
  tovu::testing::exec_file(dir / "tovu.sqlite",
                           "UPDATE mail_owned_credentials SET state='collected',fingerprint='' WHERE name='mail:mail';"
                           "UPDATE mail_owned_credentials SET source_id='someone' WHERE name<>'mail:mail'");
  remember(mail("mail", "{\"secret_env\":\"" + managed + "\"}"));
  // The first call takes back the collected row. This one meets a row that was handed to "someone"
  // and must leave it there, although variable and value still match.
  remember(mail("mail", "{\"credential_id\":\"mail-" + uuid + "\",\"secret_env\":\"" + managed_uuid + "\"}"));
  EXPECT_EQ(owned(), (Rows{"mail:mail " + managed + " mail owned",
                           "mail:mail-" + uuid + " " + managed_uuid + " someone owned"}));
  // The fingerprint was emptied above, so finding the old text again shows that it was computed
  // anew from the unchanged value.
  EXPECT_EQ(tovu::testing::scalar(dir / "tovu.sqlite",
                                  "SELECT fingerprint FROM mail_owned_credentials WHERE name='mail:mail'"),
            fingerprint);
  close_database(handle);
}

}  // namespace
