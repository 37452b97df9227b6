// The mail setup flow's saves against a real database, configuration files
// and .env: staging, the draft for the test, activation, discarding,
// adopting drafts of the older layout and the background recovery.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "storage/db/credential_fixture.h"
#include "storage/db/mail_drafts.h"
#include "storage/db/mail_startup.h"
#include "storage/secrets/names.h"

namespace {

namespace db = tovu::storage::db;
namespace mail_drafts = tovu::storage::db::mail_drafts;
using tovu::domain::model::jobs::Source;
using tovu::testing::await;
using tovu::testing::outcome;

// The tail of the managed credential id. Staging wants a UUID there: "box-" followed by this value
// is accepted, while "box-x" is refused further down as invalid ownership.
constexpr const char* kCredentialUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kFirst = "11111111-1111-4111-8111-111111111111";
constexpr const char* kSecond = "22222222-2222-4222-8222-222222222222";
constexpr const char* kThird = "33333333-3333-4333-8333-333333333333";

// Fixture for one mail source "box" whose configuration, secret name and .env variable are derived
// from one credential id, so they agree unless a test changes one of them. The helpers follow the
// order of a save: stage, the code written to .env, publish_draft, activate.
class MailSetupFlow : public tovu::testing::CredentialTest {
 protected:
  void SetUp() override {
    CredentialTest::SetUp();
    // This row goes straight into the database, so the base fixture has to be set up first.
    // Stagings, activations and the discard name this operation, and the rows they add to
    // operation_resources are tied to it.
    exec_sql("INSERT INTO control_operations VALUES('op','owner','k','mail_setup','f','running',1,1)");
  }

  static std::string credential_id() { return std::string("box-") + kCredentialUuid; }
  static std::string secret_name() { return "mail:" + credential_id(); }
  // Derived through the storage layer's own naming rule instead of being spelled out, so the
  // configuration, the staging and .env name the same variable.
  static std::string variable() { return *tovu::storage::secrets::environment_name(secret_name()); }
  static std::string mail_config() {
    return R"({"host":"imap.example.com","credential_id":")" + credential_id() + R"(","secret_env":")" +
           variable() + "\"}";
  }
  static Source candidate() { return source("box", "mail", mail_config()); }

  // With new_code false the save brings no credential of its own. A second save needs that once
  // the variable exists in .env, because a new code would then be refused.
  static mail_drafts::Staging staging(const std::string& setup_id, bool new_code = true) {
    mail_drafts::Staging s;
    s.setup_id = setup_id;
    s.source_id = "box";
    s.variable = variable();
    s.operation_id = "op";
    s.config = *tovu::json::parse(mail_config());
    if (new_code) s.new_credential = mail_drafts::NewCredential{secret_name(), "code-1"};
    return s;
  }
  std::string stage(mail_drafts::Staging s) { return outcome(await(db().stage_mail_setup(std::move(s)))); }
  // Tells apart two ways of not writing the draft: an error fails the test here, while a plain
  // false means that the save was not entitled to the draft, which callers check for themselves.
  bool publish_draft(const std::string& setup_id) {
    auto published = await(db().publish_mail_draft(setup_id, candidate()));
    EXPECT_EQ(outcome(published), "ok");
    return published.value_or(false);
  }
  // Base and expected revision stay unset, which is the form of a save that creates the source. An
  // edit of a live source fills in both.
  static mail_drafts::Activation activation(const std::string& setup_id) {
    mail_drafts::Activation a;
    a.setup_id = setup_id;
    a.candidate = candidate();
    a.operation_id = "op";
    a.test_fingerprint = "tested-fingerprint";
    return a;
  }
  std::string activate(mail_drafts::Activation a) {
    return outcome(await(db().publish_mail_setup(std::move(a))));
  }
  // A save that reached its test: staged, its code in .env, its draft written.
  void tested(const std::string& setup_id) {
    // A failed ASSERT leaves just this helper, not the calling test.
    ASSERT_EQ(stage(staging(setup_id)), "ok");
    set_env(variable(), "code-1");
    ASSERT_TRUE(publish_draft(setup_id));
  }
  // Reads as state, published flag and discarded flag: "testing 1 0" is a save that published and
  // was not discarded.
  std::string attempt(const std::string& id) {
    return query("SELECT state||' '||published||' '||discarded FROM mail_setup_attempts WHERE id='" + id + "'");
  }
  std::string draft_owner() {
    return query("SELECT json_extract(value,'$.setup_id')||' '||json_extract(value,'$.state') FROM meta WHERE "
                 "key='mail_draft:box'");
  }
};

