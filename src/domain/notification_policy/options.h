// The options of a notification source as the user edits them, their limits,
// and how they are stored into the source.
//
// NotificationOptions is a closed record ("struct NotificationOptions", ten
// keys, the first four required, the lists defaulting to empty and
// vip_bypass_quiet to false), read from the `options` parameter of
// save_notification_apps with notification_options_table(). Reading checks
// shapes only; validate() checks the limits, and callers run it before
// apply().
#ifndef TOVU_DOMAIN_NOTIFICATION_POLICY_OPTIONS_H_
#define TOVU_DOMAIN_NOTIFICATION_POLICY_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::notification_policy {

struct NotificationOptions {
  bool summary_enabled = false;
  bool sender_only = false;  // announce who sent a notification, not its content
  bool debounce_enabled = false;
  std::uint64_t debounce_seconds = 0;  // 1 to 60
  std::vector<std::string> include_keywords;
  std::vector<std::string> exclude_keywords;
  std::vector<std::string> urgent_keywords;
  std::vector<std::string> vip_senders;
  std::vector<std::string> muted_senders;
  bool vip_bypass_quiet = false;

  // debounce_seconds from 1 to 60 ("合并等待时长须为1至60秒"); each of the five
  // lists at most 50 entries of at most 200 characters
  // ("每组过滤关键词最多 50 项，每项不超过 200 字符").
  Result<void> validate() const;
  // summary_enabled goes to the source itself, the nine other options into
  // its config object under their own names, replacing what was there; every
  // other config key ("bundle_id" among them) stays. A config that is not an
  // object (null, normally) becomes an empty object first.
  void apply(model::jobs::Source& source) const;

  bool operator==(const NotificationOptions&) const = default;
};

const record::Table<NotificationOptions>& notification_options_table();

}  // namespace tovu::domain::notification_policy

#endif  // TOVU_DOMAIN_NOTIFICATION_POLICY_OPTIONS_H_
