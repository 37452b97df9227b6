/*
 * Hashes the fields that identify a mail account into one comparable string.
 */
#include "storage/config/mail_fingerprint.h"

#include "base/digest.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/text/unicode.h"

namespace tovu::storage::config {

std::string mail_fingerprint(const domain::model::jobs::MailConfig& account) {
  // The order is part of the hash. JSON quoting keeps field borders apart: "ab", "c" and "a", "bc"
  // differ.
  const json::Value identity = json::Value::array({
      json::Value(text::to_lower(account.host)),
      json::Value(account.port),
      json::Value(account.username),
      json::Value(account.mailbox),
  });
  return digest::sha256_hex(json::write_compact(identity));
}

}  // namespace tovu::storage::config
