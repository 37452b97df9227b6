// Stable keys that name a mail account and one of its messages across runs,
// each the SHA-256 of a compact JSON array, as 64 lower-case hex digits.
//
// The account key is taken over [host in ASCII lower case, port, user
// name], so differently cased host names give one account. The message key
// is taken over [account key, mailbox, UIDVALIDITY, UID], with "inbox" in
// any case written "INBOX"; it holds as long as the mailbox's UIDVALIDITY.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_KEYS_H_
#define TOVU_DOMAIN_MAIL_REVIEW_KEYS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/model/jobs/mail_config.h"

namespace tovu::domain::mail_review {

std::string account(const model::jobs::MailConfig& config);

std::string identity(std::string_view account_key, std::string_view mailbox, std::uint32_t uid_validity,
                     std::uint32_t uid);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_KEYS_H_
