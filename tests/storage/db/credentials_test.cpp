/*
 * Checks how provider credentials are stamped with revisions, how webhook sources are bound to the
 * token variables they name, and how MiniMax keys move to per-origin variables. A typical fixture
 * test writes .env and restarts the store with open(), inserts source rows directly, awaits a call
 * on db(), and then reads the result back through SQL or env_. Revisions carry state from one call
 * to the next, so the order of edits and refreshes within a test matters. The plain tests cover
 * the naming, fingerprint and slot functions, which need no database.
 */
#include "storage/db/credentials/state.h"

#include <gtest/gtest.h>

#include "base/context/context.h"
#include "base/digest.h"
#include "base/json/write.h"
#include "domain/model/speech/settings.h"
#include "storage/db/connection.h"
#include "storage/db/credential_fixture.h"
#include "storage/db/credentials/bindings.h"
#include "storage/db/credentials/minimax.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/names.h"
#include "storage/secrets/signatures.h"
#include "support/failing_store.h"

namespace tovu::storage::db::credentials {
namespace {

using domain::model::speech::MINIMAX_CN_URL;
using domain::model::speech::MINIMAX_GLOBAL_URL;
using domain::model::speech::SpeechSettings;
using testing::await;
using testing::test_source;

// Folds a result into one string so that a single comparison covers both outcomes. Two equal
// failures would also compare equal, which is why the tests assert success before they compare one
// answer with another.
std::string compact(const Result<json::Value>& value) {
  return value ? json::write_compact(*value) : "error: " + value.error().message;
}

// With `reference` false the mode is left out altogether. For TOVU_X and true the text is
// {"token_env":"TOVU_X","token_mode":"reference"}.
std::string webhook_config(const std::string& variable, bool reference) {
  return R"({"token_env":")" + variable + (reference ? R"(","token_mode":"reference"})" : R"("})");
}

// The per-origin variable of a MiniMax URL.
std::string origin_variable(std::string_view url) {
  // Both results are dereferenced unchecked, so the URL must be one that has an origin slot.
  return *secrets::environment_name(*secrets::minimax_origin_slot(url));
}

// The rebinding as a control request under `operation_id` sends it: the
// request context is bound around each resumption of the request's task.
Result<bool> rebind_for_operation(Database* database, std::string operation_id) {
  context::Call call;
  call.operation_id = std::move(operation_id);
  return testing::await_in_request<Result<bool>>(std::move(call),
                                                 [database] { return database->refresh_source_bindings(); });
}

class Credentials : public testing::CredentialTest {
 protected:
  // An absent name becomes a marker string, so a missing state fails the comparison with a
  // readable text instead of dereferencing a null pointer.
  std::string state_of(const json::Value& states, std::string_view name) {
    const json::Value* found = states.find(name);
    return found ? json::write_compact(*found) : "<absent>";
  }
  // Joins the stored hash and the hint with a space; an SQL null reads as NULL, so "NULL NULL"
  // means both are cleared. The id goes into the statement unescaped and must hold no quote.
  std::string token_of(std::string_view id) {
    return query("SELECT token_hash FROM sources WHERE id='" + std::string(id) + "'") + " " +
           query("SELECT json_extract(data,'$.token_hint') FROM sources WHERE id='" + std::string(id) + "'");
  }
};

TEST(CredentialNames, OnlyProviderCredentialsHaveAVariable) {
  const std::string slot(64, 'a');
  struct Case {
    std::string name;
    std::string answer;
  };
  // The slot cases sit on both sides of the rule: 64 lower-case characters are accepted and
  // upper-cased in the variable, while 63 characters or upper-case input are refused. "Summary"
  // shows that the fixed names are case-sensitive too.
  const Case cases[] = {
      {"summary", "TOVU_SUMMARY_API_KEY"},
      {"calendar_ics", "TOVU_CALENDAR_ICS_URL"},
      {"minimax_cn", "TOVU_MINIMAX_CN_API_KEY"},
      {"minimax_origin_" + slot, "TOVU_MINIMAX_ORIGIN_" + std::string(64, 'A') + "_API_KEY"},
      {"minimax_origin_" + std::string(63, 'a'), "Unknown provider credential"},
      {"minimax_origin_" + std::string(64, 'A'), "Unknown provider credential"},
      {"mail:work", "Unknown provider credential"},
      {"Summary", "Unknown provider credential"},
  };
  for (const Case& c : cases) {
    auto found = variable(c.name);
    EXPECT_EQ(found ? *found : found.error().message, c.answer) << c.name;
  }
  EXPECT_EQ(companion_variable("summary"), std::optional<std::string_view>("TOVU_SUMMARY_API_KEY_ORIGIN"));
  // The variable of tts_openai has its words in another order, so a companion name cannot be built
  // by upper-casing the credential's name.
  EXPECT_EQ(companion_variable("tts_openai"), std::optional<std::string_view>("TOVU_OPENAI_TTS_API_KEY_ORIGIN"));
  EXPECT_EQ(companion_variable("minimax"), std::nullopt);
}