TEST_F(MailSetupFlow, StagingRefusesBeforeWritingAnything) {
  set_env("TOVU_MAIL_TAKEN_PASSWORD", "");
  struct Case {
    const char* name;
    mail_drafts::Staging staging;
    const char* answer;
  };
  auto conflicting = staging(kFirst);
  // No source is stored yet, so expecting revision 4 cannot match.
  conflicting.expected_revision = 4;
  auto unnamed = staging(kFirst);
  unnamed.config = *tovu::json::parse(R"({"host":"imap.example.com"})");
  auto no_identity = staging(kFirst);
  no_identity.config = *tovu::json::parse(R"({"secret_env":")" + variable() + "\"}");
  auto other_name = staging(kFirst);
  // The configuration still names "box-" plus the UUID, so the name that belongs to it is
  // "mail:box-" plus the UUID, not plain "mail:box".
  other_name.new_credential->name = "mail:box";
  auto not_a_uuid = staging(kFirst);
  not_a_uuid.config = *tovu::json::parse(R"({"credential_id":"box-x","secret_env":")" + variable() + "\"}");
  // The secret name changes together with the id, so the two still agree and a mismatch between
  // them cannot be what refuses the case.
  not_a_uuid.new_credential->name = "mail:box-x";
  auto other_variable = staging(kFirst);
  other_variable.variable = "TOVU_MAIL_OTHER_PASSWORD";
  const Case cases[] = {
      {"revision conflict", conflicting, "CONFIGURATION_CONFLICT: Configuration changed; reload before saving"},
      {"no secret_env", unnamed, "Mail credential reference missing"},
      {"no credential id", no_identity, "Managed credential identity missing"},
      {"another secret name", other_name, "Invalid setup credential ownership"},
      {"an id without a uuid", not_a_uuid, "Invalid setup credential ownership"},
      {"another variable", other_variable, "Invalid setup credential ownership"},
  };
  for (const Case& c : cases) {
    // The cases share one database without a reset. That works because a refusal must leave both
    // tables empty, which is checked after each of them.
    EXPECT_EQ(stage(c.staging), c.answer) << c.name;
    EXPECT_EQ(query("SELECT COUNT(*) FROM mail_setup_attempts"), "0") << c.name;
    EXPECT_EQ(query("SELECT COUNT(*) FROM mail_owned_credentials"), "0") << c.name;
  }

  // A variable that exists already is never the setup's to overwrite.
  set_env(variable(), "the user's own");
  // The same staging succeeds in other tests. Here the variable's presence in .env is what stops
  // it, before an attempt is recorded.
  EXPECT_EQ(stage(staging(kFirst)), "Setup credential already exists; not overwritten");
  EXPECT_EQ(env_->get(variable()), "the user's own");
  EXPECT_EQ(query("SELECT COUNT(*) FROM mail_setup_attempts"), "0");
}

TEST_F(MailSetupFlow, StagingRecordsTheAttemptAndOwnsBothCredentials) {
  // The live source's own managed credential becomes collectable too.
  insert(source("box", "mail", R"({"host":"imap.example.com","secret_env":"TOVU_MAIL_BOX_PASSWORD"})"));
  set_env("TOVU_MAIL_BOX_PASSWORD", "live-code");
  ASSERT_EQ(stage(staging(kFirst)), "ok");
  EXPECT_EQ(attempt(kFirst), "staging 0 0");
  EXPECT_EQ(query(std::string("SELECT variable||' '||operation_id FROM mail_setup_attempts WHERE id='") + kFirst + "'"),
            variable() + " op");
  EXPECT_EQ(tovu::testing::column_of(db_file(), "SELECT name||' '||variable||' '||state FROM mail_owned_credentials "
                                                "ORDER BY name"),
            (std::vector<std::string>{"mail:box TOVU_MAIL_BOX_PASSWORD owned",
                                      secret_name() + " " + variable() + " owned"}));
  // The fingerprint of the code is recorded at staging, while the code itself is not yet in .env.
  EXPECT_EQ(query("SELECT fingerprint FROM mail_owned_credentials WHERE name='" + secret_name() + "'"),
            mail_drafts::fingerprint(*files_, variable(), "code-1"));
  EXPECT_EQ(query("SELECT kind||' '||resource_id||' '||relation FROM operation_resources WHERE operation_id='op'"),
            std::string("mail_setup ") + kFirst + " result");
  EXPECT_FALSE(env_->get(variable()));  // the flow writes the code itself
}

