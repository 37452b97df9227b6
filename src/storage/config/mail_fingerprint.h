// The identity of a mail account, for telling whether two mail items or
// configurations belong to the same account.
//
// `mail_fingerprint` is the SHA-256, as 64 lower-case hexadecimal digits, of
// the compact JSON text of [host in lower case, port, username, mailbox].
// Credentials and the way of signing in do not count.
#ifndef TOVU_STORAGE_CONFIG_MAIL_FINGERPRINT_H_
#define TOVU_STORAGE_CONFIG_MAIL_FINGERPRINT_H_

#include <string>

#include "domain/model/jobs/mail_config.h"

namespace tovu::storage::config {

std::string mail_fingerprint(const domain::model::jobs::MailConfig& account);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_MAIL_FINGERPRINT_H_
