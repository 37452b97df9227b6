/*
 * Hashes the compact JSON text of an array of parts, so the order and types of the parts are
 * fixed: changing either changes the keys.
 */
#include "domain/mail_review/keys.h"

#include "base/digest.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/text/unicode.h"

namespace tovu::domain::mail_review {

std::string account(const model::jobs::MailConfig& config) {
  const json::Value key = json::Value::array({text::ascii_lower(config.host), config.port, config.username});
  return digest::sha256_hex(json::write_compact(key));
}

std::string identity(std::string_view account_key, std::string_view mailbox, std::uint32_t uid_validity,
                     std::uint32_t uid) {
  // Only the whole name is folded: "Inbox" becomes "INBOX", while "Inbox/Work" keeps its case and
  // so its own key.
  const bool inbox = mailbox.size() == 5 && text::ascii_lower(mailbox) == "inbox";
  const json::Value key = json::Value::array(
      {account_key, inbox ? std::string_view("INBOX") : mailbox, uid_validity, uid});
  return digest::sha256_hex(json::write_compact(key));
}

}  // namespace tovu::domain::mail_review
