// The mail draft actions and the credential clean-up that follows them,
// over the real core of a fresh data directory: a discard removes the
// draft and the managed code only it used, the deletion of a mail source
// collects the source's code, and a failed clean-up is only logged.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_drafts.h"
#include "storage/env_file/store.h"
#include "storage/secrets/names.h"
#include "support/capture.h"
#include "support/control_server.h"

namespace tovu::control::dispatch {
namespace {

using testing::ControlServer;

// Sends requests through the dispatcher to the one core that ControlServer holds, then reads the
// effects back with SQL and from the environment file. Replies are flattened to "ok ..." or "err
// ..." so that outcome and text are compared together. A credential test first stores a value,
// then records its ownership with own(), then runs the action that triggers the clean-up. The core
// is shared by the tests, so they use distinct variable and credential names, and anything that
// would disturb later work must be undone.
app::core::Core& core() { return *ControlServer::get().state().core; }

// The parse result is dereferenced unchecked, so params must be valid JSON. An action without a
// result reads as "ok null".
std::string run(std::string_view method, const std::string& params) {
  auto answered = ControlServer::get().run(dispatch(core(), std::string(method), *json::parse(params)));
  return answered ? "ok " + json::write_compact(*answered) : "err " + answered.error().message;
}

// Takes several statements at once. A failed ASSERT leaves just this helper; the calling test
// carries on.
void sql(const std::string& text) {
  auto done = ControlServer::get().run(
      core().db().call([text](storage::db::Connection& c) { return c.execute_batch(text); }));
  ASSERT_TRUE(done) << done.error().message << " in: " << text;
}

// A failed query and a missing row give different texts, so a broken statement can't pass for a
// deleted row.
std::string scalar(const std::string& query) {
  auto value = ControlServer::get().run(core().db().call(
      [query](storage::db::Connection& c) { return storage::db::query_text(c, query); }));
  if (!value) return "<failed: " + value.error().message + ">";
  return value->value_or("<no row>");
}

storage::env_file::EnvStore& env() { return *core().db().config_files()->env(); }

// An owned row for the variable with the fingerprint of `value`; the
// clean-up starts again from the first name.
void own(const std::string& name, const std::string& variable, const std::string& value) {
  // The fingerprint comes from the value passed in, not from the one in the environment file; a
  // caller can therefore record a mismatch on purpose. Names are spliced in unescaped and must
  // hold no quotes.
  sql("INSERT INTO mail_owned_credentials VALUES('" + name + "','" + variable + "','box','" +
      storage::db::mail_drafts::fingerprint(*core().db().config_files(), variable, value) +
      "','owned',1);DELETE FROM meta WHERE key='mail_cleanup_cursor'");
}

TEST(MailDraftActions, DiscardRemovesTheDraftAndTheCodeOnlyItUsed) {
  const std::string setup = "5d0f5c1e-3a57-4f0e-9d3c-6b1f2a7e8c90";
  const std::string drafted = "TOVU_MAIL_DISCARD_ONE_PASSWORD";
  const std::string edited = "TOVU_MAIL_DISCARD_TWO_PASSWORD";
  // The first variable holds exactly what its row fingerprints, while the second holds "edited by
  // hand" against a fingerprint of "written by the setup". One clean-up run must tell them apart.
  ASSERT_TRUE(env().set_value(drafted, "code", false));
  ASSERT_TRUE(env().set_value(edited, "edited by hand", false));
  own("mail:0-discard-one", drafted, "code");
  own("mail:0-discard-two", edited, "written by the setup");
  // The attempt row and the draft document are linked by the setup id, and both name the variable
  // through variable and secret_env.
  sql("INSERT INTO mail_setup_attempts(id,source_id,variable,state,created_at) VALUES('" + setup +
      "','discardbox','" + drafted + "','failed',1);INSERT INTO meta VALUES('mail_draft:discardbox','" +
      R"({"source":{"id":"discardbox","config":{"secret_env":")" + drafted + R"("}},"setup_id":")" + setup +
      R"(","state":"failed"})" + "')");
  EXPECT_EQ(run("mail.drafts.discard", R"({"id":"not-a-uuid"})"), "err Invalid mail setup identity");
  EXPECT_EQ(run("mail.drafts.discard", R"({"id":")" + setup + "\"}"), "ok null");
  EXPECT_EQ(scalar("SELECT value FROM meta WHERE key='mail_draft:discardbox'"), "<no row>");
  // The attempt outlives its draft: discarded becomes 1 and state stays failed, which concatenate
  // to "1failed".
  EXPECT_EQ(scalar("SELECT discarded||state FROM mail_setup_attempts WHERE id='" + setup + "'"), "1failed");
  EXPECT_EQ(env().get(drafted), std::nullopt);
  EXPECT_EQ(scalar("SELECT state FROM mail_owned_credentials WHERE name='mail:0-discard-one'"), "collected");
  // A value that no longer matches its fingerprint is kept, and its row passes from owned to
  // external.
  EXPECT_EQ(env().get(edited), "edited by hand");
  EXPECT_EQ(scalar("SELECT state FROM mail_owned_credentials WHERE name='mail:0-discard-two'"), "external");
}

