/*
 * Splits the folder setting of a mail account into names, compares folders and accounts, and
 * converts the configuration to and from its JSON forms. The folder list is not cached: it is
 * parsed again from `mailbox` on each call, so changing that string is enough to change the
 * result.
 */
#include "domain/model/jobs/mail_config.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "domain/record/record.h"

namespace tovu::domain::model::jobs {
namespace {

// Sorts authentication into just two kinds, so an empty mode and any other method count as the
// same kind.
bool is_xoauth2(std::string_view auth_mode) { return text::equals_ignoring_ascii_case(auth_mode, "xoauth2"); }

}  // namespace

std::vector<std::string> MailConfig::mailboxes() const {
  std::vector<std::string> names;
  const std::string_view text = mailbox;
  std::size_t start = 0;
  // The limit counts names kept, not pieces read, so blanks and repeats don't use it up: "INBOX,
  // Work,,INBOX" gives INBOX and Work.
  while (start <= text.size() && names.size() < kMaxMailboxes) {
    // The next separator: a line feed, a comma or a full-width comma.
    std::size_t end = text.size();
    std::size_t separator_length = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
      if (text[i] == '\n' || text[i] == ',') {
        end = i;
        separator_length = 1;
        break;
      }
      // This separator takes several bytes in UTF-8, so its length comes from the literal;
      // stepping over one byte would leave the rest at the head of the next name.
      if (text.substr(i).starts_with("，")) {
        end = i;
        separator_length = std::string_view("，").size();
        break;
      }
    }
    const std::string_view name = text::trim(text.substr(start, end - start));
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    // No separator means the last piece is done. Without this stop `start` would stay at the
    // text's size and the loop would not end.
    if (separator_length == 0) break;
    start = end + separator_length;
  }
  return names;
}

std::string MailConfig::primary_mailbox() const {
  std::vector<std::string> names = mailboxes();
  return names.empty() ? std::string("INBOX") : std::move(names.front());
}

// Names from `mailboxes` hold no separator, so the copy's own list gives back just that name.
MailConfig MailConfig::for_mailbox(std::string_view name) const {
  MailConfig copy = *this;
  copy.mailbox = std::string(name);
  return copy;
}

// IMAP treats only INBOX as case-insensitive, so "Work" and "work" stay different folders.
bool MailConfig::same_mailbox(std::string_view a, std::string_view b) {
  const std::string_view left = text::trim(a);
  const std::string_view right = text::trim(b);
  return left == right || (text::equals_ignoring_ascii_case(left, "inbox") && text::equals_ignoring_ascii_case(right, "inbox"));
}

// With "INBOX, Work" here, another configuration's "inbox" matches, but "INBOX, Work" does not,
// since it is compared as one name.
bool MailConfig::contains_folder_config(const MailConfig& other) const {
  if (!text::equals_ignoring_ascii_case(host, other.host) || port != other.port || username != other.username) return false;
  if (is_xoauth2(auth_mode) != is_xoauth2(other.auth_mode)) return false;
  const std::vector<std::string> names = mailboxes();
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return same_mailbox(name, other.mailbox); });
}

const record::Table<MailConfig>& mail_config_table() {
  static const record::Table<MailConfig> table{
      "MailConfig",
      record::Unknown::skip,
      {record::defaulted("id", &MailConfig::id), record::defaulted("host", &MailConfig::host),
       record::defaulted("port", &MailConfig::port),
       record::defaulted("username", &MailConfig::username),
       record::defaulted("mailbox", &MailConfig::mailbox),
       record::defaulted("secret_env", &MailConfig::secret_env),
       record::defaulted("credential_mode", &MailConfig::credential_mode),
       record::defaulted("credential_id", &MailConfig::credential_id).left_out_when_absent(),
       record::defaulted("auth_mode", &MailConfig::auth_mode).left_out_when_absent()},
      record::Options{.defaults = record::Defaults::whole}};
  return table;
}

Result<MailConfig> MailConfig::from_value(const json::Value& value) {
  return record::from_value(value, mail_config_table());
}

std::string MailConfig::to_text() const { return record::to_text(*this, mail_config_table()); }

json::Value MailConfig::to_value() const { return record::to_value(*this, mail_config_table()); }

}  // namespace tovu::domain::model::jobs