TEST(CredentialNames, TheFingerprintIsTheOperationDigestOfKeyOriginAndValue) {
  // The blanks around the value are part of the digest, and the digest is taken over this exact
  // compact JSON text, so even a change of spacing there would change the fingerprint.
  EXPECT_EQ(credential_fingerprint("key", std::string("env_file"), std::string(" v ")),
            digest::sha256_hex(R"(["credential.v1",["key","env_file"," v "]])"));
  // An absent origin or value is written as null, which keeps it distinct from an empty string.
  EXPECT_EQ(credential_fingerprint("key", std::nullopt, std::nullopt),
            digest::sha256_hex(R"(["credential.v1",["key",null,null]])"));
  SecretState state{.configured = true, .origin = "env_file", .revision = 3, .settings_revision = std::nullopt};
  EXPECT_EQ(json::write_compact(state.to_value()), R"({"configured":true,"origin":"env_file","revision":3})");
  // Until it is set, the settings revision is left out of the JSON rather than written as null.
  state.settings_revision = 9;
  EXPECT_EQ(json::write_compact(state.to_value()),
            R"({"configured":true,"origin":"env_file","revision":3,"settings_revision":9})");
}

TEST_F(Credentials, RefreshStampsEveryStateAndAdvancesOnlyWhatChanged) {
  // The fallback key is present but holds two blanks, which must count as missing; the speech key
  // comes from the launch environment alone.
  open("TOVU_SUMMARY_API_KEY=sum\nTOVU_SUMMARY_FALLBACK_API_KEY=\"  \"\n", {{"TOVU_OPENAI_TTS_API_KEY", "launch"}});
  auto first = await(db().refresh());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(json::write_compact(*first->find("_mail_changed")), "false");
  // Eight credential states plus the _mail_changed member; a new provider credential changes this
  // count.
  EXPECT_EQ(first->as_object()->size(), 9u);
  EXPECT_EQ(state_of(*first, "summary"), R"({"configured":true,"origin":"env_file","revision":1})");
  EXPECT_EQ(state_of(*first, "summary_fallback"), R"({"configured":false,"origin":"missing","revision":1})");
  EXPECT_EQ(state_of(*first, "tts_openai"), R"({"configured":true,"origin":"process_env","revision":1})");
  EXPECT_EQ(state_of(*first, "calendar_ics"), R"({"configured":false,"origin":"missing","revision":1})");

  EXPECT_EQ(compact(await(db().refresh())), compact(first)) << "reading twice changes nothing";
  // Origin and configured flag stay as they were, so the step from revision 1 to 2 shows that a
  // new value alone counts as a change. The untouched minimax state stays at 1, as each credential
  // has its own revision.
  set_env("TOVU_SUMMARY_API_KEY", "edited");
  auto third = await(db().refresh());
  ASSERT_TRUE(third);
  EXPECT_EQ(state_of(*third, "summary"), R"({"configured":true,"origin":"env_file","revision":2})");
  EXPECT_EQ(state_of(*third, "minimax"), R"({"configured":false,"origin":"missing","revision":1})");
}

TEST_F(Credentials, RefreshReportsChangedMailBindings) {
  open("TOVU_MAIL_M_PASSWORD=one\n");
  insert(test_source("m", "mail", R"({"secret_env":"TOVU_MAIL_M_PASSWORD"})"));
  // The pointer from find() points into the temporary result, which lives until the end of the
  // full expression; kept in a variable, it would dangle.
  EXPECT_EQ(json::write_compact(*await(db().refresh())->find("_mail_changed")), "false");
  set_env("TOVU_MAIL_M_PASSWORD", "two");
  EXPECT_EQ(json::write_compact(*await(db().refresh())->find("_mail_changed")), "true");
  EXPECT_EQ(revision_of("source", "m"), "1");
}