TEST_F(MailSetupFlow, OnlyTheNewestUndiscardedSaveWritesTheDraftAndActivates) {
  ASSERT_EQ(stage(staging(kFirst)), "ok");
  // Staged later than kFirst and without a new code, so from here on kSecond is the newest save of
  // the source.
  ASSERT_EQ(stage(staging(kSecond, false)), "ok");
  // The older save still moves to testing, but the draft is not its own.
  EXPECT_FALSE(publish_draft(kFirst));
  // The published flag is 1 although no draft row exists: it tells that the save got this far, not
  // that it owns the draft.
  EXPECT_EQ(attempt(kFirst), "testing 1 0");
  EXPECT_EQ(draft_owner(), "<no row>");
  EXPECT_TRUE(publish_draft(kSecond));
  EXPECT_EQ(draft_owner(), std::string(kSecond) + " testing");
  EXPECT_FALSE(publish_draft(kSecond));  // no longer staging

  // The older one ends without touching the newer draft and cannot win.
  auto owns = await(db().finish_mail_setup(kFirst, "failed"));
  ASSERT_EQ(outcome(owns), "ok");
  // The answer tells whether the finished save owned the stored draft, which belongs to kSecond
  // here.
  EXPECT_FALSE(*owns);
  EXPECT_EQ(draft_owner(), std::string(kSecond) + " testing");
  // The refusal says that a newer save has replaced this draft and that the old connection is
  // unchanged.
  EXPECT_EQ(activate(activation(kFirst)), "此草稿已被较新的保存取代；原连接保持不变");

  // A discarded save never reaches its test.
  ASSERT_EQ(stage(staging(kThird, false)), "ok");
  ASSERT_EQ(outcome(await(db().discard_mail_draft(kThird))), "ok");
  EXPECT_FALSE(publish_draft(kThird));
  EXPECT_EQ(attempt(kThird), "staging 0 1");
  // Discarding the newest save does not hand its place back to the one before: kSecond stays
  // refused although its draft was published.
  EXPECT_EQ(activate(activation(kSecond)), "此草稿已被较新的保存取代；原连接保持不变");
}

TEST_F(MailSetupFlow, ActivationWritesTheSourceEverywhereOnce) {
  tested(kFirst);
  const std::string config_before = tovu::testing::read_file(config());
  ASSERT_EQ(activate(activation(kFirst)), "ok");
  EXPECT_EQ(attempt(kFirst), "activated 1 0");
  EXPECT_EQ(draft_owner(), "<no row>");
  EXPECT_EQ(query("SELECT value FROM meta WHERE key='mail_test:box'"), "tested-fingerprint");
  EXPECT_EQ(query("SELECT json_extract(data,'$.config.secret_env')||' '||json_extract(data,'$.revision') FROM "
                  "sources WHERE id='box'"),
            variable() + " 1");
  EXPECT_NE(tovu::testing::read_file(config()), config_before);
  EXPECT_NE(tovu::testing::read_file(config()).find(variable()), std::string::npos);
  EXPECT_NE(query("SELECT COUNT(*) FROM operation_resources WHERE kind='source' AND resource_id='box'"), "0");
  // Its draft is gone, so a second activation is refused.
  EXPECT_EQ(activate(activation(kFirst)), "此草稿已被较新的保存取代；原连接保持不变");

  // The next save edits the live source it read.
  ASSERT_EQ(stage(staging(kSecond, false)), "ok");
  ASSERT_TRUE(publish_draft(kSecond));
  auto live = await(db().source("box"));
  // Two levels are checked: the read itself succeeded, and it found a source.
  ASSERT_TRUE(live && *live);
  auto edit = activation(kSecond);
  edit.base = **live;
  // Base and expected revision describe the source as it was read. They match the stored revision
  // 1, so the write goes through and stores revision 2.
  edit.expected_revision = 1;
  edit.candidate.name = "Renamed";
  ASSERT_EQ(activate(edit), "ok");
  EXPECT_EQ(query("SELECT json_extract(data,'$.name')||' '||json_extract(data,'$.revision') FROM sources WHERE "
                  "id='box'"),
            "Renamed 2");
}

