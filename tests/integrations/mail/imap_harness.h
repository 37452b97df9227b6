// What the IMAP tests share: the process-wide credential store with the
// fixture's password and token, transport settings that trust a test CA
// with short limits, and the configuration of a source on 127.0.0.1.
#ifndef TOVU_TESTS_INTEGRATIONS_MAIL_IMAP_HARNESS_H_
#define TOVU_TESTS_INTEGRATIONS_MAIL_IMAP_HARNESS_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "domain/model/jobs/mail_config.h"
#include "integrations/mail/history.h"
#include "integrations/mail/transport.h"
#include "storage/db_fixture.h"
#include "storage/env_file/store.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"

namespace tovu::testing::imap {

inline constexpr const char* kPasswordVariable = "TOVU_IMAP_PASSWORD";
inline constexpr const char* kTokenVariable = "TOVU_IMAP_TOKEN";

// Installs the store once per program: the password and the token in the
// launch environment.
inline void install_credentials() {
  static const bool installed = [] {
    static TempDir dir;
    storage::env_file::Variables launch = {{kPasswordVariable, fakes::Dovecot::kPassword},
                                           {kTokenVariable, fakes::Dovecot::kToken}};
    auto store = storage::env_file::EnvStore::open(dir.path(), std::move(launch), {});
    return store && storage::env_file::set_global(*store).has_value();
  }();
  ASSERT_TRUE(installed);
}

inline void trust(const fakes::TestCa& ca, std::chrono::milliseconds io = std::chrono::seconds(5)) {
  integrations::mail::TransportSettings settings;
  settings.ca_pem = ca.ca_pem;
  settings.connect_timeout = std::chrono::seconds(2);
  settings.io_timeout = io;
  integrations::mail::set_transport_settings(std::move(settings));
}

inline domain::model::jobs::MailConfig source(std::uint16_t port, std::string mailbox = "INBOX") {
  domain::model::jobs::MailConfig config;
  config.id = "source-1";
  config.host = "127.0.0.1";
  config.port = port;
  config.username = fakes::Dovecot::kUser;
  config.mailbox = std::move(mailbox);
  config.secret_env = kPasswordVariable;
  return config;
}

inline domain::model::jobs::MailConfig token_source(std::uint16_t port) {
  domain::model::jobs::MailConfig config = source(port);
  config.username = fakes::Dovecot::kTokenUser;
  config.secret_env = kTokenVariable;
  config.auth_mode = "XOAuth2";
  return config;
}

// A small message with a Subject and a plain body.
// A range search over every day from 2000 to 2099, by date and by arrival.
inline integrations::mail::history::RangeSearch every_day() {
  const integrations::mail::history::SearchDates days{"01-Jan-2000", "01-Jan-2100"};
  return {days, days, {2000, 1, 1}, {2099, 12, 31}};
}

inline std::string message(const std::string& subject, const std::string& body) {
  return "From: Sender <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + subject +
         "\r\nDate: Tue, 05 Mar 2024 10:00:00 +0000\r\nMessage-ID: <" + subject +
         "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
}

}  // namespace tovu::testing::imap

#endif  // TOVU_TESTS_INTEGRATIONS_MAIL_IMAP_HARNESS_H_