TEST_F(Credentials, WebhookSourcesFollowTheirTokenVariable) {
  const std::string token = "webhook-token-0123456789";
  open("TOVU_HOOK_A=" + token + "\nTOVU_HOOK_C=abc\n");
  // The rows cross mode with presence: a and r are references, b and c are not, and .env holds
  // variables just for a and c. Rows b and r start with a hash so that leaving a token alone can
  // be told from clearing it.
  insert(test_source("a", "webhook", webhook_config("TOVU_HOOK_A", true)));
  insert(test_source("b", "webhook", webhook_config("TOVU_HOOK_B", false)), "kept-hash");
  insert(test_source("r", "webhook", webhook_config("TOVU_HOOK_R", true)), "cleared-hash");
  insert(test_source("c", "webhook", webhook_config("TOVU_HOOK_C", false)));
  // The false answer does not mean that nothing was written: this run sets the hashes of a and c
  // and clears r.
  ASSERT_EQ(await(db().refresh_source_bindings()), Result<bool>(false));
  // The hint is the token's last four characters.
  EXPECT_EQ(token_of("a"), digest::sha256_hex(token) + " 6789");
  EXPECT_EQ(revision_of("source", "a"), "1");
  EXPECT_EQ(token_of("b"), "kept-hash NULL") << "a missing variable leaves a managed token alone";
  EXPECT_EQ(token_of("r"), "NULL NULL") << "a missing variable clears a reference";
  EXPECT_EQ(token_of("c"), digest::sha256_hex("abc") + " NULL") << "a short token has no hint";
  EXPECT_EQ(query("SELECT count(*) FROM operation_resources"), "0") << "no operation outside a request";

  ASSERT_EQ(await(db().refresh_source_bindings()), Result<bool>(false));
  EXPECT_EQ(revision_of("source", "a"), "1") << "an unchanged binding keeps its revision";
  // The core start's fresh identifier has no operation row to own links.
  ASSERT_EQ(await(db().refresh_source_bindings("start-up-operation")), Result<bool>(false));
  EXPECT_EQ(query("SELECT count(*) FROM operation_resources"), "0");

  // Blank differs from missing: b kept its hash while its variable was absent and loses it now
  // that the variable exists but is empty.
  set_env("TOVU_HOOK_A", " ");
  set_env("TOVU_HOOK_B", "");
  // The operation's row must exist before the call, since an identifier without one leaves no
  // links, as the previous call showed.
  testing::exec_file(db_file(),
                     "INSERT INTO control_operations VALUES('op-1','owner','key','save','fp','running',1,1)");
  ASSERT_EQ(rebind_for_operation(&database(), "op-1"), Result<bool>(false));
  EXPECT_EQ(token_of("a"), "NULL NULL") << "a blank value clears";
  EXPECT_EQ(token_of("b"), "NULL NULL") << "a present variable binds every mode";
  EXPECT_EQ(revision_of("source", "a"), "2");
  // The inner select sorts the rows so that the joined text can be compared. Sources c and r are
  // linked as well, although their variables were not edited.
  EXPECT_EQ(query("SELECT group_concat(resource_id || ':' || relation) FROM (SELECT * FROM operation_resources "
                  "WHERE operation_id='op-1' ORDER BY resource_id)"),
            "a:affected,b:affected,c:affected,r:affected");
}

TEST_F(Credentials, AChangedProviderSecretRebindsItsWebhookSources) {
  const std::string token = "calendar-bound-token-0001";
  open("TOVU_CALENDAR_ICS_URL=" + token + "\n");
  insert(test_source("w", "webhook", webhook_config("TOVU_CALENDAR_ICS_URL", true)));
  // Only refresh() is called here, so the hash proves that it rebinds webhook sources by itself
  // when their variable belongs to a provider credential.
  ASSERT_TRUE(await(db().refresh()));
  EXPECT_EQ(token_of("w"), digest::sha256_hex(token) + " 0001");
}

