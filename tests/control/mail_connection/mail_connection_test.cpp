// The mail connection test end to end: a started core served over the
// control socket, with the IMAP client the service gives it, checks a mail
// source on a loopback Dovecot and the snapshot shows whether it passed.
#include <gtest/gtest.h>

#include <string>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/tasks.h"
#include "integrations/mail/transport.h"
#include "storage/config_file.h"
#include "storage/db/database.h"
#include "storage/env_file/store.h"
#include "support/control_server.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"

namespace tovu::control {
namespace {

using testing::ControlServer;
using testing::fakes::Dovecot;
using testing::fakes::TestCa;

// The source's configuration names this variable and the env store holds its value, so the test
// can change the password without touching the source.
constexpr const char* kVariable = "TOVU_MAIL_LOOPBACK_PASSWORD";

// Opens a client for each call on the server shared by the test program. Without a key the request
// is sent unkeyed, as the snapshot reads are.
Result<json::Value> call(const std::string& method, json::Value params,
                         std::optional<std::string> request_key = std::nullopt) {
  auto& server = ControlServer::get();
  auto client = server.client();
  return server.run(client::call(client, method, std::move(params), std::move(request_key)));
}

TEST(MailConnection, TheConnectionTestOverTheControlSocketReachesDovecotAndMarksTheSourceTested) {
  auto& server = ControlServer::get();
  app::core::Core& core = *server.state().core;
  // Made first because the server is set up from it, and its certificate is then given to the
  // client side as the authority to trust. Without that the TLS check would fail before any login.
  const TestCa ca = TestCa::create();
  Dovecot dovecot(ca);
  integrations::mail::TransportSettings settings;
  settings.ca_pem = ca.ca_pem;
  integrations::mail::set_transport_settings(settings);
  app::core::connection_tests::Clients clients;
  // Puts the real IMAP check behind the action, so the result depends on what Dovecot answers and
  // not on a fake client.
  clients.mail_test = integrations::mail::test_connection;
  core.set_connection_clients(clients);

  domain::model::jobs::MailConfig mail;
  mail.id = "loopback";
  mail.host = "127.0.0.1";
  mail.port = dovecot.port();
  mail.username = Dovecot::kUser;
  mail.secret_env = kVariable;
  mail.credential_mode = "reference";
  domain::model::jobs::Source source;
  // Both ids must be "loopback": the request names the source by it and the snapshot files the
  // flag under it.
  source.id = mail.id;
  source.kind = "mail";
  source.name = "Loopback";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = mail.to_value();
  auto saved = server.run(core.db().save_source(source, std::nullopt));
  ASSERT_TRUE(saved) << saved.error().message;
  storage::env_file::EnvStore& env = *core.db().config_files()->env();

  // Turns each outcome into text: the error, "absent" when no flag is recorded for the source, or
  // the flag as JSON. A failed comparison then shows which one it was.
  const auto tested = [&]() -> std::string {
    auto snapshot = call("get_snapshot", json::Value::object());
    if (!snapshot) return "no snapshot: " + snapshot.error().message;
    const json::Value* flag = snapshot->find("onboarding")->find("mail_tested")->find("loopback");
    return flag == nullptr ? "absent" : json::write_compact(*flag);
  };
  const json::Value params = *json::parse(R"({"kind":"mail","source_id":"loopback"})");

  // Set before the request, since the configuration carries just a reference and the password is
  // looked up through it.
  ASSERT_TRUE(env.set_value(kVariable, Dovecot::kPassword, false));
  auto passed = call("test_connection", params, "5b1d7c2e-0f1a-4c3b-9d8e-1a2b3c4d5e01");
  ASSERT_TRUE(passed) << passed.error().message;
  EXPECT_EQ(json::write_compact(*passed->find("value")), "\"只读连接验证成功，支持 IDLE\"");
  EXPECT_EQ(tested(), "true");

  // Nothing but the password changes, so the failure that follows can come only from the login.
  // The next request also needs a key of its own, or it would be answered from the record of the
  // first.
  ASSERT_TRUE(env.set_value(kVariable, "wrong", false));
  // The socket answers the redacted failure; the action's own text is the server's refusal.
  auto refused = call("test_connection", params, "5b1d7c2e-0f1a-4c3b-9d8e-1a2b3c4d5e02");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "action_failed: Action failed; inspect redacted service diagnostics");
  // Dispatches straight to the core, past the socket layer that replaces the text, to see the
  // message the action itself produced.
  auto text = server.run(dispatch::dispatch(core, "test_connection", params));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, "IMAP 认证：服务器拒绝认证，请检查账号、专用授权码及 IMAP 是否已启用");
  // A failed check overwrites the earlier "true"; a source that once passed does not stay marked
  // as tested.
  EXPECT_EQ(tested(), "false");
  // The core is shared, so the real clients are taken out again for whatever test runs next.
  core.set_connection_clients({});
}

}  // namespace
}  // namespace tovu::control
