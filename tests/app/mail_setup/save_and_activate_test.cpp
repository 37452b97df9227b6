// Testing, saving and activating a mail source draft on a started core with
// configuration files and the managed .env, against the test's own
// Dovecot; the held proxy keeps a test on the server while the test acts.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/mail_setup/mail_setup.h"
#include "app/snapshot/snapshot.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/password.h"
#include "integrations/mail/tasks.h"
#include "storage/config_file.h"
#include "storage/config_file/document.h"
#include "storage/db/connection.h"
#include "storage/env_file/store.h"
#include "tests/storage/db_fixture.h"
#include "tests/support/fakes/held_proxy.h"
#include "tests/support/fakes/imap_fake.h"
#include "tests/support/mail_core.h"

namespace tovu::testing {
namespace {

using app::mail_setup::MailSetupResult;
using app::mail_setup::save_and_activate;
using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;

// The tests draw a fresh source id each and compare state before and after instead of expecting
// empty tables, so what the core already holds does not matter to them. The helpers read the
// result back through separate ways: the database, the text of both files, the env store and the
// snapshot.
class SaveAndActivate : public ::testing::Test {
 protected:
  MailCore& harness = MailCore::get();

  // Has to be a hyphenated UUID, since a new source with an id in another form is refused with
  // kInvalidDraftId before the connection test.
  static std::string new_id() { return *uuid::generate_v4_hyphenated(); }
  // A draft of a new managed mailbox on `port`.
  static Source draft(const std::string& id, std::uint16_t port, std::string name = "Work mail") {
    // Managed mode with an empty secret_env leaves the variable name to the save, which the
    // activation test then reads back from the stored config.
    MailConfig mail = MailCore::config(id, "INBOX", port);
    mail.credential_mode = "managed";
    mail.secret_env.clear();
    Source source;
    source.id = id;
    source.name = std::move(name);
    source.kind = "mail";
    source.enabled = true;
    source.sensitivity = "normal";
    // The config travels as JSON, so a test can add or replace single keys afterwards, also with
    // values the typed MailConfig could not hold, such as a port given as text.
    source.config = mail.to_value();
    return source;
  }
  // Blocks the calling thread until the whole operation has ended. A test that must act while a
  // save is still under way therefore calls this from std::async.
  Result<MailSetupResult> run(Source source, std::string code, bool save) {
    return harness.run(save_and_activate(harness.core(), std::move(source), std::move(code), save));
  }
  // Folds the three flags and the message into one string, so a single comparison checks them all.
  // The flags come in a fixed order: a save that was not activated reads "saved " plus its
  // message, a refused draft "error " plus the error text.
  static std::string text_of(const Result<MailSetupResult>& result) {
    if (!result) return "error " + result.error().message;
    return std::string(result->saved ? "saved " : "") + (result->activated ? "activated " : "") +
           (result->success ? "success " : "") + result->message;
  }
  std::string scalar(const std::string& sql) {
    auto rows = harness.core().db().call_blocking([sql](storage::db::Connection& c) { return Result<std::vector<std::string>>(column(c, sql)); });
    return rows && !rows->empty() ? rows->front() : "<none>";
  }
  // Returns the whole text, so comparing two readings also catches a moved line or a leftover
  // blank one.
  std::string env_file() const { return read_file(harness.data_dir() / ".env"); }
  std::string config_file() const { return read_file(harness.data_dir() / "config.toml"); }
  // A failed lookup and an unknown id both come back as nullopt.
  std::optional<Source> stored(const std::string& id) {
    auto found = harness.run(harness.core().db().source(id));
    return found ? *found : std::nullopt;
  }
  storage::env_file::EnvStore& env() { return *harness.core().db().config_files()->env(); }
  // Reads onboarding.mail_tested.<id> from a newly built snapshot. A failed build, an absent entry
  // and a value that is not a boolean all count as not tested.
  bool tested_in_snapshot(const std::string& id) {
    auto snapshot = harness.run(app::snapshot::build(harness.core(), true));
    if (!snapshot) return false;
    const json::Value* flag = snapshot->find("onboarding")->find("mail_tested")->find(id);
    return flag != nullptr && flag->as_bool() == std::optional<bool>(true);
  }
};

TEST_F(SaveAndActivate, ATestWithoutSaveWritesNothingAlsoWithACode) {
  const std::string id = new_id();
  // Taken before the first run and compared after the second, so one set of checks covers both the
  // accepted and the refused code.
  const std::string env_before = env_file();
  const std::string config_before = config_file();
  const std::string sources_before = scalar("SELECT count(*) FROM sources");
  // Here success speaks of the connection test alone; it is true although nothing was saved or
  // activated.
  auto passed = run(draft(id, harness.dovecot().port()), fakes::Dovecot::kPassword, false);
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_FALSE(passed->saved);
  EXPECT_FALSE(passed->activated);
  EXPECT_TRUE(passed->success) << passed->message;
  // A code the server refuses is still a result, with success false and a message. The error side
  // of Result is for drafts turned away by the checks, so the assertion on the result itself must
  // hold here.
  auto refused = run(draft(id, harness.dovecot().port()), "wrong code", false);
  ASSERT_TRUE(refused) << refused.error().message;
  EXPECT_FALSE(refused->success);
  EXPECT_FALSE(refused->message.empty());
  EXPECT_EQ(env_file(), env_before);
  EXPECT_EQ(config_file(), config_before);
  EXPECT_EQ(scalar("SELECT count(*) FROM sources"), sources_before);
  // In LIKE the underscore matches any single character, so the id is what narrows this to the
  // mailbox. A UUID has only hex digits and hyphens, so it brings neither wildcards nor quotes
  // into the SQL.
  EXPECT_EQ(scalar("SELECT count(*) FROM meta WHERE key LIKE 'mail_%' AND key LIKE '%" + id + "%'"), "0");
  EXPECT_EQ(scalar("SELECT count(*) FROM mail_setup_attempts WHERE source_id='" + id + "'"), "0");
}

TEST_F(SaveAndActivate, ANewMailboxWithACodeIsActivatedAndAWrongCodeLeavesItAsItWas) {
  const std::string id = new_id();
  // The blanks around the name must be gone from the stored source.
  Source first = draft(id, harness.dovecot().port(), "  Work mail  ");
  json::Array keywords;
  // Sixty usable keywords follow three that must be dropped: an empty one, one of 201 characters
  // and a number. Keeping k0 to k49 shows that filtering comes before the cut to 50. Were the list
  // cut first, only k0 to k46 would be left, 47 entries.
  for (int i = 0; i < 60; ++i) keywords.emplace_back("k" + std::to_string(i));
  keywords.insert(keywords.begin(), json::Value(""));
  keywords.insert(keywords.begin() + 1, json::Value(std::string(201, 'x')));
  keywords.insert(keywords.begin() + 2, json::Value(std::uint64_t{7}));
  first.config["include_keywords"] = json::Value(std::move(keywords));
  first.config["vip_bypass_quiet"] = json::Value(true);
  first.config["unknown_key"] = json::Value("dropped");

  EXPECT_EQ(text_of(run(first, fakes::Dovecot::kPassword, true)),
            "saved activated success " + std::string(app::mail_setup::kActivated));
  // Also serves as the reference for the wrong code further down, which must leave this source
  // equal in every compared field.
  auto live = stored(id);
  ASSERT_TRUE(live);
  EXPECT_EQ(live->name, "Work mail");
  auto mail = MailConfig::from_value(live->config);
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->credential_mode, "managed");
  // Only the fixed ends of the credential id and variable name are checked, because the part
  // between them is chosen by the save.
  EXPECT_TRUE(mail->credential_id.starts_with(id + "-")) << mail->credential_id;
  EXPECT_TRUE(mail->secret_env.starts_with("TOVU_MAIL_")) << mail->secret_env;
  EXPECT_TRUE(mail->secret_env.ends_with("_PASSWORD")) << mail->secret_env;
  // The code must be readable through the store and its variable must stand in the .env text; the
  // next check finds the source id in config.toml.
  EXPECT_EQ(env().get(mail->secret_env), std::optional<std::string>(fakes::Dovecot::kPassword));
  EXPECT_NE(env_file().find(mail->secret_env + "="), std::string::npos);
  EXPECT_NE(config_file().find(id), std::string::npos);
  EXPECT_TRUE(tested_in_snapshot(id));
  const json::Array* kept = live->config.find("include_keywords")->as_array();
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->size(), 50u);
  EXPECT_EQ(*kept->front().as_string(), "k0");
  EXPECT_EQ(*kept->back().as_string(), "k49");
  EXPECT_EQ(live->config.find("vip_bypass_quiet")->as_bool(), std::optional<bool>(true));
  EXPECT_EQ(live->config.find("unknown_key"), nullptr);

