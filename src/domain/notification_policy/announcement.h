// The spoken announcement of a gathered batch of notifications.
//
// The senders of the events (first appearance, no repeats; events without a
// sender add none) and the number of events fill one of four sentences:
//   en, senders:     "{name} received {count} new message(s) from {A, B}."
//   en, no senders:  "{name} received {count} new notification(s)."
//   other, senders:  "{name}收到来自{A、B}的{count}条新消息。"
//   other:           "{name}收到{count}条新消息。"
// Only the language code "en" means English.
#ifndef TOVU_DOMAIN_NOTIFICATION_POLICY_ANNOUNCEMENT_H_
#define TOVU_DOMAIN_NOTIFICATION_POLICY_ANNOUNCEMENT_H_

#include <span>
#include <string>
#include <string_view>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::notification_policy {

std::string announcement(const model::jobs::Source& source,
                         std::span<const model::jobs::EventRecord> events,
                         std::string_view language);

}  // namespace tovu::domain::notification_policy

#endif  // TOVU_DOMAIN_NOTIFICATION_POLICY_ANNOUNCEMENT_H_