TEST_F(MailSetupFlow, ActivationRefusalsLeaveTheLiveSourceAlone) {
  tested(kFirst);
  // Expected revision 3 for a source that does not exist yet: rolled back.
  auto stale = activation(kFirst);
  stale.expected_revision = 3;
  EXPECT_EQ(activate(stale), "CONFIGURATION_CONFLICT: Configuration changed; reload before saving");
  EXPECT_EQ(query("SELECT COUNT(*) FROM configuration_fingerprints WHERE id='box'"), "0");

  // Another client created the source meanwhile: refused, but the
  // credential-binding refresh stays.
  insert(source("box", "mail", R"({"host":"other.example.com"})"));
  // The activation carries no base, so it stands for a new source, which a stored "box"
  // contradicts. The message says that another operation changed or removed the mailbox and that
  // the draft is kept for reopening.
  EXPECT_EQ(activate(activation(kFirst)), "邮箱已被其他操作修改或删除；草稿保留，请重新打开后再保存");
  EXPECT_EQ(query("SELECT COUNT(*) FROM configuration_fingerprints WHERE kind='mail_binding' AND id='box'"), "1");
  EXPECT_EQ(query("SELECT json_extract(data,'$.config.host') FROM sources WHERE id='box'"), "other.example.com");
  EXPECT_EQ(attempt(kFirst), "testing 1 0");
  EXPECT_EQ(draft_owner(), std::string(kFirst) + " testing");
  EXPECT_EQ(query("SELECT COUNT(*) FROM meta WHERE key='mail_test:box'"), "0");
}

TEST_F(MailSetupFlow, AFailedCommitTakesTheFilesBackOrSetsTheLatch) {
  tested(kFirst);
  const std::string config_before = tovu::testing::read_file(config());
  breaker_.arm();
  EXPECT_NE(activate(activation(kFirst)), "ok");
  // After the failed commit the file must hold its old text again. The latch stays clear because
  // files and database still agree.
  EXPECT_EQ(tovu::testing::read_file(config()), config_before);
  EXPECT_FALSE(files_->index_diverged());
  EXPECT_EQ(attempt(kFirst), "testing 1 0");
  // A hand edit during the commit: the files cannot be put back.
  breaker_.arm(config());
  // The activation can be tried again because the first failure left the attempt in testing. This
  // time the database is rolled back as before, but the latch records that the files no longer
  // match it.
  EXPECT_NE(activate(activation(kFirst)), "ok");
  EXPECT_TRUE(files_->index_diverged());
  EXPECT_EQ(attempt(kFirst), "testing 1 0");
}

TEST_F(MailSetupFlow, DiscardNeedsASetupIdentityAndRemovesItsDrafts) {
  tested(kFirst);
  // The discard runs with operation "op" in its context, which is what lets it link the setup to
  // that operation as "target".
  auto discard = [this](const std::string& id) {
    return tovu::testing::within<tovu::Result<void>>(
        {.operation_id = "op"}, [this, id] { return db().discard_mail_draft(id); });
  };
  // Refused before any storage work: the latch would refuse it otherwise.
  files_->set_index_diverged();
  EXPECT_EQ(outcome(discard("abc")), "Invalid mail setup identity");
  // 35 of the 36 characters of a UUID, so one too short.
  EXPECT_EQ(outcome(discard(std::string(kFirst).substr(0, 35))), "Invalid mail setup identity");
  // Starting again clears the latch, which would otherwise refuse the valid discard as well.
  start();
  ASSERT_EQ(outcome(discard(kFirst)), "ok");
  EXPECT_EQ(draft_owner(), "<no row>");
  EXPECT_EQ(attempt(kFirst), "testing 1 1");
  EXPECT_EQ(query(std::string("SELECT relation FROM operation_resources WHERE resource_id='") + kFirst +
                  "' AND relation='target'"),
            "target");
}

