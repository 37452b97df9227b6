// The notification options as they stand in a source's config, read back.
//
// Malformed values never fail these readers: they read as absent (a key
// given as null counts as absent), as the default gathering delay of 30
// seconds, or as "not sender-only". Only validate_config reports them.
#ifndef TOVU_DOMAIN_NOTIFICATION_POLICY_SOURCE_CONFIG_H_
#define TOVU_DOMAIN_NOTIFICATION_POLICY_SOURCE_CONFIG_H_

#include <cstdint>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::notification_policy {

// Checks a notification source whose config is a non-empty object: the
// switches "sender_only", "debounce_enabled" and "vip_bypass_quiet" must be
// booleans ("通知播报选项须为开关值") and "debounce_seconds" an integer from 1
// to 60 ("合并等待时长须为1至60秒"). Every other source passes.
Result<void> validate_config(const model::jobs::Source& source);

// A notification source whose config says "sender_only": true.
bool sender_only(const model::jobs::Source& source);

// How long to gather notifications before one announcement: 0 when
// "debounce_enabled" is false, 30 when "debounce_seconds" is missing or not a
// non-negative integer, otherwise that number clamped to 1..60.
std::uint64_t debounce_seconds(const model::jobs::Source& source);

// Whether a change of the source matters to the open notification jobs: a
// different summary_enabled, effective sender-only setting, name or
// "bundle_id" (absent and null alike). The other options do not count.
bool policy_changed(const model::jobs::Source& old_source, const model::jobs::Source& new_source);

}  // namespace tovu::domain::notification_policy

#endif  // TOVU_DOMAIN_NOTIFICATION_POLICY_SOURCE_CONFIG_H_
