// One notification banner captured on screen, as the native bridge hands
// the banners over: JSON text holding an array of objects with `id`,
// `source`, `title`, `body` and `timestamp` (and, from other producers, an
// optional `sender`). The record is open ("struct CapturedNotification").
//
// Two readers of the bridge's text: the whole batch, which fails at the
// first bad element; and element by element, which keeps the good banners
// and counts the bad ones so that none is lost silently. The notification
// collector uses the second and reports the count.
#ifndef TOVU_DOMAIN_NOTIFICATION_POLICY_CAPTURED_NOTIFICATION_H_
#define TOVU_DOMAIN_NOTIFICATION_POLICY_CAPTURED_NOTIFICATION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/record/elements.h"

namespace tovu::domain::notification_policy {

struct CapturedNotification {
  std::optional<std::string> sender;  // shown in the banner, when known
  std::string id;
  std::string source;  // the application the banner belongs to
  std::string title;
  std::string body;
  std::int64_t timestamp = 0;  // capture time, ms since the Unix epoch

  bool operator==(const CapturedNotification&) const = default;
};

const record::Table<CapturedNotification>& captured_notification_table();

// The whole batch, or the failure of the text or of its first bad element.
Result<std::vector<CapturedNotification>> notifications_from_text(std::string_view text);
// The banners that read and the number that did not; fails only when the
// text is not JSON or not an array.
Result<record::Elements<CapturedNotification>> notifications_from_text_each(std::string_view text);

}  // namespace tovu::domain::notification_policy

#endif  // TOVU_DOMAIN_NOTIFICATION_POLICY_CAPTURED_NOTIFICATION_H_