TEST_F(MailSetupFlow, DraftsAreListedInKeyOrderAsStored) {
  exec_sql(R"(INSERT INTO meta VALUES('mail_draft:b','{"setup_id":"b"}'),('mail_draft:a','{"setup_id":"a", "x":1}'),)"
           R"(('mail_test:a','no draft'))");
  auto drafts = await(db().drafts());
  ASSERT_EQ(outcome(drafts), "ok");
  // The rows went in as b, then a, and come back in key order. The space after the comma in a's
  // text survives, so the drafts are handed out as stored text and not written anew from parsed
  // JSON.
  EXPECT_EQ(*drafts, (std::vector<std::string>{R"({"setup_id":"a", "x":1})", R"({"setup_id":"b"})"}));
}

TEST_F(MailSetupFlow, LegacyDraftsBecomeInterruptedAttemptsOnce) {
  Source box = candidate();
  // This configuration names no credential, so the adopted attempt has an empty variable, hence
  // the two spaces in "bare  interrupted 1 36" below. The 36 is the length of the id made for it.
  Source bare = source("bare", "mail", R"({"host":"imap.example.com"})");
  exec_sql("INSERT INTO meta VALUES('mail_draft:box','{\"source\":" + box.to_text() +
           ",\"state\":\"failed\"}'),('mail_draft:bare','{\"source\":" + bare.to_text() + "}')");
  ASSERT_EQ(outcome(await(db::mail_review::adopt_legacy_mail_drafts(db()))), "ok");
  EXPECT_EQ(tovu::testing::column_of(db_file(), "SELECT source_id||' '||variable||' '||state||' '||published||' '||"
                                                "length(id) FROM mail_setup_attempts ORDER BY source_id"),
            (std::vector<std::string>{"bare  interrupted 1 36", "box " + variable() + " interrupted 1 36"}));
  // Joins the drafts to their attempts through the setup id that adoption wrote into them. Both
  // the "failed" state of box and the missing state of bare have become "interrupted".
  EXPECT_EQ(query("SELECT COUNT(*) FROM meta m JOIN mail_setup_attempts a ON a.id=json_extract(m.value,'$.setup_id') "
                  "WHERE m.key GLOB 'mail_draft:*' AND json_extract(m.value,'$.state')='interrupted' AND "
                  "json_extract(m.value,'$.source.id')=a.source_id"),
            "2");
  ASSERT_EQ(outcome(await(db::mail_review::adopt_legacy_mail_drafts(db()))), "ok");
  EXPECT_EQ(query("SELECT COUNT(*) FROM mail_setup_attempts"), "2");

  // A draft without a readable source fails the whole adoption.
  exec_sql(R"(INSERT INTO meta VALUES('mail_draft:late','{"source":{"id":"late"}}'),)"
           "('mail_draft:more','{\"source\":" + source("more", "mail").to_text() + "}')");
  EXPECT_EQ(outcome(await(db::mail_review::adopt_legacy_mail_drafts(db()))), "Legacy mail draft requires repair");
  // The draft "more" has a readable source, yet it is not adopted either: one draft that does not
  // read keeps both new ones as they were.
  EXPECT_EQ(query("SELECT COUNT(*) FROM mail_setup_attempts"), "2");
  EXPECT_EQ(query("SELECT COUNT(*) FROM meta WHERE key GLOB 'mail_draft:*' AND json_extract(value,'$.setup_id') IS NULL"),
            "2");
}

TEST_F(MailSetupFlow, TheBackgroundRecoveryEndsTheAttemptAndCollects) {
  // A save cut off after it wrote its code, before its draft.
  ASSERT_EQ(stage(staging(kFirst)), "ok");
  set_env(variable(), "code-1");
  // While the latch is set nothing happens.
  files_->set_index_diverged();
  db().spawn_mail_setup_recovery(kFirst);
  (void)await(db().drafts());  // queued after the recovery
  EXPECT_EQ(attempt(kFirst), "staging 0 0");
  EXPECT_TRUE(env_->get(variable()));

  start();
  database().spawn_mail_setup_recovery(kFirst);
  (void)await(db().drafts());
  // The published flag stays 0 because the save was cut off before its draft.
  EXPECT_EQ(attempt(kFirst), "interrupted 0 0");
  // The ownership row is kept and marked as collected, while the code itself leaves both the
  // environment and the .env file.
  EXPECT_EQ(query("SELECT state FROM mail_owned_credentials WHERE name='" + secret_name() + "'"), "collected");
  EXPECT_FALSE(env_->get(variable()));
  EXPECT_EQ(tovu::testing::read_file(env_file()).find(variable()), std::string::npos);
}

}  // namespace
