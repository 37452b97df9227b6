// mail_setup and mail.drafts.discard over the control socket.
#include <future>
#include <string>

#include "app/mail_setup/mail_setup.h"
#include "domain/model/jobs/mail_config.h"
#include "tests/control/mail_source/mail_source_fixture.h"
#include "tests/support/fakes/held_proxy.h"

namespace tovu::testing {
namespace {

using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;

// Sends drafts through mail_setup and checks what a save, a bare test, a refusal or a discard
// leaves behind. The effects are read from four places: the stored source, the status text in the
// runtime, the attempt rows in the database and the .env file. A first draft is built by setup;
// once a source is live, edit builds the next one, since that draft has to carry the live
// revision. Most tests take a fresh id, because core and database are shared with other tests.
class MailSetupRow : public MailSourceTest {
 protected:
  // The mail_setup parameters of a managed draft on `port`.
  json::Value setup(const std::string& id, std::uint16_t port, const std::string& password, bool save,
                    bool enabled = true) {
    // The fixture's config names a shared password variable. Managed mode with secret_env cleared
    // drops that link, so the code comes from the password parameter instead.
    MailConfig mail = config(id, "INBOX", port);
    mail.credential_mode = "managed";
    mail.secret_env.clear();
    json::Value params = json::Value::object();
    params["draft"] = source_of(mail, enabled).to_value();
    params["password"] = json::Value(password);
    params["save"] = json::Value(save);
    return params;
  }
  std::string status_of(const std::string& id) {
    auto runtime = core.runtime().lock_anyway();
    auto found = runtime->mail.find(id);
    return found == runtime->mail.end() ? "<none>" : found->second;
  }
  // The draft as the editor sends it: with the live source's revision.
  json::Value edit(const std::string& id, std::uint16_t port, const std::string& password, bool enabled = true) {
    json::Value params = setup(id, port, password, true, enabled);
    // The lookup can fail, or succeed without finding a source; in both cases the draft keeps the
    // revision that setup gave it.
    auto live = server.run(core.db().source(id));
    if (live && *live) params["draft"]["revision"] = json::Value((*live)->revision);
    return params;
  }
  std::uint64_t changes() const { return server_core().session_wake().version(); }
  app::core::Core& server_core() const { return *ControlServer::get().state().core; }
};

TEST_F(MailSetupRow, SavesAndActivatesOnDovecotAndAWrongCodeKeepsTheOldSourceWorking) {
  const std::string id = new_id();
  // Taken before the first call, so the same number serves twice: unchanged after the bare test,
  // exceeded after the save.
  std::uint64_t seen = changes();
  EXPECT_EQ(text_of(call("mail_setup", setup(id, dovecot_port(), fakes::Dovecot::kPassword, false))).substr(0, 3),
            "ok ");
  EXPECT_EQ(changes(), seen) << "a test alone sends no change signal";
  EXPECT_EQ(status_of(id), "<none>");

  auto saved = call("mail_setup", setup(id, dovecot_port(), fakes::Dovecot::kPassword, true));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->find("saved")->as_bool(), std::optional<bool>(true));
  EXPECT_EQ(saved->find("activated")->as_bool(), std::optional<bool>(true));
  EXPECT_EQ(saved->find("success")->as_bool(), std::optional<bool>(true));
  EXPECT_EQ(*saved->find("message")->as_string(), "配置已保存并通过只读验证，新的接收设置已生效。");
  EXPECT_EQ(status_of(id), "配置已验证，等待新连接");
  EXPECT_GT(changes(), seen);

  // A code that fails the test is not an error of the command: the answer is still ok, with
  // activated false and the reason in the message.
  auto wrong = call("mail_setup", edit(id, dovecot_port(), "not the code"));
  ASSERT_TRUE(wrong) << wrong.error().message;
  EXPECT_EQ(wrong->find("activated")->as_bool(), std::optional<bool>(false));
  const std::string message = *wrong->find("message")->as_string();
  EXPECT_TRUE(message.starts_with("草稿已保存，未生效；原连接保持不变。")) << message;
  // The message must be longer than its fixed opening, so that some reason follows it.
  EXPECT_GT(message.size(), std::string("草稿已保存，未生效；原连接保持不变。").size());