TEST(MailDraftActions, AFailedCleanUpIsLoggedAndTheDiscardStands) {
  ASSERT_TRUE(env().set_value("TOVU_MAIL_DISCARD_THREE_PASSWORD", "x", false));
  own("mail:0-discard-three", "TOVU_MAIL_DISCARD_THREE_PASSWORD", "x");
  // own() has just deleted the cursor row, so storing the cursor means an insert, which this
  // trigger aborts.
  sql("CREATE TEMP TRIGGER refuse_cursor BEFORE INSERT ON meta WHEN NEW.key='mail_cleanup_cursor' BEGIN "
      "SELECT RAISE(ABORT,'cursor refused'); END");
  testing::LogCapture log;
  // No attempt or draft was seeded for this id, yet the discard succeeds and the clean-up still
  // runs.
  EXPECT_EQ(run("mail.drafts.discard", R"({"id":"6e1a2b3c-4d5e-4f60-8a7b-9c0d1e2f3a4b"})"), "ok null");
  // Dropped before the checks, because later tests on this core need the cursor to be writable.
  sql("DROP TRIGGER temp.refuse_cursor");
  bool marked = false;
  for (const std::string& line : log.lines()) {
    marked |= line.find("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted") != std::string::npos;
    // The database's own error text must not reach the log; the marker line says redacted instead.
    EXPECT_EQ(line.find("cursor refused"), std::string::npos) << line;
  }
  EXPECT_TRUE(marked);
  // The fingerprint matches here, as for the collected code in the discard test, so the value
  // survives because the clean-up failed.
  EXPECT_EQ(env().get("TOVU_MAIL_DISCARD_THREE_PASSWORD"), "x");
}

// own() isn't called here: the ownership row read at the end comes from the actions themselves.
TEST(MailDraftActions, DeletingAMailSourceCollectsItsCode) {
  auto made = ControlServer::get().run(dispatch(core(), "create_source", *json::parse(R"({"name":"s","kind":"mail"})")));
  ASSERT_TRUE(made) << made.error().message;
  const std::string id = *made->find("source")->find("id")->as_string();
  // The variable name is derived from the new source's id, so it can't be written as a constant.
  const std::string variable = *storage::secrets::environment_name("mail:" + id);
  json::Value source = *made->find("source");
  source["config"]["host"] = "imap.example.com";
  source["config"]["username"] = "u";
  source["config"]["secret_env"] = variable;
  json::Object params;
  params["source"] = std::move(source);
  ASSERT_EQ(run("save_source", json::write_compact(json::Value(std::move(params)))).substr(0, 3), "ok ");
  ASSERT_TRUE(env().set_value(variable, "the code", false));
  // Without a cursor the clean-up starts from the first name, wherever the generated id falls in
  // the order.
  sql("DELETE FROM meta WHERE key='mail_cleanup_cursor'");
  EXPECT_EQ(run("delete_source", R"({"id":")" + id + "\"}"), "ok null");
  EXPECT_EQ(scalar("SELECT state FROM mail_owned_credentials WHERE variable='" + variable + "'"), "collected");
  EXPECT_EQ(env().get(variable), std::nullopt);
}

}  // namespace
}  // namespace tovu::control::dispatch
