// mail_setup for a source whose code the launch environment gives: a new
// code could never win over it, so the save is refused before anything is
// stored; without a new code, or for a source not yet stored, the setup
// goes on.
#include <gtest/gtest.h>

#include <string>

#include "base/json/write.h"
#include "base/uuid.h"
#include "control/dispatch.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/db/connection.h"
#include "tests/support/mail_core.h"

namespace tovu::testing {
namespace {

std::string answer(MailCore& harness, const domain::model::jobs::Source& draft, const std::string& password) {
  json::Value params = json::Value::object();
  params["draft"] = draft.to_value();
  params["password"] = json::Value(password);
  params["save"] = json::Value(true);
  auto answered = harness.run(control::dispatch::dispatch(harness.core(), "mail_setup", std::move(params)));
  if (!answered) return "err " + answered.error().message;
  return "ok " + json::write_compact(*answered->find("activated"));
}

TEST(LaunchCode, ANewCodeForALaunchEnvironmentVariableIsRefusedBeforeAnythingIsStored) {
  MailCore& harness = MailCore::get();
  // The harness's sources read TOVU_IMAP_PASSWORD, a launch variable.
  auto source = harness.put_source(MailCore::config("launch-src", "INBOX", harness.dovecot().port()));
  auto attempts = [&] {
    auto count = harness.core().db().call_blocking([](storage::db::Connection& c) {
      return storage::db::query_nullable_integer(c, "SELECT count(*) FROM mail_setup_attempts", {});
    });
    return count ? count->value_or(-1) : -2;
  };
  EXPECT_EQ(answer(harness, source, "a new code"), "err 授权码由启动环境提供，请在启动环境中修改");
  EXPECT_EQ(attempts(), 0);
  EXPECT_EQ(answer(harness, source, "   "), "ok true") << "a blank code keeps the launch variable";

  auto fresh = MailCore::config(*uuid::generate_v4_hyphenated(), "INBOX", harness.dovecot().port());
  fresh.credential_mode = "managed";
  EXPECT_EQ(answer(harness, MailCore::source_of(fresh), fakes::Dovecot::kPassword), "ok true")
      << "a draft no source has yet is not checked";
}

}  // namespace
}  // namespace tovu::testing