TEST_F(Credentials, AFailedRebindingSetsTheConfigurationIndexLatch) {
  open();
  // The data lacks an id, so it cannot be read as a source. The JSON text is 50 characters long,
  // which is the column in the expected message; editing the text moves it.
  testing::exec_file(db_file(), R"(INSERT INTO sources(id,data) VALUES('x','{"kind":"webhook","config":{"token_env":"TOVU_X"}}'))");
  auto rebound = await(db().refresh_source_bindings());
  ASSERT_FALSE(rebound);
  EXPECT_EQ(rebound.error().message, "missing field `id` at line 1 column 50");
  EXPECT_TRUE(files_->index_diverged());
  // The latch outlasts the call that set it: refresh() now answers with the index message, not
  // with the row's own error.
  EXPECT_EQ(compact(await(db().refresh())), "error: " + std::string(config_file::kIndexDiverged));
}

TEST_F(Credentials, CallsNeedTheConfigurationFiles) {
  // The replacement handle is opened on the database file alone, without the configuration files.
  // Rebinding words its refusal differently from the other calls.
  testing::close_database(*database_);
  database_.emplace(testing::open_database(db_file()));
  EXPECT_EQ(compact(await(db().refresh())), "error: Managed provider storage unavailable");
  EXPECT_EQ(await(db().refresh_source_bindings()).error().message, "Managed credential storage unavailable");
  EXPECT_EQ(compact(await(db().minimax_state(std::string(MINIMAX_CN_URL)))),
            "error: Managed provider storage unavailable");
  EXPECT_EQ(await(db().migrate_minimax_candidates(SpeechSettings{})).error().message,
            "Managed provider storage unavailable");
  EXPECT_EQ(db().minimax_secret(MINIMAX_CN_URL).error().message, "Managed provider storage unavailable");
}

