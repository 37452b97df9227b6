// The configuration of a mail source: one IMAP account and the folders of
// it that the mail worker watches.
//
// `mailbox` names one folder or several, separated by line feeds, commas or
// full-width commas "，"; `mailboxes` gives the distinct names (trimmed, in
// order, at most 10). Two folder names are the same folder when they are
// equal after trimming, or both name the inbox in any letter case.
#ifndef TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_
#define TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  bool operator==(const MailConfig&) const = default;
};

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_MAIL_CONFIG_H_