  // A wrong code: saved as a draft, not activated, the live source and its
  // code untouched; the new code stays while the draft names it and is
  // collected once the draft is discarded.
  const std::string env_before = env_file();
  // The same id as the live source makes this an edit of it, so there is a working version that a
  // failed test could damage.
  auto wrong = run(draft(id, harness.dovecot().port()), "wrong code", true);
  ASSERT_TRUE(wrong) << wrong.error().message;
  EXPECT_TRUE(wrong->saved);
  EXPECT_FALSE(wrong->activated);
  EXPECT_FALSE(wrong->success);
  // The fixed sentence must be followed by more text; the size check fails if the message ends
  // there.
  EXPECT_TRUE(wrong->message.starts_with(app::mail_setup::kSavedNotActive)) << wrong->message;
  EXPECT_GT(wrong->message.size(), app::mail_setup::kSavedNotActive.size());
  EXPECT_EQ(stored(id), live);
  EXPECT_EQ(env().get(mail->secret_env), std::optional<std::string>(fakes::Dovecot::kPassword));
  // The highest sequence is the attempt just made, so a row from the earlier activation would not
  // be picked.
  const std::string setup_id =
      scalar("SELECT id FROM mail_setup_attempts WHERE source_id='" + id + "' ORDER BY sequence DESC LIMIT 1");
  // The new code was written beside the old one: the file differs although the old variable still
  // holds its value.
  EXPECT_NE(env_file(), env_before);
  // The order matters: collecting spares a code that a draft still names, so the draft has to go
  // first. Afterwards .env must match its earlier text exactly.
  ASSERT_TRUE(harness.run(harness.core().db().discard_mail_draft(setup_id)));
  ASSERT_TRUE(harness.run(harness.core().db().collect_mail_credentials()));
  EXPECT_EQ(env_file(), env_before);
  // Logs in with the live config and the password looked up for it, which shows that the old
  // mailbox still works and not merely that its text survived.
  auto old_still_tests = harness.run(integrations::mail::test_connection(*mail, *integrations::mail::password(*mail)));
  EXPECT_TRUE(old_still_tests) << old_still_tests.error().message;
}

