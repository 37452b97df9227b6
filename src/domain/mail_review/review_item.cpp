/*
 * Ties the members of a review item to their keys through one static table, which reading and
 * writing both go by, and makes the body-less copy of a mail.
 */
#include "domain/mail_review/review_item.h"

#include "domain/mail_policy/records.h"
#include "domain/record/kinds.h"

namespace tovu::domain::mail_review {

using record::optional;
using record::required;

const record::Table<ReviewItem>& review_item_table() {
  // `message` and `header` go through the same mail table, so a header copy is written with its
  // body key too, holding empty text. A member left out here would be neither read nor written,
  // though operator== would still compare it.
  static const record::Table<ReviewItem> table{
      "ReviewItem",
      record::Unknown::skip,
      {required("key", &ReviewItem::key), required("uid", &ReviewItem::uid), required("state", &ReviewItem::state),
       optional("message", &ReviewItem::message, mail_policy::mail_message_table()),
       optional("header", &ReviewItem::header, mail_policy::mail_message_table()),
       required("body_state", &ReviewItem::body_state), optional("body_error", &ReviewItem::body_error),
       optional("analysis", &ReviewItem::analysis, mail_policy::analysis_table()),
       optional("error", &ReviewItem::error), optional("summary_owner", &ReviewItem::summary_owner),
       optional("notification_job", &ReviewItem::notification_job),
       optional("reminded_at", &ReviewItem::reminded_at)}};
  return table;
}

mail_policy::MailMessage header_copy(const mail_policy::MailMessage& message) {
  // The whole mail is copied first and then emptied of its body, so a field added to MailMessage
  // later is carried over without a change here; the caller's mail is untouched.
  mail_policy::MailMessage header = message;
  header.body.clear();
  return header;
}

}  // namespace tovu::domain::mail_review
