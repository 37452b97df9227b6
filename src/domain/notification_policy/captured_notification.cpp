/*
 * Describes the banner record once as a field table and hands it to both JSON readers, so the two
 * apply the same field rules.
 */
#include "domain/notification_policy/captured_notification.h"

#include "domain/record/record.h"

namespace tovu::domain::notification_policy {

const record::Table<CapturedNotification>& captured_notification_table() {
  using C = CapturedNotification;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Skipping unknown keys lets a producer add fields without breaking the readers.
  static const record::Table<CapturedNotification> table{
      "CapturedNotification",
      record::Unknown::skip,
      {
          record::optional("sender", &C::sender),
          record::required("id", &C::id),
          record::required("source", &C::source),
          record::required("title", &C::title),
          record::required("body", &C::body),
          record::required("timestamp", &C::timestamp),
      }};
  return table;
}

Result<std::vector<CapturedNotification>> notifications_from_text(std::string_view text) {
  return record::from_text(text, record::list_of(captured_notification_table()));
}

Result<record::Elements<CapturedNotification>> notifications_from_text_each(std::string_view text) {
  return record::elements_from_text(text, captured_notification_table());
}

}  // namespace tovu::domain::notification_policy