TEST_F(SaveAndActivate, OfTwoQuickSavesTheSecondActivatesAndTheFirstIsSuperseded) {
  // Both saves share this id and so compete for one source. Their ports differ, which lets the
  // stored port tell which of them won.
  const std::string id = new_id();
  fakes::HeldProxy proxy(harness.dovecot().port());
  auto first = std::async(std::launch::async,
                          [&] { return run(draft(id, proxy.port()), fakes::Dovecot::kPassword, true); });
  // Without this wait the second save could start before the first, and the two would swap roles.
  ASSERT_TRUE(proxy.wait_held(1));
  // Goes straight to Dovecot instead of through the proxy, so it can finish while the first is
  // still held.
  EXPECT_EQ(text_of(run(draft(id, harness.dovecot().port()), fakes::Dovecot::kPassword, true)),
            "saved activated success " + std::string(app::mail_setup::kActivated));
  // Only now can the first test end, with a correct password but after the second save has been
  // activated.
  proxy.open();
  auto superseded = first.get();
  ASSERT_TRUE(superseded) << superseded.error().message;
  EXPECT_FALSE(superseded->activated);
  EXPECT_FALSE(superseded->success);
  // The text looked for means "superseded". Being overtaken is reported as a result, not as an
  // error.
  EXPECT_NE(superseded->message.find("取代"), std::string::npos) << superseded->message;
  auto live = stored(id);
  ASSERT_TRUE(live);
  EXPECT_EQ(MailConfig::from_value(live->config)->port, harness.dovecot().port());
}

TEST_F(SaveAndActivate, AReferenceDraftUsesItsVariableAndAChangeDuringTheTestStopsIt) {
  const std::string id = new_id();
  const std::string variable = "TOVU_MAIL_REFERENCE_TEST_PASSWORD";
  // Must be set before the save: in reference mode the password comes from this variable, and the
  // code passed below is empty.
  ASSERT_TRUE(env().set_value(variable, fakes::Dovecot::kPassword, false));
  Source reference = draft(id, harness.dovecot().port());
  reference.config["credential_mode"] = json::Value("reference");
  reference.config["secret_env"] = json::Value(variable);
  EXPECT_EQ(text_of(run(reference, "", true)), "saved activated success " + std::string(app::mail_setup::kActivated));
  auto mail = MailConfig::from_value(stored(id)->config);
  EXPECT_EQ(mail->credential_mode, "reference");
  // The name is kept as given, whereas a managed mailbox gets a generated one.
  EXPECT_EQ(mail->secret_env, variable);

  fakes::HeldProxy proxy(harness.dovecot().port());
  // The source is live by now, so this is an edit whose only change is the route through the
  // proxy.
  reference.config["port"] = json::Value(std::uint64_t{proxy.port()});
  auto held = std::async(std::launch::async, [&] { return run(reference, "", true); });
  ASSERT_TRUE(proxy.wait_held(1));
  // One added trailing space is enough to count as another code, so values must be compared
  // without trimming. The change is made while the test is held, before its outcome is known.
  ASSERT_TRUE(env().set_value(variable, std::string(fakes::Dovecot::kPassword) + " ", false));
  proxy.open();
  // Neither "activated" nor "success" may appear, though the draft itself stays saved.
  EXPECT_EQ(text_of(held.get()), "saved " + std::string(app::mail_setup::kCodeChanged));
  // The live source keeps the port of the first save; the proxy's port stays in the draft.
  EXPECT_EQ(MailConfig::from_value(stored(id)->config)->port, harness.dovecot().port());
}

