// The mail source rows over the control socket of the program's started
// core: a Dovecot of the program's own whose password sits in the managed
// .env, the IMAP client as the core's connection test, and the spoken mail
// jobs of mail_jobs.h.
#ifndef TOVU_TESTS_CONTROL_MAIL_SOURCE_MAIL_SOURCE_FIXTURE_H_
#define TOVU_TESTS_CONTROL_MAIL_SOURCE_MAIL_SOURCE_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/tasks.h"
#include "integrations/mail/transport.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/env_file/store.h"
#include "storage/db_fixture.h"
#include "support/control_server.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/mail_jobs.h"

namespace tovu::testing {

// Runs the mail tests against one started core and one Dovecot, both shared for the life of the
// process. The first test to need them sets up the certificate, the server, the client's transport
// settings and the password under this variable; later tests reuse them. Sources built by config
// read their password from the variable, so a source, its jobs and the server fit together without
// further setup. Tests then send commands by socket or in process and look at the results directly
// in the database. Rows and runtime state outlast a test, so ids and folder names should not
// clash.
inline constexpr const char* kMailVariable = "TOVU_MAIL_SOCKET_TEST_PASSWORD";

class MailSourceTest : public ::testing::Test {
 public:
  // The order of the members matters: dovecot is built from ca, and members are initialised in the
  // order of their declaration.
  struct Shared {
    fakes::TestCa ca = fakes::TestCa::create();
    fakes::Dovecot dovecot{ca};
  };
  // The static's initialiser runs once, even with several threads, so the transport settings, the
  // core's mail client and the password are set a single time.
  static Shared& shared() {
    static Shared* made = [] {
      // Not deleted, so Dovecot and its certificate do not depend on the order in which statics
      // are destroyed.
      auto* shared = new Shared();  // lives to the end
      integrations::mail::TransportSettings transport;
      // Dovecot's certificate comes from the test's own CA, so the IMAP client needs that CA to
      // accept the connection.
      transport.ca_pem = shared->ca.ca_pem;
      transport.connect_timeout = std::chrono::seconds(2);
      transport.io_timeout = std::chrono::seconds(20);
      integrations::mail::set_transport_settings(std::move(transport));
      app::core::connection_tests::Clients clients;
      clients.mail_test = integrations::mail::test_connection;
      ControlServer::get().state().core->set_connection_clients(clients);
      auto& env = *ControlServer::get().state().core->db().config_files()->env();
      // EXPECT rather than ASSERT, because this lambda returns a value and a gtest ASSERT can only
      // leave a void function.
      EXPECT_TRUE(env.set_value(kMailVariable, fakes::Dovecot::kPassword, false));
      return shared;
    }();
    return *made;
  }

  // Declared first because core below is taken from it; the members are set in this order for each
  // test.
  ControlServer& server = ControlServer::get();
  Shared& fixture = shared();
  app::core::Core& core = *server.state().core;

  // Each call with a request key of its own; a write answers its
  // operation's value.
  Result<json::Value> call(const std::string& method, json::Value params) {
    // The new id serves as the request key, so repeating a call with the same parameters is a new
    // request, not a repeat of the earlier one.
    auto client = server.client();
    auto answer = server.run(control::client::call(client, method, std::move(params), new_id()));
    // Failures and answers without an operation go back as they are. Otherwise the value is
    // unwrapped: {"operation": ..., "value": {"saved": true}} gives {"saved": true}.
    if (!answer || answer->find("operation") == nullptr) return answer;
    const json::Value* value = answer->find("value");
    // Turns an operation without a value into a failure that carries the whole answer, so the
    // test's message shows what came back.
    if (value == nullptr) return fail("no value: " + json::write_compact(*answer));
    return *value;
  }
  // The socket answers failures redacted; their texts come from the
  // dispatcher called in process.
  Result<json::Value> dispatched(const std::string& method, json::Value params) {
    auto answered = server.run(control::dispatch::dispatch(core, method, std::move(params)));
    if (!answered) return fail(std::move(answered.error()));
    return std::move(*answered);
  }
  // "ok <compact JSON>" or "err <text>".
  static std::string text_of(const Result<json::Value>& answer) {
    // Puts success and failure into one string, so a single comparison covers both: a JSON null
    // gives "ok null", a failure "err " and its message.
    return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message;
  }

  std::uint16_t dovecot_port() { return fixture.dovecot.port(); }
  storage::env_file::EnvStore& env() { return *core.db().config_files()->env(); }
  static std::string new_id() { return *uuid::generate_v4_hyphenated(); }

  static domain::model::jobs::MailConfig config(const std::string& id, std::string mailbox, std::uint16_t port) {
    return loopback_mail(id, std::move(mailbox), port, kMailVariable);
  }
  static domain::model::jobs::Source source_of(const domain::model::jobs::MailConfig& mail, bool enabled = true) {
    return mail_source(mail, enabled);
  }
  domain::model::jobs::Source put_source(const domain::model::jobs::MailConfig& mail) {
    // The source is saved before it is returned, so jobs can be built on it at once.
    return saved_mail_source(server.runtime(), core, mail);
  }
  MailJob mail_job(const domain::model::jobs::Source& source, const std::string& mailbox, std::uint32_t uid_validity,
                   std::uint32_t uid, const std::string& subject, const std::string& body = "stored body") {
    // The default body differs from the texts the tests put on the server, which lets them tell
    // stored text from text read again.
    return spoken_mail_job(server.runtime(), core, source, mailbox, uid_validity, uid, subject, body);
  }
  void folder_with_mail(const std::string& folder, std::uint32_t uid_validity, const std::string& subject,
                        const std::string& body) {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function of the same name.
    testing::folder_with_mail(fixture.dovecot, folder, uid_validity, plain_mail(subject, body));
  }

  domain::model::jobs::Job stored_job(const std::string& id) {
    // The id is captured by value, so the closure does not depend on the caller's string.
    auto job = core.db().call_blocking([id](storage::db::Connection& c) { return storage::db::job_from(c, id); });
    EXPECT_TRUE(job) << job.error().message;
    // After a failed read the test goes on with an empty job, so its later comparisons fail
    // instead of reading a missing value.
    return job ? *job : domain::model::jobs::Job{};
  }
  // The ASSERT leaves only this method; the test that called it is marked as failed but runs on.
  void write(const domain::model::jobs::Job& job) {
    auto written = core.db().call_blocking([job](storage::db::Connection& c) { return storage::db::write_job(c, job); });
    ASSERT_TRUE(written) << written.error().message;
  }
  // Gives the first column of the first row as text; further rows are not read. The sql is used as
  // it stands, so values joined into it must hold no quotes; the job and source ids used here are
  // plain.
  std::string scalar(const std::string& sql) {
    auto rows = core.db().call_blocking([sql](storage::db::Connection& c) -> Result<std::string> {
      auto statement = storage::db::Statement::prepare(c, sql);
      if (!statement) return fail(std::move(statement.error()));
      auto row = statement->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) return std::string("<none>");
      // Text is tried first, then an integer, so a number 3 that gives no text comes back as "3";
      // a column that is neither gives "?".
      auto text = statement->text(0);
      if (text) return std::move(*text);
      auto number = statement->integer(0);
      return number ? std::to_string(*number) : std::string("?");
    });
    return rows ? *rows : "<failed>";
  }
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_CONTROL_MAIL_SOURCE_MAIL_SOURCE_FIXTURE_H_
