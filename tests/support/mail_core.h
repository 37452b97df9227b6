// One started core per test program on a temporary data directory (the
// launch environment holds the Dovecot password), a Dovecot server of the
// program's own, and spoken mail jobs made the way the mail worker makes
// them: the mail in a folder of the server, its ledger row through the mail
// store, and an item with its mail identity through the core's intake.
#ifndef TOVU_TESTS_SUPPORT_MAIL_CORE_H_
#define TOVU_TESTS_SUPPORT_MAIL_CORE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/host/core_options.h"
#include "base/runtime/runtime.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_review/keys.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/transport.h"
#include "storage/db/intake.h"
#include "support/core_data_dir.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"

namespace tovu::testing {

inline constexpr const char* kPasswordVariable = "TOVU_IMAP_PASSWORD";

class MailCore {
 public:
  static MailCore& get() {
    static MailCore* harness = new MailCore();  // lives to the end
    return *harness;
  }

  app::core::Core& core() { return **core_; }
  fakes::Dovecot& dovecot() { return *dovecot_; }
  const fakes::TestCa& ca() const { return ca_; }
  const std::filesystem::path& data_dir() const { return dir_; }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }
  runtime::Runtime& runtime() { return *runtime_; }

  // A mail source on the local Dovecot (or `port`) watching `mailbox`.
  static domain::model::jobs::MailConfig config(const std::string& id, std::string mailbox, std::uint16_t port) {
    domain::model::jobs::MailConfig mail;
    mail.id = id;
    mail.host = "127.0.0.1";
    mail.port = port;
    mail.username = fakes::Dovecot::kUser;
    mail.mailbox = std::move(mailbox);
    mail.secret_env = kPasswordVariable;
    mail.credential_mode = "reference";
    return mail;
  }
  static domain::model::jobs::Source source_of(const domain::model::jobs::MailConfig& mail) {
    domain::model::jobs::Source source;
    source.id = mail.id;
    source.name = "Mail " + mail.id;
    source.kind = "mail";
    source.enabled = true;
    source.sensitivity = "normal";
    source.config = mail.to_value();
    return source;
  }
  domain::model::jobs::Source put_source(const domain::model::jobs::MailConfig& mail) {
    const domain::model::jobs::Source source = source_of(mail);
    auto saved = run(core().db().save_source(source, std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? *saved : source;
  }

  struct MailJob {
    std::string job_id;
    std::string event_id;
    std::string key;
  };
  // A spoken job of the source's mail `uid` of `mailbox` (UIDVALIDITY
  // `uid_validity` in the ledger).
  MailJob mail_job(const domain::model::jobs::Source& source, const std::string& mailbox,
                   std::uint32_t uid_validity, std::uint32_t uid, const std::string& subject) {
    auto mail = domain::model::jobs::MailConfig::from_value(source.config);
    EXPECT_TRUE(mail);
    const std::string account = domain::mail_review::account(*mail);
    domain::mail_policy::MailMessage message{uid, subject, "Sender <sender@example.com>", "", "stored body"};
    auto recorded = run(core().db().record_messages(account, mailbox, uid_validity, message));
    EXPECT_TRUE(recorded) << recorded.error().message;
    domain::model::jobs::Incoming item;
    item.title = subject;
    item.body = "stored body";
    item.conversation_id = subject;
    item.mail_identity = domain::mail_review::identity(account, mailbox, uid_validity, uid);
    auto stored = run(core().ingest(source, item, "event", std::nullopt));
    EXPECT_TRUE(stored) << stored.error().message;
    if (!stored) return {};
    auto events = run(core().db().visible_event(stored->job));
    EXPECT_TRUE(events && !events->empty());
    if (!events || events->empty()) return {};
    return {stored->job.id, events->back().id, *item.mail_identity};
  }

  // A folder of its own for a test, holding one message, with UIDVALIDITY
  // `uid_validity`.
  void folder_with_mail(const std::string& folder, std::uint32_t uid_validity, const std::string& message) {
    if (folder != "INBOX") dovecot().create_mailbox(fakes::Dovecot::kUser, folder);
    dovecot().save(fakes::Dovecot::kUser, folder, message);
    dovecot().doveadm({"mailbox", "update", "-u", fakes::Dovecot::kUser, "--uid-validity",
                       std::to_string(uid_validity), folder});
  }

 private:
  MailCore() : ca_(fakes::TestCa::create()) {
    dir_ = core_data_dir("tovu-mail", {{kPasswordVariable, fakes::Dovecot::kPassword}});
    runtime_ = std::move(*runtime::Runtime::create());
    dovecot_ = std::make_unique<fakes::Dovecot>(ca_);
    integrations::mail::TransportSettings transport;
    transport.ca_pem = ca_.ca_pem;
    transport.connect_timeout = std::chrono::seconds(2);
    transport.io_timeout = std::chrono::seconds(20);
    integrations::mail::set_transport_settings(std::move(transport));
    app::host::CoreOptions options;
    options.data_dir = dir_;
    options.resources_dir = dir_;
    options.log_dir = dir_ / "logs";
    core_ = runtime::block_on(*runtime_, app::core::Core::start(std::move(options)));
    EXPECT_TRUE(core_.has_value()) << (core_ ? "" : core_.error().message);
  }

  fakes::TestCa ca_;
  std::filesystem::path dir_;
  std::unique_ptr<runtime::Runtime> runtime_;
  std::unique_ptr<fakes::Dovecot> dovecot_;
  Result<std::shared_ptr<app::core::Core>> core_ = fail("not started");
};

// A message with a subject and a plain body.
inline std::string plain_mail(const std::string& subject, const std::string& body) {
  return "From: Sender <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + subject +
         "\r\nDate: Tue, 05 Mar 2024 10:00:00 +0000\r\nMessage-ID: <" + subject +
         "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_MAIL_CORE_H_