// What is refused before any credential step or server contact, and the
// limits that still pass (tested only, against a fake that answers OK).
TEST_F(SaveAndActivate, ChecksTheDraftBeforeAnyServerContact) {
  // Records the commands it receives, which is how the test tells whether a draft got as far as
  // the server.
  fakes::ImapFake server(harness.ca(), {});
  const std::string id = new_id();
  // Starts from a fresh valid draft each time, so a case differs from a passing one only by its
  // own change.
  auto with = [&](auto change) {
    Source source = draft(id, server.port());
    change(source);
    return source;
  };
  // The variable is captured by value because the returned lambda is called after this parameter
  // is gone.
  auto reference_to = [](std::string variable) {
    return [variable](Source& s) {
      s.config["credential_mode"] = json::Value("reference");
      s.config["secret_env"] = json::Value(variable);
    };
  };
  // With one more letter the name is refused. With two blanks on each side it has 84 characters
  // and still passes, so the limit applies to the trimmed name.
  const std::string name80(80, 'n');
  struct Case {
    const char* what;
    Source draft;
    std::string code;
    bool save;
    std::string expected;
  };
  // The save flag varies between the cases because the checks apply to a mere test as well as to a
  // save.
  const Case cases[] = {
      {"81 characters", with([&](Source& s) { s.name = " " + name80 + "n "; }), "secret", false,
       "error " + std::string(app::mail_setup::kNameTooLong)},
      {"80 Chinese characters and a 81st", with([](Source& s) {
         s.name.clear();
         for (int i = 0; i < 81; ++i) s.name += "邮";
       }),
       "secret", false, "error " + std::string(app::mail_setup::kNameTooLong)},
      {"a blank name", with([](Source& s) { s.name = "   "; }), "secret", true,
       "error " + std::string(app::mail_setup::kNameMissing)},
      {"a code of 32,769 bytes", draft(id, server.port()), std::string(32769, 'c'), false,
       "error " + std::string(app::mail_setup::kCodeInvalid)},
      {"a code with a line feed", draft(id, server.port()), "sec\nret", true,
       "error " + std::string(app::mail_setup::kCodeInvalid)},
      {"a code with a carriage return", draft(id, server.port()), "secret\r", false,
       "error " + std::string(app::mail_setup::kCodeInvalid)},
      {"a blank code for a new managed mailbox", draft(id, server.port()), "  ", true,
       "error " + std::string(app::mail_setup::kCodeMissing)},
      {"a new id that is not a UUID", with([](Source& s) { s.id = "not-a-uuid"; }), "secret", false,
       "error " + std::string(app::mail_setup::kInvalidDraftId)},
      {"another kind", with([](Source& s) { s.kind = "webhook"; }), "secret", false,
       "error " + std::string(app::mail_setup::kNotMailEditor)},
      {"an unreadable config", with([](Source& s) { s.config["port"] = json::Value("993"); }), "secret", false,
       "error " + std::string(app::mail_setup::kInvalidConfig)},
      {"a reference to a provider key, tested", with(reference_to("TOVU_SUMMARY_API_KEY")), "", false,
       "error " + std::string(storage::config_file::kVariableInvalid)},
      {"a reference to a provider key, saved", with(reference_to("TOVU_SUMMARY_API_KEY")), "secret", true,
       "error " + std::string(storage::config_file::kVariableInvalid)},
  };
  // EXPECT lets the loop go on after a mismatch, and the label says which case failed.
  for (const Case& c : cases) EXPECT_EQ(text_of(run(c.draft, c.code, c.save)), c.expected) << c.what;
  EXPECT_TRUE(server.commands().empty());
  // The refused saves must not leave an attempt row either.
  EXPECT_EQ(scalar("SELECT count(*) FROM mail_setup_attempts WHERE source_id='" + id + "'"), "0");

  // At the limits the draft reaches the server.
  EXPECT_TRUE(run(with([&](Source& s) { s.name = "  " + name80 + "  "; }), "secret", false)->success);
  // Exactly one byte less than the refused length.
  EXPECT_TRUE(run(draft(id, server.port()), std::string(32768, 'c'), false)->success);
  // Shows that the fake does record commands, which gives the earlier check for an empty list its
  // meaning.
  EXPECT_FALSE(server.commands().empty());
}

}  // namespace
}  // namespace tovu::testing
