/*
 * Saves provider credentials through the database and checks what each save leaves in its answer,
 * the .env file, the published environment, the revision rows and the configuration file. Answers
 * are compared as compact JSON, or as "error: " and the message. The later tests make the commit
 * fail on purpose, to show that files and database go back together, and that further saves are
 * refused once they cannot.
 */
#include <gtest/gtest.h>

#include "base/json/write.h"
#include "storage/db/credential_fixture.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"

namespace tovu::storage::db::credentials {
namespace {

using testing::await;
using testing::read_file;

std::string answer(const Result<SecretState>& state) {
  return state ? json::write_compact(state->to_value()) : "error: " + state.error().message;
}

class SaveCredential : public testing::CredentialTest {
 protected:
  Result<SecretState> save(CredentialSave change) { return await(database().save_credential(std::move(change))); }
  // A value of nullopt asks for the key to be removed. Expected revision, origin and settings stay
  // unset unless a test fills them.
  static CredentialSave change(std::string name, std::optional<std::string> value) {
    CredentialSave save;
    save.name = std::move(name);
    save.value = std::move(value);
    return save;
  }
  std::string settings_revision() { return sql("SELECT value FROM meta WHERE key='settings_revision'"); }
};

TEST_F(SaveCredential, ASaveStagesTheKeyWithItsOriginAndAdvancesTheRevision) {
  open("TOVU_SUMMARY_API_KEY=old\n");
  CredentialSave saved = change("summary", " new key ");
  saved.expected_revision = 1;  // the first read stamps revision 1
  saved.destination_origin = std::optional<std::string>("https://ai.example.com");
  ASSERT_TRUE(await(database().refresh()));
  EXPECT_EQ(answer(save(saved)), R"({"configured":true,"origin":"env_file","revision":2,"settings_revision":0})");
  // The value is written in quotes, which keep its outer spaces.
  EXPECT_EQ(read_file(env_file()),
            "TOVU_SUMMARY_API_KEY=\" new key \"\nTOVU_SUMMARY_API_KEY_ORIGIN=\"https://ai.example.com\"\n");
  EXPECT_EQ(env_->get("TOVU_SUMMARY_API_KEY"), std::optional<std::string>(" new key ")) << "published";
  EXPECT_EQ(revision_of("credential", "summary"), "2");
}

TEST_F(SaveCredential, ARemovalKeepsTheVariableEmptyAndDropsItsOrigin) {
  open("TOVU_SUMMARY_API_KEY=old\nTOVU_SUMMARY_API_KEY_ORIGIN=https://ai.example.com\n");
  CredentialSave removal = change("summary", std::nullopt);
  // An origin that is given but holds no text, which drops the stored origin line.
  removal.destination_origin = std::optional<std::string>();
  // The old key counts as revision 1 and its removal as 2. No settings came along, so their
  // revision stays 0.
  EXPECT_EQ(answer(save(removal)), R"({"configured":false,"origin":"missing","revision":2,"settings_revision":0})");
  EXPECT_EQ(read_file(env_file()), "TOVU_SUMMARY_API_KEY=\"\"\n");
}

TEST_F(SaveCredential, RefusalsChangeNothing) {
  // The second argument sets a variable in the launch environment, which a save may not override.
  open("TOVU_SUMMARY_API_KEY=old\n", {{"TOVU_OPENAI_TTS_API_KEY", "launch"}});
  // Stamps revision 1, which the cases below must leave in place.
  ASSERT_TRUE(await(database().refresh()));
  const std::string env_before = read_file(env_file());
  CredentialSave stale = change("summary", "new");
  stale.expected_revision = 0;
  struct Case {
    const char* what;
    CredentialSave save;
    std::string answer;
  };
  // The long value is one character over the limit of 32768, and \x7f is the DEL control
  // character. The blank value is no error: it answers the current state and changes nothing.
  const Case cases[] = {
      {"stale revision", stale, "error: CONFIGURATION_CONFLICT: Configuration changed; reload before saving"},
      {"launch environment", change("tts_openai", "k"), "error: Credential is controlled by the launch environment"},
      {"too long", change("summary", std::string(32769, 'k')), "error: Invalid provider credential; contents hidden"},
      {"control character", change("summary", "k\x7f"), "error: Invalid provider credential; contents hidden"},
      {"mail password", change("mail:a", "pw"), "error: Unknown provider credential"},
      {"blank value", change("summary", "   "),
       R"({"configured":true,"origin":"env_file","revision":1,"settings_revision":0})"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(save(c.save)), c.answer) << c.what;
  EXPECT_EQ(read_file(env_file()), env_before);
  EXPECT_EQ(revision_of("credential", "summary"), "1");
  // The row was never written, and the answers report that as settings revision 0.
  EXPECT_EQ(settings_revision(), "<no row>");
  // Exactly 32768 characters are accepted, and only now does the revision move to 2.
  EXPECT_EQ(answer(save(change("summary", std::string(32768, 'k')))),
            R"({"configured":true,"origin":"env_file","revision":2,"settings_revision":0})")
      << "the limit itself";
}

TEST_F(SaveCredential, SettingsSavedWithTheKeyAdvanceTheSettingsRevision) {
  open();
  CredentialSave with_settings = change("tts_openai", "tts-key");
  with_settings.settings = domain::model::settings::Settings{};
  with_settings.settings->salutation = "女士";
  // The first read stamps revision 1, the new key 2.
  EXPECT_EQ(answer(save(with_settings)), R"({"configured":true,"origin":"env_file","revision":2,"settings_revision":1})");
  EXPECT_EQ(settings_revision(), "1");
  // The settings went to the configuration file in the same save that stored the key.
  EXPECT_NE(read_file(config()).find("女士"), std::string::npos);
  EXPECT_NE(sql("SELECT value FROM meta WHERE key='settings_fingerprint'"), "<no row>");
}

TEST_F(SaveCredential, AFailedCommitTakesTheFilesBack) {
  open("TOVU_SUMMARY_API_KEY=old\n");
  const std::string env_before = read_file(env_file());
  const std::string config_before = read_file(config());
  CredentialSave with_settings = change("summary", "new");
  with_settings.settings = domain::model::settings::Settings{};
  with_settings.settings->salutation = "女士";
  // From here the commit fails, so the new key and settings must not remain anywhere.
  breaker_.arm();
  EXPECT_EQ(answer(save(with_settings)), "error: constraint failed");
  EXPECT_EQ(read_file(env_file()), env_before);
  EXPECT_EQ(read_file(config()), config_before);
  EXPECT_EQ(env_->get("TOVU_SUMMARY_API_KEY"), std::optional<std::string>("old"));
  // Even the stamp for the old key is gone, since it was part of the transaction that failed.
  EXPECT_EQ(revision_of("credential", "summary"), "<no row>");
  // The files were restored in full, so they still agree with the database and later saves stay
  // possible.
  EXPECT_FALSE(files_->index_diverged());
}

TEST_F(SaveCredential, AnUndoThatFailsStopsTheConfigurationIndex) {
  open("TOVU_SUMMARY_API_KEY=old\n");
  breaker_.arm(env_file());  // .env changes by hand during the commit
  EXPECT_EQ(answer(save(change("summary", "new"))), "error: constraint failed");
  // The hand edit keeps the undo from restoring .env, so file and database may differ. The flag
  // records this, and the next save is refused because of it.
  EXPECT_TRUE(files_->index_diverged());
  EXPECT_EQ(answer(save(change("summary", "again"))), "error: " + std::string(config_file::kIndexDiverged));
}

TEST_F(SaveCredential, ASaveNeedsTheConfigurationFiles) {
  // Replaces the handle with one opened on the same database but without the configuration files.
  // The old handle is closed first.
  testing::close_database(*database_);
  database_.emplace(testing::open_database(db_file()));
  EXPECT_EQ(answer(save(change("summary", "k"))), "error: Managed provider storage unavailable");
}

}  // namespace
}  // namespace tovu::storage::db::credentials
