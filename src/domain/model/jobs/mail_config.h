// The configuration of a mail source: one IMAP account and the folders of
// it that the mail worker watches.
//
// `mailbox` names one folder or several, separated by line feeds, commas or
// full-width commas "，"; `mailboxes` gives the distinct names (trimmed, in
// order, at most 10). Two folder names are the same folder when they are
// equal after trimming, or both name the inbox in any letter case.
//
// Serialized forms: read from the `config` value of a mail source as a whole
// with defaults (every absent key keeps the default above, a present key
// always wins, null is refused, unknown keys are skipped); written as the
// text form (declaration order) and the value form (ascending keys), both
// leaving out `credential_id` and `auth_mode` when they are empty. The text
// form is hashed into the connection-test signature, so its bytes are fixed.
#ifndef TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_
#define TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

struct MailConfig {
  std::string id;
  std::string host;
  std::uint16_t port = 993;
  std::string username;
  std::string mailbox = "INBOX";
  std::string secret_env = "TOVU_IMAP_PASSWORD";  // the variable that holds the password
  std::string credential_mode = "managed";
  std::string credential_id;
  std::string auth_mode;  // "xoauth2" in any case, or another method

  static constexpr std::size_t kMaxMailboxes = 10;

  std::vector<std::string> mailboxes() const;
  // The first folder, or "INBOX" when none is named.
  std::string primary_mailbox() const;
  // A copy that watches only `name`, taken as given.
  MailConfig for_mailbox(std::string_view name) const;
  static bool same_mailbox(std::string_view a, std::string_view b);
  // Whether `other` is one folder of this configuration's account: same
  // host (any case), port, user name and kind of authentication, and its
  // whole `mailbox` the same folder as one of ours.
  bool contains_folder_config(const MailConfig& other) const;

  static Result<MailConfig> from_value(const json::Value& value);
  std::string to_text() const;
  json::Value to_value() const;

  bool operator==(const MailConfig&) const = default;
};

const record::Table<MailConfig>& mail_config_table();

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_
