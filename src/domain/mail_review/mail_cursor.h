// How far live mail collection has got in one mailbox, kept by the mail
// worker in the `meta` table under "mail_cursor:{source id}:{fingerprint}"
// (the fingerprint of the folder's mail configuration).
//
//   record::to_text(cursor, mail_cursor_table())   // the meta value
//   stored_cursor(value)                          // read back
//
// Open: unknown keys are skipped; both keys are required. A stored value
// that does not read as a cursor means the mailbox has no stored position.
#ifndef TOVU_DOMAIN_MAIL_REVIEW_MAIL_CURSOR_H_
#define TOVU_DOMAIN_MAIL_REVIEW_MAIL_CURSOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/record/table.h"

namespace tovu::domain::mail_review {

struct MailCursor {
  std::uint32_t uid_validity = 0;  // when the position was taken
  std::uint32_t last_uid = 0;      // the last mail collection has handled

  bool operator==(const MailCursor&) const = default;
};

const record::Table<MailCursor>& mail_cursor_table();

// Every cursor key begins with this (the `meta` keys "mail_cursor:*").
inline constexpr std::string_view kMailCursorPrefix = "mail_cursor:";

// The `meta` key of the cursor of one folder of a source.
std::string cursor_key(std::string_view source_id, std::string_view fingerprint);

// The cursor of a stored `meta` value, or none when it does not read.
std::optional<MailCursor> stored_cursor(std::string_view value);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_MAIL_CURSOR_H_