  // Names the source by id only, so the test runs with the stored settings and code rather than
  // the refused draft.
  auto still = call("test_connection", json::Value(json::Object{{"kind", "mail"}, {"source_id", id}}));
  EXPECT_TRUE(still) << still.error().message;
}

TEST_F(MailSetupRow, TheEnvironmentMailboxIsTestedButNeverSaved) {
  put_source(config("mail-env", "INBOX", dovecot_port()));
  ASSERT_TRUE(env().set_value("TOVU_IMAP_HOST", "127.0.0.1", false));
  // Read after TOVU_IMAP_HOST was written, so the comparison below shows only what the refused
  // save itself changes.
  const std::string env_before = read_file(server.data_dir() / ".env");
  auto params = setup("mail-env", dovecot_port(), fakes::Dovecot::kPassword, true);
  EXPECT_EQ(text_of(dispatched("mail_setup", params)),
            "err 此邮箱由环境配置管理；可以测试草稿，请通过 TOVU_IMAP_* 配置修改正式连接");
  EXPECT_EQ(read_file(server.data_dir() / ".env"), env_before);
  // The same draft is sent again with save off; the refusal thus depends on saving, not on the
  // draft.
  params["save"] = json::Value(false);
  auto tested = call("mail_setup", params);
  ASSERT_TRUE(tested) << tested.error().message;
  EXPECT_EQ(tested->find("saved")->as_bool(), std::optional<bool>(false));
}

TEST_F(MailSetupRow, SwitchingASourceOffRetiresIt) {
  const std::string id = new_id();
  ASSERT_TRUE(call("mail_setup", setup(id, dovecot_port(), fakes::Dovecot::kPassword, true)));
  auto live = server.run(core.db().source(id));
  ASSERT_TRUE(live && *live);
  auto job = mail_job(**live, "INBOX", 9, 1, "Granted job");
  // The grant names a job of this source, which is what ties it to the source being switched off.
  core.runtime().lock_anyway()->manual_grant = job.job_id;

  // The password is empty, as switching off brings no new code. Activated is still true here: it
  // says that the draft took effect, not that the source is on.
  auto off = call("mail_setup", edit(id, dovecot_port(), "", false));
  ASSERT_TRUE(off) << off.error().message;
  EXPECT_EQ(off->find("activated")->as_bool(), std::optional<bool>(true)) << json::write_compact(*off);
  EXPECT_EQ(status_of(id), "已停用");
  EXPECT_FALSE(core.runtime().lock_anyway()->manual_grant.has_value()) << "the source's grant is withdrawn";
}

// The proxy holds the save's test; the discard ends the attempt, so the
// tested draft is not published, and its code leaves .env.
TEST_F(MailSetupRow, ADiscardStopsASaveUnderTestAndCollectsItsCode) {
  const std::string id = new_id();
  fakes::HeldProxy proxy(dovecot_port());
  auto save = std::async(std::launch::async,
                         [&] { return call("mail_setup", setup(id, proxy.port(), fakes::Dovecot::kPassword, true)); });
  // The attempt's row and its variable are read next, so the save must first have got as far as
  // its connection test.
  ASSERT_TRUE(proxy.wait_held(1));
  const std::string setup_id = scalar("SELECT id FROM mail_setup_attempts WHERE source_id='" + id + "'");
  const std::string variable = scalar("SELECT variable FROM mail_setup_attempts WHERE source_id='" + id + "'");
  // The code is already in .env while the test runs; without this check, its absence at the end
  // would prove nothing.
  EXPECT_TRUE(env().get(variable).has_value());
  EXPECT_EQ(text_of(call("mail.drafts.discard", json::Value(json::Object{{"id", setup_id}}))), "ok null");
  // Opened only after the discard has been answered, so the test's result arrives for an attempt
  // that has already ended.
  proxy.open();
  auto answered = save.get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(answered->find("activated")->as_bool(), std::optional<bool>(false)) << json::write_compact(*answered);
  auto live = server.run(core.db().source(id));
  // The lookup itself must succeed; the next line then checks that it found no source.
  ASSERT_TRUE(live);
  EXPECT_FALSE(*live);
  EXPECT_FALSE(env().get(variable).has_value());
}

}  // namespace
}  // namespace tovu::testing