TEST_F(Credentials, TheMiniMaxStateIsStampedUnderTheOriginsOwnSlot) {
  open("TOVU_MINIMAX_CN_API_KEY=\"   \"\n", {{"TOVU_MINIMAX_GLOBAL_API_KEY", "global-key"}});
  EXPECT_EQ(compact(await(db().minimax_state(std::string(MINIMAX_GLOBAL_URL)))),
            R"({"configured":true,"destination_origin":"https://api.minimax.io","origin":"process_env","revision":1})");
  // The key was found in the site's variable, yet its revision is kept under the slot derived from
  // the origin.
  EXPECT_EQ(revision_of("credential", *secrets::minimax_origin_slot(MINIMAX_GLOBAL_URL)), "1");
  EXPECT_EQ(compact(await(db().minimax_state("ftp://example.com"))), "error: 无效的 MiniMax 服务地址");
  EXPECT_EQ(db().minimax_secret(MINIMAX_GLOBAL_URL), Result<std::optional<std::string>>(std::string("global-key")));
  EXPECT_EQ(db().minimax_secret(MINIMAX_CN_URL), Result<std::optional<std::string>>(std::nullopt)) << "blank";
}

// A client's read while the store takes no writes: the stamps it cannot
// store are answered as they would be stored, and are stored so once the
// store takes writes again; the core start's read still needs them stored.
TEST_F(Credentials, AReadWhileTheStoreTakesNoWritesAnswersTheStatesItWouldStamp) {
  open("TOVU_SUMMARY_API_KEY=sum\n", {{"TOVU_MINIMAX_GLOBAL_API_KEY", "global-key"}});
  Result<json::Value> states;
  Result<json::Value> minimax;
  {
    // Writes fail just while this object lives; the closing brace ends the fault. The two answers
    // are declared outside so that they can be compared with what is stored later.
    testing::FailingStore read_only(db(), StoreFault::read_only);
    // By default a stamp that cannot be stored fails the whole read; the next call asks for the
    // answer anyway.
    EXPECT_EQ(await(db().refresh()).error().store_fault, StoreFault::read_only);
    states = await(db().refresh(Database::UnstoredStamps::answer));
    ASSERT_TRUE(states) << states.error().message;
    EXPECT_EQ(state_of(*states, "summary"), R"({"configured":true,"origin":"env_file","revision":1})");
    EXPECT_EQ(json::write_compact(*states->find("_mail_changed")), "false");
    minimax = await(db().minimax_state(std::string(MINIMAX_GLOBAL_URL)));
    ASSERT_TRUE(minimax) << minimax.error().message;
    EXPECT_EQ(db().store_fault(), StoreFault::read_only);
  }
  // Nothing was stored meanwhile, so the revision 1 answered above was computed, and the next
  // refresh must arrive at the same one.
  EXPECT_EQ(revision_of("credential", "summary"), "<no row>");
  EXPECT_EQ(compact(await(db().refresh())), compact(states));
  EXPECT_EQ(compact(await(db().minimax_state(std::string(MINIMAX_GLOBAL_URL)))), compact(minimax));
  EXPECT_EQ(revision_of("credential", "summary"), "1");
  EXPECT_EQ(db().store_fault(), StoreFault::none);
}

TEST_F(Credentials, MiniMaxKeysOfTheSiteSlotsMoveToTheirOriginsSlot) {
  // The global key finds its origin variable empty and is copied there. The China key finds
  // "already" in place and must not overwrite it.
  open("TOVU_MINIMAX_GLOBAL_API_KEY=g-key\n" + origin_variable(MINIMAX_CN_URL) + "=already\n" +
       "TOVU_MINIMAX_CN_API_KEY=cn-key\n");
  ASSERT_TRUE(await(db().migrate_minimax_candidates(SpeechSettings{})));
  EXPECT_EQ(env_->file_value(origin_variable(MINIMAX_GLOBAL_URL)), std::optional<std::string>("g-key"));
  EXPECT_EQ(env_->file_value(origin_variable(MINIMAX_CN_URL)), std::optional<std::string>("already"))
      << "a per-origin key is never replaced";
}

TEST_F(Credentials, TheGenericKeyMovesOnlyWithAPassedVoiceTest) {
  open("TOVU_MINIMAX_API_KEY=generic\n", {{"TOVU_MINIMAX_CUSTOM_API_KEY", "launch-only"}});
  const SpeechSettings speech;  // on the China site, no original endpoint
  ASSERT_TRUE(await(db().migrate_minimax_candidates(speech)));
  EXPECT_EQ(env_->file_value(origin_variable(MINIMAX_CN_URL)), std::nullopt) << "no proof, no move";

  // The proof is signed over the settings with the China URL filled in and over the key itself, so
  // it has to be built from the same URL and the value "generic" that .env holds.
  SpeechSettings candidate = speech;
  candidate.base_url = std::string(MINIMAX_CN_URL);
  const std::string proof = secrets::voice_test_signature(candidate, "generic");
  testing::exec_file(db_file(), "INSERT INTO meta(key,value) VALUES('voice_site_test:minimax','" + proof + "')");
  ASSERT_TRUE(await(db().migrate_minimax_candidates(speech)));
  EXPECT_EQ(env_->file_value(origin_variable(MINIMAX_CN_URL)), std::optional<std::string>("generic"));
  EXPECT_EQ(env_->get("TOVU_MINIMAX_CUSTOM_API_KEY"), std::optional<std::string>("launch-only"));
}

TEST_F(Credentials, TheLegacyVoiceTestRecordsAlsoProveAKey) {
  open("TOVU_MINIMAX_API_KEY=generic\n");
  const SpeechSettings speech;
  SpeechSettings candidate = speech;
  // Here the signature is made from the settings as they stand, without filling in a base URL, and
  // is stored under another meta key.
  const std::string legacy = secrets::legacy_minimax_voice_test_signature(candidate, "generic", true);
  testing::exec_file(db_file(), "INSERT INTO meta(key,value) VALUES('candidate_voice_test','" + legacy + "')");
  ASSERT_TRUE(await(db().migrate_minimax_candidates(speech)));
  EXPECT_EQ(env_->file_value(origin_variable(MINIMAX_CN_URL)), std::optional<std::string>("generic"));
}

TEST(MiniMaxSlot, TheSlotOfTheSpeechSettingsWhateverTheirProvider) {
  SpeechSettings speech;
  speech.provider = "openai";
  EXPECT_EQ(minimax_slot(speech), "minimax");
  // Without an original endpoint the slot was the generic one; once it is set, the base URL
  // decides, and a URL of neither known site gives the custom slot.
  speech.original_endpoint = "https://minimax.example.com/v1/t2a_v2";
  speech.base_url = std::string(MINIMAX_GLOBAL_URL);
  EXPECT_EQ(minimax_slot(speech), "minimax_global");
  speech.base_url = "https://other.example.com/v1/t2a_v2";
  EXPECT_EQ(minimax_slot(speech), "minimax_custom");
}

}  // namespace
}  // namespace tovu::storage::db::credentials
