// Mail sources on the loopback Dovecot and spoken mail jobs made the way
// the mail worker makes them: the mail in a folder of the server, its
// ledger row through the mail store, and an item with its mail identity
// through the core's intake.
#ifndef TOVU_TESTS_SUPPORT_MAIL_JOBS_H_
#define TOVU_TESTS_SUPPORT_MAIL_JOBS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "app/core/core.h"
#include "base/runtime/runtime.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_review/keys.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "storage/db/intake.h"
#include "support/fakes/dovecot.h"

namespace tovu::testing {

// A mail source of Dovecot's user on 127.0.0.1:`port` watching `mailbox`,
// its password in `variable`.
inline domain::model::jobs::MailConfig loopback_mail(const std::string& id, std::string mailbox, std::uint16_t port,
                                                     std::string variable) {
  domain::model::jobs::MailConfig mail;
  mail.id = id;
  mail.host = "127.0.0.1";
  mail.port = port;
  mail.username = fakes::Dovecot::kUser;
  mail.mailbox = std::move(mailbox);
  mail.secret_env = std::move(variable);
  mail.credential_mode = "reference";
  return mail;
}

inline domain::model::jobs::Source mail_source(const domain::model::jobs::MailConfig& mail, bool enabled = true) {
  domain::model::jobs::Source source;
  source.id = mail.id;
  source.name = "Mail " + mail.id;
  source.kind = "mail";
  source.enabled = enabled;
  source.sensitivity = "normal";
  source.summary_enabled = true;
  source.config = mail.to_value();
  return source;
}

inline domain::model::jobs::Source saved_mail_source(runtime::Runtime& runtime, app::core::Core& core,
                                                     const domain::model::jobs::MailConfig& mail) {
  auto saved = runtime::block_on(runtime, core.db().save_source(mail_source(mail), std::nullopt));
  EXPECT_TRUE(saved) << saved.error().message;
  return saved ? *saved : mail_source(mail);
}

// The Date header of a mail sent now (UTC).
inline std::string date_header_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

// A message with a subject and a plain body.
inline std::string plain_mail(const std::string& subject, const std::string& body) {
  return "From: Sender <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + subject +
         "\r\nDate: Tue, 05 Mar 2024 10:00:00 +0000\r\nMessage-ID: <" + subject +
         "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

// A folder of its own on the server holding one message, with UIDVALIDITY
// `uid_validity`.
inline void folder_with_mail(fakes::Dovecot& dovecot, const std::string& folder, std::uint32_t uid_validity,
                             const std::string& message) {
  if (folder != "INBOX") dovecot.create_mailbox(fakes::Dovecot::kUser, folder);
  dovecot.save(fakes::Dovecot::kUser, folder, message);
  dovecot.doveadm(
      {"mailbox", "update", "-u", fakes::Dovecot::kUser, "--uid-validity", std::to_string(uid_validity), folder});
}

struct MailJob {
  std::string job_id;
  std::string event_id;
  std::string key;
};

// A spoken job of the source's mail `uid` in `mailbox` (`uid_validity` in
// the ledger), its event's body `body`.
inline MailJob spoken_mail_job(runtime::Runtime& runtime, app::core::Core& core,
                               const domain::model::jobs::Source& source, const std::string& mailbox,
                               std::uint32_t uid_validity, std::uint32_t uid, const std::string& subject,
                               const std::string& body = "stored body") {
  auto mail = domain::model::jobs::MailConfig::from_value(source.config);
  EXPECT_TRUE(mail);
  if (!mail) return {};
  const std::string account = domain::mail_review::account(*mail);
  domain::mail_policy::MailMessage message{uid, subject, "Sender <sender@example.com>", "", body};
  auto recorded = runtime::block_on(runtime, core.db().record_messages(account, mailbox, uid_validity, message));
  EXPECT_TRUE(recorded) << recorded.error().message;
  domain::model::jobs::Incoming item;
  item.title = subject;
  item.body = body;
  item.conversation_id = subject;
  item.mail_identity = domain::mail_review::identity(account, mailbox, uid_validity, uid);
  auto stored = runtime::block_on(runtime, core.ingest(source, item, "event", std::nullopt));
  EXPECT_TRUE(stored) << stored.error().message;
  if (!stored) return {};
  auto events = runtime::block_on(runtime, core.db().visible_event(stored->job));
  EXPECT_TRUE(events && !events->empty());
  if (!events || events->empty()) return {};
  return {stored->job.id, events->back().id, *item.mail_identity};
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_MAIL_JOBS_H_
