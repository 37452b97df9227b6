/*
 * Reads stored cursors through one field table and builds the keys they are kept under.
 */
#include "domain/mail_review/mail_cursor.h"

#include "domain/record/kinds.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {

const record::Table<MailCursor>& mail_cursor_table() {
  // Built once, on the first call. Renaming a field here makes values stored under the old name
  // unreadable, since both are required.
  static const record::Table<MailCursor> table{
      "MailCursor",
      record::Unknown::skip,
      {record::required("uid_validity", &MailCursor::uid_validity),
       record::required("last_uid", &MailCursor::last_uid)}};
  return table;
}

std::string cursor_key(std::string_view source_id, std::string_view fingerprint) {
  std::string key(kMailCursorPrefix);
  // Source "7" with fingerprint "ab" gives "mail_cursor:7:ab".
  key.append(source_id).push_back(':');
  key.append(fingerprint);
  return key;
}

std::optional<MailCursor> stored_cursor(std::string_view value) {
  auto cursor = record::from_text(value, mail_cursor_table());
  if (!cursor) return std::nullopt;
  return *cursor;
}

}  // namespace tovu::domain::mail_review
