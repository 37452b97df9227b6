// Whether the Messages store can be read, as the SMS source reports it:
// {"available", "status", "message", ...}.
//
// The Messages store reader is not part of this build: the probe always
// finds no store ("not_found"). The merge is the real one.
#ifndef TOVU_PLATFORM_SMS_ACCESS_H_
#define TOVU_PLATFORM_SMS_ACCESS_H_

#include "base/json/value.h"

namespace tovu::platform::sms {

inline constexpr std::string_view kNotFoundMessage = "未找到信息存储，请先在 Mac 信息 App 中配置短信同步。";

// A fresh probe of the store. Blocking: run it on the blocking pool.
json::Value cached_access_status();

// The fresh status with what the live SMS reader owns carried over from the
// published one: its working state ("watching", "needs_ai") while the store
// stays readable, and its counters in every case.
json::Value merge_probe_status(const json::Value& published, json::Value fresh);

}  // namespace tovu::platform::sms

#endif  // TOVU_PLATFORM_SMS_ACCESS_H_
